#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes it with its dependencies, it
# installs with dpkg, `lunacieca --version` and `man -w lunacieca` answer,
# the reader shows the installed sample issue in a terminal, and it removes
# cleanly again.  Needs root and dpkg; skips (status 77) without them.
#   debian_package.sh PROGRAM TESTS_DIR BUILD_DIR
. "$(dirname "$0")/lib.sh"
BUILD=$3
skip() {
  echo "SKIP: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null && command -v dpkg-shlibdeps >/dev/null ||
  skip "dpkg and dpkg-shlibdeps (dpkg-dev) are needed"

PACKAGES=$(mktemp -d)
EMPTY=$(mktemp -d)
installed=no
remove_package() {
  [ $installed = yes ] || return 0
  dpkg_waiting --purge lunacieca >/dev/null || echo "could not remove the package lunacieca"
  installed=no
}
trap 'remove_package; cleanup; rm -rf "$PACKAGES" "$EMPTY"' EXIT

# dpkg ARGUMENT...: dpkg, again while another dpkg or apt-get holds its lock.
dpkg_waiting() {
  local tries=0
  until dpkg "$@" 2>"$PACKAGES/dpkg.err"; do
    grep -q 'lock' "$PACKAGES/dpkg.err" || { cat "$PACKAGES/dpkg.err"; return 1; }
    tries=$((tries + 1))
    [ $tries -lt 600 ] || { cat "$PACKAGES/dpkg.err"; return 1; }
    sleep 0.2
  done
}

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$PACKAGES" >"$PACKAGES/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$PACKAGES/cpack.log")"
deb=$(ls "$PACKAGES"/lunacieca_*.deb)
# Every shared library the programs are linked with comes from a package
# named in Depends (the libraries those load are their packages' concern).
depends=" $(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/ *| */ /g; s/,/ /g') "
dpkg-deb -x "$deb" "$PACKAGES/tree"
owner() { dpkg -S "$1" 2>/dev/null || dpkg -S "/usr$1" 2>/dev/null || dpkg -S "${1#/usr}" 2>/dev/null; }
for program in "$PACKAGES"/tree/usr/bin/* "$PACKAGES"/tree/usr/libexec/lunacieca/*; do
  for needed in $(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    # "name => path (address)", or "path (address)" for the dynamic loader.
    library=$(ldd "$program" | awk -v name="$needed" '
      $1 == name && $2 == "=>" {print $3; exit}
      substr($1, length($1) - length(name)) == "/" name {print $1; exit}')
    [ -n "$library" ] || fail "$program: $needed is not found"
    package=$(owner "$library" | head -1 | cut -d: -f1)
    [ -n "$package" ] || fail "no package holds $library"
    [[ $depends == *" $package "* ]] ||
      fail "$program needs $library of $package, not in Depends:$depends"
  done
done
# The console fonts the window and the pictures draw with, and the SDL2 the
# window loads when it opens (no link names it).
[[ $depends == *" console-setup-linux "* ]] || fail "Depends lacks console-setup-linux:$depends"
if grep -qx 'Exec=lunacieca --window' "$PACKAGES/tree/usr/share/applications/lunacieca.desktop"; then
  [[ $depends == *" libsdl2-2.0-0 "* ]] || fail "Depends lacks libsdl2-2.0-0:$depends"
fi
dpkg-deb -c "$deb" | grep -q ' \./usr/bin/lunacieca$' || fail "no /usr/bin/lunacieca in the package"
[ -x "$PACKAGES/tree/usr/libexec/lunacieca/lunacieca-vga" ] || fail "no VGA program in the package"
echo "package: $(stat -c %s "$deb") bytes, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"

# One test at a time on this machine installs and removes the package.
exec 9>/tmp/lunacieca-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' lunacieca 2>/dev/null | grep -q 'ok installed'; then
  skip "the package lunacieca is installed on this machine already; the test would remove it"
fi
# Some minimal systems keep dpkg from unpacking manual pages; these are
# part of what is tested.
installed=yes
dpkg_waiting --path-include='/usr/share/man/man1/lunacieca*' -i "$deb" >/dev/null ||
  fail "dpkg -i failed"

[ "$(/usr/bin/lunacieca --version)" = "lunacieca $(dpkg-deb -f "$deb" Version)" ] ||
  fail "--version: $(/usr/bin/lunacieca --version)"
[ "$(man -w lunacieca)" = /usr/share/man/man1/lunacieca.1.gz ] || fail "man -w: $(man -w lunacieca)"
[ "$(man -w lunacieca-issue)" = /usr/share/man/man1/lunacieca-issue.1.gz ] ||
  fail "man -w lunacieca-issue: $(man -w lunacieca-issue)"

cd "$EMPTY"
PROGRAM=/usr/bin/lunacieca
expect_reads_sample lunacieca-issue /usr/share/lunacieca/issue
lunacieca --picture "$EMPTY/title.png" --keys Enter >/dev/null ||
  fail "the installed reader made no picture"

remove_package
[ ! -e /usr/bin/lunacieca ] && [ ! -e /usr/libexec/lunacieca ] && [ ! -e /usr/share/lunacieca ] &&
  [ ! -e /usr/share/man/man1/lunacieca.1.gz ] ||
  fail "files left after removing the package"
dpkg-query -W lunacieca >/dev/null 2>&1 && fail "the package is still known to dpkg"
echo PASS
