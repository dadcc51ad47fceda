#!/usr/bin/env bash
# The exported web pages of the sample issue in chromium (export_test.mjs).
#   export.sh LUNACIECA_ISSUE ISSUE_DIR DRIVER_DIR
# Skips (status 77) only where node or chromium is missing.
set -u
tool=$1 issue=$2 driver=$3
here=$(cd "$(dirname "$0")" && pwd)
for program in node chromium; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "SKIPPED: $program is not installed (scripts/setup test installs it)"
    exit 77
  fi
done
if [ ! -d "$driver/node_modules/axe-core" ]; then
  echo "exported pages: axe-core is not installed in $driver; run: scripts/setup test" >&2
  exit 1
fi
out=$(mktemp -d /tmp/lunacieca-export-XXXXXX)
trap 'rm -rf "$out"' EXIT
"$tool" export --html --page https://example.invalid/index.html "$out/html" "$issue" || exit 1
node "$here/export_test.mjs" "$out/html" "$driver"
