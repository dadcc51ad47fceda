#!/usr/bin/env bash
# Without a terminal on standard input or output the program says so in
# one line on standard error and ends with status 1, writing nothing else.
. "$(dirname "$0")/lib.sh"

check_refusal() {
  [ "$1" = 1 ] || fail "exit status $1, not 1"
  [ ! -s "$WORK/out" ] || fail "wrote to standard output: $(od -c "$WORK/out" | head -3)"
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "standard error is not one line: $(cat "$WORK/err")"
  grep -q terminal "$WORK/err" || fail "no word of a terminal: $(cat "$WORK/err")"
}

# Neither is a terminal.
status=0
timeout 10 "$PROGRAM" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
check_refusal $status

# Standard input a terminal, standard output a file.
tm kill-server >/dev/null 2>&1 || true
tm new-session -d -x 80 -y 25 -s e2e \
  "$(printf %q "$PROGRAM") >$(printf %q "$WORK/out") 2>$(printf %q "$WORK/err"); echo \$? >$(printf %q "$WORK/status"); sleep 600"
wait_until finished
check_refusal "$(cat "$WORK/status")"

# Standard input a file, standard output a terminal: nothing on the pane.
tm kill-server >/dev/null 2>&1 || true
rm -f "$WORK/status"
tm new-session -d -x 80 -y 25 -s e2e \
  "$(printf %q "$PROGRAM") </dev/null 2>$(printf %q "$WORK/err"); echo \$? >$(printf %q "$WORK/status"); sleep 600"
wait_until finished
: >"$WORK/out"
check_refusal "$(cat "$WORK/status")"
[ "$(modes)" = 011 ] || fail "modes changed: $(modes)"
[ -z "$(pane_text | tr -d '[:space:]')" ] || fail "wrote on the terminal: $(pane_text)"
echo PASS
