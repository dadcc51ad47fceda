#!/usr/bin/env bash
# The house-rule check refuses each kind of slip, in a small tree of its
# own: a subsystem file that reaches past machine.h, the machine including
# a program, code outside the tool including the tool, and a raw control
# byte in a source file.  Each tree must fail and name the file.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# case NAME FILE CONTENT: a tree with FILE holding CONTENT must be refused.
case_of() {
  local name=$1 file=$2 content=$3 tree="$work/$1"
  mkdir -p "$tree/$(dirname "$file")"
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
case_of subsystem_past_machine_h src/reader/menu/pulldown.cpp '#include "machine/pc/virtual_pc.h"\n'
case_of machine_includes_program src/machine/pc/virtual_pc.cpp '#include "program/reading_folder.h"\n'
case_of machine_includes_tool src/machine/terminal/x.h '#include "tool/issue_text.h"\n'
case_of bench_includes_tool bench/x.cpp '#include "tool/issue_text.h"\n'
case_of raw_escape src/machine/terminal/screen_writer.cpp 'out += "\x1b[r";\n'
case_of raw_escape_in_script scripts/setup 'echo "\x1b[0m"\n'
case_of nul_byte src/reader/menu/a.cpp 'int x;\0\n'
# And a tree that keeps every rule passes.
mkdir -p "$work/clean/src/reader/menu" "$work/clean/src/machine/pc"
printf '#include "machine/machine.h"\nconst char* k = "\\x1b[r";\n' >"$work/clean/src/reader/menu/a.cpp"
printf '#include "machine/machine.h"\n' >"$work/clean/src/machine/pc/b.cpp"
if ! out=$("$check" "$work/clean" 2>&1); then
  echo "FAIL clean tree refused:"
  echo "$out"
  status=1
fi
exit $status
