#!/usr/bin/env bash
# The hidden category in a real terminal, on the sample issue: the code typed
# blind, three rounds of lamps watched and repeated, and the hidden article.
. "$(dirname "$0")/lib.sh"

ISSUE=$(cd "$(dirname "$PROGRAM")/../issue" && pwd)
[ -f "$ISSUE/F99.LC" ] || fail "no sample issue at $ISSUE"
cd "$ISSUE"

start 80 25
enter_title_screen
keys Right Right Right Right Right Enter
"$HERE/play_lamps.py" "$SOCKET" e2e QUARZO 4 6 8 || fail "the game could not be played"
wait_until shows "D I E T R O   L A   L U N A"
keys PageDown
wait_until eval '! shows "D I E T R O"'
keys Escape
expect_restored 0
echo PASS
