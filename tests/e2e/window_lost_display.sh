#!/usr/bin/env bash
# The window loses its display, on a private X server (Xvfb): the server
# cuts the connection (xdotool windowkill), another client destroys the
# window (xdotool windowclose), the server ends.  Each time the program
# says so in one line of its own on standard error and ends with status 1.
# And a user-dirs.dirs that is a FIFO does not freeze F12: the picture goes
# to the home folder, with a line that names the file passed over.
#   window_lost_display.sh PROGRAM
set -u

PROGRAM=$1
. "$(dirname "$0")/x_display.sh"
need_tools Xvfb xdotool
# Each case is tried and counted: a failure does not stop the others.
set +e
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

ISSUE=$WORK/issue
mkdir "$ISSUE"
printf 'Riga di prova\r\n\365' >"$ISSUE/F11.LC"
cd "$ISSUE"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# open_window: a fresh X server and the reader's window on it, its id in
# WINDOW.
open_window() {
  start_x_server "$WORK" || return 1
  XVFB_PID=$X_SERVER_PID
  HOME=$WORK/home XDG_CONFIG_HOME=$WORK/config "$PROGRAM" --window >"$WORK/out" 2>"$WORK/err" &
  READER_PID=$!
  window_shown() {
    kill -0 "$READER_PID" 2>/dev/null || return 2
    WINDOW=$(xdotool search --class lunacieca 2>/dev/null | head -n1)
    [ -n "$WINDOW" ]
  }
  poll_until window_shown
}

# ended STATUS: the reader ended with STATUS, writing nothing to standard
# output.
ended() {
  local want=$1 status=0
  exited() { ! kill -0 "$READER_PID" 2>/dev/null; }
  poll_until exited || {
    fail "$case: the reader is still running"
    return
  }
  wait "$READER_PID" || status=$?
  READER_PID=
  [ "$status" = "$want" ] || fail "$case: exit status $status, not $want: $(cat "$WORK/err")"
  [ ! -s "$WORK/out" ] || fail "$case: wrote to standard output"
}

close_server() {
  kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}

mkdir -p "$WORK/home" "$WORK/config"
while IFS='|' read -r case action line; do
  open_window || {
    fail "$case: no window"
    continue
  }
  eval "$action"
  ended 1
  pattern="lunacieca: ${line//DISPLAY/$DISPLAY}"
  # shellcheck disable=SC2053
  [[ $(cat "$WORK/err") == $pattern ]] ||
    fail "$case: not the program's one line: $(cat "$WORK/err")"
  close_server
done <<'EOF_CASES'
the server cuts the connection|xdotool windowkill "$WINDOW"|lost the display DISPLAY
another client destroys the window|xdotool windowclose "$WINDOW"|the window on display DISPLAY is gone (Bad*)
the server ends|close_server|lost the display DISPLAY
EOF_CASES

# F12 with a FIFO for user-dirs.dirs: the picture in the home folder at
# once, and closing the window still ends the program.
case="user-dirs.dirs a FIFO"
mkfifo "$WORK/config/user-dirs.dirs"
if open_window; then
  xdotool windowfocus --sync "$WINDOW" key F12
  saved() { [ -s "$WORK/home/lunacieca-1.png" ]; }
  poll_until saved || fail "$case: no picture saved in the home folder"
  xdotool windowclose "$WINDOW" 2>/dev/null
  ended 1
  grep -qxF "lunacieca: $WORK/config/user-dirs.dirs: is a FIFO, not a file; passed over" \
    "$WORK/err" || fail "$case: the FIFO is not named: $(cat "$WORK/err")"
  grep -qxF "lunacieca: picture saved as $WORK/home/lunacieca-1.png" "$WORK/err" ||
    fail "$case: no notice of the picture: $(cat "$WORK/err")"
else
  fail "$case: no window"
fi
close_server

[ $failures = 0 ] || exit 1
echo PASS
