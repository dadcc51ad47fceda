#!/usr/bin/env bash
# The programs in Italian: every text the sources mark and every paragraph
# of the manual pages has its translation, and the programs speak Italian
# under an Italian locale and English under C.UTF-8.  The locale is made
# for the test (localedef into a folder of its own), so that it needs none
# installed.
#   translations.sh READER SOURCE_DIR ISSUE_TOOL
set -u
READER=$1 SOURCE=$2 TOOL=$3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  printf 'FAIL: %s\n' "$*" >&2
  exit 1
}

# Every msgid is translated, none fuzzy.
for po in "$SOURCE/po/it.po" "$SOURCE/po/man/it.po"; do
  stats=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1) || fail "msgfmt $po: $stats"
  case $stats in
    *untranslated* | *fuzzy*) fail "$po: $stats" ;;
  esac
done
# ... and it.po knows every text the sources mark now (a text marked and
# not yet taken into it.po is missing, not only untranslated).
cd "$SOURCE" || exit 1
mapfile -t marked < <(grep -rlE '(_|N_|OnScreen)\("|OnScreenOr\(' src --include='*.cpp' --include='*.h' |
  grep -v '^src/text/' | sort)
xgettext --from-code=UTF-8 --language=C++ --keyword=_ --keyword=N_ --keyword=OnScreen --keyword=OnScreenOr:2 \
  -o "$WORK/code.pot" "${marked[@]}" || fail "xgettext failed"
msgcmp "$SOURCE/po/it.po" "$WORK/code.pot" >"$WORK/msgcmp.log" 2>&1 ||
  fail "po/it.po lacks texts the sources mark (run the update-po target): $(head -20 "$WORK/msgcmp.log")"
# ... and the manual pages' translation every paragraph they have now: a
# copy brought up to date with the pages has nothing new or changed.
cp "$SOURCE/po/man/it.po" "$WORK/man.po"
po4a-updatepo --format man --master packaging/lunacieca.1 --master packaging/lunacieca-issue.1 \
  --master-charset UTF-8 --po "$WORK/man.po" >"$WORK/po4a.log" 2>&1 ||
  fail "po4a-updatepo: $(cat "$WORK/po4a.log")"
stats=$(msgfmt --statistics -o /dev/null "$WORK/man.po" 2>&1)
case $stats in
  *untranslated* | *fuzzy*)
    fail "po/man/it.po lacks paragraphs of the manual pages (run the update-po target): $stats" ;;
esac
cd "$WORK" || exit 1

localedef -i it_IT -f UTF-8 "$WORK/it_IT.UTF-8" 2>"$WORK/localedef.log" ||
  [ -d "$WORK/it_IT.UTF-8" ] || fail "localedef: $(cat "$WORK/localedef.log")"
# Run through expect, which shellcheck cannot follow.
# shellcheck disable=SC2317
italian() { env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LOCPATH="$WORK" LANG=it_IT.UTF-8 "$@"; }
# shellcheck disable=SC2317
english() { env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "$@"; }
# expect WORDS COMMAND...: the command's output and errors hold WORDS.
expect() {
  local words=$1 out
  shift
  out=$("$@" 2>&1 </dev/null)
  case $out in
    *"$words"*) ;;
    *) fail "$* gave, without \"$words\": $(printf '%s' "$out" | head -5)" ;;
  esac
}
expect "Uso: lunacieca" italian "$READER" --help
expect "Usage: lunacieca" english "$READER" --help
expect "/no/such: cartella inesistente" italian "$READER" /no/such
expect "/no/such: no such folder" english "$READER" /no/such
expect "opzione sconosciuta '--nope'" italian "$READER" --nope
expect "unknown option '--nope'" english "$READER" --nope
# The VGA program's messages: a key script's, a font's, a file's.
expect "nome di tasto sconosciuto 'nope'" italian "$READER" --picture "$WORK/a.png" --keys nope
expect "unknown key name 'nope'" english "$READER" --picture "$WORK/a.png" --keys nope
expect "file di font '$WORK': è una cartella, non un file" \
  italian "$READER" --picture "$WORK/a.png" --font "$WORK"
expect "font file '$WORK': is a folder, not a file" \
  english "$READER" --picture "$WORK/a.png" --font "$WORK"
# The issue tool's own messages: a build's error and the options that
# would help, check's problems; and the lines new writes in place of an
# article are known to build in either language.
mkdir "$WORK/sources" "$WORK/empty"
printf 'a\tb\n' >"$WORK/sources/F11.txt"
expect "tabulazione: il lettore non espande le tabulazioni" italian "$TOOL" build "$WORK/sources" "$WORK/out"
expect "alcuni di questi errori scompaiono con --expand-tabs" \
  italian "$TOOL" build "$WORK/sources" "$WORK/out"
expect "tab: the reader expands no tabs" english "$TOOL" build "$WORK/sources" "$WORK/out"
expect "F11.lc:0: mancante (nessun file con quel nome" italian "$TOOL" check "$WORK/empty"
expect "F11.lc:0: missing (no file of that name in any case)" english "$TOOL" check "$WORK/empty"
italian "$TOOL" new "$WORK/nuovo" >/dev/null 2>&1 || fail "new under it_IT.UTF-8 failed"
grep -q "^Scrivi qui l'articolo \"INTR0\" (GENERALI),$" "$WORK/nuovo/F11.txt" ||
  fail "new under it_IT.UTF-8 wrote: $(sed -n 10p "$WORK/nuovo/F11.txt")"
expect "F11.txt:10: still the line that 'new' wrote in place of the article" \
  english "$TOOL" build "$WORK/nuovo" "$WORK/out"
english "$TOOL" new "$WORK/new" >/dev/null 2>&1 || fail "new under C.UTF-8 failed"
expect "F11.txt:10: è ancora la riga che 'new' ha scritto al posto dell'articolo" \
  italian "$TOOL" build "$WORK/new" "$WORK/out"
# The output that cannot be written is said in Italian (the system's own
# words for the error come from libc-l10n, where it is installed).
out=$(italian "$READER" --help 2>&1 >/dev/full)
case $out in
  "lunacieca: impossibile scrivere l'output: "*) ;;
  *) fail "--help into /dev/full under it_IT.UTF-8 said: $out" ;;
esac
# The issue tool, which finds the catalogue by the same path from its
# folder as when installed: its help and its usage errors.
expect "Uso: lunacieca-issue COMANDO" italian "$TOOL" --help
expect "Usage: lunacieca-issue COMMAND" english "$TOOL" --help
expect "Uso: lunacieca-issue build" italian "$TOOL" build --help
expect "Usage: lunacieca-issue build" english "$TOOL" build --help
expect "lunacieca-issue: comando sconosciuto 'nope'" italian "$TOOL" nope
expect "lunacieca-issue: unknown command 'nope'" english "$TOOL" nope
expect "lunacieca-issue: build: opzione sconosciuta --nope" italian "$TOOL" build --nope a b
expect "lunacieca-issue: build: unknown option --nope" english "$TOOL" build --nope a b
# LANGUAGE chooses among translations, as gettext reads it, but not for
# the C locale itself.
expect "Uso: lunacieca" env -u LC_ALL LANG=C.UTF-8 LANGUAGE=it "$READER" --help
expect "Usage: lunacieca" env -u LC_ALL LANG=C LANGUAGE=it "$READER" --help
exit 0
