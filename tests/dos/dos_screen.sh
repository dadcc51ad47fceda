#!/usr/bin/env bash
# The DOS test build in DOSBox against the scripted machine: the same keys
# must leave the same colour text memory, byte for byte.
#   dos_screen.sh DOS_EXPECTED LCTEST_COM ISSUE_DIR KEYS
. "$(dirname "$0")/dosbox_lib.sh"
expected_tool=$1 program=$2 issue=$3 keys=$4

mkdir -p "$WORK/c"
cp "$program" "$WORK/c/LCTEST.COM"
for article in "$issue"/*; do
  cp "$article" "$WORK/c/$(basename "$article" | tr '[:lower:]' '[:upper:]')"
done
"$expected_tool" "$issue" "$keys" "$WORK/c" || fail "the scripted machine could not play '$keys'"

write_dosbox_config "$WORK/dosbox.conf" "$DRIVE_SETUP
LCTEST.COM"
run_headless "$WORK/dosbox.conf" 60
[ -f "$WORK/c/SCREEN.DMP" ] || fail "the test build wrote no SCREEN.DMP for '$keys'"
if ! cmp -s "$WORK/c/SCREEN.DMP" "$WORK/c/EXPECT.DMP"; then
  echo "--- DOSBox shows:"
  show_screen "$WORK/c/SCREEN.DMP"
  echo "--- the scripted machine shows:"
  show_screen "$WORK/c/EXPECT.DMP"
  cmp -l "$WORK/c/SCREEN.DMP" "$WORK/c/EXPECT.DMP" | head -n 10
  fail "the screens differ for keys '$keys'"
fi
echo "PASS: keys '$keys'"
