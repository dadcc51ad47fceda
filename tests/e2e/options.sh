#!/usr/bin/env bash
# --help and --version print and end with 0; an unknown option gets a
# one-line error and status 2.  None of them needs a terminal.
. "$(dirname "$0")/lib.sh"

run() {
  status=0
  "$PROGRAM" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
}

run --help
[ $status = 0 ] || fail "--help: status $status"
grep -q '^Usage: lunacieca' "$WORK/out" || fail "--help: no usage"
[ ! -s "$WORK/err" ] || fail "--help wrote to standard error"

run --version
[ $status = 0 ] || fail "--version: status $status"
grep -qE '^lunacieca [0-9]+\.[0-9]+\.[0-9]+$' "$WORK/out" || fail "--version: $(cat "$WORK/out")"

run --frobnicate
[ $status = 2 ] || fail "unknown option: status $status"
[ ! -s "$WORK/out" ] || fail "unknown option wrote to standard output"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "unknown option: $(cat "$WORK/err")"
grep -q -- '--frobnicate' "$WORK/err" || fail "unknown option not named: $(cat "$WORK/err")"
echo PASS
