#!/usr/bin/env bash
# Holds the docs and the sources to the tree: every path of the repository
# that README.md, doc/, bench/NOTES.md or a source file (C and C++, shell,
# Python, CMake, .ci/run, .clang-tidy) names must exist, and a line it
# names must be there.
#
# A path here is a word that starts with one of the repository's top-level
# folders and a slash (`driver/main.cc`, `fuzz/corpus/name_fuzzer/`,
# `.ci/run`) and goes on with letters, digits and `_ . / -`, not as part of
# a longer word (`build-release/bench/tirmo_bench` names a build tree, and
# `$here/tests/x.sh` a path made at run time). A dot, comma or colon at
# its end is punctuation. `FILE:LINE` names a line of the file. Not taken
# for files of the tree: outputs of a run (`*.TIR`), and patterns, whose
# words in capitals alone stand for names (`cpu/NAME/bytes.h`). In the
# comments of a C or C++ file, a bare name of such a file
# (`record_reader_read.cc`, not `<unistd.h>`) names one in its own folder.
#
#   tests/paths_named_exist.sh
#
# Prints each path that is not there, with where it is named, and exits 1
# when there is one; 0 when every path named exists.
set -euo pipefail
cd "$(dirname "$0")/.."

tops=$(find . -mindepth 1 -maxdepth 1 -type d ! -name .git ! -name 'build*' \
  -printf '%f\n' | sed 's/\./\\./g' | paste -sd '|')
word="(^|[^A-Za-z0-9_./~\$-])($tops)/[A-Za-z0-9_./-]*(:[0-9]+)?"
bare='(^|[^A-Za-z0-9_./<-])[A-Za-z0-9_]+\.(h|cc|c)([^A-Za-z0-9_]|$)'

missing=0
# check FILE: every path FILE names.
check() {
  local file=$1 line match path at
  while IFS=: read -r line match; do
    path=${match#[!A-Za-z.]}
    at=
    if [[ $path =~ ^(.*):([0-9]+)$ ]]; then
      path=${BASH_REMATCH[1]} at=${BASH_REMATCH[2]}
    fi
    while [[ $path == *[.,:] ]]; do path=${path%?}; done
    [[ $path != *.TIR && ! $path =~ (^|/)[A-Z][A-Z0-9_]*(/|$) ]] || continue
    if [ ! -e "$path" ]; then
      echo "$file:$line: names $path, which is not in the tree"
      missing=1
    elif [ -n "$at" ] && [ "$(wc -l <"$path")" -lt "$at" ]; then
      echo "$file:$line: names line $at of $path, which has $(wc -l <"$path")"
      missing=1
    fi
  done < <(grep -noE "$word" "$file" || :)
  [[ $file =~ \.(cc|h|c)$ ]] || return 0
  while IFS=: read -r line match; do
    path=${file%/*}/$(grep -oE '[A-Za-z0-9_]+\.(h|cc|c)' <<<"$match")
    if [ ! -e "$path" ]; then
      echo "$file:$line: names $path, which is not in the tree"
      missing=1
    fi
  done < <(grep -n '//' "$file" | sed -E 's#^([0-9]+):([^/]|/[^/])*//#\1:#' |
    grep -oE "^[0-9]+:|$bare" | awk '/^[0-9]+:$/ { n = $0; next } { print n $0 }')
}

while IFS= read -r -d '' file; do
  check "$file"
done < <(find . \( -name .git -o -name 'build*' \) -prune -o -type f \
  \( -name '*.md' -o -name '*.1' -o -name '*.cc' -o -name '*.h' -o -name '*.c' \
  -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' -o -name CMakeLists.txt \
  -o -path ./.ci/run -o -path ./tests/local_ssh -o -name .clang-tidy \) \
  -printf '%P\0' | LC_ALL=C sort -z)

exit "$missing"
