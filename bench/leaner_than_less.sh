#!/usr/bin/env bash
# The reader, less -z8 (whose PgDn moves 8 lines, as the reader's does) and
# plain less side by side on the same 50 KB article of varied prose: bytes
# per PgDn and per Down and per changed cell, peak memory, time from key to
# last byte and to the first screen, at 80 x 25 and 120 x 40, in 16, 256
# and 24-bit colour (TERM=xterm, TERM=xterm-256color, and that with
# COLORTERM=truecolor).  Each key is sent as the terminal sends it in the
# mode the program has set, and a key that does not move a program's text
# stops the run.  Each runs on a terminal that says it has DEC left and
# right margins, which the reader then scrolls inside, and on one that does
# not.  MARGINS="margins none", SIZES="80x25 120x40" and COLOURS="16 256
# 24bit" are the default runs; any may name fewer.
#   bench/leaner_than_less.sh [BUILD]   (default build/release)
# Needs the release build (make build) and less.
set -eu
build=$(realpath "${1:-build/release}")
command -v less >/dev/null || { echo "leaner_than_less: less is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/issue"

# Lines of 30 to 77 characters from a fixed list of words, a blank line now
# and then, just under the reader's 50,000 bytes with CR LF line ends; the
# same every run.
awk 'BEGIN {
  n = split("la lo il di che non per una sono come anche della ma questo quando " \
            "tutto sempre molto ancora poi dopo tempo mondo vita casa notte giorno " \
            "luna cieca rete codice sistema linea porta segnale programma memoria " \
            "disco file testo parola voce telefono centrale numero modem chiamata " \
            "schermo tastiera lettera rivista numero", words, " ")
  seed = 12345; total = 0
  while (total < 49000) {
    seed = (seed * 1103515245 + 12345) % 2147483648
    want = 30 + seed % 48; line = ""
    while (length(line) < want) {
      seed = (seed * 1103515245 + 12345) % 2147483648
      line = line words[1 + int(seed / 65536) % n] " "
    }
    line = substr(line, 1, want); sub(/ +$/, "", line)
    print line; total += length(line) + 2
    seed = (seed * 1103515245 + 12345) % 2147483648
    if (seed % 10 == 0) { print ""; total += 2 }
  }
}' >"$work/src/F11.txt"
"${TOOL:-$build/src/tool/lunacieca-issue}" build "$work/src" "$work/issue" 2>/dev/null >/dev/null ||
  "${TOOL:-$build/src/tool/lunacieca-issue}" build "$work/src" "$work/issue" | grep -v warning

echo "Article: $(wc -c <"$work/src/F11.txt") bytes, $(wc -l <"$work/src/F11.txt") lines"
for margins in ${MARGINS:-margins none}; do
  for size in ${SIZES:-80x25 120x40}; do
    for colours in ${COLOURS:-16 256 24bit}; do
      echo
      echo "== $colours colours"
      "${SIDE_BY_SIDE:-$build/bench/side_by_side}" "${READER:-$build/src/lunacieca}" \
        "$work/issue" "$work/src/F11.txt" "$colours" "$size" "$margins"
    done
  done
done
