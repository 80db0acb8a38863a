# Sourced by the timing scripts in bench/ that run bench/whole_runs.c or
# goes of their own: summarise LABEL reads lines "COMMAND MICROSECONDS"
# (commands numbered from 0, the last one dd) and prints LABEL, dd's
# median, and each other command's median and ratio to dd with, as its
# spread, the quartiles of the ratios of the runs side by side (its i-th
# run over dd's i-th). The first command is "tirmo", a second "landed".

summarise() {
  awk -v label="$1" '
    function sort(a, n,    i, j, t) {
      for (i = 2; i <= n; i++) {
        t = a[i]
        for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]
        a[j + 1] = t
      }
    }
    function median(a, n) {
      sort(a, n)
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { if ($1 > last) last = $1; n[$1]++; all[$1, n[$1]] = $2 }
    END {
      for (c = 0; c <= last; c++) {
        for (i = 1; i <= n[c]; i++) v[i] = all[c, i]
        m[c] = median(v, n[c])
      }
      printf "%-30s dd %7.1f ms", label, m[last] / 1000
      for (c = 0; c < last; c++) {
        for (i = 1; i <= n[c]; i++) v[i] = all[c, i] / all[last, i]
        sort(v, n[c])
        q1 = v[int((n[c] + 3) / 4)]; q3 = v[int((3 * n[c] + 1) / 4)]
        printf "  %s %7.1f ms %.2f (%.2f to %.2f)", c == 0 ? "tirmo" : "landed",
               m[c] / 1000, m[c] / m[last], q1, q3
      }
      printf "  (%d runs each)\n", n[last]
    }'
}

