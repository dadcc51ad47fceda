#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts every file in its place (and no
# other), the manual pages format without warnings, and the installed reader,
# started in a folder without article files, shows the sample issue.
#   install_tree.sh PROGRAM TESTS_DIR BUILD_DIR
. "$(dirname "$0")/lib.sh"
BUILD=$3
PREFIX=$(mktemp -d)
EMPTY=$(mktemp -d)
trap 'cleanup; rm -rf "$PREFIX" "$EMPTY"' EXIT

cmake --install "$BUILD" --prefix "$PREFIX" >"$EMPTY/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$EMPTY/install.log")"
rm "$EMPTY/install.log"

expected=(
  bin/lunacieca
  bin/lunacieca-issue
  libexec/lunacieca/lunacieca-vga
  share/applications/lunacieca.desktop
  share/doc/lunacieca/README.md
  share/icons/hicolor/256x256/apps/lunacieca.png
  share/man/man1/lunacieca-issue.1.gz
  share/man/man1/lunacieca.1.gz
)
for name in F11 F12 F13 F14 F21 F22 F23 F24 F31 F32 F41 F42 F43 F44 F51 F52 F53 F54; do
  expected+=("share/lunacieca/issue/$name.lc")
done
expected+=(share/lunacieca/issue/F99.LC)
diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) \
     <(cd "$PREFIX" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) ||
  fail "the install tree is not as expected"

[ -x "$PREFIX/bin/lunacieca" ] && [ -x "$PREFIX/bin/lunacieca-issue" ] &&
  [ -x "$PREFIX/libexec/lunacieca/lunacieca-vga" ] ||
  fail "the programs are not executable"
cmp -s "$GOLDEN/../README.md" "$PREFIX/share/doc/lunacieca/README.md" ||
  fail "the installed README is not the README"
"$PREFIX/bin/lunacieca-issue" check "$PREFIX/share/lunacieca/issue" >/dev/null ||
  fail "the installed sample issue does not pass the check"
"$HERE/check_man_page.sh" "$PREFIX/share/man/man1/lunacieca.1.gz" \
  "$PREFIX/share/man/man1/lunacieca-issue.1.gz" || fail "the installed manual pages"
zgrep -qF "$PREFIX/share/lunacieca/issue" "$PREFIX/share/man/man1/lunacieca.1.gz" ||
  fail "the manual page does not name the installed sample issue"

desktop=$PREFIX/share/applications/lunacieca.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
grep -qx 'Icon=lunacieca' "$desktop" || fail "the desktop entry names no icon"
grep -qE '^Exec=lunacieca( --window)?$' "$desktop" || fail "desktop entry: $(grep ^Exec "$desktop")"
if grep -qx 'Exec=lunacieca --window' "$desktop"; then
  grep -qx 'Terminal=false' "$desktop" || fail "the window front end needs no terminal"
else
  grep -qx 'Terminal=true' "$desktop" || fail "the reader needs a terminal"
fi
icon=$PREFIX/share/icons/hicolor/256x256/apps/lunacieca.png
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the icon is no PNG"
[ "$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')" = " 0 0 1 0 0 0 1 0" ] ||
  fail "the icon is not 256 x 256"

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
