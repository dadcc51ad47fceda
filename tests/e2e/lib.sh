# shellcheck shell=bash
# Helpers of the end-to-end tests: the built program in a tmux pane of its
# own server, driven with send-keys and read with capture-pane.  Each test
# script is run as   script.sh PROGRAM GOLDEN_DIR   and sources this file.
set -eu

PROGRAM=$1
GOLDEN=$2
HERE=$(cd "$(dirname "$0")" && pwd)
SOCKET="lc-e2e-$$-$(basename "$0" .sh)"
WORK=$(mktemp -d)
export TERM=${TERM:-xterm-256color}

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  if tm has-session -t e2e 2>/dev/null; then
    echo "--- the pane:"
    tm capture-pane -p -t e2e || true
  fi
  exit 1
}

# start COLUMNS ROWS [NAME=VALUE...]: the program in a new pane of that size,
# with those environment variables (LC_ALL and COLORTERM are always set), the
# arguments in the array start_arguments and the tmux window options in the
# array window_options ("alternate-screen off"), if any.
# shellcheck disable=SC2154 # both arrays are the calling test's, if it has them
start() {
  local columns=$1 rows=$2
  shift 2
  tm kill-server >/dev/null 2>&1 || true
  rm -f "$WORK"/*
  local command="env LC_ALL=C.UTF-8 COLORTERM="
  local assignment
  for assignment in "$@"; do command+=" $(printf %q "$assignment")"; done
  command+=" $(printf %q "$HERE/run_in_pane.sh") $(printf %q "$WORK") $(printf %q "$PROGRAM")"
  local argument
  for argument in ${start_arguments[@]+"${start_arguments[@]}"}; do
    command+=" $(printf %q "$argument")"
  done
  # A tmux server that dies as it starts (seen once under a loaded
  # machine: "server exited unexpectedly") is started again.
  local tries=0
  until tm new-session -d -x "$columns" -y "$rows" -s e2e "$command"; do
    tries=$((tries + 1))
    [ $tries -lt 3 ] || fail "tmux did not start"
    tm kill-server >/dev/null 2>&1 || true
    sleep 0.2
  done
  tm pipe-pane -O -t e2e "cat >>$(printf %q "$WORK/output")"
  local window_option
  for window_option in ${window_options[@]+"${window_options[@]}"}; do
    # shellcheck disable=SC2086
    tm set-option -w -t e2e $window_option
  done
  # The title the program must give back.
  tm select-pane -t e2e -T "before the run"
  touch "$WORK/go"
  wait_until running
  # Keys typed while the program asks the terminal what it offers are kept
  # for it, and an Enter there would count as held down since the start:
  # wait for the first picture, which comes once the answers are in.
  wait_until presented
}

# wait_until COMMAND...: polls the command until it succeeds (10 s at most).
wait_until() {
  local tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "timed out waiting for: $*"
    sleep 0.05
  done
}

pane_text() { tm capture-pane -p -t e2e; }
shows() { pane_text | grep -qF -- "$1"; }
# The pane's modes: alternate screen, cursor visible, autowrap.
modes() { tm display-message -p -t e2e '#{alternate_on}#{cursor_flag}#{wrap_flag}'; }
# modes_are MODES: the pane's modes are those.
modes_are() { [ "$(modes)" = "$1" ]; }
title() { tm display-message -p -t e2e '#{pane_title}'; }
# Taken over: cursor hidden and autowrap off, on the alternate screen unless
# the pane refuses one.
running() {
  local want=100
  case " ${window_options[*]-} " in *" alternate-screen off "*) want=000 ;; esac
  [ -s "$WORK/pid" ] && [ "$(modes)" = $want ]
}
# The program cleared the screen for its first picture.
presented() { grep -q $'\e\[2J' "$WORK/output" 2>/dev/null; }
finished() { [ -f "$WORK/status" ]; }
program_pid() { cat "$WORK/pid"; }
keys() { tm send-keys -t e2e "$@"; }

# matches NAME [COLUMN ROW [ROWS]]: the pane shows golden screen NAME (glyphs
# and colours), at that cell of a larger pane with black all around (of a
# shorter one, its first ROWS rows).
matches() {
  tm capture-pane -p -e -N -t e2e >"$WORK/capture"
  "$HERE/check_screen.py" "$WORK/capture" "$GOLDEN/$1.screen" "${@:2}" >"$WORK/differences"
}
expect_screen() {
  local tries=0
  until matches "$@"; do
    tries=$((tries + 1))
    [ $tries -lt 200 ] || fail "screen is not $1: $(cat "$WORK/differences")"
    sleep 0.05
  done
}

# Past the intro to the title screen.
enter_title_screen() {
  keys Enter
  wait_until shows "LUNA CIECA III"
}

# same_settings FILE FILE: two `stty -a` listings agree but for the size,
# which follows the window.
same_settings() {
  diff <(sed 's/rows [0-9]*; columns [0-9]*;//' "$1") <(sed 's/rows [0-9]*; columns [0-9]*;//' "$2")
}

# expect_restored STATUS: the program ended with STATUS and left the
# terminal as it found it.
expect_restored() {
  wait_until finished
  [ "$(cat "$WORK/status")" = "$1" ] || fail "exit status $(cat "$WORK/status"), not $1"
  same_settings "$WORK/before" "$WORK/after" || fail "terminal settings changed"
  [ "$(modes)" = 011 ] || fail "modes $(modes): want main screen, cursor shown, autowrap on"
  [ "$(title)" = "before the run" ] || fail "title '$(title)' not given back"
  wait_until shows "after the run"
  shows "before the run" || fail "the main screen did not come back"
  # Colours reset: the shell's line after the run has no attributes.
  tm capture-pane -p -e -t e2e | grep -F "after the run" | grep -q $'\e\[' &&
    fail "attributes left set after the run"
  return 0
}

# expect_reads_sample TOOL ISSUE: the reader $PROGRAM, started in the
# current folder, opens the first article of the sample issue in ISSUE (read
# back with the issue tool TOOL) and ends with Esc.
expect_reads_sample() {
  local first_line
  first_line=$("$1" show "$2/F11.lc" | grep -m1 -E '^[[:alpha:]]' | cut -c1-40)
  [ -n "$first_line" ] || fail "the sample issue's F11 in $2 has no line of text"
  start 80 25
  enter_title_screen
  keys Enter Enter
  wait_until shows "$first_line"
  keys Escape
  expect_restored 0
}
