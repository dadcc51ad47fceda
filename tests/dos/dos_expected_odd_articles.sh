#!/usr/bin/env bash
# The scripted machine of the DOS tests takes an article file that is a
# folder, a FIFO or a link to nothing as the reader does: as no file, its
# reading window empty, the same screen as with the file missing.
#   dos_expected_odd_articles.sh DOS_EXPECTED ISSUE_DIR
set -eu
expected_tool=$1 issue=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The sample issue without its first article, and its screen with the
# first article opened (keys: Enter, Enter).
mkdir "$WORK/missing" "$WORK/missing-out"
cp "$issue"/* "$WORK/missing/"
rm -f "$WORK/missing"/[Ff]11.[Ll][Cc]
timeout 20 "$expected_tool" "$WORK/missing" "E" "$WORK/missing-out" ||
  fail "the issue without F11 could not be played"

for kind in folder fifo dangling; do
  mkdir "$WORK/$kind" "$WORK/$kind-out"
  cp "$WORK/missing"/* "$WORK/$kind/"
  case $kind in
    folder) mkdir "$WORK/$kind/F11.LC" ;;
    fifo) mkfifo "$WORK/$kind/F11.LC" ;;
    dangling) ln -s nowhere "$WORK/$kind/F11.LC" ;;
  esac
  status=0
  timeout 20 "$expected_tool" "$WORK/$kind" "E" "$WORK/$kind-out" || status=$?
  [ $status = 0 ] || fail "F11.LC a $kind: status $status"
  cmp -s "$WORK/$kind-out/EXPECT.DMP" "$WORK/missing-out/EXPECT.DMP" ||
    fail "F11.LC a $kind: not the screen of a missing article"
done
echo PASS
