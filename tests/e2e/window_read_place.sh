#!/usr/bin/env bash
# --window --read PLACE on a private X server (Xvfb): the window opens at
# the place, showing what --picture draws after the keys of that place, its
# title names the place, and the keys after it act on it as on any article.
#   window_read_place.sh PROGRAM ISSUE
set -eu

PROGRAM=$1
. "$(dirname "$0")/x_display.sh"
need_tools Xvfb xdotool import compare
open_display
cd "$2"

HOME=$WORK XDG_CONFIG_HOME=$WORK "$PROGRAM" --window --read F32:120 >"$WORK/out" 2>"$WORK/err" &
READER_PID=$!
# By its class: its title names the place at once, in a form that xdotool
# does not search.
find_window --class '^lunacieca$'
xdotool mousemove --window "$WINDOW" 10 10

keys=$("$PROGRAM" --keys-for F32:120)
"$PROGRAM" --picture "$WORK/place.png" --keys "$keys" --size "${WIDTH}x${HEIGHT}" ||
  fail "--picture could not draw the place's keys"
"$PROGRAM" --picture "$WORK/next.png" --keys "$keys PgUp" --size "${WIDTH}x${HEIGHT}" ||
  fail "--picture could not draw the page before"
wait_until shows place
titled() { [ "$(xdotool getwindowname "$WINDOW")" = "$1" ]; }
wait_until titled "F32:120 - LUNA CIECA III"
xdotool key Prior
wait_until shows next
wait_until titled "F32:112 - LUNA CIECA III"
esc_ends_reader
