#!/usr/bin/env bash
# The reader in its window on a private X server (Xvfb), driven with real
# key events (xdotool, through XTest) and read back from the X screen
# (ImageMagick's import): a held Enter ends the intro; the title screen, a
# list, an article and PgDn look as --picture draws them after the same
# keys, at the size the window opened at, at 1000 x 750 and in full screen
# (F11, with no window manager); F12 saves the picture and shows a notice
# for two seconds; Esc ends the program with status 0; --fullscreen starts
# on the whole screen.
#   window.sh PROGRAM
set -eu

PROGRAM=$1
. "$(dirname "$0")/x_display.sh"
need_tools Xvfb xdotool import compare
open_display

# A small issue: the first article is a hundred numbered lines.
ISSUE=$WORK/issue
mkdir "$ISSUE"
for i in $(seq 0 99); do printf 'Riga %03d del testo di prova\r\n' "$i"; done >"$ISSUE/F11.LC"
printf '\365' >>"$ISSUE/F11.LC"
cd "$ISSUE"

# The pictures the window must show, drawn by --picture at the window's size.
reference() {
  local name=$1 keys=$2
  "$PROGRAM" --picture "$WORK/$name.png" --keys "$keys" --size "${WIDTH}x${HEIGHT}" ||
    fail "--picture could not draw $name"
}

HOME=$WORK XDG_CONFIG_HOME=$WORK "$PROGRAM" --window >"$WORK/out" 2>"$WORK/err" &
READER_PID=$!
find_window --class lunacieca
# measure: the window's place on the X screen again (X, Y, WIDTH, HEIGHT).
measure() { eval "$(xdotool getwindowgeometry --shell "$WINDOW")"; }
xdotool mousemove --window "$WINDOW" 10 10

reference title Enter
reference list "Enter Enter"
reference article "Enter Enter Enter"
reference page "Enter Enter Enter PgDn"

wait_until intro_running
# Enter held down ends the intro (the machine sees its make code at the
# port); its keystroke is taken by the intro.
xdotool keydown Return
wait_until shows title
xdotool keyup Return
# Enter opens the first list, Esc closes it, Enter opens it again and
# reads the first article, PgDn turns a page.
xdotool key Return
wait_until shows list
xdotool key Escape
wait_until shows title
xdotool key Return
wait_until shows list
xdotool key Return
wait_until shows article
xdotool key Next
wait_until shows page

# F12 saves the picture at its native size in the pictures folder (here
# the home folder: no XDG folder is named) and does not reach the reader.
"$PROGRAM" --picture "$WORK/page-native.png" --keys "Enter Enter Enter PgDn" ||
  fail "--picture could not draw the page"
xdotool key F12
saved() { [ -s "$WORK/lunacieca-1.png" ] && grep -q 'picture saved as' "$WORK/err"; }
wait_until saved
[ "$(compare -metric AE "$WORK/lunacieca-1.png" "$WORK/page-native.png" null: 2>&1)" = 0 ] ||
  fail "the saved picture is not the page at 720 x 400"
# Its notice: the picture but for the bottom left corner, for two seconds.
noticed() {
  shot || return 1
  ! shows page &&
    [ "$(convert "$WORK/shot.png" -fill black -draw "rectangle 0,$((HEIGHT - 40)) $((WIDTH / 2)),$HEIGHT" \
      "$WORK/shot-cut.png" && convert "$WORK/page.png" -fill black \
      -draw "rectangle 0,$((HEIGHT - 40)) $((WIDTH / 2)),$HEIGHT" png:- |
      compare -metric AE "$WORK/shot-cut.png" - null: 2>&1)" = 0 ]
}
wait_until noticed
wait_until shows page

# At 1000 x 750 the picture fills the window, scaled sharp, as --picture
# draws it at that size.
xdotool windowsize --sync "$WINDOW" 1000 750
xdotool windowmove --sync "$WINDOW" 10 10
measure
[ "${WIDTH}x${HEIGHT}" = 1000x750 ] || fail "the window is ${WIDTH}x${HEIGHT}, not 1000x750"
reference page-1000 "Enter Enter Enter PgDn"
wait_until shows page-1000
# F11 makes it the screen's size, though no window manager does that here,
# and back.
xdotool key F11
full_screen() { measure && [ "${X},${Y},${WIDTH}x${HEIGHT}" = 0,0,1024x768 ]; }
wait_until full_screen
reference page-full "Enter Enter Enter PgDn"
reference title-full Enter
wait_until shows page-full
xdotool key F11
windowed() { measure && [ "${WIDTH}x${HEIGHT}" = 1000x750 ]; }
wait_until windowed
wait_until shows page-1000

esc_ends_reader
[ ! -s "$WORK/out" ] || fail "wrote to standard output: $(head -c 200 "$WORK/out")"
[ "$(cat "$WORK/err")" = "lunacieca: picture saved as $WORK/lunacieca-1.png" ] ||
  fail "standard error holds more than the picture's notice"

# --fullscreen starts on the whole screen, though no window manager makes
# the window so, and shows the title screen as --picture draws it there.
HOME=$WORK XDG_CONFIG_HOME=$WORK "$PROGRAM" --window --fullscreen >"$WORK/out" 2>"$WORK/err" &
READER_PID=$!
find_window --class lunacieca
wait_until full_screen
wait_until intro_running
xdotool keydown Return
wait_until shows title-full
xdotool keyup Return
esc_ends_reader
echo PASS
