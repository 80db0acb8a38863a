#!/bin/sh
# Runs the README's first command as it stands, in a copy of the source
# tree, as on a machine with only the build tools: cmake is kept from
# finding GoogleTest. The command must configure, build tirmo with warnings
# not made errors, say that the tests are not built, and convert the bundled
# example as the program under test does.
#
#   tests/first_command_test.sh CMAKE TIRMO_BINARY
#
# Exits 0 when it does, 1 on the first failure.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
cmake=${1:?usage: first_command_test.sh CMAKE TIRMO_BINARY}
tirmo=$(cd "$(dirname "${2:?usage: first_command_test.sh CMAKE TIRMO_BINARY}")" && pwd)/$(basename "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "first_command_test: $*" >&2
  exit 1
}

. "$here/tests/readme_block.sh"
readme_block "$here/README.md" "first command" >"$tmp/command.sh" ||
  fail "README has no first command"

# The source tree without any build tree in it.
mkdir "$tmp/source"
for entry in "$here"/* "$here"/.clang-format; do
  case ${entry##*/} in
  build*) ;;
  *) [ ! -e "$entry" ] || cp -R "$entry" "$tmp/source/" ;;
  esac
done
rm -f "$tmp/source/examples/ADDRESS.TIR"

# A cmake that configures as if GoogleTest were not installed.
mkdir "$tmp/bin"
cat >"$tmp/bin/cmake" <<END
#!/bin/sh
case " \$* " in
*" -S "*) exec '$cmake' -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "\$@" ;;
esac
exec '$cmake' "\$@"
END
chmod +x "$tmp/bin/cmake"

(cd "$tmp/source" && TERM=dumb PATH=$tmp/bin:$PATH sh "$tmp/command.sh" \
  </dev/null >"$tmp/out" 2>&1) ||
  { cat "$tmp/out" >&2; fail "the first command failed without GoogleTest"; }
grep -q 'GoogleTest not found: the tests are not built' "$tmp/out" ||
  { cat "$tmp/out" >&2; fail "the configure did not say that the tests are off"; }
grep -q '^TIRMO_TESTS:BOOL=OFF$' "$tmp/source/build/CMakeCache.txt" ||
  fail "the tests were not turned off"
# A newer compiler's new warning must not stop the first build.
grep -q '^TIRMO_WERROR:BOOL=OFF$' "$tmp/source/build/CMakeCache.txt" ||
  fail "the first command treats warnings as errors"

# The example converted as the program under test converts it.
mkdir "$tmp/reference"
cp "$here/examples/ADDRESS.TXT" "$tmp/reference/"
(cd "$tmp/reference" && TERM=dumb "$tirmo" ADDRESS.TXT </dev/null) ||
  fail "the reference run failed"
cmp -s "$tmp/reference/ADDRESS.TIR" "$tmp/source/examples/ADDRESS.TIR" ||
  fail "examples/ADDRESS.TIR is not the example's conversion"

echo "first_command_test: ok"
