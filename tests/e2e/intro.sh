#!/usr/bin/env bash
# The graphics intro in a real terminal: half-block pixels until Enter, then
# the title screen exactly as it should be.
. "$(dirname "$0")/lib.sh"

start 80 25 COLORTERM=truecolor
wait_until shows "▀"
shows "LUNA CIECA III" && fail "the title bar showed before Enter"
keys Enter
expect_screen shell/golden/start
keys Escape
expect_restored 0
echo PASS
