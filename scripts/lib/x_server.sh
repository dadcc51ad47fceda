# shellcheck shell=bash
# The one way the tests, scripts and benchmarks start an X display of their
# own; sourced by each of them.

# start_x_server FOLDER [WIDTHxHEIGHT [XVFB_OPTION...]]: a private X server
# (Xvfb) with a screen of that size (1024x768 unless given, 24-bit colour)
# as DISPLAY, and no other display or video driver left for SDL.  Xvfb
# picks a free display number itself and writes it to FOLDER/display; it
# takes no TCP connections and does not reset when its last client leaves.
# Its pid is X_SERVER_PID, its messages are in FOLDER/xvfb.log.  Returns 1,
# with the log on standard error, where it did not start within 10 s.
start_x_server() {
  local folder=$1 size=${2:-1024x768}
  if [ $# -ge 2 ]; then shift 2; else shift $#; fi
  rm -f "$folder/display"
  Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" \
    9>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  X_SERVER_PID=$!
  local tries=0
  until [ -s "$folder/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 100 ] || ! kill -0 "$X_SERVER_PID" 2>/dev/null; then
      echo "Xvfb did not start:" >&2
      cat "$folder/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(head -n1 "$folder/display")"
  export DISPLAY
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}
