#!/usr/bin/env bash
# --read PLACE in a real terminal: the screen is the one the keys of the
# place give when typed by hand, cell by cell and colour by colour; a place
# that does not exist is one line on standard error, status 2, and nothing
# sent to the terminal.
#   read_place.sh PROGRAM TESTS ISSUE
. "$(dirname "$0")/lib.sh"
ISSUE=$3
cd "$ISSUE" || fail "no folder $ISSUE"
# Captures kept from one run to the next (each start empties $WORK).
KEPT=$(mktemp -d)
trap 'cleanup; rm -rf "$KEPT"' EXIT

# The first words of line 120 of F32, as the pane shows them.
line_120=$(sed -n 120p F32.lc | tr -d '\r' | iconv -f CP437 -t UTF-8 | sed 's/^ *//' | cut -c1-12)
[ -n "$line_120" ] || fail "the sample issue's F32 has no line 120"
row() { pane_text | sed -n "$(($1 + 1))p"; }
row_shows() { row "$1" | grep -qF -- "$2"; }
titled() { [ "$(title)" = "$1" ]; }
# The pane stays the same for a while: the keys are all taken.
settled() {
  tm capture-pane -p -e -N -t e2e >"$WORK/settle-1"
  sleep 0.3
  tm capture-pane -p -e -N -t e2e >"$WORK/settle-2"
  cmp -s "$WORK/settle-1" "$WORK/settle-2"
}

for place in F32:120 f32:120; do
start_arguments=(--read "$place")
start 80 25
wait_until row_shows 3 "$line_120"
wait_until settled
cp "$WORK/settle-2" "$KEPT/read"
# The terminal's title names the place, and follows it once the keys
# have stopped for half a second.
wait_until titled "F32:120 — LUNA CIECA III"
keys Down
wait_until titled "F32:121 — LUNA CIECA III"
keys Up
wait_until titled "F32:120 — LUNA CIECA III"
wait_until settled
keys Escape
expect_restored 0

# The same by hand: past the intro, category 3, its second title, and 119
# Downs pasted at once.
start_arguments=()
start 80 25
enter_title_screen
keys Right Right Enter Down Enter
tm set-buffer -b downs "$(for _ in $(seq 119); do printf '\033[B'; done)"
tm paste-buffer -d -b downs -t e2e
wait_until row_shows 3 "$line_120"
wait_until settled
"$HERE/check_screen.py" --same "$KEPT/read" "$WORK/settle-2" ||
  fail "--read $place is not the screen its keys give"
keys Escape
expect_restored 0
done

# Refused before the terminal is touched: status 2, one line that names the
# place, nothing on standard output.
while IFS='|' read -r place message; do
  status=0
  "$PROGRAM" --read "$place" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  [ $status = 2 ] || fail "--read $place: status $status"
  [ ! -s "$WORK/out" ] || fail "--read $place wrote to standard output"
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "--read $place: $(cat "$WORK/err")"
  grep -qF -- "lunacieca: no place '$place': $message" "$WORK/err" ||
    fail "--read $place: $(cat "$WORK/err")"
done <<'EOF_CASES'
F99|the hidden article has no place
F61|the hidden article has no place
F35|category 3 has the titles F31 or F32
F32:0|lines count from 1
F32:x|the line is not a number
F7|a place is F, a category 1 to 5
EOF_CASES
for arguments in "--picture $WORK/x.png --read F99" "--window --read F35" "--keys-for F99"; do
  status=0
  # shellcheck disable=SC2086
  "$PROGRAM" $arguments </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  [ $status = 2 ] || fail "$arguments: status $status"
  if [ -s "$WORK/out" ] || [ "$(wc -l <"$WORK/err")" != 1 ]; then
    fail "$arguments: $(cat "$WORK/err")"
  fi
done
[ ! -e "$WORK/x.png" ] || fail "a refused place wrote a picture"

# --keys-for prints the keys to type; the Downs past the end are left out.
[ "$("$PROGRAM" --keys-for F32:3)" = "Enter Right Right Enter Down Enter Down Down" ] ||
  fail "--keys-for F32:3: $("$PROGRAM" --keys-for F32:3)"
downs=$("$PROGRAM" --keys-for F32:99999 | wc -w)
[ "$downs" -le $((6 + $(tr -cd '\r' <F32.lc | wc -c))) ] || fail "--keys-for F32:99999: $downs keys"
