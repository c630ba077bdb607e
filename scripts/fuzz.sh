#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz, and runs each for a bounded time.
# Inputs that reach new code are kept in a working corpus,
# build-fuzz/corpus/NAME; the committed seeds in fuzz/corpus/NAME stay as
# they are. A crash is copied into fuzz/corpus/NAME, where CI replays it from
# then on: commit it together with its fix.
#
# Usage: scripts/fuzz.sh [-t SECONDS] [-j JOBS] [TARGET...]
#   -t SECONDS  how long each target runs (default 60)
#   -j JOBS     how many targets run at once (default 2)
#   TARGET      fuzz targets by name (default: all of them)
set -e
cd "$(dirname "$0")/.."
seconds=60
jobs=2
while getopts t:j: option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n 's/^# \{0,1\}//;9,12p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=${*:-$(ls fuzz/corpus)}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUORVAN_BUILD_FUZZ=ON -DQUORVAN_SANITIZE=ON -DQUORVAN_BUILD_TESTS=OFF -DQUORVAN_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j4

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 TZ=Asia/Tokyo
mkdir -p build-fuzz/logs

# run TARGET: fuzzes it for the time asked (a crash ends it sooner); its log
# goes to build-fuzz/logs, the seconds it ran beside it.
run() {
  mkdir -p "build-fuzz/corpus/$1" "build-fuzz/crashes/$1"
  started=$(date +%s)
  "build-fuzz/fuzz/$1" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$1/" \
    "build-fuzz/corpus/$1" "fuzz/corpus/$1" >"build-fuzz/logs/$1.log" 2>&1 || true
  echo $(($(date +%s) - started)) >"build-fuzz/logs/$1.seconds"
}

running=0
for target in $targets; do
  run "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

status=0
for target in $targets; do
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/logs/$target.log" | tail -1)
  crashes=0
  for crash in "build-fuzz/crashes/$target"/*; do
    [ -f "$crash" ] || continue
    cp "$crash" "fuzz/corpus/$target/"
    crashes=$((crashes + 1))
  done
  echo "$target: ${runs:-?} inputs in $(cat "build-fuzz/logs/$target.seconds")s, $crashes crash(es)"
  [ "$crashes" -eq 0 ] || status=1
done
[ "$status" -eq 0 ] || echo "fuzz: crashes were copied into fuzz/corpus; see build-fuzz/logs and fix them"
exit $status
