#!/bin/sh
# Holds the README to what the program does: the bundled example's table
# is the real output of the example, and so is the letter sets' example
# table; the batch recipe, run as it stands on
# a folder of a few files, gives the statuses the README says, and nothing
# on a folder with no file for it; and the recipes for a file of any name
# and for tirmo as a filter convert, pass tirmo's status on and leave
# nothing behind, for awkward names and for failures; and the packages the
# README names for the test command are the ones .ci/run installs.
#
#   tests/readme_test.sh TIRMO_BINARY
#
# Exits 0 when all of it holds, 1 on the first failure.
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

# 1b. The letter sets' example: its first column converted with
# --letters=utf-8 gives its second, line for line.
awk '/^ *\| `NAMES.TXT` \|/ { inside = 1; getline; next }
     inside && !/^ *\|/ { exit }
     inside { print }' "$readme" >"$tmp/letters"
[ -s "$tmp/letters" ] || fail "README has no example of the letter sets"
mkdir "$tmp/letters-run"
awk -F ' *[|] *' '{ gsub(/`/, "", $2); print $2 }' "$tmp/letters" \
  >"$tmp/letters-run/NAMES.TXT"
awk -F ' *[|] *' '{ gsub(/`/, "", $3); print $3 }' "$tmp/letters" \
  >"$tmp/letters-expected"
(cd "$tmp/letters-run" && TERM=dumb "$tirmo" --letters=utf-8 NAMES.TXT </dev/null) ||
  fail "the letter sets' example run failed"
cmp -s "$tmp/letters-expected" "$tmp/letters-run/NAMES.TIR" ||
  { diff "$tmp/letters-expected" "$tmp/letters-run/NAMES.TIR" >&2 || :; fail "the letter sets' example is not what tirmo makes"; }

# 2. The batch recipe with its status and apart functions, on three files
# that convert (one of them Unix text, one with its extension in small
# letters), a name too long to open, an output name that is a directory,
# names with a blank and a line end in them, which still give one status
# line each, and two names that would share one output, neither of which
# is converted; a file of another extension is not taken.
. "$here/tests/readme_block.sh"
readme_block "$readme" "status function" >"$tmp/function" ||
  fail "README has no status function"
readme_block "$readme" "apart function" >>"$tmp/function" ||
  fail "README has no apart function"
readme_block "$readme" "batch recipe" >"$tmp/recipe" ||
  fail "README has no batch recipe"
grep -q 'xargs' "$tmp/recipe" || fail "the batch recipe does not use xargs"
folder=$tmp/folder
mkdir "$folder" "$folder/D.TIR" "$tmp/bin"
printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' >"$folder/A.TXT"
printf 'MARY MCDONALD\r\n' >"$folder/B.TXT"
printf 'PO BOX 4471\n' >"$folder/c.txt"
printf 'NOT A LIST\r\n' >"$folder/E.DAT"
printf 'X\r\n' >"$folder/D.TXT"
printf 'X\r\n' >"$folder/LONGNAME1.TXT"
printf 'X\r\n' >"$folder/MY FILE.TXT"
printf 'X\r\n' >"$folder/$(printf 'NEW\nLINE.TXT')"
printf 'X\r\n' >"$folder/SAME.TXT"
printf 'X\r\n' >"$folder/SAME.txt"
ln -s "$tirmo" "$tmp/bin/tirmo"
{
  cat "$tmp/function"
  sed "s|^cd /srv/lists\$|cd '$folder'|" "$tmp/recipe"
} >"$tmp/recipe.sh"
grep -q "^cd '$folder'\$" "$tmp/recipe.sh" || fail "the recipe no longer starts with cd /srv/lists"
(PATH=$tmp/bin:$PATH bash "$tmp/recipe.sh" >"$tmp/not_converted" 2>"$tmp/recipe.err") ||
  { cat "$tmp/recipe.err" >&2; fail "the recipe failed"; }
