#!/usr/bin/env bash
# `lunacieca [DIR]`: a named folder is read; a missing one or a file gets one
# line on standard error and status 2 with the terminal untouched; with no
# DIR, the current folder is read when it holds an article file.  (With no
# DIR and no article file here the installed sample issue is read: the
# install test runs that case with the installed program.)
. "$(dirname "$0")/lib.sh"

ISSUE=$(mktemp -d)
ELSEWHERE=$(mktemp -d)
trap 'cleanup; rm -rf "$ISSUE" "$ELSEWHERE"' EXIT
for i in $(seq 0 29); do printf 'Riga %03d della cartella\r\n' "$i"; done >"$ISSUE/F11.LC"
printf '\365' >>"$ISSUE/F11.LC"
: >"$ELSEWHERE/F11.lc.old"

# reads_issue: the first article of the menus is the one in ISSUE.
reads_issue() {
  enter_title_screen
  keys Enter Enter
  wait_until shows "Riga 000 della cartella"
  keys Escape
  expect_restored 0
}

# refused MESSAGE ARGUMENT...: the program started in a pane with those
# arguments writes MESSAGE alone on standard error, ends with status 2, and
# sends nothing to the terminal.
refused() {
  local message=$1
  shift
  tm kill-server >/dev/null 2>&1 || true
  rm -f "$WORK"/*
  local command
  command="env LC_ALL=C.UTF-8 $(printf %q "$HERE/run_in_pane.sh") $(printf %q "$WORK")"
  # shellcheck disable=SC2016 # expanded by the pane's sh
  command+=" sh -c $(printf %q 'exec "$0" "$@" 2>"$WORK_ERR"') $(printf %q "$PROGRAM")"
  local argument
  for argument in "$@"; do command+=" $(printf %q "$argument")"; done
  tm new-session -d -x 80 -y 25 -s e2e -e "WORK_ERR=$WORK/err" "$command"
  tm pipe-pane -O -t e2e "cat >>$(printf %q "$WORK/output")"
  touch "$WORK/go"
  wait_until finished
  [ "$(cat "$WORK/status")" = 2 ] || fail "$*: exit status $(cat "$WORK/status"), not 2"
  [ "$(cat "$WORK/err")" = "lunacieca: $message" ] || fail "$*: said '$(cat "$WORK/err")'"
  same_settings "$WORK/before" "$WORK/after" || fail "$*: terminal settings changed"
  [ "$(modes)" = 011 ] || fail "$*: modes $(modes)"
  wait_until shows "after the run"
  # Only what the pane's own script printed reached the terminal.
  grep -q $'\e' "$WORK/output" && fail "$*: escape sequences sent to the terminal"
  [ "$(tr -d '\r' <"$WORK/output")" = $'before the run\nafter the run' ] ||
    fail "$*: the terminal got: $(cat -v "$WORK/output")"
}

refused "$ISSUE/missing: no such folder" "$ISSUE/missing"
refused "$ISSUE/F11.LC: not a folder" "$ISSUE/F11.LC"
refused "$ISSUE/F11.LC/x: no such folder" "$ISSUE/F11.LC/x"
refused "one operand at most, the issue's folder (try --help)" "$ISSUE" "$ELSEWHERE"

# A named folder, from a folder with no article file (only a look-alike).
cd "$ELSEWHERE"
start_arguments=("$ISSUE")
start 80 25
reads_issue
# Named relative to the current folder.
start_arguments=("../$(basename "$ISSUE")")
start 80 25
reads_issue

# No folder named: the current one holds an article file.
cd "$ISSUE"
start_arguments=()
start 80 25
reads_issue
"$PROGRAM" --help | grep -qF "reads the current folder, $ISSUE, which holds article files." ||
  fail "--help does not say the current folder is read"
"$PROGRAM" --help "$ELSEWHERE" | grep -qF "reads $ELSEWHERE, the folder named." ||
  fail "--help with DIR does not say DIR is read"
# A picture reads the folder named too: the first article from ISSUE, named
# from elsewhere, looks as it does from ISSUE itself, and not as the empty
# one of a folder without it.
picture() { "$PROGRAM" --picture "$1" --keys "Enter Enter Enter" "${@:2}" || fail "--picture $*"; }
cd "$ELSEWHERE"
picture "$WORK/named.png" "$ISSUE"
picture "$WORK/empty.png" "$ELSEWHERE"
cd "$ISSUE"
picture "$WORK/here.png"
cmp -s "$WORK/named.png" "$WORK/here.png" || fail "the picture of the folder named differs"
cmp -s "$WORK/named.png" "$WORK/empty.png" && fail "the picture did not read the folder named"
echo PASS
