#!/usr/bin/env bash
# tirmo headless against `dd bs=128K` on every shape of file users have,
# each alone and fifteen at once through the README's batch recipe.
#
#   alone   a file of about BYTES bytes of each shape (clean CR LF, clean
#           LF, already in proper case, blank-padded to 80 columns, three
#           blanks after every line, TAB-separated, lines of 600 to 1,400
#           bytes, a UTF-8 name list), tirmo against dd copying the larger
#           of its input and its output, whole runs taking turns from
#           bench/whole_runs.c, each output removed and the disk synced
#           before each run;
#   xargs   fifteen copies of the clean file and of the three-blanks file
#           converted by the README's batch recipe as it stands (its
#           status and apart functions, xargs -P "$(nproc)") against
#           fifteen dd copies started through the same xargs, the outputs
#           removed and the disk synced before each go.
#
# Each line gives the medians, their ratio and as its spread the quartiles
# of the ratios of the runs (or goes) side by side. With LANDED set,
# another tirmo (a build of main, say) takes its turn in every round too,
# and its ratio to dd follows.
#
# usage: [LANDED=path/to/tirmo] [PARTS="alone xargs"] [BYTES=100000000]
#        [SHAPES="clean ..."] bench/shapes_ladder.sh [build-dir] [rounds]
#   build-dir: a release build with the benchmarks (the program, the
#             runner of whole runs and the makers of shaped lines)
#   rounds: 7 unless given
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath "${1:-$here/../build-release}")"
rounds="${2:-7}"
tirmo="$(realpath "${TIRMO:-$build/driver/tirmo}")"
landed="${LANDED:+$(realpath "$LANDED")}"
runner="$build/bench/tirmo_whole_runs"
parts="${PARTS:-alone xargs}"
bytes="${BYTES:-100000000}"
shapes="${SHAPES:-clean clean_lf proper_case padded_to_80 three_blanks tabs long_lines utf8_names}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tirmo-shapes-XXXXXX")"
trap 'rm -rf "$work"' EXIT
export TERM=dumb

# make SHAPE FILE: about `bytes` bytes of SHAPE.
make_shape() {
  case "$1" in
    clean_lf) "$build/bench/tirmo_shaped_lines" clean "$bytes" lf >"$2" ;;
    utf8_names)
      # The European names list, a third of its lines accented, in UTF-8.
      "$build/bench/tirmo_letter_lines" make european utf-8 \
        $((bytes / 32)) >"$2" ;;
    *) "$build/bench/tirmo_shaped_lines" "$1" "$bytes" >"$2" ;;
  esac
}

# shellcheck source=bench/whole_runs_summary.sh
source "$here/whole_runs_summary.sh"

echo "tirmo: $tirmo${landed:+, landed: $landed}"

if [[ " $parts " == *" alone "* ]]; then
  for shape in $shapes; do
    name="$(printf %s "${shape:0:8}" | tr a-z A-Z).TXT"
    file="$work/$name"
    make_shape "$shape" "$file"
    out="${name%.TXT}.TIR"
    # Once first, for the output's length: dd copies the larger.
    (cd "$work" && "$tirmo" "$name" </dev/null)
    if [[ -n "$landed" ]]; then
      mv "$work/$out" "$work/FIRST.TIR"
      (cd "$work" && "$landed" "$name" </dev/null)
      cmp -s "$work/$out" "$work/FIRST.TIR" || echo "$shape: landed writes otherwise"
      rm -f "$work/FIRST.TIR"
    fi
    source_file="$name"
    if (($(stat -c %s "$work/$out") > $(stat -c %s "$file"))); then
      mv "$work/$out" "$work/LARGER.OUT"
      source_file=LARGER.OUT
    fi
    commands=("$tirmo" "$name" :::)
    [[ -z "$landed" ]] || commands+=("$landed" "$name" :::)
    "$runner" -n "$rounds" -s -d "$work" -r "$out" -r DD.OUT "${commands[@]}" \
      dd bs=128K if="$source_file" of=DD.OUT |
      summarise "$shape ($(stat -c %s "$file") bytes)"
    rm -f "$work/$out" "$work/LARGER.OUT" "$work/DD.OUT"
    # The files fifteen copies are made of below.
    if [[ "$shape" == clean || "$shape" == three_blanks ]]; then
      mv "$file" "$work/KEEP_$shape"
    else
      rm -f "$file"
    fi
  done
fi

if [[ " $parts " == *" xargs "* ]]; then
  # The README's functions and recipe run as a user's shell runs them.
  set +u
  # shellcheck source=tests/readme_block.sh
  source "$here/../tests/readme_block.sh"
  readme="$here/../README.md"
  eval "$(readme_block "$readme" 'status function')"
  eval "$(readme_block "$readme" 'apart function')"
  recipe="$(readme_block "$readme" 'batch recipe')"
  # tirmo on the PATH as the recipe wants it.
  mkdir "$work/bin"
  now() { date +%s%N; }
  # go_tirmo DIR TIRMO: one go of the recipe; prints its microseconds.
  go_tirmo() {
    ln -sfn "$2" "$work/bin/tirmo"
    rm -f "$1"/*.TIR "$1/statuses.tsv"
    sync
    local start
    start=$(now)
    (PATH="$work/bin:$PATH" eval "${recipe//\/srv\/lists/$1}") >/dev/null
    echo $((($(now) - start) / 1000))
  }
  # go_dd DIR: fifteen dd copies through the same xargs.
  go_dd() {
    rm -f "$1"/*.OUT
    sync
    local start
    start=$(now)
    (cd "$1" && find . -maxdepth 1 -type f -iname '*.txt' -printf '%f\0' |
      xargs -0 -r -n 1 -P "$(nproc)" bash -c \
        'dd bs=128K if="$1" of="${1%.*}.OUT" 2>/dev/null' bash)
    echo $((($(now) - start) / 1000))
  }
  for shape in clean three_blanks; do
    dir="$work/x_$shape"
    mkdir "$dir"
    if [[ -e "$work/KEEP_$shape" ]]; then
      mv "$work/KEEP_$shape" "$dir/F00.TXT"
    else
      make_shape "$shape" "$dir/F00.TXT"
    fi
    for ((i = 1; i < 15; i++)); do
      cp "$dir/F00.TXT" "$dir/F$(printf %02d "$i").TXT"
    done
    tools=("$tirmo")
    [[ -z "$landed" ]] || tools+=("$landed")
    # A warm-up go of each, then the rounds.
    for t in "${tools[@]}"; do go_tirmo "$dir" "$t" >/dev/null; done
    go_dd "$dir" >/dev/null
    for ((r = 0; r < rounds; r++)); do
      for c in "${!tools[@]}"; do echo "$c $(go_tirmo "$dir" "${tools[c]}")"; done
      echo "${#tools[@]} $(go_dd "$dir")"
    done | summarise "15 x $shape at once (xargs)"
    awk -F '\t' '$1 != 0 || $3 != ""' "$dir/statuses.tsv"
    rm -rf "$dir"
  done
fi
