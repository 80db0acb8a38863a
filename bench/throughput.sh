#!/usr/bin/env bash
# Times headless tirmo against three plain tools on a ~110 MB file of 4
# million short address lines: `dd bs=128K` (a user-space copy), `tr A-Z a-z`
# (a copy that looks at every byte) and `cat`. The runs are interleaved, one
# of each per round, after a warm-up, with the output removed, the disk
# synced and the input read into the cache before each; prints each
# median, the ratios tirmo/dd and tirmo/tr, and the peak resident memory
# of tirmo. Then the same against dd alone with both pinned to one core
# (taskset -c 0), and on a file of 64 million lines (1.7 GB, made in the
# work directory and deleted after; BIG_LINES=0 leaves it out).
#
# usage: [BIG_LINES=N] bench/throughput.sh [path/to/tirmo] [rounds] [input]
#   input: an existing file to use instead of the generated one
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tirmo="$(realpath "${1:-$here/../build-release/driver/tirmo}")"
rounds="${2:-9}"
big_lines="${BIG_LINES:-64000000}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tirmo-throughput-XXXXXX")"
trap 'rm -rf "$work"' EXIT

if [[ -n "${3:-}" ]]; then
  ln -s "$(realpath "$3")" "$work/IN.TXT"
else
  python3 "$here/make_addresses.py" "$work/IN.TXT" 4000000
fi
head -c 1024 "$work/IN.TXT" > "$work/SMALL.TXT"
echo "input: $(stat -L -c %s "$work/IN.TXT") bytes," \
  "$(tr -cd '\n' < "$work/IN.TXT" | wc -c) lines"

# shellcheck source=bench/interleaved_medians.sh
source "$here/interleaved_medians.sh"

# Each run_* does one run; time_run NAME removes NAME's output, runs
# run_NAME and prints its wall time in microseconds. `pin` (empty, or a
# taskset command) goes in front of both tirmo and dd.
pin=()
# tirmo headless: its own session (no controlling terminal), no input.
run_tirmo() {
  (cd "$work" && TERM=dumb "${pin[@]}" setsid -w "$tirmo" IN.TXT \
    </dev/null >/dev/null 2>&1)
}
run_dd() {
  "${pin[@]}" dd if="$work/IN.TXT" of="$work/OUT.TXT" bs=128K 2>/dev/null
}
run_tr() { tr A-Z a-z < "$work/IN.TXT" > "$work/OUT.TXT"; }
run_cat() { cat "$work/IN.TXT" > "$work/OUT.TXT"; }
output_of() { [[ "$1" == tirmo ]] && echo "$work/IN.TIR" || echo "$work/OUT.TXT"; }

time_run() {
  rm -f "$(output_of "$1")"
  # The last run's output still on its way to the disk would slow this one
  # by a varying amount, whichever tool it was; and this machine's memory
  # manager drops cold file pages, so the input is read once more to have
  # every run start from it cached.
  sync
  cat "$work/IN.TXT" >/dev/null
  local start end
  start=$(now_ns)
  "run_$1"
  end=$(now_ns)
  echo $(((end - start) / 1000))
}

ratio() {
  awk -v t="${medians[tirmo]}" -v d="${medians[dd]}" -v label="$1" \
    'BEGIN { printf "ratio tirmo/dd (%s): %.2f\n", label, t / d }'
}

interleave_medians "$rounds" tirmo dd tr cat
awk -v t="${medians[tirmo]}" -v d="${medians[dd]}" -v r="${medians[tr]}" \
  -v c="${medians[cat]}" 'BEGIN {
    printf "ratio tirmo/dd: %.2f  tirmo/tr: %.2f  tirmo/cat: %.2f\n",
           t / d, t / r, t / c }'

# Peak resident memory of the tirmo process itself: GNU time's %M (the
# child's ru_maxrss from wait4), or the same number through Python when GNU
# time is missing (that one also counts Python's pages in the child before
# exec, so only the growth means anything).
peak_kib() {
  if [[ -x /usr/bin/time ]]; then
    (cd "$work" && TERM=dumb setsid -w /usr/bin/time -f %M "$tirmo" "$1" \
      </dev/null 2>&1 >/dev/null | tail -n 1)
  else
    (cd "$work" && TERM=dumb python3 -c '
import resource, subprocess, sys
subprocess.run([sys.argv[1], sys.argv[2]], stdin=subprocess.DEVNULL,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
               start_new_session=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$tirmo" "$1")
  fi
}
small_kib=$(peak_kib SMALL.TXT)
big_kib=$(peak_kib IN.TXT)
echo "peak RSS: 1 KB input ${small_kib} KiB, big input ${big_kib} KiB," \
  "growth $((big_kib - small_kib)) KiB"

echo "pinned to one core (taskset -c 0), tirmo and dd alike:"
pin=(taskset -c 0)
interleave_medians "$rounds" tirmo dd
ratio "one core"
pin=()

if [[ "$big_lines" -gt 0 && -z "${3:-}" ]]; then
  rm -f "$work/IN.TXT" "$work/IN.TIR" "$work/OUT.TXT"
  python3 "$here/make_addresses.py" "$work/IN.TXT" "$big_lines"
  echo "input: $(stat -c %s "$work/IN.TXT") bytes, $big_lines lines"
  interleave_medians "$rounds" tirmo dd
  ratio "$big_lines lines"
  huge_kib=$(peak_kib IN.TXT)
  echo "peak RSS: ${huge_kib} KiB, growth over 1 KB $((huge_kib - small_kib)) KiB"
fi
