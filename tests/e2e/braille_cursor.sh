#!/usr/bin/env bash
# With --braille the terminal's (hidden) cursor rests where a braille
# display should: on the highlighted category, on the chosen title of an
# open list, at the reading window's first line in an article, and on the
# hidden category's label while its code is typed.  Without it the cursor
# rests where the last write left it.
. "$(dirname "$0")/lib.sh"

cursor() { tm display-message -p -t e2e '#{cursor_x},#{cursor_y}'; }
# expect_cursor X,Y WHAT: waits for the cursor to come to that cell.
expect_cursor() {
  local tries=0
  until [ "$(cursor)" = "$1" ]; do
    tries=$((tries + 1))
    [ $tries -lt 100 ] || fail "the cursor is at $(cursor), not $1: $2"
    sleep 0.05
  done
}

start_arguments=(--braille)
start 80 25
enter_title_screen
expect_cursor 0,1 "on category 1"
keys Right
expect_cursor 14,1 "on category 2"
keys Enter
expect_cursor 17,3 "on the list's first title"
keys Down
expect_cursor 17,4 "on its second title"
keys Enter
wait_until shows "Premessa di Kanaglia"
expect_cursor 2,3 "at the article's first line"
keys Down
expect_cursor 2,3 "at the article's first line after a scroll"
keys Right Right Right Right
expect_cursor 72,1 "on the hidden category"
keys Enter
expect_cursor 72,1 "on the hidden category, where its code is typed"
keys Escape Escape
expect_restored 0

# The Linux console has it without being asked.
start_arguments=()
start 80 25 TERM=linux
enter_title_screen
keys Right
expect_cursor 14,1 "on category 2 on the Linux console"
keys Escape
expect_restored 0
echo PASS
