#!/bin/sh
# Holds the README to what the program does: the bundled example's table
# is the real output of the example, and the batch recipe, run as it
# stands on a folder of a few files, gives the statuses the README says.
#
#   tests/readme_test.sh TIRMO_BINARY
#
# Exits 0 when both hold, 1 on the first failure.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
tirmo=$(cd "$(dirname "${1:?usage: readme_test.sh TIRMO_BINARY}")" && pwd)/$(basename "$1")
readme=$here/README.md
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "readme_test: $*" >&2
  exit 1
}

# 1. The example table: its first column is examples/ADDRESS.TXT and its
# second what tirmo makes of it, line for line (an empty cell is an empty
# line).
mkdir "$tmp/example"
cp "$here/examples/ADDRESS.TXT" "$tmp/example/"
(cd "$tmp/example" && TERM=dumb "$tirmo" ADDRESS.TXT </dev/null) ||
  fail "the example run failed"
awk '/^\| `examples\/ADDRESS.TXT` \|/ { inside = 1; getline; next }
     inside && !/^\|/ { exit }
     inside { print }' "$readme" >"$tmp/table"
[ -s "$tmp/table" ] || fail "README has no example table"
for column in 2 3; do
  awk -F ' *[|] *' -v c="$column" '{ gsub(/`/, "", $c); print $c }' \
    "$tmp/table" >"$tmp/column$column"
done
tr -d '\r' <"$tmp/example/ADDRESS.TXT" >"$tmp/input"
cmp -s "$tmp/input" "$tmp/column2" ||
  { diff "$tmp/column2" "$tmp/input" >&2 || :; fail "the table's input column is not examples/ADDRESS.TXT"; }
tr -d '\r' <"$tmp/example/ADDRESS.TIR" >"$tmp/real"
cmp -s "$tmp/real" "$tmp/column3" ||
  { diff "$tmp/column3" "$tmp/real" >&2 || :; fail "the table's output column is not the real output"; }

# 2. The batch recipe with its status function, on three files that
# convert (one of them Unix text), a name too long to open, an output name
# that is a directory, and names with a blank and a line end in them,
# which still give one status line each.
. "$here/tests/readme_block.sh"
readme_block "$readme" "status function" >"$tmp/function" ||
  fail "README has no status function"
readme_block "$readme" "batch recipe" >"$tmp/recipe" ||
  fail "README has no batch recipe"
grep -q 'xargs' "$tmp/recipe" || fail "the batch recipe does not use xargs"
folder=$tmp/folder
mkdir "$folder" "$folder/D.TIR" "$tmp/bin"
printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' >"$folder/A.TXT"
printf 'MARY MCDONALD\r\n' >"$folder/B.TXT"
printf 'PO BOX 4471\n' >"$folder/C.TXT"
printf 'X\r\n' >"$folder/D.TXT"
printf 'X\r\n' >"$folder/LONGNAME1.TXT"
printf 'X\r\n' >"$folder/MY FILE.TXT"
printf 'X\r\n' >"$folder/$(printf 'NEW\nLINE.TXT')"
ln -s "$tirmo" "$tmp/bin/tirmo"
{
  cat "$tmp/function"
  sed "s|^cd /srv/lists\$|cd '$folder'|" "$tmp/recipe"
} >"$tmp/recipe.sh"
grep -q "^cd '$folder'\$" "$tmp/recipe.sh" || fail "the recipe no longer starts with cd /srv/lists"
(PATH=$tmp/bin:$PATH bash "$tmp/recipe.sh" >"$tmp/not_converted" 2>"$tmp/recipe.err") ||
  { cat "$tmp/recipe.err" >&2; fail "the recipe failed"; }
[ ! -s "$tmp/recipe.err" ] || { cat "$tmp/recipe.err" >&2; fail "the recipe wrote to standard error"; }
LC_ALL=C sort "$folder/statuses.txt" >"$tmp/statuses"
usage='FILE NAME MISSING OR WRONG! RUN PROGRAM AS:   TIRMO filename'
tab=$(printf '\t')
LC_ALL=C sort >"$tmp/expected" <<END
0${tab}A.TXT${tab}
0${tab}B.TXT${tab}
0${tab}C.TXT${tab}
32${tab}D.TXT${tab}Run time error number: 065
0${tab}LONGNAME1.TXT${tab}$usage
0${tab}MY\\ FILE.TXT${tab}$usage
0${tab}\$'NEW\\nLINE.TXT'${tab}$usage
END
cmp -s "$tmp/expected" "$tmp/statuses" ||
  { diff "$tmp/expected" "$tmp/statuses" >&2 || :; fail "unexpected statuses.txt"; }
grep -v "^0${tab}[A-C]\\.TXT${tab}\$" "$tmp/expected" >"$tmp/expected_not_converted"
LC_ALL=C sort "$tmp/not_converted" | cmp -s - "$tmp/expected_not_converted" ||
  { cat "$tmp/not_converted" >&2; fail "the awk line does not list exactly the files not converted"; }
# The second field gives the name back, read the way the README says.
cat >"$tmp/names.sh" <<'END'
while IFS=$'\t' read -r status quoted report; do
  eval "name=$quoted"
  [ -f "$name" ] || exit 1
done <statuses.txt
END
(cd "$folder" && bash "$tmp/names.sh") || fail "a quoted name does not name its file"
printf 'John Smith III\r\nNew York, NY 10001\r\n' | cmp -s - "$folder/A.TIR" ||
  fail "A.TIR is not the conversion of A.TXT"
printf 'Mary McDonald\r\n' | cmp -s - "$folder/B.TIR" ||
  fail "B.TIR is not the conversion of B.TXT"
[ -f "$folder/C.TIR" ] || fail "C.TIR was not written"
[ ! -e "$folder/LONGNAME1.TIR" ] || fail "a file that was not opened got an output"

echo "readme_test: ok"
