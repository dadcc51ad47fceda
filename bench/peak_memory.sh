#!/usr/bin/env bash
# Peak memory of the running reader: starts it in an 80 x 25 tmux pane,
# passes the intro, moves the highlight, then reads the process's peak
# resident set (VmHWM) and ends it with Esc.
#   bench/peak_memory.sh [PROGRAM]   (default build/release/src/lunacieca)
set -eu
program=$(realpath "${1:-build/release/src/lunacieca}")
socket="lc-peak-$$"
work=$(mktemp -d)
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export TERM=${TERM:-xterm-256color}

tm new-session -d -x 80 -y 25 -s peak \
  "env LC_ALL=C.UTF-8 COLORTERM=truecolor sh -c 'echo \$\$ >$work/pid; exec $program'"
wait_for() {
  for _ in $(seq 200); do
    tm capture-pane -p -t peak | grep -qF "$1" && return 0
    sleep 0.05
  done
  echo "peak_memory: the reader did not show '$1'" >&2
  exit 1
}
until [ -s "$work/pid" ]; do sleep 0.02; done
pid=$(cat "$work/pid")
# The first picture comes once the terminal has answered the queries.
sleep 0.5
tm send-keys -t peak Enter
wait_for "LUNA CIECA III"
tm send-keys -t peak Right Right Left
sleep 0.3
grep -E '^(VmHWM|VmRSS|VmPeak)' "/proc/$pid/status"
tm send-keys -t peak Escape