[ ! -s "$tmp/recipe.err" ] || { cat "$tmp/recipe.err" >&2; fail "the recipe wrote to standard error"; }
LC_ALL=C sort "$folder/statuses.tsv" >"$tmp/statuses"
further='further words ignored: tirmo converts one file a run'
tab=$(printf '\t')
LC_ALL=C sort >"$tmp/expected" <<END
0${tab}A.TXT${tab}
0${tab}B.TXT${tab}
0${tab}c.txt${tab}
32${tab}D.TXT${tab}D.TIR: error 65: access denied: a directory
0${tab}LONGNAME1.TXT${tab}LONGNAME1.TXT: not an 8.3 name: more than 8 characters before the dot
0${tab}MY\\ FILE.TXT${tab}FILE.TXT: $further; MY: no such file
0${tab}\$'NEW\\nLINE.TXT'${tab}NEW\\nLINE.TXT: not an 8.3 name: a character not allowed in a name: \\n
-${tab}SAME.TXT${tab}shares SAME.TIR with SAME.txt
-${tab}SAME.txt${tab}shares SAME.TIR with SAME.TXT
END
cmp -s "$tmp/expected" "$tmp/statuses" ||
  { diff "$tmp/expected" "$tmp/statuses" >&2 || :; fail "unexpected statuses.tsv"; }
grep -v "^0${tab}\\([AB]\\.TXT\\|c\\.txt\\)${tab}\$" "$tmp/expected" >"$tmp/expected_not_converted"
LC_ALL=C sort "$tmp/not_converted" | cmp -s - "$tmp/expected_not_converted" ||
  { cat "$tmp/not_converted" >&2; fail "the awk line does not list exactly the files not converted"; }
# The second field gives the name back, read the way the README says.
cat >"$tmp/names.sh" <<'END'
while IFS=$'\t' read -r status quoted report; do
  eval "name=$quoted"
  [ -f "$name" ] || exit 1
done <statuses.tsv
END
(cd "$folder" && bash "$tmp/names.sh") || fail "a quoted name does not name its file"
printf 'John Smith III\r\nNew York, NY 10001\r\n' | cmp -s - "$folder/A.TIR" ||
  fail "A.TIR is not the conversion of A.TXT"
printf 'Mary McDonald\r\n' | cmp -s - "$folder/B.TIR" ||
  fail "B.TIR is not the conversion of B.TXT"
[ -f "$folder/c.TIR" ] || fail "c.TIR was not written"
[ ! -e "$folder/LONGNAME1.TIR" ] || fail "a file that was not opened got an output"
[ ! -e "$folder/E.TIR" ] || fail "a file of another extension was converted"
[ ! -e "$folder/SAME.TIR" ] || fail "a file that shares its output name was converted"

# A folder with no file for the recipe: no run at all, an empty status
# file and nothing listed.
mkdir "$tmp/empty" "$tmp/empty/SUB.TXT"
printf 'X\r\n' >"$tmp/empty/E.DAT"
sed "s|^cd '$folder'\$|cd '$tmp/empty'|" "$tmp/recipe.sh" >"$tmp/empty.sh"
(PATH=$tmp/bin:$PATH bash "$tmp/empty.sh" >"$tmp/empty.out" 2>&1) ||
  { cat "$tmp/empty.out" >&2; fail "the recipe failed on a folder with no file for it"; }
[ ! -s "$tmp/empty.out" ] || { cat "$tmp/empty.out" >&2; fail "the recipe reported something for no file"; }
[ -f "$tmp/empty/statuses.tsv" ] && [ ! -s "$tmp/empty/statuses.tsv" ] ||
  fail "the recipe wrote status lines for no file"
[ ! -e "$tmp/empty/E.TIR" ] && [ ! -e "$tmp/empty/.TIR" ] || fail "a run without a file wrote an output"

# A name that is not there gets its own line, not tirmo's usage, and the
# status function fails, so that a caller may try again.
status=0
line=$(cd "$tmp/empty" && PATH=$tmp/bin:$PATH bash -c '. "$1"; tirmo_status "GONE.TXT"' bash "$tmp/function") ||
  status=$?
