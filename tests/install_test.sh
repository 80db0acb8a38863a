#!/bin/sh
# Installs a built tree into a temporary prefix, renders and lints the
# installed man page, builds the Debian package, looks inside it, builds it
# again to see that it comes out the same, and runs lintian on it.
#
#   tests/install_test.sh BUILD_DIR
#
# CMAKE and CPACK, when set, name the cmake and cpack to use;
# CXX_RUNTIME_LINKED_IN (ON or OFF), when set, says whether the build linked
# libstdc++ and libgcc into the program, and so what the package's Depends
# must not or must name.
# Exits 0 when everything holds, 1 on the first failure, 77 (skipped) when
# a tool it needs is not on the machine.
set -eu

build=$(cd "${1:?usage: install_test.sh BUILD_DIR}" && pwd)

cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}
for tool in "$cmake" "$cpack" groff man mandoc dpkg-deb lintian; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "install_test: $tool not found, skipping" >&2
    exit 77
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "install_test: $*" >&2
  exit 1
}

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# 1. Install into a temporary prefix: the program and its manual, and
# nothing else (the Debian files are the package's alone).
"$cmake" --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }
bin=$tmp/prefix/bin/tirmo
page=$tmp/prefix/share/man/man1/tirmo.1
[ -x "$bin" ] || fail "bin/tirmo not installed"
[ -f "$page" ] || fail "share/man/man1/tirmo.1 not installed"
(cd "$tmp/prefix" && find . ! -type d | LC_ALL=C sort) >"$tmp/installed"
printf '%s\n' ./bin/tirmo ./share/man/man1/tirmo.1 | cmp -s - "$tmp/installed" ||
  { cat "$tmp/installed" >&2; fail "cmake --install installs more than the program and its manual"; }

# The installed binary runs on its own: headless and with no argument it
# ends with status 0 and writes the usage lines to standard error, and
# why.
status=0
(cd "$tmp" && TERM=dumb "$bin" </dev/null >"$tmp/out" 2>"$tmp/err") ||
  status=$?
[ "$status" -eq 0 ] || fail "installed tirmo with no argument: status $status"
printf 'FILE NAME MISSING OR WRONG!\nRUN PROGRAM AS:   TIRMO filename\ntirmo: missing file name\n' |
  cmp -s - "$tmp/err" || fail "installed tirmo: unexpected usage text"
version=$("$bin" --version) || fail "installed tirmo --version failed"
# Its first line; the copyright and licence follow.
version=$(printf '%s\n' "$version" | head -n 1)
case $version in
"tirmo "[0-9]*.[0-9]*.[0-9]*) ;;
*) fail "installed tirmo --version says: $version" ;;
esac

# 2. The man page renders without a single warning, and fits 80 columns.
groff -man -ww -z "$page" 2>"$tmp/groff.err" || fail "groff failed"
[ ! -s "$tmp/groff.err" ] ||
  { cat "$tmp/groff.err" >&2; fail "groff warnings in tirmo.1"; }
LC_ALL=C.UTF-8 man --warnings -l "$page" >/dev/null 2>"$tmp/warnings" ||
  fail "man --warnings failed"
[ ! -s "$tmp/warnings" ] ||
  { cat "$tmp/warnings" >&2; fail "man --warnings complained about tirmo.1"; }
mandoc -T lint "$page" >"$tmp/lint" 2>&1 ||
  { cat "$tmp/lint" >&2; fail "mandoc -T lint failed on tirmo.1"; }
