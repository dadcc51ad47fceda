#!/usr/bin/env bash
# With no display to open a window on, or a font it cannot read, --window
# says so in one line on standard error and ends with status 1 at once,
# writing nothing else; an unknown option ends it with status 2.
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

# A font that cannot be read is named before any window opens.
status=0
timeout 20 "$PROGRAM" --window --font "$WORK/missing.psf" </dev/null >"$WORK/out" 2>"$WORK/err" ||
  status=$?
[ "$status" = 1 ] || fail "missing font: exit status $status, not 1"
[ "$(wc -l <"$WORK/err")" = 1 ] && grep -qF "$WORK/missing.psf" "$WORK/err" ||
  fail "missing font: not one line naming the file: $(cat "$WORK/err")"
# An option --window does not know.
status=0
"$PROGRAM" --window --bogus >"$WORK/out" 2>"$WORK/err" || status=$?
[ "$status" = 2 ] || fail "unknown option: exit status $status, not 2"
echo PASS
