#!/usr/bin/env bash
# Signals from outside: every one whose default action ends the program
# gives the terminal back first and then ends it by that signal; SIGTSTP,
# SIGTTIN and SIGTTOU give it back and stop, SIGCONT takes it over again.
. "$(dirname "$0")/lib.sh"

for signal in TERM HUP INT QUIT SEGV ABRT TRAP SYS XCPU XFSZ USR1 USR2 ALRM VTALRM PROF \
  IO PWR STKFLT RTMIN RTMIN+7 RTMAX; do
  start 80 25
  enter_title_screen
  kill -s "$signal" "$(program_pid)"
  expect_restored $((128 + $(kill -l "$signal")))
done

# The stops, Ctrl+Z's and those of a program that reads or writes a
# terminal it does not own.
for signal in TSTP TTIN TTOU; do
  start 80 25
  enter_title_screen
  kill -s "$signal" "$(program_pid)"
  wait_until modes_are 011
  stty -a -F "$(tm display-message -p -t e2e '#{pane_tty}')" >"$WORK/stopped"
  same_settings "$WORK/before" "$WORK/stopped" ||
    fail "SIG$signal: terminal settings not given back while stopped"
  kill -s CONT "$(program_pid)"
  wait_until running
  expect_screen reader/shell/golden/start
  keys Right  # raw mode again: the key reaches the program
  expect_screen reader/shell/golden/category2
  keys Escape
  expect_restored 0
done
echo PASS
