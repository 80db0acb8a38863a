#!/usr/bin/env bash
# Builds tirmo and runs every test: the plain build, then the whole suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and again
# under ThreadSanitizer (every thread the program starts, the screen's and
# any of the record files', runs in some test).
set -euo pipefail
cd "$(dirname "$0")/.."
# TIRMO_JOBS caps the build's and the tests' parallelism (default: every
# core).
jobs=${TIRMO_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRMO_TESTS=ON \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The checks of .clang-tidy on every source file the plain build compiles,
# when clang-tidy is there (.ci/run installs it).
if command -v run-clang-tidy >/dev/null 2>&1; then
  run-clang-tidy -p build -quiet -j "$jobs" \
    "$PWD/(bench|bulk|convert|cpu|driver|format|letters|panel|recfile|screen|stop|storage|threads)/"
else
  echo "run-clang-tidy not found: .clang-tidy's checks not run"
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTIRMO_SANITIZE=ON \
      -DTIRMO_TESTS=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# A data race, or a thread left running at exit, fails the test it shows in.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTIRMO_SANITIZE_THREAD=ON -DTIRMO_TESTS=ON
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:report_thread_leaks=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs"

# The fuzzers, for a bounded time each, when clang and its fuzzer runtime
# are there (.ci/run installs them).
if command -v clang++ >/dev/null 2>&1; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DTIRMO_FUZZ=ON -DTIRMO_TESTS=OFF
  cmake --build build-fuzz --target fuzzers -j "$jobs"
  bash fuzz/run_fuzzers.sh build-fuzz "${TIRMO_FUZZ_SECONDS:-30}"
else
  echo "clang++ not found: fuzzers not run"
fi
