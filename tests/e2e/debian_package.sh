#!/usr/bin/env bash
# The Debian package (debian/): scripts/make-deb builds it with
# dpkg-buildpackage, lintian finds no error and no warning in it (an
# override only with a comment saying why), its control fields are as
# Debian would have them (the shared libraries' packages and the console
# fonts in Depends, SDL2 in Recommends, a Maintainer naming the project at
# the address of the manual pages), its programs link the system's C
# library, and it installs with dpkg, `lunacieca --version` and `man -w
# lunacieca` answer, the reader shows the installed sample issue in a
# terminal, `lunacieca-issue web` writes the installed web page with an
# issue of its own that chromium reads, and it is purged without a trace.
# Needs root, dpkg-dev, debhelper, emscripten and lintian; skips (status
# 77) without them.
#   debian_package.sh PROGRAM TESTS_DIR BUILD_DIR
. "$(dirname "$0")/lib.sh"
skip() {
  echo "SKIP: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
for tool in dpkg dpkg-buildpackage dh lintian; do
  command -v $tool >/dev/null || skip "$tool is needed (scripts/setup test installs it)"
done
SOURCE=$(cd "$GOLDEN/.." && pwd)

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

"$SOURCE/scripts/make-deb" "$PACKAGES" >"$PACKAGES/path" 2>"$PACKAGES/build.log" ||
  fail "the package's build failed: $(tail -n 30 "$PACKAGES/build.log")"
deb=$(cat "$PACKAGES/path")
[ -f "$deb" ] || fail "scripts/make-deb made no package: $deb"

# lintian's whole say, every level; an error or a warning fails the test.
lintian_status=0
lintian --fail-on error,warning --info --pedantic --show-overrides "$deb" >"$PACKAGES/lintian.log" 2>&1 ||
  lintian_status=$?
if grep -v '^running with root privileges is not recommended!$' "$PACKAGES/lintian.log" >"$PACKAGES/tags"; then
  sed 's/^/lintian: /' "$PACKAGES/tags"
else
  echo "lintian: no tag at any level (errors to pedantic)"
fi
[ $lintian_status -eq 0 ] || fail "lintian reports errors or warnings (status $lintian_status)"
# An override says why, in a comment just above it.
for overrides in "$SOURCE"/debian/*lintian-overrides; do
  [ -e "$overrides" ] || continue
  awk '/^[[:space:]]*$/ {why = 0; next} /^#/ {why = 1; next}
       !why {print FILENAME ":" FNR ": an override without a comment saying why"; bad = 1}
       END {exit bad}' "$overrides" || fail "$overrides"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = text ] && [ "$(field Priority)" = optional ] ||
  fail "section $(field Section), priority $(field Priority)"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/lunacieca/copyright |
  head -n 1 | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not machine-readable"

# Every shared library the programs are linked with comes from a package
# named in Depends (the libraries those load are their packages' concern),
# and every program links the system's C library.
names() { sed 's/ *([^)]*)//g; s/ *| */ /g; s/,/ /g'; }
depends=" $(field Depends | names) "
recommends=" $(field Recommends | names) "
dpkg-deb -x "$deb" "$PACKAGES/tree"
owner() { dpkg -S "$1" 2>/dev/null || dpkg -S "/usr$1" 2>/dev/null || dpkg -S "${1#/usr}" 2>/dev/null; }
for program in "$PACKAGES"/tree/usr/bin/* "$PACKAGES"/tree/usr/libexec/lunacieca/*; do
  readelf -d "$program" | grep -qF 'Shared library: [libc.so.6]' ||
    fail "$program does not link the shared C library"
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
# The console fonts the window and the pictures draw with, from either
# package; SDL2, which the window loads when it opens (no link names it),
# is recommended, not needed: the terminal reader does without.
[[ "$(field Depends)" == *"console-data | console-setup-linux"* ]] ||
  fail "Depends lacks console-data | console-setup-linux: $(field Depends)"
[[ $depends != *" libsdl2-2.0-0 "* ]] || fail "SDL2 is in Depends:$depends"
if grep -qx 'Exec=lunacieca --window %f' "$PACKAGES/tree/usr/share/applications/lunacieca.desktop"; then
  [[ $recommends == *" libsdl2-2.0-0 "* ]] || fail "Recommends lacks libsdl2-2.0-0:$recommends"
fi
# The project, at the address of the manual pages' REPORTING BUGS.
contact=$(zcat "$PACKAGES/tree/usr/share/man/man1/lunacieca.1.gz" | sed -n 's/^\.MT //p')
[ -n "$contact" ] && [ "$(field Maintainer)" = "The lunacieca developers <$contact>" ] ||
  fail "Maintainer: $(field Maintainer), the manual page names '$contact'"
dpkg-deb -c "$deb" | grep -q ' \./usr/bin/lunacieca$' || fail "no /usr/bin/lunacieca in the package"
[ -x "$PACKAGES/tree/usr/libexec/lunacieca/lunacieca-vga" ] || fail "no VGA program in the package"
cmp -s "$SOURCE/packaging/ssh/lunacieca.conf" \
  "$PACKAGES/tree/usr/share/doc/lunacieca/examples/ssh/lunacieca.conf" ||
  fail "the package holds no example sshd drop-in, or another one"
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

# The web page, without articles, for `lunacieca-issue web`: written
# from the installed files with an issue of its own, served on 127.0.0.1
# and read in chromium.
web=/usr/share/lunacieca/web
for name in index.html page.js lunacieca.js lunacieca.wasm service-worker.js; do
  [ -f "$web/$name" ] || fail "no $web/$name in the package"
done
if find "$web" -iname 'f[1-9][1-9].lc' | grep -q .; then
  fail "the package's web page carries article files: $(find "$web" -iname 'f[1-9][1-9].lc')"
fi
if command -v node >/dev/null && command -v chromium >/dev/null &&
   [ -d "$SOURCE/build/web-driver/node_modules/playwright-core" ]; then
  node "$SOURCE/tests/web/issue_web_test.mjs" - "$SOURCE/build/web-driver" \
    /usr/bin/lunacieca-issue || fail "lunacieca-issue web from the installed files"
else
  echo "package: the installed web page not read in a browser (no node, chromium or driver)"
fi

cd "$EMPTY"
PROGRAM=/usr/bin/lunacieca
expect_reads_sample lunacieca-issue /usr/share/lunacieca/issue
lunacieca --picture "$EMPTY/title.png" --keys Enter >/dev/null ||
  fail "the installed reader made no picture"

remove_package
# Nothing of the package is left: no file, and none of its own folders.
left=$(cd "$PACKAGES/tree" && find . -type f -o -type l | sed 's|^\.||' |
  while read -r path; do [ ! -e "$path" ] || echo "$path"; done)
[ -z "$left" ] || fail "files left after purging the package: $left"
for folder in /usr/libexec/lunacieca /usr/share/lunacieca /usr/share/doc/lunacieca; do
  [ ! -e "$folder" ] || fail "$folder is left after purging the package"
done
dpkg-query -W lunacieca >/dev/null 2>&1 && fail "the package is still known to dpkg"
echo PASS
