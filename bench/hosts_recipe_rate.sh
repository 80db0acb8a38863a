#!/usr/bin/env bash
# Times the README's many-machines recipe as it stands, on COUNT small
# files, over two hosts that are openssh's sshd on a loopback port with
# its default limits (tests/loopback_sshd.sh), 8 jobs each; and, run by
# run in turn with it, the same recipe with one file a job (per_job=1).
# Prints the median time of each over ROUNDS runs, the files converted a
# second and the ratio of the two. Every run must give each file a status
# line that says it was converted, and its .TIR.
#
#   bash bench/hosts_recipe_rate.sh TIRMO_BINARY [COUNT [ROUNDS]]
#
# COUNT defaults to 212, ROUNDS to 5.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
tirmo=$(cd "$(dirname "${1:?usage: hosts_recipe_rate.sh TIRMO_BINARY [COUNT [ROUNDS]]}")" && pwd)/$(basename "$1")
count=${2:-212}
rounds=${3:-5}
. "$here/tests/loopback_sshd.sh"
. "$here/tests/readme_block.sh"
tmp=$(mktemp -d)
trap 'loopback_sshd_stop; rm -rf "$tmp"' EXIT

mkdir "$tmp/sshd" "$tmp/bin"
loopback_sshd_start "$tmp/sshd" alpha beta
ln -s "$tirmo" "$tmp/sshd/host_bin/tirmo"
ln -s "$tirmo" "$tmp/bin/tirmo"
for block in "status function" "apart function" "batch function" \
  "came-back function"; do
  readme_block "$here/README.md" "$block"
done >"$tmp/functions.sh"
readme_block "$here/README.md" "hosts recipe" >"$tmp/recipe.md"

# run PER_JOB: one run of the recipe on a fresh folder; prints its seconds.
run() {
  local folder=$tmp/folder i start end
  rm -rf "$folder" && mkdir "$folder"
  for ((i = 1; i <= count; i++)); do
    printf 'JOHN SMITH %d\r\n' "$i" >"$folder/F$i.TXT"
  done
  {
    cat "$tmp/functions.sh"
    sed -e "s|^hosts=.*|hosts=8/alpha,8/beta|" -e "s|^per_job=.*|per_job=$1|" \
      -e "s|^cd /srv/lists\$|cd '$folder'|" "$tmp/recipe.md"
  } >"$tmp/recipe.sh"
  sync
  start=$(date +%s.%N)
  (cd "$tmp" && HOME=$tmp PATH=$tmp/sshd/bin:$tmp/bin:$PATH \
    setsid bash "$tmp/recipe.sh" >"$tmp/not_converted" 2>"$tmp/recipe.err")
  end=$(date +%s.%N)
  if [ -s "$tmp/not_converted" ] ||
    [ "$(grep -c $'^0\t[^\t]*\t$' "$folder/statuses.tsv")" -ne "$count" ] ||
    [ "$(find "$folder" -name '*.TIR' | wc -l)" -ne "$count" ]; then
    head -n 5 "$tmp/not_converted" "$tmp/recipe.err" >&2
    echo "hosts_recipe_rate: a run with per_job=$1 did not convert every file" >&2
    exit 1
  fi
  echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

per_job=$(sed -n 's/^per_job=//p' "$tmp/recipe.md")
: >"$tmp/batched" && : >"$tmp/single"
for ((round = 1; round <= rounds; round++)); do
  run "$per_job" >>"$tmp/batched"
  run 1 >>"$tmp/single"
done
batched=$(median <"$tmp/batched")
single=$(median <"$tmp/single")
printf '%d files, two loopback hosts, 8 jobs each, medians of %d runs\n' "$count" "$rounds"
printf 'per_job=%s: %.2f s, %.0f files a second\n' "$per_job" "$batched" "$(echo "$count / $batched" | bc -l)"
printf 'per_job=1: %.2f s, %.0f files a second\n' "$single" "$(echo "$count / $single" | bc -l)"
printf 'rate of per_job=%s / rate of per_job=1: %.1f\n' "$per_job" "$(echo "$single / $batched" | bc -l)"
