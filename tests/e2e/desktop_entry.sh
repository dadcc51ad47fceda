#!/usr/bin/env bash
# The installed desktop entry started as a file manager's "Open with" does
# it on a folder: its Exec line with %f replaced by the folder, as one
# argument, from the home folder.  On a private X server (Xvfb) the window
# comes up with the entry's StartupWMClass as its class, and after Enter
# (held through the intro), Enter and Enter it shows the first article of
# that folder as `lunacieca --picture` draws it; Esc ends it with status 0.
#   desktop_entry.sh BUILD_DIR
set -eu

BUILD=$1
for tool in Xvfb xdotool xprop import compare; do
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

PREFIX=$WORK/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$WORK/install.log")"
desktop=$PREFIX/share/applications/lunacieca.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[[ $exec_line == *" --window "* ]] || { echo "SKIP: the build has no window ($exec_line)"; exit 77; }
window_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")

# An issue of its own, in a folder whose name has a blank: its first
# article is not the sample issue's.
FOLDER="$WORK/Il mio numero"
mkdir "$FOLDER"
for i in $(seq 1 30); do printf 'Articolo di prova, riga %02d\r\n' "$i"; done >"$FOLDER/F11.LC"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 30000 \
  3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
display_ready() { [ -s "$WORK/display" ]; }
wait_until display_ready
export DISPLAY=":$(head -n1 "$WORK/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_VIDEO_X11_WMCLASS

# The launcher's work: the program by name on the PATH, %f the folder.
command=()
for word in $exec_line; do
  if [ "$word" = %f ]; then command+=("$FOLDER"); else command+=("$word"); fi
done
cd "$WORK"
PATH=$PREFIX/bin:$PATH HOME=$WORK XDG_CONFIG_HOME=$WORK "${command[@]}" >"$WORK/out" 2>"$WORK/err" &
READER_PID=$!
window_shown() {
  kill -0 "$READER_PID" 2>/dev/null || fail "the reader ended before its window showed"
  WINDOW=$(xdotool search --class "^$window_class\$" 2>/dev/null | head -n1)
  [ -n "$WINDOW" ]
}
wait_until window_shown
[ "$(xprop -id "$WINDOW" WM_CLASS)" = "WM_CLASS(STRING) = \"$window_class\", \"$window_class\"" ] ||
  fail "the window's class: $(xprop -id "$WINDOW" WM_CLASS)"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool windowfocus --sync "$WINDOW"

# shows NAME: the window shows, pixel for pixel, what --picture draws at
# its size after the keys of NAME.
reference() {
  PATH=$PREFIX/bin:$PATH lunacieca --picture "$WORK/$1.png" --keys "$2" \
    --size "${WIDTH}x${HEIGHT}" "$FOLDER" || fail "--picture could not draw $1"
}
shows() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$WORK/shot.png" 2>/dev/null &&
    [ "$(compare -metric AE "$WORK/shot.png" "$WORK/$1.png" null: 2>&1)" = 0 ]
}
reference title Enter
reference article "Enter Enter Enter"
# The intro runs (its white banner is up); Enter held ends it.
intro_running() {
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$WORK/shot.png" 2>/dev/null &&
    [ "$(convert "$WORK/shot.png" -fill black +opaque white -format '%[fx:maxima>0]' info:)" = 1 ]
}
wait_until intro_running
xdotool keydown Return
wait_until shows title
xdotool keyup Return
xdotool key Return
xdotool key Return
wait_until shows article

xdotool key Escape
exited() { ! kill -0 "$READER_PID" 2>/dev/null; }
wait_until exited
status=0
wait "$READER_PID" || status=$?
READER_PID=
[ "$status" = 0 ] || fail "exit status $status after Esc, not 0"
echo "PASS: $exec_line on a folder: window class $window_class, its first article"
