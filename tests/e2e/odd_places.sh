#!/usr/bin/env bash
# The programs in odd places and with odd values, none of which needs a
# terminal: --picture's output file of every kind (a device node of the
# test's own where it runs as root, a FIFO, a link, standard output, the
# longest names), sizes and waits that do not fit, files to read that never
# answer, a VGA program that cannot be started, and names a terminal would
# act on in every message of the reader and of the issue tool.
#   odd_places.sh PROGRAM TOOL
set -u
PROGRAM=$1
# shellcheck disable=SC2034 # in the cases below, run through eval
TOOL=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run COMMAND ARGUMENTS...: status, and standard output and error in files;
# TIMEOUT seconds at most (20 unless set).
run() {
  status=0
  timeout "${TIMEOUT:-20}" "$@" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
}
err() { cat "$WORK/err"; }
is_png() { [ "$(head -c 4 "$1" | tail -c 3)" = PNG ]; }
# No file of the test's folder left with a dot in front: no temporary file.
dot_files() { find "$WORK" -mindepth 1 -maxdepth 1 -name '.*' -printf '%f\n'; }
no_temporary() { [ -z "$(dot_files)" ]; }
# Printable ASCII only: nothing a terminal acts on, no override.
plain_text() { ! LC_ALL=C grep -q '[^ -~]' "$1"; }

ISSUE=$WORK/issue
mkdir "$ISSUE"
printf 'Riga di prova\r\n\365' >"$ISSUE/F11.LC"
cd "$ISSUE" || exit 1

# --- --picture's output file --------------------------------------------
# A link is followed and its target written; the link stays.
echo old >"$WORK/target.png"
chmod 640 "$WORK/target.png"
ln -s target.png "$WORK/link.png"
run "$PROGRAM" --picture "$WORK/link.png" --keys Enter
[ $status = 0 ] || fail "link: status $status: $(err)"
[ -L "$WORK/link.png" ] && is_png "$WORK/target.png" || fail "link: the target was not written"
[ "$(stat -c %a "$WORK/target.png")" = 640 ] || fail "link: the target lost its mode"
# A file of mode 600 keeps it.
echo old >"$WORK/private.png"
chmod 600 "$WORK/private.png"
run "$PROGRAM" --picture "$WORK/private.png" --keys Enter
[ $status = 0 ] && is_png "$WORK/private.png" || fail "mode 600: status $status: $(err)"
[ "$(stat -c %a "$WORK/private.png")" = 600 ] ||
  fail "mode 600: now $(stat -c %a "$WORK/private.png")"
# Standard output, as - and through /proc, into a file that stays the one
# the shell opened.
for name in - /dev/fd/1 /proc/self/fd/1; do
  : >"$WORK/stdout.png"
  inode=$(stat -c %i "$WORK/stdout.png")
  status=0
  timeout 20 "$PROGRAM" --picture "$name" --keys Enter >"$WORK/stdout.png" 2>"$WORK/err" ||
    status=$?
  [ $status = 0 ] || fail "$name: status $status: $(err)"
  is_png "$WORK/stdout.png" || fail "$name: no picture on standard output"
  [ "$(stat -c %i "$WORK/stdout.png")" = "$inode" ] || fail "$name: standard output's file replaced"
done
# ... and into a pipe.
[ "$("$PROGRAM" --picture - --keys Enter 2>/dev/null | head -c 4 | tail -c 3)" = PNG ] ||
  fail "-: no picture through a pipe"
# A FIFO: its reader gets the picture, and it stays a FIFO.
mkfifo "$WORK/fifo"
timeout 20 cat "$WORK/fifo" >"$WORK/from-fifo" &
run "$PROGRAM" --picture "$WORK/fifo" --keys Enter
wait $!
[ $status = 0 ] && [ -p "$WORK/fifo" ] && is_png "$WORK/from-fifo" ||
  fail "FIFO: status $status: $(err)"
# The longest names the file system takes.
for length in 244 255; do
  name=$WORK/$(printf 'n%.0s' $(seq 5 "$length")).png
  run "$PROGRAM" --picture "$name" --keys Enter
  [ $status = 0 ] && is_png "$name" || fail "a name of $length bytes: status $status: $(err)"
  rm -f "$name"
done
no_temporary || fail "temporary files left: $(dot_files)"
# Device nodes of the test's own, as root: the null device takes the
# picture, the full one says why not; both stay devices.
if mknod "$WORK/null" c 1 3 2>/dev/null && mknod "$WORK/full" c 1 7 2>/dev/null; then
  run "$PROGRAM" --picture "$WORK/null" --keys Enter
  [ $status = 0 ] && [ -c "$WORK/null" ] || fail "null device: status $status: $(err)"
  run "$PROGRAM" --picture "$WORK/full" --keys Enter
  [ $status = 1 ] || fail "full device: status $status"
  [ "$(err)" = "lunacieca: cannot write '$WORK/full': No space left on device" ] ||
    fail "full device: $(err)"
  [ -c "$WORK/full" ] || fail "full device: replaced"
  rm -f "$WORK/null" "$WORK/full"
else
  echo "(not root: no device nodes of the test's own)"
fi

# --- numbers that do not fit ----------------------------------------------
for size in 4294967297x1 4294968016x4294967696 -4294966576x400 -1x400 0x400 16385x400 \
  400x99999999999999999999 +400x400 ' 400x400' 400x400x 400x; do
  run "$PROGRAM" --picture "$WORK/x.png" --size "$size" --keys Enter
  [ $status = 2 ] || fail "--size '$size': status $status"
  grep -qF "bad size '$size'" "$WORK/err" || fail "--size '$size': $(err)"