[ ! -s "$tmp/lint" ] ||
  { cat "$tmp/lint" >&2; fail "mandoc -T lint complained about tirmo.1"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$tmp/page.txt" \
  2>"$tmp/man.err" || fail "man -l failed"
[ ! -s "$tmp/man.err" ] ||
  { cat "$tmp/man.err" >&2; fail "man -l complained about tirmo.1"; }
# Every usual section, in the usual order.
grep -E '^[A-Z][A-Z ]*$' "$tmp/page.txt" >"$tmp/headings"
printf '%s\n' NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT \
  FILES EXAMPLES DIAGNOSTICS BUGS "SEE ALSO" >"$tmp/usual"
grep -Fxf "$tmp/usual" "$tmp/headings" | cmp -s - "$tmp/usual" ||
  { cat "$tmp/headings" >&2; fail "man page sections missing or out of order"; }
grep -q "tirmo $(echo "$version" | cut -d' ' -f2)" "$tmp/page.txt" ||
  fail "man page footer lacks the version"
grep -q 'Run time error number: NNN' "$tmp/page.txt" ||
  fail "man page lacks the report format"
width=$(LC_ALL=C.UTF-8 wc -L <"$tmp/page.txt")
[ "$width" -le 80 ] || fail "man page renders $width columns wide"

# 3. The Debian package holds both files under /usr.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" \
  >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
set -- "$tmp"/pkg/tirmo_*.deb
[ -f "$1" ] || fail "cpack made no tirmo_*.deb"
dpkg-deb -c "$1" >"$tmp/contents"
grep -q ' \./usr/bin/tirmo$' "$tmp/contents" ||
  fail "package lacks /usr/bin/tirmo"
grep -Eq ' \./usr/share/man/man1/tirmo\.1(\.gz)?$' "$tmp/contents" ||
  fail "package lacks the man page"
for file in usr/share/doc/tirmo/copyright \
  usr/share/doc/tirmo/changelog.Debian.gz usr/share/lintian/overrides/tirmo; do
  grep -q " \./$file\$" "$tmp/contents" || fail "package lacks /$file"
done
[ "$(dpkg-deb -f "$1" Package)" = tirmo ] || fail "package name is not tirmo"
depends=$(dpkg-deb -f "$1" Depends)
case $depends in
*libc6*libtinfo6* | *libtinfo6*libc6*) ;;
*) fail "package Depends lacks libc6 or libtinfo6: $depends" ;;
esac
# With the C++ runtime linked into the program (the build says so in
# CXX_RUNTIME_LINKED_IN, ON or OFF), the package must not pull in the
# shared one; without it (sanitizer builds), it must.
case ${CXX_RUNTIME_LINKED_IN:-}:$depends in
ON:*libstdc++6* | ON:*libgcc-s1*)
  fail "C++ runtime linked in, yet the package depends on it: $depends" ;;
OFF:*libstdc++6*) ;;
OFF:*) fail "package lacks its C++ runtime in Depends: $depends" ;;
esac
[ "$(dpkg-deb -f "$1" Version)" = "$(echo "$version" | cut -d' ' -f2)-1" ] ||
  fail "package version is not the program's"

# 4. The package is the same bytes when it is built again, its archive
# members and every file in it dated at the release date; built under
# another umask, its directories still are rwxr-xr-x.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/again" \
  >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; fail "second cpack failed"; }
cmp "$1" "$tmp/again/$(basename "$1")" >&2 ||
  fail "two packages built from one tree differ"
release=$(sed -n 's/^set(TIRMO_RELEASE_DATE "\(.*\)")$/\1/p' \
  "$(cache_value tirmo_SOURCE_DIR)/CMakeLists.txt")
[ -n "$release" ] || fail "no TIRMO_RELEASE_DATE in CMakeLists.txt"
stamp=$(TZ=UTC date -d "$release" '+%Y-%m-%d %H:%M:%S') ||
  fail "release date $release does not read as a date"
dpkg-deb --fsys-tarfile "$1" | TZ=UTC tar -tv --full-time >"$tmp/members"
dpkg-deb --ctrl-tarfile "$1" | TZ=UTC tar -tv --full-time >>"$tmp/members"
if grep -v " $stamp " "$tmp/members" >&2; then
  fail "files in the package not dated $stamp"
fi
(umask 077 && "$cpack" -G DEB --config "$build/CPackConfig.cmake" \
  -B "$tmp/private" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log" >&2; fail "cpack under umask 077 failed"; }
dpkg-deb -c "$tmp/private/$(basename "$1")" >"$tmp/private_contents"
if grep '^d' "$tmp/private_contents" | grep -v '^drwxr-xr-x ' >&2; then
  fail "package built under umask 077 has private directories"
fi

# 5. lintian finds no error and no warning (it notes running as root on
# standard error; that is not about the package). Its notes on a strip
# that left sections behind count as failures too, and so, for an
# optimised build that is not sanitized, do its notes on missing hardening.
lintian --fail-on error,warning --display-info --no-tag-display-limit "$1" \
  >"$tmp/lintian" 2>"$tmp/lintian.err" ||
  { cat "$tmp/lintian" "$tmp/lintian.err" >&2; fail "lintian on $(basename "$1")"; }
unwanted='^[EW]: |binary-has-unneeded-section'
case $(cache_value CMAKE_BUILD_TYPE) in
Release | RelWithDebInfo | MinSizeRel)
  if [ "$(cache_value TIRMO_SANITIZE)" != ON ] &&
    [ "$(cache_value TIRMO_HARDENING)" != OFF ]; then
    unwanted="$unwanted|hardening-"
  fi
  ;;
esac
if grep -E "$unwanted" "$tmp/lintian" >&2; then
  fail "lintian reports errors, warnings, leftover sections or no hardening"
fi

echo "install_test: ok ($(basename "$1"))"
