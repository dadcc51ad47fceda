#!/usr/bin/env bash
# Peak memory of the running reader, and of less on an article of the same
# issue: each starts in an 80 x 25 tmux pane; the reader passes the intro and
# moves the highlight, less pages down.  Then the process's peak resident set
# (VmHWM) and its proportional set size (Pss of smaps_rollup) are read, and
# the program ends.  VmHWM counts the pages of the shared libraries the
# program links whole; PSS counts the share of them this process has, so it
# is the memory the program itself costs the machine.
#   bench/peak_memory.sh [PROGRAM [ISSUE_TOOL]]
#   (default build/release/src/lunacieca and build/release/src/tool/lunacieca-issue)
set -eu
program=$(realpath "${1:-build/release/src/lunacieca}")
tool=$(realpath "${2:-build/release/src/tool/lunacieca-issue}")
socket="lc-peak-$$"
work=$(mktemp -d)
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export TERM=${TERM:-xterm-256color}

wait_for() {
  for _ in $(seq 200); do
    tm capture-pane -p -t "$1" | grep -qF "$2" && return 0
    sleep 0.05
  done
  echo "peak_memory: $1 did not show '$2'" >&2
  exit 1
}
# start NAME COMMAND: runs COMMAND in a pane of its own, its pid in $work/NAME.
start() {
  tm new-session -d -x 80 -y 25 -s "$1" \
    "env LC_ALL=C.UTF-8 COLORTERM=truecolor sh -c 'echo \$\$ >$work/$1; exec $2'"
  until [ -s "$work/$1" ]; do sleep 0.02; done
}
# figures NAME: the memory figures of the program in NAME's pane.
figures() {
  local pid
  pid=$(cat "$work/$1")
  printf '%s:\n' "$1"
  grep -E '^(VmHWM|VmRSS|VmPeak)' "/proc/$pid/status"
  grep -E '^Pss:' "/proc/$pid/smaps_rollup"
}

start reader "$program"
# The first picture comes once the terminal has answered the queries.
sleep 0.5
tm send-keys -t reader Enter
wait_for reader "LUNA CIECA III"
tm send-keys -t reader Right Right Left
sleep 0.3
figures reader
tm send-keys -t reader Escape

if command -v less >/dev/null; then
  # The issue the reader reads, its first article as text.
  issue=$(dirname "$program")/../issue
  [ -f "$issue/F11.lc" ] || issue=$(dirname "$program")/issue
  if "$tool" show "$issue/F11.lc" >"$work/article.txt" 2>/dev/null; then
    start less "less $work/article.txt"
    sleep 0.3
    tm send-keys -t less PageDown
    sleep 0.3
    figures less
    tm send-keys -t less q
  else
    echo "peak_memory: no article to give less (build the sample issue)" >&2
  fi
else
  echo "peak_memory: less is not installed; the reader alone" >&2
fi
