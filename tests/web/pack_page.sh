#!/usr/bin/env bash
# The page's folder as pack_page.cmake writes it, without the compiled
# module (two stand-in files): the fonts' notice and licence beside the page
# and linked from it, and only the fonts the page needs.  Where the VGA's
# own font is there, it draws every code and the two fallback fonts stay
# out; without it both fallbacks come, and a font left from the earlier
# build goes.
#   pack_page.sh SOURCE_DIR ICON_MAKER FONT_PICKER
# Skips (status 77) where the console fonts are not installed.
set -u
source_dir=$1 icon_maker=$2 font_picker=$3
fonts=/usr/share/consolefonts
for font in default8x16 FullGreek-VGA16 Uni2-VGA16; do
  if [ ! -f "$fonts/$font.psf.gz" ]; then
    echo "SKIPPED: $fonts/$font.psf.gz is not installed (console-data, console-setup-linux)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/issue" "$work/out" "$work/all" "$work/fallbacks"
printf 'testo\r\n\365' >"$work/issue/F11.lc"
printf '// stand-in\n' >"$work/out/lunacieca.js"
printf 'stand-in' >"$work/out/lunacieca.wasm"
cp "$fonts"/default8x16.psf.gz "$fonts"/FullGreek-VGA16.psf.gz "$fonts"/Uni2-VGA16.psf.gz \
  "$work/all/"
cp "$fonts"/FullGreek-VGA16.psf.gz "$fonts"/Uni2-VGA16.psf.gz "$work/fallbacks/"

pack() {
  cmake -DSOURCE="$source_dir" -DOUT="$work/out" -DISSUE="$work/issue" -DFONT_DIR="$1" \
    -DICON_MAKER="$icon_maker" -DFONT_PICKER="$font_picker" -P "$source_dir/pack_page.cmake" \
    || fail "pack_page failed with the fonts of $1"
}
carried() { (cd "$work/out/fonts" && ls) | tr '\n' ' '; }

pack "$work/all"
[ "$(carried)" = "default8x16.psf " ] || fail "with the VGA font, the page carries: $(carried)"
grep -q 'data-fonts="fonts/default8x16.psf"' "$work/out/index.html" ||
  fail "the page does not load just the VGA font"
for name in fonts.txt GPL-2.txt; do
  [ -s "$work/out/$name" ] || fail "no $name beside the page"
  grep -q "\['$name'" "$work/out/service-worker.js" || fail "$name is not kept offline"
done
grep -q 'href="fonts.txt"' "$work/out/index.html" || fail "the page does not link to its notice"
grep -q 'GNU General Public License, version 2' "$work/out/fonts.txt" ||
  fail "the notice names no licence"
grep -q 'fonts/default8x16.psf' "$work/out/fonts.txt" || fail "the notice does not name the font"
grep -q 'https://sources.debian.org/src/console-data/' "$work/out/fonts.txt" ||
  fail "the notice does not say where the font's source is"
! grep -q 'VGA16' "$work/out/fonts.txt" || fail "the notice names fonts the page does not carry"
cmp -s "$work/out/GPL-2.txt" /usr/share/common-licenses/GPL-2 || fail "GPL-2.txt is not the licence"

pack "$work/fallbacks"
[ "$(carried)" = "FullGreek-VGA16.psf Uni2-VGA16.psf " ] ||
  fail "without the VGA font, the page carries: $(carried)"
grep -q 'https://sources.debian.org/src/console-setup/' "$work/out/fonts.txt" ||
  fail "the notice does not say where the fallbacks' source is"
! grep -q 'default8x16' "$work/out/fonts.txt" "$work/out/index.html" ||
  fail "the font of the earlier build is still named"
echo PASS
