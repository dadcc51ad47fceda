#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts every file in its place (and no
# other), the manual pages format without warnings, the desktop entry and
# the AppStream metadata are valid, each icon has its size, the exported
# pages' web font is there where the build made it, and the
# installed reader, started in a folder without article files, shows the
# sample issue.
#   install_tree.sh PROGRAM TESTS_DIR BUILD_DIR
. "$(dirname "$0")/lib.sh"
BUILD=$3
PREFIX=$(mktemp -d)
EMPTY=$(mktemp -d)
trap 'cleanup; rm -rf "$PREFIX" "$EMPTY"' EXIT

cmake --install "$BUILD" --prefix "$PREFIX" >"$EMPTY/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$EMPTY/install.log")"
rm "$EMPTY/install.log"

icon_sizes=(16 32 48 64 128 256)
expected=(
  bin/lunacieca
  bin/lunacieca-issue
  libexec/lunacieca/lunacieca-vga
  share/applications/lunacieca.desktop
  share/doc/lunacieca/LICENSE
  share/doc/lunacieca/HACKING.md
  share/doc/lunacieca/README.md
  share/doc/lunacieca/examples/ssh/lunacieca.conf
  share/man/man1/lunacieca-issue.1.gz
  share/man/man1/lunacieca.1.gz
  share/man/it/man1/lunacieca-issue.1.gz
  share/man/it/man1/lunacieca.1.gz
  share/locale/it/LC_MESSAGES/lunacieca.mo
  share/metainfo/invalid.lunacieca.reader.metainfo.xml
)
for size in "${icon_sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/lunacieca.png")
done
for name in F11 F12 F13 F14 F21 F22 F23 F24 F31 F32 F41 F42 F43 F44 F51 F52 F53 F54; do
  expected+=("share/lunacieca/issue/$name.lc")
done
expected+=(share/lunacieca/issue/F99.LC)
# The exported pages' web font and its notice, where console-data let the
# build make it.
if [ -f "$BUILD/share/lunacieca/font/lunacieca-vga.woff" ]; then
  expected+=(share/lunacieca/font/lunacieca-vga.woff share/lunacieca/font/lunacieca-vga.LICENCE)
