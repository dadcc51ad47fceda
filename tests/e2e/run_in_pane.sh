#!/bin/sh
# What a test pane runs: notes the terminal settings, runs the program (its
# process id in WORK/pid), then notes its exit status and the settings after
# it, and stays so that the pane can still be captured.  It starts once
# WORK/go exists, so that the test can first listen to the pane's output.
#   run_in_pane.sh WORK PROGRAM [ARGUMENT...]
work=$1
shift
while [ ! -e "$work/go" ]; do sleep 0.02; done
# shellcheck disable=SC3045 # dash, the sh of Debian, has ulimit -c
ulimit -c 0
printf 'before the run\n'
stty -a >"$work/before"
# The program starts as an interactive shell starts its jobs: with the stops
# of job control at their default actions, which tmux leaves ignored.
sh -c 'echo $$ >"$0/pid"; exec env --default-signal=TSTP,TTIN,TTOU "$@"' "$work" "$@"
echo $? >"$work/status.part"
stty -a >"$work/after"
printf 'after the run\n'
mv "$work/status.part" "$work/status"
exec sleep 600
