#!/usr/bin/env bash
# An article read in a real terminal: opened from its list, scrolled by a
# page and a line, a list opened over it and closed, and the same page back.
. "$(dirname "$0")/lib.sh"

ISSUE=$(mktemp -d)
trap 'cleanup; rm -rf "$ISSUE"' EXIT
# A hundred numbered lines, CR LF each, then the end mark; found in any case.
for i in $(seq 0 99); do printf 'Riga %03d del testo di prova\r\n' "$i"; done >"$ISSUE/f11.LC"
printf '\365' >>"$ISSUE/f11.LC"

# row N: line N of the pane (0 is the top).
row() { pane_text | sed -n "$(($1 + 1))p"; }
row_shows() { row "$1" | grep -qF -- "$2"; }

cd "$ISSUE"
for colours in "" truecolor; do
start 80 25 COLORTERM=$colours
enter_title_screen
keys Enter Enter
wait_until row_shows 3 "Riga 000"
row_shows 22 "Riga 019" || fail "the first page is not lines 0 to 19"

keys PageDown
wait_until row_shows 3 "Riga 008"
keys Down
wait_until row_shows 3 "Riga 009"
row_shows 22 "Riga 028" || fail "the page after PgDn and Down is not lines 9 to 28"

# A list over the article: its box hangs from row 2, the text around it stays.
keys Enter
wait_until row_shows 3 "INTR0"
row_shows 12 "Riga 018" || fail "the article is not visible around the box"
keys Escape
wait_until row_shows 3 "Riga 009"
row_shows 22 "Riga 028" || fail "closing the list did not bring the same page back"
row 2 | grep -q '^╔═*╗$' || fail "the frame's top border is not whole again"

# Twenty Downs pasted at once scroll twenty lines: each is handed to the
# program when it next waits for a key.
tm set-buffer -b downs "$(for i in $(seq 20); do printf '\033[B'; done)"
tm paste-buffer -d -b downs -t e2e
wait_until row_shows 3 "Riga 029"
row_shows 22 "Riga 048" || fail "twenty pasted Downs did not scroll twenty lines"

# What the scrolls left on the terminal is exactly what a full repaint
# shows, colours included.
keys PageUp Up PageDown PageDown Down
wait_until row_shows 3 "Riga 037"
tm capture-pane -p -e -N -t e2e >"$WORK/scrolled"
clears() { grep -ao $'\e\[2J' "$WORK/output" | wc -l; }
more_clears_than() { [ "$(clears)" -gt "$1" ]; }
before=$(clears)
tm resize-window -t e2e -x 81 -y 25
wait_until more_clears_than "$before"
before=$(clears)
tm resize-window -t e2e -x 80 -y 25
wait_until more_clears_than "$before"
looks_the_same() {
  tm capture-pane -p -e -N -t e2e >"$WORK/repainted"
  "$HERE/check_screen.py" --same "$WORK/scrolled" "$WORK/repainted" >/dev/null
}
wait_until looks_the_same

keys Escape
expect_restored 0
done
echo PASS