fi
diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) \
     <(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the install tree is not as expected"

[ -x "$PREFIX/bin/lunacieca" ] && [ -x "$PREFIX/bin/lunacieca-issue" ] &&
  [ -x "$PREFIX/libexec/lunacieca/lunacieca-vga" ] ||
  fail "the programs are not executable"
cmp -s "$GOLDEN/../README.md" "$PREFIX/share/doc/lunacieca/README.md" ||
  fail "the installed README is not the README"
cmp -s "$GOLDEN/../LICENSE" "$PREFIX/share/doc/lunacieca/LICENSE" ||
  fail "the installed LICENSE is not the licence"
cmp -s "$GOLDEN/../packaging/ssh/lunacieca.conf" \
  "$PREFIX/share/doc/lunacieca/examples/ssh/lunacieca.conf" ||
  fail "the installed sshd drop-in is not packaging/ssh/lunacieca.conf"
"$PREFIX/bin/lunacieca-issue" check "$PREFIX/share/lunacieca/issue" >/dev/null ||
  fail "the installed sample issue does not pass the check"
"$HERE/check_man_page.sh" "$PREFIX/share/man/man1/lunacieca.1.gz" \
  "$PREFIX/share/man/man1/lunacieca-issue.1.gz" || fail "the installed manual pages"
"$HERE/check_man_page.sh" "$PREFIX/share/man/it/man1/lunacieca.1.gz" \
  "$PREFIX/share/man/it/man1/lunacieca-issue.1.gz" || fail "the installed Italian manual pages"
zgrep -qF 'lettore della rivista elettronica' "$PREFIX/share/man/it/man1/lunacieca.1.gz" ||
  fail "the Italian manual page is not Italian"
zgrep -qF "$PREFIX/share/lunacieca/issue" "$PREFIX/share/man/it/man1/lunacieca.1.gz" ||
  fail "the Italian manual page does not name the installed sample issue"
zgrep -qF "$PREFIX/share/lunacieca/issue" "$PREFIX/share/man/man1/lunacieca.1.gz" ||
  fail "the manual page does not name the installed sample issue"

desktop=$PREFIX/share/applications/lunacieca.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
grep -qx 'Icon=lunacieca' "$desktop" || fail "the desktop entry names no icon"
for key in Name GenericName Comment; do
  grep -q "^${key}\[it\]=" "$desktop" || fail "the desktop entry has no ${key}[it]"
done
# A folder handed over (%f) is the issue's folder; no file type is claimed.
grep -qE '^Exec=lunacieca( --window)? %f$' "$desktop" || fail "desktop entry: $(grep ^Exec "$desktop")"
! grep -q '^MimeType=' "$desktop" || fail "the desktop entry claims $(grep ^MimeType "$desktop")"
if grep -qx 'Exec=lunacieca --window %f' "$desktop"; then
  grep -qx 'Terminal=false' "$desktop" || fail "the window front end needs no terminal"
  grep -qx 'StartupWMClass=lunacieca' "$desktop" || fail "the desktop entry names no window class"
else
  grep -qx 'Terminal=true' "$desktop" || fail "the reader needs a terminal"
fi
# Each icon is a PNG of its size (width and height in its header).
for size in "${icon_sizes[@]}"; do
  icon=$PREFIX/share/icons/hicolor/${size}x${size}/apps/lunacieca.png
  [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "the $size-pixel icon is no PNG"
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ')" = " $size $size" ] ||
    fail "the $size-pixel icon is $(od -An -tu4 --endian=big -j16 -N8 "$icon")"
done
# The AppStream metadata is valid and names this release and the entry.
metainfo=$PREFIX/share/metainfo/invalid.lunacieca.reader.metainfo.xml
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (scripts/setup test installs it)"
appstreamcli validate --no-net "$metainfo" >"$EMPTY/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$EMPTY/appstream.log")"
rm "$EMPTY/appstream.log"
version=$("$PREFIX/bin/lunacieca" --version | sed 's/^lunacieca //')
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q '<launchable type="desktop-id">lunacieca.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch lunacieca.desktop"
grep -q '<summary xml:lang="it">' "$metainfo" || fail "the metainfo has no Italian summary"

# From a folder without article files, the installed reader reads the
# installed sample issue: the first article of the menus is its F11.
cd "$EMPTY"
"$PREFIX/bin/lunacieca" --help | grep -qF \
  "reads the sample issue in $PREFIX/share/lunacieca/issue, as the current folder holds no article files." ||
  fail "--help: $("$PREFIX/bin/lunacieca" --help | tail -3)"
PROGRAM=$PREFIX/bin/lunacieca
expect_reads_sample "$PREFIX/bin/lunacieca-issue" "$PREFIX/share/lunacieca/issue"

# Its pictures come from the VGA program installed with it, in this prefix.
"$PREFIX/bin/lunacieca" --picture "$EMPTY/title.png" --keys Enter --aspect ||
  fail "the installed reader made no picture"
[ "$(od -An -tu1 -j16 -N8 "$EMPTY/title.png" | tr -s ' ')" = " 0 0 2 208 0 0 2 28" ] ||
  fail "the installed reader's picture is not 720 x 540"
# Without it, --picture and --window say where they looked, in one line
# (unless the build's own prefix holds one, which they would start).
built_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")
mkdir "$EMPTY/alone"
cp "$PREFIX/bin/lunacieca" "$EMPTY/alone/"
[ -e "$built_prefix/libexec/lunacieca/lunacieca-vga" ] ||
for mode in --picture=x.png --window; do
  status=0
  "$EMPTY/alone/lunacieca" $mode >"$EMPTY/out" 2>"$EMPTY/err" || status=$?
  [ "$status" = 1 ] && [ ! -s "$EMPTY/out" ] && [ "$(wc -l <"$EMPTY/err")" = 1 ] &&
    grep -qF "$EMPTY/libexec/lunacieca/lunacieca-vga" "$EMPTY/err" ||
    fail "$mode without the VGA program: status $status, $(cat "$EMPTY/err")"
done
echo PASS
