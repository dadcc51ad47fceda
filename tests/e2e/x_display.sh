# shellcheck shell=bash
# Helpers of the tests of the window on a private X server (Xvfb): a work
# folder, the reader's and the server's ends, polling, and the server.
# Sourced by a test script, which sets READER_PID to the reader it starts.
set -eu

# need_tools TOOL...: skips the test (status 77) without one of them.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (scripts/setup test installs it)"
      exit 77
    fi
  done
}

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

# fail MESSAGE: what the reader said ($WORK/err) and the last screenshot
# ($WORK/shot.png, kept), then the test fails.
fail() {
  echo "FAIL: $*"
  [ -s "$WORK/err" ] && { echo "--- the reader said:"; cat "$WORK/err"; }
  local kept
  kept="${TMPDIR:-/tmp}/lunacieca-$(basename "$0" .sh)-failure.png"
  [ -f "$WORK/shot.png" ] && cp "$WORK/shot.png" "$kept" &&
    echo "--- last screenshot kept as $kept"
  exit 1
}

# wait_until COMMAND...: polls the command until it succeeds (20 s at most).
wait_until() { poll_until "$@" || fail "timed out waiting for: $*"; }

# poll_until COMMAND...: polls the command until it succeeds (20 s at most);
# false when it never did, or at once when it says 2 (no use waiting on).
poll_until() {
  local tries=0 status
  while true; do
    status=0
    "$@" || status=$?
    [ $status = 0 ] && return 0
    [ $status = 2 ] && return 2
    tries=$((tries + 1))
    [ $tries -lt 200 ] || return 1
    sleep 0.1
  done
}

# open_display: a display of our own as DISPLAY, and no other display or
# video driver for SDL.  Key repeat starts late, so that a held Enter types
# one Enter.
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x_server.sh"
open_display() {
  start_x_server "$WORK" 1024x768 -ardelay 30000 || fail "no X server"
  XVFB_PID=$X_SERVER_PID
}

# find_window SEARCH...: waits for the reader's window, found by `xdotool
# search SEARCH...`, as WINDOW with its place and size (X, Y, WIDTH,
# HEIGHT), and gives it the focus, which keys go to.
find_window() {
  # shellcheck disable=SC2317 # called by wait_until
  window_shown() {
    kill -0 "$READER_PID" 2>/dev/null || fail "the reader ended before its window showed"
    WINDOW=$(xdotool search "$@" 2>/dev/null | head -n1)
    [ -n "$WINDOW" ]
  }
  wait_until window_shown "$@"
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
  xdotool windowfocus --sync "$WINDOW"
}

# shot: the window's part of the X screen, as $WORK/shot.png.
shot() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$WORK/shot.png" 2>/dev/null
}
# shows NAME: the window shows reference picture $WORK/NAME.png pixel for
# pixel.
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

# esc_ends_reader: Esc ends the reader, with status 0.
esc_ends_reader() {
  xdotool key Escape
  # shellcheck disable=SC2317 # called by wait_until
  exited() { ! kill -0 "$READER_PID" 2>/dev/null; }
  wait_until exited
  local status=0
  wait "$READER_PID" || status=$?
  READER_PID=
  [ "$status" = 0 ] || fail "exit status $status after Esc, not 0"
}
