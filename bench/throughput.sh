#!/usr/bin/env bash
# Times tirmo against `cat IN > OUT` on a ~110 MB file of 4 million short
# address lines, interleaved, after a warm-up, and prints both medians and
# their ratio; then the peak resident memory of tirmo on a 1 KB input and on
# the big one.
#
# usage: bench/throughput.sh [path/to/tirmo] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
tirmo="$(realpath "${1:-$here/../build-release/driver/tirmo}")"
rounds="${2:-9}"
work="$(mktemp -d /tmp/tirmo-throughput-XXXXXX)"
trap 'rm -rf "$work"' EXIT

python3 "$here/make_addresses.py" "$work/IN.TXT" 4000000
head -c 1024 "$work/IN.TXT" > "$work/SMALL.TXT"
echo "input: $(stat -c %s "$work/IN.TXT") bytes, 4000000 lines"

now_ns() { date +%s%N; }

# Runs tirmo headless: its own session (no controlling terminal), no input.
run_tirmo() {
  (cd "$work" && TERM=dumb setsid -w "$tirmo" "$1" </dev/null >/dev/null 2>&1)
}

time_tirmo() {
  rm -f "$work/IN.TIR"
  local start end
  start=$(now_ns)
  run_tirmo IN.TXT
  end=$(now_ns)
  echo $(((end - start) / 1000))
}

time_cat() {
  rm -f "$work/OUT.TXT"
  local start end
  start=$(now_ns)
  cat "$work/IN.TXT" > "$work/OUT.TXT"
  end=$(now_ns)
  echo $(((end - start) / 1000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Warm-up: both read the input once, so that it is in the page cache.
time_tirmo > /dev/null
time_cat > /dev/null

tirmo_times=()
cat_times=()
for ((i = 0; i < rounds; i++)); do
  tirmo_times+=("$(time_tirmo)")
  cat_times+=("$(time_cat)")
done

tirmo_median=$(printf '%s\n' "${tirmo_times[@]}" | median)
cat_median=$(printf '%s\n' "${cat_times[@]}" | median)
echo "tirmo median: $((tirmo_median / 1000)) ms  (runs: ${tirmo_times[*]} us)"
echo "cat   median: $((cat_median / 1000)) ms  (runs: ${cat_times[*]} us)"
awk -v t="$tirmo_median" -v c="$cat_median" \
  'BEGIN { printf "ratio tirmo/cat: %.2f\n", t / c }'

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