[ "$status" -eq 1 ] || fail "tirmo_status on a missing file ended with $status"
[ "$line" = "-${tab}GONE.TXT${tab}no such file here" ] || fail "tirmo_status on a missing file said: $line"

# 3. A file of any name, converted through a copy: awkward names on
# either side, converting in place, and the failures, whose status is
# passed on. Every case runs with a temporary directory of its own, which
# must be empty again afterwards.
readme_block "$readme" "any-name recipe" >"$tmp/any" ||
  fail "README has no any-name recipe"
readme_block "$readme" "filter recipe" >"$tmp/filter" ||
  fail "README has no filter recipe"
nl='
'
input='JOHN SMITH III
NEW YORK, NY 10001
'
input=$(printf '%s' "$input" | sed 's/$/\r/')$nl
converted=$(printf 'John Smith III\r\nNew York, NY 10001\r\n_')
converted=${converted%_}
truncated=$(printf 'Last\r\nStray Nul\r\n_')
truncated=${truncated%_}
mkdir "$tmp/any_dir" "$tmp/any_tmp"

# run_any FILE OUTPUT: runs tirmo_any FILE OUTPUT headless in $tmp/any_dir
# and sets any_status to its status.
run_any() {
  any_status=0
  (cd "$tmp/any_dir" && TERM=dumb TMPDIR=$tmp/any_tmp PATH=$tmp/bin:$PATH \
    bash -c '. "$1"; shift; tirmo_any "$@"' bash "$tmp/any" "$1" "$2" \
    </dev/null >"$tmp/any.out" 2>"$tmp/any.err") || any_status=$?
  left=$(ls -A "$tmp/any_tmp")
  [ -z "$left" ] || fail "tirmo_any $1 left behind: $left"
}

# Each case: the input's name, the output's name.
while IFS='|' read -r name output; do
  name=$(printf %b "$name")
  output=$(printf %b "$output")
  rm -rf "$tmp/any_dir" && mkdir "$tmp/any_dir"
  printf '%s' "$input" >"$tmp/any_dir/$name"
  run_any "$name" "$output"
  [ "$any_status" -eq 0 ] || { cat "$tmp/any.err" >&2; fail "tirmo_any [$name] [$output]: status $any_status"; }
  [ "$(cat "$tmp/any_dir/$output"; printf _)" = "${converted}_" ] ||
    fail "tirmo_any [$name] [$output]: not the conversion"
  if [ "$name" != "$output" ]; then
    [ "$(cat "$tmp/any_dir/$name"; printf _)" = "${input}_" ] ||
      fail "tirmo_any [$name]: the input was changed"
    [ "$(find "$tmp/any_dir" -mindepth 1 -printf x | wc -c)" -eq 2 ] ||
      { ls -A "$tmp/any_dir" >&2; fail "tirmo_any [$name] [$output]: more files than the two"; }
  fi
done <<'END'
June orders (final).txt|June orders.tir
a list of names and addresses far too long for tirmo.txt|OUT.TIR
-rf.txt|-out put.tir
NEW\nLINE.TXT|OUT\nPUT
IN.TXT|IN.TIR
SAME.TXT|SAME.TXT
END

# Failures: an input whose last byte is a lone NUL (tirmo's error 18: the
# records before it are written), a missing input, and an output in a
# missing directory (the move fails after a good conversion).
rm -rf "$tmp/any_dir" && mkdir "$tmp/any_dir"
printf 'LAST\r\nSTRAY NUL\0' >"$tmp/any_dir/stray nul.txt"
run_any "stray nul.txt" "-stray.tir"
[ "$any_status" -eq 32 ] || fail "tirmo_any on a lone NUL: status $any_status, not 32"
grep -q 'Run time error number: 018' "$tmp/any.out" || fail "tirmo_any on a lone NUL: no report"
[ "$(cat "$tmp/any_dir/-stray.tir"; printf _)" = "${truncated}_" ] ||
  fail "tirmo_any on a lone NUL: the output is not what tirmo wrote"
