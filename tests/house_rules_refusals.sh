#!/usr/bin/env bash
# The house-rule check refuses each kind of slip, in a small tree of its
# own: a reader file that reaches past machine.h or includes a program, the
# machine including the reader, a program or the tool, the text folder
# including anything of the project, code outside the tool including the
# tool, and a raw control byte in a source file.  Each tree must fail and
# name the file.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# case_of NAME FILE CONTENT: a tree with FILE holding CONTENT, beside a
# reader of two folders, must be refused.
case_of() {
  local name=$1 file=$2 content=$3 tree="$work/$1"
  mkdir -p "$tree/src/reader/shell" "$tree/src/reader/menu" "$tree/$(dirname "$file")"
  printf '#include "machine/machine.h"\n' >"$tree/src/reader/shell/main_loop.h"
  printf '%b' "$content" >"$tree/$file"
  local out
  if out=$("$check" "$tree" 2>&1); then
    echo "FAIL $name: accepted"
    status=1
  elif ! grep -q "$file" <<<"$out"; then
    echo "FAIL $name: refused without naming $file:"
    echo "$out"
    status=1
  fi
}
case_of reader_past_machine_h src/reader/menu/pulldown.cpp '#include "machine/pc/virtual_pc.h"\n'
case_of reader_past_machine_h_spaced src/reader/menu/pulldown.cpp \
  '  #  include "machine/terminal/screen_writer.h"\n'
case_of reader_includes_program src/reader/shell/main_loop.cpp '#include "program/reading_folder.h"\n'
case_of reader_includes_text src/reader/menu/pulldown.cpp '#include "text/cp437.h"\n'
case_of reader_includes_files src/reader/menu/pulldown.cpp '#include "files/input_file.h"\n'
case_of machine_includes_reader src/machine/pc/virtual_pc.cpp '#include "shell/main_loop.h"\n'
case_of machine_includes_program src/machine/pc/virtual_pc.cpp '#include "program/reading_folder.h"\n'
case_of machine_includes_tool src/machine/terminal/x.h '#include "tool/issue_text.h"\n'
case_of text_includes_machine src/text/cp437.cpp '#include "machine/machine.h"\n'
case_of text_includes_files src/text/ascii_case.h '#include "files/quoted_name.h"\n'
case_of bench_includes_tool bench/x.cpp '#include "tool/issue_text.h"\n'
case_of raw_escape src/machine/terminal/screen_writer.cpp 'out += "\x1b[r";\n'
case_of raw_escape_in_script scripts/setup 'echo "\x1b[0m"\n'
case_of nul_byte src/reader/menu/a.cpp 'int x;\0\n'
# And a tree that keeps every rule passes: the reader on machine.h and its
# own headers, the machine on the text and the files, the text on itself, a
# program on all of them, and comments that name anything.
clean=$work/clean
mkdir -p "$clean/src/reader/menu" "$clean/src/reader/shell" "$clean/src/machine/pc" \
  "$clean/src/text" "$clean/src/program"
printf '#include "machine/machine.h"\n#include "shell/main_loop.h"\n// #include "machine/pc/virtual_pc.h"\nconst char* k = "\\x1b[r";\n' \
  >"$clean/src/reader/menu/a.cpp"
printf '#include "machine/machine.h"\n' >"$clean/src/reader/shell/main_loop.h"
printf '#include "machine/machine.h"\n#include "text/cp437.h"\n#include "files/input_file.h"\n' \
  >"$clean/src/machine/pc/b.cpp"
printf '#include "text/cp437.h"\n#include <cstdint>\n' >"$clean/src/text/cp437.cpp"
printf '#include "shell/main_loop.h"\n#include "machine/pc/virtual_pc.h"\n' \
  >"$clean/src/program/main.cpp"
if ! out=$("$check" "$clean" 2>&1); then
  echo "FAIL clean tree refused:"
  echo "$out"
  status=1
fi
exit $status
