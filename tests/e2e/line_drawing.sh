#!/usr/bin/env bash
# Under a locale that is not UTF-8 the screen is still readable: the frame
# in line drawing, the texts in ASCII, nothing out of place.  A UTF-8
# locale that this system never generated still gets UTF-8, as its name
# says.
. "$(dirname "$0")/lib.sh"

start 80 25 LC_ALL=C LANG=C
enter_title_screen
pane_text >"$WORK/text"
sed -n 1p "$WORK/text" | grep -qF "LUNA CIECA III - by Quartz Warden" || fail "title bar"
sed -n 2p "$WORK/text" | grep -qE '^GENERALI +HACKING' || fail "menu bar"
# tmux keeps line drawing as the ASCII letters of the DEC set, marked as
# such (shift out, ^N, in a capture with attributes).
[ "$(sed -n 3p "$WORK/text")" = "l$(printf 'q%.0s' $(seq 78))k" ] || fail "frame top"
[ "$(sed -n 25p "$WORK/text")" = "m$(printf 'q%.0s' $(seq 78))j" ] || fail "frame bottom"
tm capture-pane -p -e -t e2e | sed -n 3p | grep -q $'\x0elqq' || fail "frame not in line drawing"
LC_ALL=C grep -q $'[\x80-\xff]' "$WORK/text" && fail "bytes beyond ASCII"
keys Escape
expect_restored 0

locale -a 2>/dev/null | grep -qix 'xx_YY.utf-\?8' && fail "xx_YY.UTF-8 exists here"
start 80 25 LC_ALL= LANG=xx_YY.UTF-8
enter_title_screen
[ "$(pane_text | sed -n 3p)" = "╔$(printf '═%.0s' $(seq 78))╗" ] || fail "frame top in UTF-8"
keys Escape
expect_restored 0
echo PASS
