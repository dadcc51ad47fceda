#!/usr/bin/env bash
# A test of the built web page in chromium (search_test.mjs, reading_test.mjs).
#   built_page.sh PAGE_DIR DRIVER_DIR TEST.mjs [ARGUMENTS]
# Skips (status 77) only where node, chromium or emscripten is missing; a
# page that was not built is a failure with the command that mends it.
set -u
page=$1 driver=$2 script=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
for program in node chromium emcc; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "SKIPPED: $program is not installed (scripts/setup test installs it)"
    exit 77
  fi
done
if [ ! -f "$page/index.html" ] || [ ! -f "$page/lunacieca.wasm" ]; then
  echo "web page: $page is not built; run: make web" >&2
  exit 1
fi
exec node "$here/$script" "$page" "$driver" "$@"
