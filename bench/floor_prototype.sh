#!/usr/bin/env bash
# The floor of tirmo's work: checks that tirmo_floor_prototype writes
# exactly tirmo's output (cmp) on the 4,000,000 address lines and on a file
# of unusual lines (TABs, NULs, control bytes, long lines, SUB), both
# converting in place and converting into a separate output window as a
# record file would, and that tirmo_pipelined_floor (reading, converting and
# writing on threads of their own over a ring of slots) writes it too on the
# address lines; then times tirmo headless, both ways of the prototype, the
# pipelined floor with and without its conversion (--copy: the floor of the
# reading and writing alone), `dd bs=128K` and `tr A-Z a-z` on the address
# lines, interleaved after a warm-up, and prints the medians and the ratios
# to dd and tr.
#
# usage: [OUTPUT_WINDOW_KIB=512] bench/floor_prototype.sh [build-dir] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../build-release}")"
rounds="${2:-9}"
window="${OUTPUT_WINDOW_KIB:-512}"
tirmo="$build/driver/tirmo"
floor="$build/bench/tirmo_floor_prototype"
pipelined="$build/bench/tirmo_pipelined_floor"
work="$(mktemp -d /tmp/tirmo-floor-XXXXXX)"
trap 'rm -rf "$work"' EXIT

python3 "$here/make_addresses.py" "$work/IN.TXT" 4000000
python3 "$here/make_unusual_lines.py" "$work/ODD.TXT" 300000

run_tirmo() {
  (cd "$work" && TERM=dumb setsid -w "$tirmo" "$1" </dev/null >/dev/null 2>&1)
}

for name in IN ODD; do
  rm -f "$work/$name.TIR"
  run_tirmo "$name.TXT"
  "$floor" "$work/$name.TXT" "$work/$name.FLOOR"
  cmp "$work/$name.TIR" "$work/$name.FLOOR"
  "$floor" --output-window="$window" "$work/$name.TXT" "$work/$name.FLOOR"
  cmp "$work/$name.TIR" "$work/$name.FLOOR"
  echo "$name.TXT: prototype output identical to tirmo's, both ways" \
    "($(stat -c %s "$work/$name.TIR") bytes)"
done

rm -f "$work/IN.PIPE"
"$pipelined" "$work/IN.TXT" "$work/IN.PIPE"
cmp "$work/IN.TIR" "$work/IN.PIPE"
echo "IN.TXT: pipelined floor output identical to tirmo's"

# shellcheck source=bench/interleaved_medians.sh
source "$here/interleaved_medians.sh"

time_run() {
  rm -f "$work/OUT" "$work/IN.TIR"
  # The last run's output on its way to the disk would slow this one.
  sync
  local start end
  start=$(now_ns)
  case "$1" in
    tirmo) run_tirmo IN.TXT ;;
    floor) "$floor" "$work/IN.TXT" "$work/OUT" ;;
    window) "$floor" --output-window="$window" "$work/IN.TXT" "$work/OUT" ;;
    piped) "$pipelined" "$work/IN.TXT" "$work/OUT" ;;
    copy) "$pipelined" --copy "$work/IN.TXT" "$work/OUT" ;;
    dd) dd if="$work/IN.TXT" of="$work/OUT" bs=128K 2>/dev/null ;;
    tr) tr A-Z a-z < "$work/IN.TXT" > "$work/OUT" ;;
  esac
  end=$(now_ns)
  echo $(((end - start) / 1000))
}
interleave_medians "$rounds" tirmo floor window piped copy dd tr
awk -v t="${medians[tirmo]}" -v f="${medians[floor]}" -v w="${medians[window]}" \
  -v p="${medians[piped]}" -v c="${medians[copy]}" \
  -v d="${medians[dd]}" -v r="${medians[tr]}" -v k="$window" 'BEGIN {
    printf "floor/dd: %.2f  floor/tr: %.2f  (in place)\n", f / d, f / r
    printf "floor/dd: %.2f  floor/tr: %.2f  (into a %d KiB output window)\n", w / d, w / r, k
    printf "pipelined floor/dd: %.2f  pipelined copy/dd: %.2f\n", p / d, c / d
    printf "tirmo/dd: %.2f  tirmo/tr: %.2f  tirmo/floor: %.2f  tirmo/pipelined floor: %.2f\n", t / d, t / r, t / f, t / p }'
