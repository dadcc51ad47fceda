#!/usr/bin/env bash
# The real DOS program in DOSBox's window under Xvfb, with real key events
# (xdotool): the intro, Enter held until the title screen is up, Right, and
# Esc, which ends the program and DOSBox with it.  This is the test of the
# BIOS keyboard service and port 60h.  Every step polls the window for the
# picture it expects; with scaler=none the window has the size of the
# video mode (320 x 200 in the intro, 640 x 400 in text mode).  With
# --floppy the program starts from the floppy image of `make dos-floppy`,
# mounted as drive A:, as a user would.
#   dos_window.sh DOS_DIR | --floppy IMAGE
. "$(dirname "$0")/dosbox_lib.sh"
. "$(dirname "$0")/../../scripts/lib/x_server.sh"
if [ "$1" = --floppy ]; then
  [ -f "$2" ] || fail "no floppy image $2"
  DRIVE_SETUP="imgmount a \"$2\" -t floppy
a:"
  dos_dir=
else
  dos_dir=$1
fi
for tool in Xvfb xdotool import convert xdpyinfo; do
  command -v $tool >/dev/null 2>&1 || {
    echo "SKIP: $tool is not installed (scripts/setup test installs it)"
    exit 77
  }
done

xvfb_pid='' dosbox_pid=''
cleanup() {
  [ -z "$dosbox_pid" ] || kill "$dosbox_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  cleanup_work
}
trap cleanup EXIT

# wait_for SECONDS WHAT COMMAND...: polls the command every 0.1 s.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local tries=$((seconds * 10))
  until "$@"; do
    tries=$((tries - 1))
    [ $tries -gt 0 ] || fail "timed out after $seconds s waiting for $what"
    sleep 0.1
  done
}

start_x_server "$WORK" || fail "no X server"
xvfb_pid=$X_SERVER_PID
wait_for 10 "Xvfb on $DISPLAY" xdpyinfo >/dev/null 2>&1

mkdir -p "$WORK/c"
[ -z "$dos_dir" ] || cp "$dos_dir"/* "$WORK/c/"
write_dosbox_config "$WORK/dosbox.conf" "$DRIVE_SETUP
LUNACIEC.COM" sdl.usescancodes=false sdl.windowresolution=original render.scaler=none \
  render.aspect=false
SDL_AUDIODRIVER=dummy HOME="$WORK" dosbox -conf "$WORK/dosbox.conf" -noconsole \
  >"$WORK/dosbox.log" 2>&1 &
dosbox_pid=$!

window=
find_window() { window=$(xdotool search --name DOSBox 2>/dev/null | head -n 1) && [ -n "$window" ]; }
wait_for 20 "DOSBox's window" find_window

# size_is W H: the window has that size.
size_is() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "${1}x${2}" ]
}
# pixel_is X Y R G B: the window's pixel (X, Y) has that colour.
pixel_is() {
  import -window "$window" "$WORK/shot.png" 2>/dev/null || return 1
  [ "$(convert "$WORK/shot.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null)" = "$3,$4,$5" ]
}

wait_for 30 "the intro (a 320 x 200 picture)" size_is 320 200
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
# Enter is held until the title screen shows, so the intro cannot miss it.
xdotool keydown Return
wait_for 20 "the title screen after Enter" size_is 640 400
# The title bar: blue on cyan; the first category highlighted, yellow on blue.
wait_for 10 "the title bar" pixel_is 4 4 0 170 170
xdotool keyup Return
wait_for 10 "category 1 highlighted" pixel_is 0 31 0 0 170
cp "$WORK/shot.png" "$WORK/title.png"

xdotool key Right
# The highlight moves to HACKING at column 14; GENERALI goes back to black.
wait_for 10 "category 2 highlighted after Right" pixel_is 112 31 0 0 170
wait_for 10 "category 1 no longer highlighted" pixel_is 0 31 0 0 0

xdotool key Escape
ended() { ! kill -0 "$dosbox_pid" 2>/dev/null; }
wait_for 20 "DOSBox to end after Esc" ended
status=0
wait "$dosbox_pid" || status=$?
dosbox_pid=
[ $status -eq 0 ] || fail "DOSBox ended with status $status"
echo "PASS: intro, Enter, Right and Esc in DOSBox's window"
