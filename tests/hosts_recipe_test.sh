#!/bin/sh
# Runs the README's two many-hosts recipes as they stand, with their status,
# apart, batch and came-back functions, on a folder of files that convert,
# end with an error, cannot be opened or share an output name, and checks
# that every file gets exactly one status line, every file that converts
# its .TIR beside it, and that the host keeps nothing. Only the hosts, the
# folder and the number of files a job takes are set for the test.
#
#   tests/hosts_recipe_test.sh TIRMO_BINARY          (the stand-in host)
#   tests/hosts_recipe_test.sh TIRMO_BINARY sshd     (a real ssh server)
#
# With the stand-in, ssh is replaced by tests/local_ssh, which runs the
# host's side here in a home of its own, so that the copy to the host, the
# run there, the copy back and the cleanup all happen for real; and faults
# are put in on purpose, one file a job: a copy to the host that fails
# once, one that always fails, a file whose every login is dropped and a
# copy back that fails. Then the recipe for a shared store runs with this
# machine as the host, parallel's ":", three files a job.
#
# With sshd, the recipe that copies files runs against openssh's sshd on a
# loopback port with its default limits (tests/loopback_sshd.sh), as two
# host aliases of 127.0.0.1 with 8 jobs each, on 64 files four a job: at
# once, the 16 jobs open more logins than the default MaxStartups lets
# through.
#
# Exits 0 when the statuses and the files are as the README says, 1 on the
# first failure, 77 (skipped) without GNU parallel, rsync or perl, or, with
# sshd, when sshd is not installed or cannot start here.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
tirmo=$(cd "$(dirname "${1:?usage: hosts_recipe_test.sh TIRMO_BINARY [sshd]}")" && pwd)/$(basename "$1")
mode=${2:-stand-in}
readme=$here/README.md
for tool in parallel rsync bash perl; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "hosts_recipe_test: $tool not found, skipping" >&2
    exit 77
  fi
done
. "$here/tests/loopback_sshd.sh"
tmp=$(mktemp -d)
# A recipe runs in a session of its own, so that an ending of the test
# before the recipe's (a signal, a failure) ends all of the recipe too:
# parallel, its ssh clients and their jobs; then the ssh server goes.
recipe_pid=
end_recipe() {
  if [ -n "$recipe_pid" ]; then
    kill -TERM -"$recipe_pid" 2>/dev/null || :
    wait "$recipe_pid" 2>/dev/null || :
    recipe_pid=
  fi
}
trap 'end_recipe; loopback_sshd_stop; rm -rf "$tmp"' EXIT
trap 'exit 1' HUP INT TERM

fail() {
  echo "hosts_recipe_test: $*" >&2
  exit 1
}

. "$here/tests/readme_block.sh"
readme_block "$readme" "status function" >"$tmp/function" ||
  fail "README has no status function"
for block in "apart function" "batch function" "came-back function"; do
  readme_block "$readme" "$block" >>"$tmp/function" ||
    fail "README has no $block"
done
readme_block "$readme" "hosts recipe" >"$tmp/copying.md" ||
  fail "README has no hosts recipe"
for option in --sshlogin --transferfile --return --cleanup --retries; do
  grep -q -- "$option" "$tmp/copying.md" || fail "the hosts recipe lacks $option"
done
readme_block "$readme" "shared store recipe" >"$tmp/shared.md" ||
  fail "README has no shared store recipe"

mkdir "$tmp/bin"
ln -s "$tirmo" "$tmp/bin/tirmo"
tab=$(printf '\t')

# make_folder FOLDER COUNT: the files of every run, and COUNT more that
# convert, F1.TXT and on; writes the status lines they must give, sorted,
# to FOLDER.expected.
make_folder() {
  mkdir "$1"
  printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' >"$1/A.TXT"
  printf 'MARY MCDONALD\r\n' >"$1/b.txt"
  printf 'LAST\r\nSTRAY NUL\0' >"$1/D.TXT"
  printf 'X\r\n' >"$1/LONGNAME1.TXT"
  printf 'X\r\n' >"$1/$(printf 'NEW\nLINE.TXT')"
  printf 'X\r\n' >"$1/SAME.txt"
  printf 'X\r\n' >"$1/SAME.TXT"
  printf 'X\r\n' >"$1/E.DAT"
  {
    printf '0\tA.TXT\t\n0\tb.txt\t\n'
    printf '32\tD.TXT\tD.TXT: error 18: the input ends in a NUL, an escape with nothing after it\n'
    printf '0\tLONGNAME1.TXT\tLONGNAME1.TXT: not an 8.3 name: more than 8 characters before the dot\n'
    printf "0\t\$'NEW\\\\nLINE.TXT'\tNEW\\\\nLINE.TXT: not an 8.3 name: a character not allowed in a name: \\\\n\n"
    printf -- '-\tSAME.txt\tshares SAME.TIR with SAME.TXT\n'
    printf -- '-\tSAME.TXT\tshares SAME.TIR with SAME.txt\n'
  } >"$1.expected"
  i=1
  while [ "$i" -le "$2" ]; do
    printf 'JOHN SMITH %d\r\n' "$i" >"$1/F$i.TXT"
    printf '0\tF%d.TXT\t\n' "$i" >>"$1.expected"
    i=$((i + 1))
  done
}

