#!/usr/bin/env bash
# The graphics intro in a real terminal: half-block pixels until Enter, then
# the title screen exactly as it should be.  The window title says how to go
# on while the intro runs and names the magazine after it.  In the 16
# colours (chosen, or all that TERM's terminfo gives) the intro goes out in
# them too, never in 256 or 24-bit colours.
. "$(dirname "$0")/lib.sh"

start 80 25 COLORTERM=truecolor
wait_until shows "▀"
shows "LUNA CIECA III" && fail "the title bar showed before Enter"
[ "$(title)" = "Press Enter — LUNA CIECA III" ] || fail "title in the intro: $(title)"
keys Enter
expect_screen reader/shell/golden/start
[ "$(title)" = "LUNA CIECA III" ] || fail "title after the intro: $(title)"
keys Escape
expect_restored 0

for run in "--colours=16 COLORTERM=truecolor" "TERM=xterm" "TERM=linux"; do
  start_arguments=()
  settings=()
  for word in $run; do
    case $word in
      --*) start_arguments+=("$word") ;;
      *) settings+=("$word") ;;
    esac
  done
  start 80 25 "${settings[@]}"
  wait_until shows "▀"
  sleep 0.5  # a few frames of the outlines
  keys Enter
  expect_screen reader/shell/golden/start
  grep -qaE $'\e\\[[0-9;]*[34]8;[25];' "$WORK/output" && fail "$run: 256 or 24-bit colours sent"
  grep -qaE $'(\e\\[|;)(9[0-7]|3[0-7])(;|m)' "$WORK/output" || fail "$run: no 16-colour foreground"
  keys Escape
  expect_restored 0
done
echo PASS
