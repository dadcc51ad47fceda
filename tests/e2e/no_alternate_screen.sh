#!/usr/bin/env bash
# Where the terminal has no alternate screen (TERM=linux, GNU screen with
# altscreen off; here a tmux pane that refuses it), every way out clears
# what the reader drew and leaves the cursor at the start of an empty line,
# so that the shell's prompt comes on an empty screen.
. "$(dirname "$0")/lib.sh"

window_options=("alternate-screen off")
# expect_empty_screen STATUS [LINE]: nothing of the reader, only what the
# pane's shell writes after the run (LINE, its report of a signal, then the
# script's own line), from column 0 of the top row.
expect_empty_screen() {
  wait_until finished
  [ "$(cat "$WORK/status")" = "$1" ] || fail "exit status $(cat "$WORK/status"), not $1"
  wait_until shows "after the run"
  local want="after the run"
  [ $# -lt 2 ] || want="$2"$'\n'"$want"
  [ "$(pane_text | sed 's/ *$//' | sed '/^$/d')" = "$want" ] ||
    fail "the screen after the run is not empty but for: $want"
  [ "$(pane_text | sed -n 1p | cut -c1)" != " " ] || fail "the shell's line is not at column 0"
  [ "$(modes)" = 011 ] || fail "modes $(modes): want cursor shown, autowrap on"
}

for term in linux screen; do
  start_arguments=()
  start 80 25 TERM=$term
  enter_title_screen
  keys Escape
  expect_empty_screen 0

  start 80 25 TERM=$term
  enter_title_screen
  kill -s TERM "$(program_pid)"
  expect_empty_screen $((128 + $(kill -l TERM))) Terminated
done
echo PASS
