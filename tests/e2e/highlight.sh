#!/usr/bin/env bash
# The title screen, and the category highlight after Right, Right, Left,
# cell for cell and colour for colour, in 24-bit and in 16 colours.
. "$(dirname "$0")/lib.sh"

for colorterm in truecolor ""; do
  start 80 25 COLORTERM="$colorterm"
  enter_title_screen
  expect_screen reader/shell/golden/start
  keys Right Right Left
  expect_screen reader/shell/golden/category2
  keys Escape
  expect_restored 0
done
echo PASS
