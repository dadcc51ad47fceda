#!/usr/bin/env bash
# A terminal smaller than 80 x 25 shows a notice while the program goes on
# underneath; the whole screen comes back when the terminal is large enough.
. "$(dirname "$0")/lib.sh"

start 70 20
wait_until shows "needs a terminal of 80 x 25; this one is 70 x 20."
keys Enter  # ends the intro, which runs on behind the notice
tm resize-window -t e2e -x 80 -y 25
expect_screen shell/golden/start
keys Right
tm resize-window -t e2e -x 80 -y 24
wait_until shows "this one is 80 x 24."
tm resize-window -t e2e -x 100 -y 30
expect_screen shell/golden/category2 10 2
keys Escape
expect_restored 0

# While the notice shows, Esc ends the program, as the notice says.
start 60 20
wait_until shows "Esc leaves."
keys Escape
expect_restored 0
echo PASS
