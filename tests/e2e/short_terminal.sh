#!/usr/bin/env bash
# A terminal of 80 x 24, as most terminals open and as tmux leaves a window
# of 25 rows: the intro fits it, and each screen (the title screen, a list,
# an article, the hidden category's code prompt, the game played to the
# hidden article) shows exactly rows 0 to 23 of what 80 x 25 shows.
. "$(dirname "$0")/lib.sh"

ISSUE=$(cd "$(dirname "$PROGRAM")/../issue" && pwd)
[ -f "$ISSUE/F99.LC" ] || fail "no sample issue at $ISSUE"
cd "$ISSUE"

capture() { tm capture-pane -p -e -N -t e2e | head -24 >"$WORK/$1"; }
# settled NAME: two captures a moment apart agree (the screen is drawn).
settled() {
  capture "$1.a"
  sleep 0.1
  capture "$1"
  cmp -s "$WORK/$1.a" "$WORK/$1"
}

# Keep captures outside WORK, which start empties.
SCREENS=$(mktemp -d)
trap 'cleanup; rm -rf "$SCREENS"' EXIT
screens() {
  local rows=$1
  start 80 "$rows"
  wait_until shows "▀"
  keys Enter
  wait_until shows "LUNA CIECA III"
  wait_until settled title && cp "$WORK/title" "$SCREENS/title.$rows"
  keys Enter
  wait_until shows "INTR0"
  wait_until settled list && cp "$WORK/list" "$SCREENS/list.$rows"
  keys Enter
  wait_until eval '! shows "INTR0"'
  keys PageDown Down
  wait_until settled article && cp "$WORK/article" "$SCREENS/article.$rows"
  keys Escape
  expect_restored 0

  start 80 "$rows"
  enter_title_screen
  keys Right Right Right Right Right Enter
  sleep 0.3
  wait_until settled code && cp "$WORK/code" "$SCREENS/code.$rows"
  "$HERE/play_lamps.py" "$SOCKET" e2e QUARZO 4 6 8 || fail "the game could not be played on $rows rows"
  wait_until shows "D I E T R O   L A   L U N A"
  wait_until settled hidden && cp "$WORK/hidden" "$SCREENS/hidden.$rows"
  keys Escape
  expect_restored 0
}
screens 25
screens 24
for screen in title list article code hidden; do
  "$HERE/check_screen.py" --same "$SCREENS/$screen.25" "$SCREENS/$screen.24" ||
    fail "the $screen screen on 24 rows is not rows 0 to 23 of the one on 25"
done
echo PASS
