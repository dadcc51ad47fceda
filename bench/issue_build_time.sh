#!/usr/bin/env bash
# Time of one `lunacieca-issue build` with every adapting option, on an
# issue of 18 texts of 45,000 bytes each, as texts from other screens come:
# tabs, lines of 78 to 100 characters, typographic quotes and dashes.
# Prints the best of RUNS builds (default 10) into a new folder and into
# the folder of the build before, and checks the result.  A build flushes
# every file and the folder to the disk before it puts its files in place,
# so the figures depend on the file system of TMPDIR, which is printed.
#   bench/issue_build_time.sh [TOOL [RUNS]]
#   (default build/release/src/tool/lunacieca-issue)
set -eu
tool=$(realpath "${1:-build/release/src/tool/lunacieca-issue}")
runs=${2:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/texts" <<'PY'
import os, sys
folder = sys.argv[1]
os.mkdir(folder)
names = [f"F{c}{i}" for c, n in ((1, 4), (2, 4), (3, 2), (4, 4), (5, 4)) for i in range(1, n + 1)]
words = ("modem linea notte città perché “parla” BBS – cornetta virtù però "
         "scheda porta già…").split()
for number, name in enumerate(names):
    lines, size, k = [], 0, number
    while True:
        k += 1
        head = "\t" if k % 3 == 0 else ("    " if k % 3 == 1 else "")
        line, w = head + f"Riga {k}:\t", k
        while len(line) < 78 + k % 23:
            line += words[w % len(words)] + " "
            w += 7
        line = line.rstrip() + "\n"
        if size + len(line.encode()) > 45000:
            break
        lines.append(line)
        size += len(line.encode())
    text = "".join(lines)
    text += "x" * (45000 - size - 1) + "\n"
    with open(os.path.join(folder, name + ".txt"), "w", encoding="utf-8") as f:
        f.write(text)
    assert os.path.getsize(os.path.join(folder, name + ".txt")) == 45000
PY

# The best of RUNS builds, in microseconds; with "new", into a folder that
# is not there yet.
best_of() {
  local best="" start end elapsed
  for _ in $(seq "$runs"); do
    if [ "$1" = new ]; then rm -rf "$work/issue"; fi
    start=$(date +%s%N)
    "$tool" build --expand-tabs --wrap --transliterate "$work/texts" "$work/issue" \
      >"$work/out" 2>"$work/err"
    end=$(date +%s%N)
    elapsed=$(( (end - start) / 1000 ))
    if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then best=$elapsed; fi
  done
  echo "$best"
}
ms() { echo "$(($1 / 1000)).$(printf %03d $(($1 % 1000))) ms"; }
best=$(best_of new)
again=$(best_of again)
grep -q "18 article files made" "$work/out" || { cat "$work/err" >&2; exit 1; }
problems=$("$tool" check "$work/issue" | grep -v 'F99.LC:0: missing' || true)
[ -z "$problems" ] || { echo "$problems" >&2; exit 1; }
echo "texts: 18 of 45,000 bytes; warnings: $(grep -c warning "$work/err")"
echo "file system of $work: $(stat -f -c %T "$work")"
echo "build --expand-tabs --wrap --transliterate: best of $runs: $(ms "$best")"
echo "the same again, replacing the issue: best of $runs: $(ms "$again")"
