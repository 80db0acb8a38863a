# Sourced by the timing scripts in bench/: times commands interleaved, after
# a warm-up, and takes the median of each, so that a noisy machine slows all
# of them alike rather than one.
#
# The sourcing script defines time_run NAME, which does one run of NAME and
# prints its wall time in microseconds. interleave_medians ROUNDS NAME...
# then warms each up once, runs ROUNDS rounds of all of them in turn,
# prints each one's median and runs, and leaves the medians in the
# associative array `medians`, by name.

now_ns() { date +%s%N; }

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A medians
interleave_medians() {
  local rounds="$1" tool i
  shift
  # Warm-up: each reads the input once, so that it is in the page cache.
  for tool in "$@"; do time_run "$tool" > /dev/null; done
  declare -A times
  for ((i = 0; i < rounds; i++)); do
    for tool in "$@"; do times[$tool]+="$(time_run "$tool") "; done
  done
  for tool in "$@"; do
    # shellcheck disable=SC2086
    medians[$tool]=$(printf '%s\n' ${times[$tool]} | median)
    printf '%-5s median: %6d ms  (runs, us: %s)\n' "$tool" \
      $((medians[$tool] / 1000)) "${times[$tool]% }"
  done
}
