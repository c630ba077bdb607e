#!/bin/sh
# Builds the project twice, plainly and with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite on both builds.
# The second build runs whatever became of the first; the script says how
# each went and fails at the end when either failed.
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# build_and_test DIR CMAKE_OPTIONS...: configure (tests required), build, run.
build_and_test() {
  dir=$1
  shift
  cmake -S . -B "$dir" -DQUORVAN_BUILD_TESTS=ON "$@" &&
    cmake --build "$dir" -j"$jobs" &&
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

plain=passed
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo || plain=FAILED
# The tests that read files through Python once more as on a machine without
# python3-lxml, whose presence changes what openpyxl prints.
PYTHONPATH="$(pwd)/tests/support/without_lxml" ctest --test-dir build --output-on-failure -j"$jobs" -L python --no-tests=error ||
  plain=FAILED
sanitized=passed
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_SANITIZE=ON -DQUORVAN_BUILD_BENCH=OFF ||
  sanitized=FAILED

echo "run-tests: plain build $plain, sanitizer build $sanitized"
[ "$plain" = passed ] && [ "$sanitized" = passed ]
