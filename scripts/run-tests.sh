#!/bin/sh
# Builds the project three times and runs its tests: plainly and with
# AddressSanitizer and UndefinedBehaviorSanitizer the whole suite (the fuzz
# targets' corpora replayed among it), with ThreadSanitizer the tests that
# run the analysis on its worker thread. Each build runs whatever became of
# the one before; the script says how each went and fails at the end when
# any failed. First of all it checks that the sources are formatted.
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# build_and_test DIR "CTEST_OPTIONS" CMAKE_OPTIONS...: configure (tests
# required), build, run the tests (those CTEST_OPTIONS pick).
build_and_test() {
  dir=$1
  tests=$2
  shift 2
  cmake -S . -B "$dir" -DQUORVAN_BUILD_TESTS=ON "$@" &&
    cmake --build "$dir" -j"$jobs" &&
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" $tests
}

formatted=passed
scripts/check-format.sh || formatted=FAILED
plain=passed
build_and_test build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WARNINGS_AS_ERRORS=ON || plain=FAILED
# The tests that read files through Python once more as on a machine without
# python3-lxml, whose presence changes what openpyxl prints.
PYTHONPATH="$(pwd)/tests/support/without_lxml" ctest --test-dir build --output-on-failure -j"$jobs" -L python --no-tests=error ||
  plain=FAILED
sanitized=passed
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build_and_test build-asan "" -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_SANITIZE=ON -DQUORVAN_BUILD_BENCH=OFF ||
  sanitized=FAILED
threaded=passed
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build_and_test build-tsan "-L threads --no-tests=error" -DCMAKE_BUILD_TYPE=Debug -DQUORVAN_SANITIZE_THREAD=ON \
  -DQUORVAN_BUILD_BENCH=OFF || threaded=FAILED

echo "run-tests: format $formatted, plain build $plain, sanitizer build $sanitized, thread sanitizer build $threaded"
[ "$formatted" = passed ] && [ "$plain" = passed ] && [ "$sanitized" = passed ] && [ "$threaded" = passed ]
