// The two facts of a terminal's terminfo entry that the front end uses: how
// many colours it has and whether erasing fills cells with the current
// background.  Read straight from the compiled entry, so that the reader
// needs no curses library.
#pragma once

struct TerminfoFacts {
  int colours = -1;                 // -1: not given
  int erase_fills_background = -1;  // 1 or 0; -1: no entry found
};

// The facts of `term` from the first entry found in $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, /etc/terminfo, /lib/terminfo and /usr/share/terminfo.
// Both -1 when `term` is null, empty, holds a '/' or has no entry.
TerminfoFacts ReadTerminfo(const char* term);

// The facts in the compiled entry `data` of `size` bytes (legacy 16-bit or
// extended 32-bit numbers); both -1 when it is malformed.
TerminfoFacts ParseTerminfo(const unsigned char* data, unsigned long size);
