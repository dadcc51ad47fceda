# shellcheck shell=bash
# Helpers of the DOSBox tests: a private folder mounted as drive C, a
# configuration written for each run (write_dosbox_config, with the
# program's drive made current by DRIVE_SETUP), DOSBox started with a time
# limit.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/dosbox_config.sh"

command -v dosbox >/dev/null 2>&1 || {
  echo "SKIP: dosbox is not installed (scripts/setup test installs it)"
  exit 77
}

WORK=$(mktemp -d)
cleanup_work() { rm -rf "$WORK"; }
trap cleanup_work EXIT

fail() {
  echo "FAIL: $*"
  if [ -s "$WORK/dosbox.log" ]; then
    echo "--- DOSBox said:"
    tail -n 20 "$WORK/dosbox.log"
  fi
  exit 1
}

# The DOS commands that make the program's drive current: $WORK/c as C:,
# unless a test sets another way (a floppy image as A:).
# shellcheck disable=SC2034 # for the tests that source this
DRIVE_SETUP="mount c \"$WORK/c\"
c:"

# run_headless CONFIG SECONDS: DOSBox without a window, ended after SECONDS.
run_headless() {
  local config=$1 seconds=$2 status=0
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$WORK" \
    timeout "$seconds" dosbox -conf "$config" -noconsole -exit >"$WORK/dosbox.log" 2>&1 ||
    status=$?
  [ $status -ne 124 ] || fail "DOSBox did not end within $seconds s"
  [ $status -eq 0 ] || fail "DOSBox failed with status $status"
}

# show_screen DUMP: the characters of a 4000-byte text screen dump, a row a
# line, for failure messages.
show_screen() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
for row in range(25):
    cells = data[row * 160:(row + 1) * 160:2]
    print(''.join(chr(c) if 32 <= c < 127 else '.' for c in cells))
PY
}
