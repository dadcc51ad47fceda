#!/usr/bin/env bash
# A terminal larger than 80 x 25: the screen is centred with black all
# around, in the intro and on the text screen, and again after a resize.
. "$(dirname "$0")/lib.sh"

start 100 40 COLORTERM=truecolor
wait_until shows "▀"
# Above and below the picture, and beside it, only black blanks.
tm capture-pane -p -e -N -t e2e >"$WORK/intro"
head -1 "$WORK/intro" | grep -q '▀' && fail "the picture reaches the top row"
keys Enter
expect_screen reader/shell/golden/start 10 7
tm resize-window -t e2e -x 121 -y 30
expect_screen reader/shell/golden/start 20 2
keys Right
expect_screen reader/shell/golden/category2 20 2
keys Escape Escape
expect_restored 0
echo PASS
