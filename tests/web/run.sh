#!/usr/bin/env bash
# Runs the web page's browser tests (page_test.mjs) for ctest.
#   run.sh PAGE_DIR DRIVER_DIR LUNACIECA
# Skips (status 77) only where a tool is missing: node, chromium,
# emscripten or ImageMagick (which reads the --picture PNGs).  A page that
# was not built, or a driver that was not installed, is a failure with the
# command that mends it.
set -u
page=$1 driver=$2 lunacieca=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in node chromium emcc convert identify; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup test installs it)"
    exit 77
  fi
done
if [ ! -f "$page/index.html" ] || [ ! -f "$page/lunacieca.wasm" ]; then
  echo "web page: $page is not built; run: make web" >&2
  exit 1
fi
if [ ! -d "$driver/node_modules/playwright-core" ]; then
  echo "web page: playwright-core is not installed in $driver; run: scripts/setup test" >&2
  exit 1
fi
exec node "$here/page_test.mjs" "$page" "$driver" "$lunacieca"