# recipe_for NAME RECIPE HOSTS PER_JOB FOLDER: writes to $tmp/NAME.sh the
# functions and RECIPE with its hosts= line set to HOSTS, its per_job=
# line to PER_JOB and its cd line to FOLDER.
recipe_for() {
  {
    cat "$tmp/function"
    sed -e "s|^hosts=.*|hosts='$3'|" -e "s|^per_job=.*|per_job=$4|" \
      -e "s|^cd /srv/lists\$|cd '$5'|" "$2"
  } >"$tmp/$1.sh"
  grep -q "^cd '$5'\$" "$tmp/$1.sh" || fail "$1: the recipe no longer starts with cd /srv/lists"
  grep -q "^hosts='$3'\$" "$tmp/$1.sh" || fail "$1: the recipe no longer sets hosts="
  grep -q "^per_job=$4\$" "$tmp/$1.sh" || fail "$1: the recipe no longer sets per_job="
}

# run_recipe NAME RECIPE HOSTS PER_JOB REMOTE_HOME PATH_FIRST: runs RECIPE
# as recipe_for sets it, with PATH_FIRST before the PATH, on the folder
# $tmp/NAME that make_folder made, and checks what it gives there against
# $tmp/NAME.expected. REMOTE_HOME is the host's home, which must be empty
# at the end.
run_recipe() {
  folder=$tmp/$1
  recipe_for "$1" "$2" "$3" "$4" "$folder"
  (cd "$tmp" && HOME=$tmp PATH=$6:$PATH REMOTE_HOME=$5 \
    exec setsid bash "$tmp/$1.sh" >"$tmp/$1.not_converted" 2>"$tmp/$1.err") &
  recipe_pid=$!
  recipe_status=0
  wait "$recipe_pid" || recipe_status=$?
  recipe_pid=
  [ "$recipe_status" -eq 0 ] ||
    { cat "$tmp/$1.err" >&2; fail "$1: the recipe failed with status $recipe_status"; }
  LC_ALL=C sort "$tmp/$1.expected" >"$tmp/$1.sorted"
  LC_ALL=C sort "$folder/statuses.tsv" | cmp -s "$tmp/$1.sorted" - ||
    { LC_ALL=C sort "$folder/statuses.tsv" | diff "$tmp/$1.sorted" - >&2 || :; cat "$tmp/$1.err" >&2; fail "$1: unexpected statuses.tsv"; }
  grep -v "^0${tab}[^${tab}]*${tab}\$" "$tmp/$1.sorted" >"$tmp/$1.expected_not_converted" || :
  LC_ALL=C sort "$tmp/$1.not_converted" | cmp -s - "$tmp/$1.expected_not_converted" ||
    { cat "$tmp/$1.not_converted" >&2; fail "$1: the awk line does not list exactly the files not converted"; }
  # The outputs are beside their inputs, and the host kept nothing.
  printf 'John Smith III\r\nNew York, NY 10001\r\n' | cmp -s - "$folder/A.TIR" ||
    fail "$1: A.TIR is not the conversion of A.TXT"
  printf 'Mary McDonald\r\n' | cmp -s - "$folder/b.TIR" ||
    fail "$1: b.TIR is not the conversion of b.txt"
  printf 'Last\r\nStray Nul\r\n' | cmp -s - "$folder/D.TIR" ||
    fail "$1: D.TIR does not hold what was written before the error"
  for f in "$folder"/F[0-9]*.TXT; do
    [ -e "$f" ] || continue
    n=${f##*/F}
    n=${n%.TXT}
    printf 'John Smith %d\r\n' "$n" | cmp -s - "${f%.TXT}.TIR" ||
      fail "$1: F$n.TIR is not the conversion of F$n.TXT"
  done
  [ ! -e "$folder/LONGNAME1.TIR" ] || fail "$1: a file that was not opened got an output"
  [ ! -e "$folder/E.TIR" ] || fail "$1: a file of another extension was converted"
  [ ! -e "$folder/SAME.TIR" ] || fail "$1: a file that shares its output name was converted"
  printf 'JOHN SMITH III\r\nNEW YORK, NY 10001\r\n' | cmp -s - "$folder/A.TXT" ||
    fail "$1: A.TXT was changed"
  left=$(cd "$5" && find . -type f | head -n 5)
  [ -z "$left" ] || fail "$1: files left on the host: $left"
}

if [ "$mode" = sshd ]; then
  mkdir "$tmp/sshd"
  if ! loopback_sshd_start "$tmp/sshd" alpha beta; then
    echo "hosts_recipe_test: no ssh server on a loopback port here, skipping" >&2
    exit 77
  fi
  ln -s "$tirmo" "$tmp/sshd/host_bin/tirmo"
  # The files of every run and 56 more: 61 for the hosts, in 16 jobs.
  make_folder "$tmp/over_sshd" 56
  run_recipe over_sshd "$tmp/copying.md" '8/alpha,8/beta' 4 "$tmp/sshd/home" \
    "$tmp/sshd/bin"
  left=$(ls -A "$tmp/sshd/host_tmp")
  [ -z "$left" ] || fail "over_sshd: parallel left on the host: $left"
  echo "hosts_recipe_test: ok (over sshd)"
  exit 0
fi

# The stand-in host, two jobs at a time and one file a job, with the
# faults: rsync refuses to copy the batch of FLAKY.TXT to the host the
# first time and that of NEVER.TXT every time, and to copy that of
# NORETURN.TXT back; every login whose command names the batch of
# NOHOST.TXT is dropped. A batch is a tar file in the directory the
# recipe runs parallel in, named in the copy to the host as it is and in
# the copy back by the name the host gives its .TIR files' tar.
ln -s "$here/tests/local_ssh" "$tmp/bin/local_ssh"
mkdir "$tmp/faulty_bin"
cat >"$tmp/faulty_bin/rsync" <<END
#!/bin/sh
for word; do
  case \$word in
  *.TIR.tar*) way=back batch=\${word%.TIR.tar*}.tar ;;
  *.tar) way=to batch=\$word ;;
  *) continue ;;
  esac
  batch=\${batch##*[:/\\']}
  [ -f "\$batch" ] || continue
  case \$way:\$(tar -tf "\$batch") in
  to:FLAKY.TXT) mkdir '$tmp/flaky_refused' 2>/dev/null || continue ;;
  to:NEVER.TXT | back:NORETURN.TXT) ;;
  *) continue ;;
  esac
  echo "rsync: connection unexpectedly closed" >&2
  exit 12