done
[ ! -e "$WORK/x.png" ] || fail "a bad size wrote a picture"
for size in 16384x1 1X1; do
  run "$PROGRAM" --picture "$WORK/x.png" --size "$size" --keys Enter
  [ $status = 0 ] || fail "--size $size: status $status: $(err)"
done
# A script lasts a minute at most, and one that long finishes.
keys=$(printf 'a %.0s' $(seq 600))
for script in wait:60001 wait:600000 'wait:30000 wait:30001' 'wait:59900 Enter' "$keys" \
  wait:99999999999999999999999; do
  run "$PROGRAM" --picture "$WORK/x.png" --keys "$script"
  [ $status = 1 ] || fail "--keys '${script:0:30}': status $status"
  grep -q "a minute at most" "$WORK/err" || fail "--keys '${script:0:30}': $(err)"
done
# (about a second; some ten times that under the sanitizers)
TIMEOUT=150 run "$PROGRAM" --picture "$WORK/x.png" --keys wait:60000
[ $status = 0 ] && is_png "$WORK/x.png" || fail "--keys wait:60000: status $status: $(err)"

# --- files to read that never answer ----------------------------------------
mkfifo "$WORK/font-fifo"
mkdir "$WORK/font-folder"
while IFS='|' read -r font fault; do
  run "$PROGRAM" --picture "$WORK/x.png" --font "$font" --keys Enter
  [ $status = 1 ] || fail "--font $font: status $status"
  [ "$(err)" = "lunacieca: font file '$font': $fault" ] || fail "--font $font: $(err)"
done <<EOF_CASES
$WORK/font-fifo|is a FIFO, not a file
$WORK/font-folder|is a folder, not a file
/dev/null|is a device, not a file
$WORK/none.psf|cannot open: No such file or directory
EOF_CASES

# --- a VGA program that cannot be started -----------------------------------
# The reader copied into a prefix of its own finds lunacieca-vga beside it.
mkdir -p "$WORK/prefix/bin" "$WORK/prefix/libexec/lunacieca"
cp "$PROGRAM" "$WORK/prefix/bin/lunacieca"
vga=$WORK/prefix/libexec/lunacieca/lunacieca-vga
while IFS='|' read -r make fault; do
  rm -rf "$vga"
  eval "$make"
  run "$WORK/prefix/bin/lunacieca" --picture "$WORK/x.png" --keys Enter
  if [ $status = 0 ]; then
    echo "(a VGA program is installed where the build installs it: '$make' passed over)"
    continue
  fi
  [ $status = 1 ] || fail "$make: status $status"
  grep -qF "lunacieca: --picture needs lunacieca-vga, $vga $fault" "$WORK/err" ||
    fail "$make: $(err)"
done <<'EOF_CASES'
mkdir "$vga"|is a folder, not a program
printf '#!/bin/sh\n' >"$vga"; chmod 644 "$vga"|is not executable
mkfifo "$vga"|is a FIFO, not a program
EOF_CASES

# --- names a terminal would act on ------------------------------------------
# Each shown in plain text, escaped as the shell quotes it, in the lines the
# message has.
odd_names=($'a\e[31mred' $'b\u202Ec' $'n\nl' $'x\xffy' $'c\xc2\x9b1m')
escaped=("\$'\\033''[31mred" "\$'\\342\\200\\256''c" "\$'\\n''l" "\$'\\377''y"
  "\$'\\302\\233''1m")
for i in "${!odd_names[@]}"; do
  odd=${odd_names[$i]}
  shown=${escaped[$i]}
  while IFS='|' read -r status_wanted lines words; do
    # A key script ends its words at a line end: no key name holds one.
    [[ $words == *--keys* && $odd == *$'\n'* ]] && continue
    command=()
    eval "command=($words)"
    run "${command[@]}"
    what="${words//\$odd/$shown}"
    [ "$status" = "$status_wanted" ] || fail "$what: status $status"
    plain_text "$WORK/err" || fail "$what: not plain: $(err | od -c | head -3)"
    [ "$(wc -l <"$WORK/err")" = "$lines" ] || fail "$what: not $lines lines: $(err)"
    grep -qF -- "$shown" "$WORK/err" || fail "$what: the name is not shown escaped: $(err)"
  done <<'EOF_CASES'
2|1|"$PROGRAM" "$WORK/$odd"
2|1|"$PROGRAM" "--x$odd"
1|1|"$PROGRAM" --picture "$WORK/$odd/x.png" --keys Enter
1|1|"$PROGRAM" --picture "$WORK/x.png" --font "$WORK/$odd" --keys Enter
1|1|"$PROGRAM" --picture "$WORK/x.png" --keys "Enter x$odd"
2|1|"$PROGRAM" --picture "$WORK/x.png" --size "$odd"
2|1|"$PROGRAM" --colours="$odd"
1|1|"$TOOL" check "$WORK/$odd"
1|1|"$TOOL" show "$WORK/$odd"
1|2|"$TOOL" build "$WORK/$odd" "$WORK/out"
2|2|"$TOOL" "$odd"
EOF_CASES
done
# In --help, the folder it would read.
run "$PROGRAM" --help "$WORK/${odd_names[0]}"
plain_text "$WORK/out" || fail "--help: the folder's name is not plain"

[ $failures = 0 ] || exit 1
echo PASS
