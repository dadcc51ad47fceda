#!/usr/bin/env bash
# A terminal smaller than 80 x 24 shows a notice while the program goes on
# underneath: the size it needs and how to get there.  The whole screen comes
# back when the terminal is large enough; at 80 x 24 all of it but the
# frame's bottom border.
. "$(dirname "$0")/lib.sh"

start 70 20
wait_until shows "this one is 70 x 20."
shows "80 x 25 (80 x 24 shows all but its" || fail "the notice does not say what each size shows"
shows "Make the terminal tmux runs in larger." || fail "no way to a larger pane"
! shows "set status off" || fail "the status line's row offered where columns are missing"
keys Enter  # ends the intro, which runs on behind the notice
tm resize-window -t e2e -x 80 -y 25
expect_screen reader/shell/golden/start
keys Right
tm resize-window -t e2e -x 80 -y 24
expect_screen reader/shell/golden/category2 0 0 24
tm resize-window -t e2e -x 80 -y 23
wait_until shows "this one is 80 x 23."
shows "\"set status off\" at its prompt" || fail "no way to get the row tmux takes"
tm set -g status off
tm resize-window -t e2e -x 80 -y 22
wait_until shows "this one is 80 x 22."
! shows "set status off" || fail "the status line offered where it is off"
tm resize-window -t e2e -x 100 -y 30
expect_screen reader/shell/golden/category2 10 2
tm resize-window -t e2e -x 100 -y 24
expect_screen reader/shell/golden/category2 10 0 24
keys Escape
expect_restored 0

# While the notice shows, Esc ends the program, as the notice says.
start 60 20
wait_until shows "Esc leaves."
keys Escape
expect_restored 0
echo PASS
