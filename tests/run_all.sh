#!/usr/bin/env bash
# The test command: builds tirmo and runs every test and check, in stages,
# with compiler warnings made errors:
#
#   plain       the plain build and all its tests
#   format      clang-format (the repository's .clang-format) on every C
#               and C++ file: nothing to change
#   paths       every path the docs and the sources name exists
#               (tests/paths_named_exist.sh)
#   clang-tidy  .clang-tidy's checks on every source file the plain build
#               compiles
#   asan        the whole suite again under AddressSanitizer and
#               UndefinedBehaviorSanitizer
#   tsan        again under ThreadSanitizer (every thread the program
#               starts runs in some test)
#   fuzz        the libFuzzer targets side by side for a bounded time
#
# Each stage says its name as it starts. The output of the builds, the
# format check and the fuzzers goes to build-logs/, and is shown when they
# fail; of the tests, only the failures (with their output), the skipped
# tests and ctest's summary are shown. A stage whose tool is not installed
# is left out and says so (.ci/run installs them all). The last line is
# "all N stages passed", or "stage NAME failed" with status 1.
#
# TIRMO_JOBS caps the build's and the tests' parallelism (default: every
# core); TIRMO_FUZZ_SECONDS is each fuzzer's time (default 30).
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${TIRMO_JOBS:-$(nproc 2>/dev/null || echo 2)}
logs=build-logs
rm -rf "$logs" && mkdir "$logs" || exit 1

# quietly LOG COMMAND...: runs COMMAND with its output in $logs/LOG, and
# shows the end of it when COMMAND fails.
quietly() {
  local log=$logs/$1
  shift
  "$@" >"$log" 2>&1 && return 0
  tail -n 150 "$log"
  echo "(all of it: $log)"
  return 1
}

# build NAME BUILD_DIR TARGET CMAKE_OPTION...: configures BUILD_DIR with
# warnings made errors and builds TARGET, their output in $logs/NAME-*.log.
build() {
  local name=$1 dir=$2 target=$3
  shift 3
  quietly "$name-configure.log" cmake -S . -B "$dir" -G Ninja -DTIRMO_WERROR=ON "$@" &&
    quietly "$name-build.log" cmake --build "$dir" -j "$jobs" --target "$target"
}

# run_tests NAME BUILD_DIR: every test of BUILD_DIR, its whole output in
# $logs/NAME-tests.log; shows the failures with their output and ctest's
# summary, which names the skipped tests.
run_tests() {
  local log=$logs/$1-tests.log status=0
  ctest --test-dir "$2" --output-on-failure -j "$jobs" >"$log" 2>&1 || status=$?
  grep -Ev '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*(Passed|\*\*\*Skipped) +[0-9.]+ sec$|^Test project |^Internal ctest changing into directory' \
    "$log" | cat -s | sed '/./,$!d'
  return "$status"
}

stage_plain() {
  build plain build all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRMO_TESTS=ON \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON && run_tests plain build
}

stage_format() {
  find . \( -name .git -o -name 'build*' \) -prune -o -type f \
    \( -name '*.cc' -o -name '*.h' -o -name '*.c' \) -print0 |
    quietly format.log xargs -0 clang-format --dry-run -Werror
}

stage_paths() {
  bash tests/paths_named_exist.sh
}

stage_clang_tidy() {
  local status=0
  run-clang-tidy -p build -quiet -j "$jobs" \
    "$PWD/(bench|bulk|convert|cpu|driver|format|letters|panel|recfile|screen|stop|storage|tests|threads)/" \
    >"$logs/clang-tidy.log" 2>&1 || status=$?
  # Its own lines: each command it runs, and clang's count of the warnings
  # in system headers that it does not show.
  grep -Ev '^clang-tidy(-[0-9]+)? .* -quiet |^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings' \
    "$logs/clang-tidy.log" || :
  return "$status"
}

stage_asan() {
  build asan build-asan all -DCMAKE_BUILD_TYPE=Debug -DTIRMO_SANITIZE=ON \
    -DTIRMO_TESTS=ON &&
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_tests asan build-asan
}

# A data race, or a thread left running at exit, fails the test it shows in.
stage_tsan() {
  build tsan build-tsan all -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIRMO_SANITIZE_THREAD=ON -DTIRMO_TESTS=ON &&
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:report_thread_leaks=1 \
      run_tests tsan build-tsan
}

stage_fuzz() {
  build fuzz build-fuzz fuzzers -DCMAKE_CXX_COMPILER=clang++ -DTIRMO_FUZZ=ON \
    -DTIRMO_TESTS=OFF &&
    quietly fuzz.log bash fuzz/run_fuzzers.sh build-fuzz "${TIRMO_FUZZ_SECONDS:-30}"
}

passed=0
left_out=()
# stage NAME WHAT [TOOL]: runs stage_NAME, or leaves it out when TOOL is
# not installed; ends the command at the first stage that fails.
stage() {
  local start=$SECONDS
  if [ -n "${3-}" ] && ! command -v "$3" >/dev/null 2>&1; then
    echo "== $1: left out, $3 is not installed"
    left_out+=("$1")
    return
  fi
  echo "== $1: $2"
  if ! "stage_${1//-/_}"; then
    echo "stage $1 failed"
    exit 1
  fi
  echo "   passed in $((SECONDS - start)) s"
  passed=$((passed + 1))
}

if [ "$(id -u)" -eq 0 ]; then
  echo "Running as root: LinuxFileSystemTest.ReadOnlyDirectoryIsRefused skips" \
    "(a read-only directory does not stop root)."
fi
stage plain "the plain build and all its tests"
stage format "clang-format on every C and C++ file" clang-format
stage paths "every path the docs and the sources name exists"
stage clang-tidy ".clang-tidy's checks" run-clang-tidy
stage asan "AddressSanitizer and UndefinedBehaviorSanitizer build and tests"
stage tsan "ThreadSanitizer build and tests"
stage fuzz "the fuzzers, ${TIRMO_FUZZ_SECONDS:-30} s each" clang++
echo "all $passed stages passed${left_out[*]:+ (left out: ${left_out[*]})}"
