#!/usr/bin/env bash
# The e-book of the sample issue, with and without the hidden article, is
# valid under epubcheck.
#   epub_check.sh LUNACIECA_ISSUE ISSUE_DIR
# Skips (status 77) only where epubcheck is not installed.
set -u
tool=$1 issue=$2
jar=/usr/share/java/epubcheck.jar
if [ ! -f "$jar" ] || ! command -v java >/dev/null 2>&1; then
  echo "SKIPPED: epubcheck is not installed (scripts/setup test installs it)"
  exit 77
fi
out=$(mktemp -d /tmp/lunacieca-epub-XXXXXX)
trap 'rm -rf "$out"' EXIT
status=0
"$tool" export --epub "$out/issue.epub" "$issue" || exit 1
"$tool" export --epub --include-hidden "$out/whole.epub" "$issue" || exit 1
# Both at once: epubcheck's start-up is most of its time.
for book in "$out/issue.epub" "$out/whole.epub"; do
  report=$(java -jar "$jar" "$book" 2>&1)
  echo "$report"
  if ! grep -q '^No errors or warnings detected' <<<"$report"; then
    echo "epubcheck: $book is not clean" >&2
    status=1
  fi
done
exit $status
