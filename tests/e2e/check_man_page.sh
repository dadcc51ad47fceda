#!/usr/bin/env bash
# Formats each manual page given (roff, compressed or not) and fails on any
# warning: groff with every warning on, and man-db's own check.
#   check_man_page.sh PAGE...
set -u
status=0
for page in "$@"; do
  if ! warnings=$( (zcat -f -- "$page" | groff -man -ww -z) 2>&1) || [ -n "$warnings" ]; then
    printf '%s: groff warns:\n%s\n' "$page" "$warnings"
    status=1
  fi
  if command -v man >/dev/null; then
    if ! warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -- "$page" 2>&1 >/dev/null) ||
        [ -n "$warnings" ]; then
      printf '%s: man warns:\n%s\n' "$page" "$warnings"
      status=1
    fi
  fi
done
exit $status