run_any "not there.txt" "OUT.TIR"
[ "$any_status" -eq 1 ] || fail "tirmo_any on a missing input: status $any_status, not 1"
[ ! -e "$tmp/any_dir/OUT.TIR" ] || fail "tirmo_any on a missing input wrote an output"
printf '%s' "$input" >"$tmp/any_dir/ok.txt"
run_any "ok.txt" "no such dir/OUT.TIR"
[ "$any_status" -eq 1 ] || fail "tirmo_any into a missing directory: status $any_status, not 1"

# 4. tirmo as a filter: CR LF and LF input, awkward bytes in the text, an
# empty input; a failure of tirmo's (its report on standard error, what it
# wrote on standard output) and of the output (a full disk).
mkdir "$tmp/filter_dir" "$tmp/filter_tmp"

# run_filter INPUT_FILE OUTPUT_FILE: runs tirmo_filter from $tmp/filter_dir
# and sets filter_status to its status.
run_filter() {
  filter_status=0
  (cd "$tmp/filter_dir" && TMPDIR=$tmp/filter_tmp PATH=$tmp/bin:$PATH \
    bash -c '. "$1"; tirmo_filter' bash "$tmp/filter" \
    <"$1" >"$2" 2>"$tmp/filter.err") || filter_status=$?
  left=$(ls -A "$tmp/filter_tmp"; ls -A "$tmp/filter_dir")
  [ -z "$left" ] || fail "tirmo_filter left behind: $left"
}

while IFS='|' read -r given wanted; do
  printf %b "$given" >"$tmp/filter.in"
  printf %b "$wanted" >"$tmp/filter.want"
  run_filter "$tmp/filter.in" "$tmp/filter.got"
  [ "$filter_status" -eq 0 ] || { cat "$tmp/filter.err" >&2; fail "tirmo_filter [$given]: status $filter_status"; }
  [ ! -s "$tmp/filter.err" ] || { cat "$tmp/filter.err" >&2; fail "tirmo_filter [$given] wrote to standard error"; }
  cmp -s "$tmp/filter.want" "$tmp/filter.got" ||
    { od -c "$tmp/filter.got" >&2; fail "tirmo_filter [$given]: not the conversion"; }
done <<'END'
JOHN SMITH III\r\nNEW YORK, NY 10001\r\n|John Smith III\r\nNew York, NY 10001\r\n
JOHN SMITH III\nMARY MCDONALD\n|John Smith III\nMary McDonald\n
-N 'CON' $HOME\r\n|-N 'Con' $Home\r\n
|
END

printf 'LAST\r\nSTRAY NUL\0' >"$tmp/filter.in"
run_filter "$tmp/filter.in" "$tmp/filter.got"
[ "$filter_status" -eq 32 ] || fail "tirmo_filter on a lone NUL: status $filter_status, not 32"
grep -q 'Run time error number: 018' "$tmp/filter.err" ||
  fail "tirmo_filter on a lone NUL: no report on standard error"
[ "$(cat "$tmp/filter.got"; printf _)" = "${truncated}_" ] ||
  fail "tirmo_filter on a lone NUL: the output is not what tirmo wrote"
printf 'JOHN SMITH\r\n' >"$tmp/filter.in"
run_filter "$tmp/filter.in" /dev/full
[ "$filter_status" -eq 1 ] || fail "tirmo_filter to a full disk: status $filter_status, not 1"

# 5. The packages the README says the test command needs are the ones
# .ci/run installs.
readme_block "$readme" "test packages" >"$tmp/packages.md" ||
  fail "README has no list of the test command's packages"
sed 's/^sudo apt install//; s/\\$//' "$tmp/packages.md" | tr -s ' ' '\n' |
  sed '/^$/d' | LC_ALL=C sort >"$tmp/readme_packages"
grep -o 'missing+=([a-z0-9.+-]*)' "$here/.ci/run" | sed 's/^missing+=(//; s/)$//' |
  LC_ALL=C sort >"$tmp/ci_packages"
cmp -s "$tmp/readme_packages" "$tmp/ci_packages" ||
  { diff "$tmp/readme_packages" "$tmp/ci_packages" >&2 || :; fail "the README's packages are not the ones .ci/run installs"; }

echo "readme_test: ok"
