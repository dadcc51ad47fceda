#!/usr/bin/env bash
# Esc ends the program with status 0 and gives the terminal back as it was:
# settings, main screen, cursor, autowrap, colours.
. "$(dirname "$0")/lib.sh"

start 80 25
enter_title_screen
keys Escape
expect_restored 0
echo PASS
