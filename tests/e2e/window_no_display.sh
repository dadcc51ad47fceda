#!/usr/bin/env bash
# With no display to open a window on, --window says so in one line on
# standard error and ends with status 1 at once, writing nothing else.
#   window_no_display.sh PROGRAM
set -eu
PROGRAM=$1
HERE=$(cd "$(dirname "$0")" && pwd)
# In the sanitizer build: what D-Bus keeps is no leak of ours.
export LSAN_OPTIONS="suppressions=$HERE/system_leaks.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

check() {
  local status=0
  timeout 20 env "$@" "$PROGRAM" --window </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  [ "$status" = 1 ] || fail "$*: exit status $status, not 1"
  [ ! -s "$WORK/out" ] || fail "$*: wrote to standard output"
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "$*: standard error is not one line: $(cat "$WORK/err")"
  grep -q window "$WORK/err" || fail "$*: no word of a window: $(cat "$WORK/err")"
}

# No display named at all, and a display where no X server listens.
check -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
check -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:"$((60000 + $$ % 5000))"
echo PASS
