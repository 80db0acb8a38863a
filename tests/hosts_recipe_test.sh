#!/bin/sh
# Runs the README's many-hosts recipe as it stands, with its status
# function, on a folder of files that convert, end with an error or cannot
# be opened,
# with this machine as the one remote host: ssh is replaced by
# tests/local_ssh, which runs the host's side here in a home of its own, so
# that the copy to the host, the run there, the copy back and the cleanup
# all happen for real.
#
#   tests/hosts_recipe_test.sh TIRMO_BINARY
#
# Exits 0 when the statuses and the files are as the README says, 1 on the
# first failure, 77 (skipped) without GNU parallel or rsync.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
tirmo=$(cd "$(dirname "${1:?usage: hosts_recipe_test.sh TIRMO_BINARY}")" && pwd)/$(basename "$1")
readme=$here/README.md
for tool in parallel rsync bash perl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "hosts_recipe_test: $tool not found, skipping" >&2
    exit 77
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "hosts_recipe_test: $*" >&2
  exit 1
}

. "$here/tests/readme_block.sh"
readme_block "$readme" "status function" >"$tmp/function" ||
  fail "README has no status function"
readme_block "$readme" "hosts recipe" >"$tmp/recipe" ||
  fail "README has no hosts recipe"
for option in --sshlogin --transferfile --return --cleanup; do
  grep -q -- "$option" "$tmp/recipe" || fail "the hosts recipe lacks $option"
done

folder=$tmp/folder
remote=$tmp/remote_home
mkdir "$folder" "$remote" "$tmp/bin"
printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' >"$folder/A.TXT"
printf 'MARY MCDONALD\r\n' >"$folder/B.TXT"
printf 'LAST\r\nSTRAY NUL\0' >"$folder/D.TXT"
printf 'X\r\n' >"$folder/LONGNAME1.TXT"
printf 'X\r\n' >"$folder/$(printf 'NEW\nLINE.TXT')"
ln -s "$tirmo" "$tmp/bin/tirmo"
ln -s "$here/tests/local_ssh" "$tmp/bin/local_ssh"

# The hosts: one, reached through the stand-in for ssh, two files at a time.
{
  cat "$tmp/function"
  sed -e "s|^hosts=.*|hosts='2/local_ssh thishost'|" \
    -e "s|^cd /srv/lists\$|cd '$folder'|" "$tmp/recipe"
} >"$tmp/recipe.sh"
grep -q "^cd '$folder'\$" "$tmp/recipe.sh" || fail "the recipe no longer starts with cd /srv/lists"
grep -q "^hosts='2/local_ssh thishost'\$" "$tmp/recipe.sh" || fail "the recipe no longer sets hosts="
(cd "$tmp" && HOME=$tmp PATH=$tmp/bin:$PATH REMOTE_HOME=$remote \
  bash "$tmp/recipe.sh" >"$tmp/not_converted" 2>"$tmp/recipe.err") ||
  { cat "$tmp/recipe.err" >&2; fail "the recipe failed"; }

tab=$(printf '\t')
usage='FILE NAME MISSING OR WRONG! RUN PROGRAM AS:   TIRMO filename'
LC_ALL=C sort >"$tmp/expected" <<END
0${tab}A.TXT${tab}
0${tab}B.TXT${tab}
32${tab}D.TXT${tab}Run time error number: 018
0${tab}LONGNAME1.TXT${tab}$usage
0${tab}\$'NEW\\nLINE.TXT'${tab}$usage
END
LC_ALL=C sort "$folder/statuses.txt" | cmp -s "$tmp/expected" - ||
  { diff "$tmp/expected" "$folder/statuses.txt" >&2 || :; cat "$tmp/recipe.err" >&2; fail "unexpected statuses.txt"; }
grep -v "^0${tab}[AB]\\.TXT${tab}\$" "$tmp/expected" >"$tmp/expected_not_converted"
LC_ALL=C sort "$tmp/not_converted" | cmp -s - "$tmp/expected_not_converted" ||
  { cat "$tmp/not_converted" >&2; fail "the awk line does not list exactly the files not converted"; }

# The outputs came back beside their inputs, and the host kept nothing.
printf 'John Smith III\r\nNew York, NY 10001\r\n' | cmp -s - "$folder/A.TIR" ||
  fail "A.TIR did not come back as the conversion of A.TXT"
printf 'Mary McDonald\r\n' | cmp -s - "$folder/B.TIR" ||
  fail "B.TIR did not come back as the conversion of B.TXT"
printf 'Last\r\nStray Nul\r\n' | cmp -s - "$folder/D.TIR" ||
  fail "D.TIR did not come back with what was written before the error"
[ ! -e "$folder/LONGNAME1.TIR" ] || fail "a file that was not opened got an output"
left=$(cd "$remote" && find . -type f | head -n 5)
[ -z "$left" ] || fail "files left on the host: $left"
printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' | cmp -s - "$folder/A.TXT" ||
  fail "A.TXT was changed"

echo "hosts_recipe_test: ok"
