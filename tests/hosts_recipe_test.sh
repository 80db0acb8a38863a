#!/bin/sh
# Runs the README's two many-hosts recipes as they stand, with their status
# function, on a folder of files that convert, end with an error or cannot
# be opened. The recipe that copies files runs with this machine as its one
# remote host: ssh is replaced by tests/local_ssh, which runs the host's
# side here in a home of its own, so that the copy to the host, the run
# there, the copy back and the cleanup all happen for real. The recipe for
# a shared store runs with this machine as the host, parallel's ":".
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
readme_block "$readme" "hosts recipe" >"$tmp/copying.md" ||
  fail "README has no hosts recipe"
for option in --sshlogin --transferfile --return --cleanup; do
  grep -q -- "$option" "$tmp/copying.md" || fail "the hosts recipe lacks $option"
done
readme_block "$readme" "shared store recipe" >"$tmp/shared.md" ||
  fail "README has no shared store recipe"

mkdir "$tmp/bin"
ln -s "$tirmo" "$tmp/bin/tirmo"
ln -s "$here/tests/local_ssh" "$tmp/bin/local_ssh"
tab=$(printf '\t')
usage='FILE NAME MISSING OR WRONG! RUN PROGRAM AS:   TIRMO filename'
LC_ALL=C sort >"$tmp/expected" <<END
0${tab}A.TXT${tab}
0${tab}B.TXT${tab}
32${tab}D.TXT${tab}Run time error number: 018
0${tab}LONGNAME1.TXT${tab}$usage
0${tab}\$'NEW\\nLINE.TXT'${tab}$usage
END
grep -v "^0${tab}[AB]\\.TXT${tab}\$" "$tmp/expected" >"$tmp/expected_not_converted"

# run_recipe NAME RECIPE HOSTS: runs RECIPE, with its hosts= line set to
# HOSTS, in a fresh folder $tmp/NAME, and checks what it gives there.
run_recipe() {
  folder=$tmp/$1
  remote=$tmp/$1_remote_home
  mkdir "$folder" "$remote"
  printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' >"$folder/A.TXT"
  printf 'MARY MCDONALD\r\n' >"$folder/B.TXT"
  printf 'LAST\r\nSTRAY NUL\0' >"$folder/D.TXT"
  printf 'X\r\n' >"$folder/LONGNAME1.TXT"
  printf 'X\r\n' >"$folder/$(printf 'NEW\nLINE.TXT')"
  {
    cat "$tmp/function"
    sed -e "s|^hosts=.*|hosts='$3'|" \
      -e "s|^cd /srv/lists\$|cd '$folder'|" "$2"
  } >"$tmp/$1.sh"
  grep -q "^cd '$folder'\$" "$tmp/$1.sh" || fail "$1: the recipe no longer starts with cd /srv/lists"
  grep -q "^hosts='$3'\$" "$tmp/$1.sh" || fail "$1: the recipe no longer sets hosts="
  (cd "$tmp" && HOME=$tmp PATH=$tmp/bin:$PATH REMOTE_HOME=$remote \
    bash "$tmp/$1.sh" >"$tmp/$1.not_converted" 2>"$tmp/$1.err") ||
    { cat "$tmp/$1.err" >&2; fail "$1: the recipe failed"; }
  LC_ALL=C sort "$folder/statuses.txt" | cmp -s "$tmp/expected" - ||
    { diff "$tmp/expected" "$folder/statuses.txt" >&2 || :; cat "$tmp/$1.err" >&2; fail "$1: unexpected statuses.txt"; }
  LC_ALL=C sort "$tmp/$1.not_converted" | cmp -s - "$tmp/expected_not_converted" ||
    { cat "$tmp/$1.not_converted" >&2; fail "$1: the awk line does not list exactly the files not converted"; }
  # The outputs are beside their inputs, and the host kept nothing.
  printf 'John Smith III\r\nNew York, NY 10001\r\n' | cmp -s - "$folder/A.TIR" ||
    fail "$1: A.TIR is not the conversion of A.TXT"
  printf 'Mary McDonald\r\n' | cmp -s - "$folder/B.TIR" ||
    fail "$1: B.TIR is not the conversion of B.TXT"
  printf 'Last\r\nStray Nul\r\n' | cmp -s - "$folder/D.TIR" ||
    fail "$1: D.TIR does not hold what was written before the error"
  [ ! -e "$folder/LONGNAME1.TIR" ] || fail "$1: a file that was not opened got an output"
  printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' | cmp -s - "$folder/A.TXT" ||
    fail "$1: A.TXT was changed"
  left=$(cd "$remote" && find . -type f | head -n 5)
  [ -z "$left" ] || fail "$1: files left on the host: $left"
}

# One remote host, reached through the stand-in for ssh, two files at a
# time; then this machine alone on the shared folder.
run_recipe copying "$tmp/copying.md" '2/local_ssh thishost'
run_recipe shared "$tmp/shared.md" ':'

echo "hosts_recipe_test: ok"