done
exec '$(command -v rsync)' "\$@"
END
chmod +x "$tmp/faulty_bin/rsync"
make_folder "$tmp/copying" 2
for name in FLAKY NEVER NORETURN NOHOST; do
  printf 'JOHN SMITH\r\n' >"$tmp/copying/$name.TXT"
done
cat >>"$tmp/copying.expected" <<END
0${tab}FLAKY.TXT${tab}
-${tab}NEVER.TXT${tab}no host reached
-${tab}NORETURN.TXT${tab}no .TIR came back
-${tab}NOHOST.TXT${tab}no host reached
END
mkdir "$tmp/copying_remote_home"
LOCAL_SSH_DROP=NOHOST.TXT run_recipe copying "$tmp/copying.md" \
  '2/local_ssh thishost' 1 "$tmp/copying_remote_home" "$tmp/faulty_bin:$tmp/bin"
[ -d "$tmp/flaky_refused" ] || fail "copying: the copy of FLAKY.TXT was never refused"
printf 'John Smith\r\n' | cmp -s - "$tmp/copying/FLAKY.TIR" ||
  fail "copying: FLAKY.TXT was not converted on its second try"
[ ! -e "$tmp/copying/NOHOST.TIR" ] && [ ! -e "$tmp/copying/NEVER.TIR" ] ||
  fail "copying: a file that never ran got an output"

# A folder with no file for the recipe: no job, an empty status file.
mkdir "$tmp/none" "$tmp/none_remote_home"
printf 'X\r\n' >"$tmp/none/E.DAT"
recipe_for none "$tmp/copying.md" '2/local_ssh thishost' 1 "$tmp/none"
(cd "$tmp" && HOME=$tmp PATH=$tmp/bin:$PATH REMOTE_HOME=$tmp/none_remote_home \
  bash "$tmp/none.sh" >"$tmp/none.out" 2>&1) ||
  { cat "$tmp/none.out" >&2; fail "none: the recipe failed on a folder with no file for it"; }
[ ! -s "$tmp/none.out" ] || { cat "$tmp/none.out" >&2; fail "none: the recipe reported something for no file"; }
[ -f "$tmp/none/statuses.tsv" ] && [ ! -s "$tmp/none/statuses.tsv" ] ||
  fail "none: the recipe wrote status lines for no file"

# This machine alone on the shared folder, three files a job.
make_folder "$tmp/shared" 2
mkdir "$tmp/shared_remote_home"
run_recipe shared "$tmp/shared.md" ':' 3 "$tmp/shared_remote_home" "$tmp/bin"

echo "hosts_recipe_test: ok"
