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
grep -q -- '--idle-exit DURATION' "$WORK/out" || fail "--help: no --idle-exit"
[ ! -s "$WORK/err" ] || fail "--help wrote to standard error"

run --version
[ $status = 0 ] || fail "--version: status $status"
grep -qE '^lunacieca [0-9]+\.[0-9]+\.[0-9]+$' "$WORK/out" || fail "--version: $(cat "$WORK/out")"

# A write error on standard output is a failure: one line on standard error
# that says so, status 1.
for option in --help --version; do
  status=0
  "$PROGRAM" $option </dev/null >/dev/full 2>"$WORK/err" || status=$?
  [ $status = 1 ] || fail "$option >/dev/full: status $status"
  [ "$(wc -l <"$WORK/err")" = 1 ] || fail "$option >/dev/full: $(cat "$WORK/err")"
  grep -q '^lunacieca: cannot write the output' "$WORK/err" ||
    fail "$option >/dev/full: $(cat "$WORK/err")"
done

run --frobnicate
[ $status = 2 ] || fail "unknown option: status $status"
[ ! -s "$WORK/out" ] || fail "unknown option wrote to standard output"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "unknown option: $(cat "$WORK/err")"
grep -q -- '--frobnicate' "$WORK/err" || fail "unknown option not named: $(cat "$WORK/err")"
# Usage errors: status 2 and one line that names the fault.
while IFS='|' read -r arguments message; do
  # shellcheck disable=SC2086
  run $arguments
  [ $status = 2 ] || fail "$arguments: status $status"
  [ ! -s "$WORK/out" ] || fail "$arguments wrote to standard output"
  [ "$(cat "$WORK/err")" = "lunacieca: $message" ] || fail "$arguments: $(cat "$WORK/err")"
done <<'EOF_CASES'
-x|unknown option '-x' (try --help)
--frobnicate=1|unknown option '--frobnicate' (try --help)
--help=1|option '--help' takes no value (try --help)
--picture|option '--picture' needs a value (try --help)
--keys Enter|--keys goes with --picture (try --help)
--fullscreen|--fullscreen goes with --window (try --help)
--font x.psf|--font goes with --picture or --window (try --help)
--read|option '--read' needs a value (try --help)
--read F35|no place 'F35': category 3 has the titles F31 or F32
--keys-for F32 --read F11|--keys-for prints the keys and goes with nothing but DIR (try --help)
--keys-for F32 --colours=16|--keys-for prints the keys and goes with nothing but DIR (try --help)
--scale whole|--scale goes with --picture or --window (try --help)
--window --scale sharp|--scale takes whole or fill, not 'sharp'
--window --picture x.png|--picture and --window: one of them (try --help)
--size 3 --picture x.png|bad size '3' (WIDTHxHEIGHT, for example 1280x960)
/ /|one operand at most, the issue's folder (try --help)
--idle-exit 10|--idle-exit takes a duration such as 90s, 10m or 1h, not '10'
--idle-exit 0s|--idle-exit takes a duration such as 90s, 10m or 1h, not '0s'
--window --idle-exit 10m|--idle-exit is for the terminal, not --picture or --window (try --help)
EOF_CASES

run --colours=17
[ $status = 2 ] || fail "--colours=17: status $status"
[ "$(wc -l <"$WORK/err")" = 1 ] || fail "--colours=17: $(cat "$WORK/err")"

# Each colour choice, whatever the terminal says: the title bar's cyan
# background as colour 6, as the cube's colour 37, or as 24-bit RGB.
for choice in '16:(\[|;)46(;|m)' '256:48;5;37(;|m)' '24bit:48;2;0;170;170(;|m)'; do
  start_arguments=(--colours="${choice%%:*}")
  start 80 25
  keys Enter
  wait_until shows "LUNA CIECA III"
  grep -qaE "${choice#*:}" "$WORK/output" || fail "--colours=${choice%%:*}: colours not as chosen"
  keys Escape
  expect_restored 0
done
echo PASS
