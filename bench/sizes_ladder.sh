#!/usr/bin/env bash
# tirmo headless against `dd bs=128K` at every size a user meets, and on a
# busy machine. Whole runs go back to back from bench/whole_runs.c (no
# shell between them, so a run's start-up counts as a user pays it), the
# two tools taking turns run by run after a warm-up, each writing its
# output anew (the last one removed before each run); each line gives both
# medians, their ratio, and as its spread the quartiles of the ratios of
# the runs side by side (tirmo's i-th run over dd's;
# bench/whole_runs_summary.sh).
#
#   ladder    files of 1 KB, 100 KB, 128 KiB, 192 KiB, 256 KiB, 1 MB and
#             10 MB of address lines (cut at a line end), ROUNDS x 100 runs
#             of each tool on the small ones, fewer on the large (SIZES,
#             words of BYTES:NAME:RUNS_PER_ROUND, gives other sizes);
#   one core  both tools pinned to processor 0 (taskset -c 0) on 4,000,000
#             lines (108.7 MB), the disk synced before each run;
#   busy      fifteen 4M-line files converted at once against fifteen dd
#             copies at once, the disk synced before each go; then the same
#             with each run pinned to a processor of its own.
#
# usage: [TIRMO=path/to/tirmo] [PARTS="ladder one_core busy"] [SIZES=...]
#        bench/sizes_ladder.sh [build-dir] [rounds]
#   build-dir: a release build with the benchmarks (the program and the
#             runner of whole runs)
#   TIRMO: another tirmo to time with the same runner (a landed build)
#   rounds: 11 unless given; runs of each tool per size are a multiple of it
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../build-release}")"
rounds="${2:-11}"
tirmo="$(realpath "${TIRMO:-$build/driver/tirmo}")"
runner="$build/bench/tirmo_whole_runs"
parts="${PARTS:-ladder one_core busy}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tirmo-ladder-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export TERM=dumb

python3 "$here/make_addresses.py" "$work/ALL.TXT" 4000000
# The first BYTES of the address lines, cut after the last line end there.
prefix() {
  python3 -c '
import sys
data = open(sys.argv[1], "rb").read(int(sys.argv[2]))
open(sys.argv[3], "wb").write(data[: data.rfind(b"\n") + 1])' \
    "$work/ALL.TXT" "$1" "$2"
}

# shellcheck source=bench/whole_runs_summary.sh
source "$here/whole_runs_summary.sh"

# compare LABEL FILE RUNS: tirmo on FILE against dd copying it, RUNS runs
# each, after a warm-up run of each (which reads the file into the page
# cache). The runner's own options (`options`) and a command in front of
# both tools (`pin`, a taskset) are arrays set by the caller.
options=()
pin=()
compare() {
  local label="$1" file="$2" runs="$3"
  local removed=(-r "${file%.TXT}.TIR" -r DD.OUT)
  "$runner" -n 1 -d "$work" "${removed[@]}" "${pin[@]}" "$tirmo" "$file" ::: \
    "${pin[@]}" dd bs=128K if="$file" of=DD.OUT >/dev/null
  "$runner" -n "$runs" -d "$work" "${removed[@]}" "${options[@]}" \
    "${pin[@]}" "$tirmo" "$file" ::: "${pin[@]}" dd bs=128K if="$file" \
    of=DD.OUT | summarise "$label"
}

echo "tirmo: $tirmo"
if [[ " $parts " == *" ladder "* ]]; then
  for size in ${SIZES:-1000:1KB:100 100000:100KB:100 131072:128KiB:100 \
      196608:192KiB:100 262144:256KiB:100 1000000:1MB:50 10000000:10MB:10}; do
    IFS=: read -r bytes name per_round <<<"$size"
    prefix "$bytes" "$work/L$name.TXT"
    compare "$name ($(stat -c %s "$work/L$name.TXT") bytes)" "L$name.TXT" \
      $((per_round * rounds))
  done
fi

if [[ " $parts " == *" one_core "* ]]; then
  options=(-s)
  pin=(taskset -c 0)
  compare "one core, 4M lines (taskset -c 0)" ALL.TXT "$rounds"
  options=()
  pin=()
fi

if [[ " $parts " == *" busy "* ]]; then
  for ((i = 0; i < 15; i++)); do cp "$work/ALL.TXT" "$work/F$i.TXT"; done
  busy() {
    local label="$1"
    shift
    local removed=(-r 'F{}.TIR' -r 'F{}.OUT')
    "$runner" -n 1 -a 15 -d "$work" "${removed[@]}" "$@" "$tirmo" \
      'F{}.TXT' ::: "$@" dd bs=128K 'if=F{}.TXT' 'of=F{}.OUT' >/dev/null
    "$runner" -n "$rounds" -a 15 -s -d "$work" "${removed[@]}" "$@" \
      "$tirmo" 'F{}.TXT' ::: "$@" dd bs=128K 'if=F{}.TXT' 'of=F{}.OUT' |
      summarise "$label"
  }
  busy "15 x 4M lines at once"
  busy "15 x 4M lines at once, pinned" taskset -c '{}'
fi
