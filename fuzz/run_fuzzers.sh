#!/usr/bin/env bash
# Runs each fuzz target for SECONDS (default 30), all at once, each on a
# copy of its seed corpus in a temporary directory, and fails when any of
# them finds a crash, a leak, a hang or a failed check.
#   fuzz/run_fuzzers.sh BUILD_DIR [SECONDS]
# BUILD_DIR is a build configured with -DTIRMO_FUZZ=ON and clang++.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [SECONDS]" >&2
  exit 2
fi
build_dir=$1
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)

# Each target with the longest input worth trying.
targets=(record_file_fuzzer convert_fuzzer name_fuzzer letters_fuzzer)
declare -A max_len=([record_file_fuzzer]=4096 [convert_fuzzer]=1100
                    [name_fuzzer]=160 [letters_fuzzer]=1100)

work=$(mktemp -d "${TMPDIR:-/tmp}/tirmo-fuzz-XXXXXX")
declare -A pids
for t in "${targets[@]}"; do
  binary="$build_dir/fuzz/$t"
  if [ ! -x "$binary" ]; then
    echo "$t: $binary not built" >&2
    exit 2
  fi
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp "$here/corpus/$t/"* "$work/$t/corpus/"
  "$binary" -max_total_time="$seconds" -max_len="${max_len[$t]}" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$t/artifacts/" "$work/$t/corpus" \
    >"$work/$t/log" 2>&1 &
  pids[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pids[$t]}"; then
    echo "== $t: clean"
    grep -E '^(#[0-9]+.*DONE|stat::)' "$work/$t/log"
  else
    failed=1
    echo "== $t: FAILED (log and artifacts kept in $work/$t)"
    tail -n 60 "$work/$t/log"
  fi
done

if [ "$failed" -eq 0 ]; then
  rm -rf "$work"
fi
exit "$failed"
