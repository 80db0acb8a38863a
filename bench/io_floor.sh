#!/usr/bin/env bash
# The floor of tirmo's reading and writing: checks that
# tirmo_pipelined_floor (bench/pipelined_floor.cc: reading, converting and
# writing on threads of their own over a ring of slots, the output's space
# reserved at once) writes exactly tirmo's output (cmp) on the 4,000,000
# address lines; then times tirmo headless, the pipelined floor with its
# conversion on one thread (no helpers) and without it (--copy: the
# reading and writing alone), and `dd bs=128K`, interleaved after a
# warm-up, the output removed and the disk synced before each run, and
# prints the medians and the ratios to dd.
#
# usage: bench/io_floor.sh [build-dir] [rounds]
#   build-dir: a release build with the benchmarks (default build-release)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../build-release}")"
rounds="${2:-9}"
tirmo="$build/driver/tirmo"
pipelined="$build/bench/tirmo_pipelined_floor"
work="$(mktemp -d "${TMPDIR:-/tmp}/tirmo-io-floor-XXXXXX")"
trap 'rm -rf "$work"' EXIT

python3 "$here/make_addresses.py" "$work/IN.TXT" 4000000

run_tirmo() {
  (cd "$work" && TERM=dumb setsid -w "$tirmo" IN.TXT </dev/null >/dev/null 2>&1)
}

rm -f "$work/IN.TIR" "$work/IN.PIPE"
run_tirmo
"$pipelined" "$work/IN.TXT" "$work/IN.PIPE"
cmp "$work/IN.TIR" "$work/IN.PIPE"
echo "IN.TXT: pipelined floor output identical to tirmo's" \
  "($(stat -c %s "$work/IN.TIR") bytes)"

# shellcheck source=bench/interleaved_medians.sh
source "$here/interleaved_medians.sh"

time_run() {
  rm -f "$work/OUT" "$work/IN.TIR"
  # The last run's output on its way to the disk would slow this one.
  sync
  local start end
  start=$(now_ns)
  case "$1" in
    tirmo) run_tirmo ;;
    piped) "$pipelined" "$work/IN.TXT" "$work/OUT" ;;
    copy) "$pipelined" --copy "$work/IN.TXT" "$work/OUT" ;;
    dd) dd if="$work/IN.TXT" of="$work/OUT" bs=128K 2>/dev/null ;;
  esac
  end=$(now_ns)
  echo $(((end - start) / 1000))
}
interleave_medians "$rounds" tirmo piped copy dd
awk -v t="${medians[tirmo]}" -v p="${medians[piped]}" -v c="${medians[copy]}" \
  -v d="${medians[dd]}" 'BEGIN {
    printf "pipelined floor/dd: %.2f  its copy alone/dd: %.2f  tirmo/dd: %.2f\n", p / d, c / d, t / d
    printf "tirmo/pipelined floor: %.2f  tirmo/copy alone: %.2f\n", t / p, t / c }'
