#!/usr/bin/env bash
# The window's figures on a private X server (Xvfb, 1024 x 768):
#   - frames presented per second during the intro, and the key event to
#     port 60h time (bench_window);
#   - peak memory of the running program with its window: lunacieca
#     --window through the intro, a list and an article with a page turned,
#     then its peak resident set (VmHWM) before Esc ends it; with SDL's
#     software renderer, which the window uses, and with OpenGL.
#   bench/window_figures.sh [BUILD]   (default build/release)
set -eu
build=$(realpath "${1:-build/release}")
program=$build/src/lunacieca
work=$(mktemp -d)
xvfb=
reader=
trap '[ -n "$reader" ] && kill "$reader" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -ardelay 30000 3>"$work/display" \
  >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

"$build/bench/bench_window"

# An issue of one long article.
mkdir "$work/issue"
for i in $(seq 0 499); do printf 'Riga %03d del testo di prova\r\n' "$i"; done >"$work/issue/F11.LC"
printf '\365' >>"$work/issue/F11.LC"
cd "$work/issue"

# peak LABEL [NAME=VALUE...]: the reader's peak memory with that environment.
peak() {
  local label=$1
  shift
  env "$@" HOME="$work" "$program" --window 2>"$work/err" &
  reader=$!
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --name '^LUNA CIECA III$' 2>/dev/null | head -n1) &&
      [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "window_figures: no window" >&2; exit 1; }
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
peak "its software renderer"
peak "SDL_RENDER_DRIVER=opengl" SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1
