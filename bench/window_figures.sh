#!/usr/bin/env bash
# The window's figures on private X servers (Xvfb, no window manager):
#   - frames presented per second during the intro, in the window as it
#     opens on a 2048 x 1536 screen and at 1920 x 1440, and the key event to
#     port 60h time (bench_window);
#   - peak memory of the running program with its window: lunacieca
#     --window through the intro, a list and an article with a page turned,
#     then its peak resident set (VmHWM) before Esc ends it; with SDL's
#     software renderer, which the window uses, and with OpenGL, in the
#     window as it opens on that screen; and with the software renderer in
#     windows made 720 x 540, 1920 x 1440 and 8000 x 8000 before the intro,
#     on an 800 x 600 screen, where the window opens at 720 x 540.
#   bench/window_figures.sh [BUILD]   (default build/release)
set -eu
. "$(dirname "$0")/../scripts/lib/x_server.sh"
build=$(realpath "${1:-build/release}")
program=$build/src/lunacieca
work=$(mktemp -d)
xvfb=
reader=
trap '[ -n "$reader" ] && kill "$reader" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# x_server WxH: a new X server of that screen size in DISPLAY, in place of
# the one before.
x_server() {
  [ -n "$xvfb" ] && kill "$xvfb" && wait "$xvfb" 2>/dev/null || true
  start_x_server "$work" "$1" -ardelay 30000
  xvfb=$X_SERVER_PID
}
x_server 2048x1536

"$build/bench/bench_window"

# An issue of one long article.
mkdir "$work/issue"
for i in $(seq 0 499); do printf 'Riga %03d del testo di prova\r\n' "$i"; done >"$work/issue/F11.LC"
printf '\365' >>"$work/issue/F11.LC"
cd "$work/issue"

# peak LABEL SIZE [NAME=VALUE...]: the reader's peak memory with that
# environment, its window made SIZE (WxH; "-" leaves it as it opens).
peak() {
  local label=$1 size=$2
  shift 2
  env "$@" HOME="$work" "$program" --window 2>"$work/err" &
  reader=$!
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --class lunacieca 2>/dev/null | head -n1) &&
      [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "window_figures: no window" >&2; exit 1; }
  [ "$size" = - ] || xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}"
  xdotool windowfocus --sync "$window"
  sleep 1 # a second of the intro
  xdotool keydown Return
  sleep 0.3
  xdotool keyup Return
  xdotool key Return Return Next Next
  sleep 0.5
  echo "lunacieca --window ($label) after the intro, a list and an article:"
  grep -E '^(VmHWM|VmRSS)' "/proc/$reader/status"
  xdotool key Escape
  wait "$reader" || true
  reader=
}
peak "its software renderer" -
peak "SDL_RENDER_DRIVER=opengl" - SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1
x_server 800x600
for size in 720x540 1920x1440 8000x8000; do
  peak "$size" "$size"
done
