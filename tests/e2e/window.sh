#!/usr/bin/env bash
# The reader in its window on a private X server (Xvfb), driven with real
# key events (xdotool, through XTest) and read back from the X screen
# (ImageMagick's import): a held Enter ends the intro; the title screen, a
# list, an article and PgDn look as --picture draws them after the same
# keys, at the size the window opened at, at 1000 x 750 and in full screen
# (F11, with no window manager); F12 saves the picture and shows a notice
# for two seconds; Esc ends the program with status 0.
#   window.sh PROGRAM
set -eu

PROGRAM=$1
for tool in Xvfb xdotool import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/setup test installs it)"
    exit 77
  fi
done

WORK=$(mktemp -d)
XVFB_PID=
READER_PID=
cleanup() {
  [ -n "$READER_PID" ] && kill "$READER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$WORK/err" ] && { echo "--- the reader said:"; cat "$WORK/err"; }
  [ -f "$WORK/shot.png" ] && cp "$WORK/shot.png" "${TMPDIR:-/tmp}/lunacieca-window-failure.png" &&
    echo "--- last screenshot kept as ${TMPDIR:-/tmp}/lunacieca-window-failure.png"
  exit 1
}

# wait_until COMMAND...: polls the command until it succeeds (20 s at most).
wait_until() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "timed out waiting for: $*"
    sleep 0.1
  done
}

# A display of our own: Xvfb picks a free number and writes it to fd 3.  Key
# repeat starts late, so that a held Enter types one Enter.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 30000 \
  3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
display_ready() { [ -s "$WORK/display" ]; }
wait_until display_ready
export DISPLAY=":$(head -n1 "$WORK/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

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
window_shown() {
  kill -0 "$READER_PID" 2>/dev/null || fail "the reader ended before its window showed"
  WINDOW=$(xdotool search --name '^LUNA CIECA III$' 2>/dev/null | head -n1)
  [ -n "$WINDOW" ]
}
wait_until window_shown
# measure: the window's place on the X screen (X, Y, WIDTH, HEIGHT).
measure() { eval "$(xdotool getwindowgeometry --shell "$WINDOW")"; }
measure
# Keys go to the window that has the focus.
xdotool windowfocus --sync "$WINDOW"
xdotool mousemove --window "$WINDOW" 10 10

# shot: the window's part of the X screen.
shot() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$WORK/shot.png" 2>/dev/null
}
# shows NAME: the window shows reference picture NAME pixel for pixel.
shows() {
  shot || return 1
  [ "$(compare -metric AE "$WORK/shot.png" "$WORK/$1.png" null: 2>&1)" = 0 ]
}
# The intro: the banner is white, and nothing else on a black screen is
# before the first frames.
intro_running() {
  shot || return 1
  [ "$(convert "$WORK/shot.png" -fill black +opaque white -format '%[fx:maxima>0]' info:)" = 1 ]
}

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
wait_until shows page-full
xdotool key F11
windowed() { measure && [ "${WIDTH}x${HEIGHT}" = 1000x750 ]; }
wait_until windowed
wait_until shows page-1000

xdotool key Escape
exited() { ! kill -0 "$READER_PID" 2>/dev/null; }
wait_until exited
status=0
wait "$READER_PID" || status=$?
READER_PID=
[ "$status" = 0 ] || fail "exit status $status after Esc, not 0"
[ ! -s "$WORK/out" ] || fail "wrote to standard output: $(head -c 200 "$WORK/out")"
[ "$(cat "$WORK/err")" = "lunacieca: picture saved as $WORK/lunacieca-1.png" ] ||
  fail "standard error holds more than the picture's notice"
echo PASS
