// How the text screen is written on this terminal, chosen once at start from
// the locale, the environment and the user's --colours: UTF-8 or plain
// stand-ins, which colours, and whether erasing fills cells with the current
// background.
#pragma once

#include <cstdint>
#include <string>

#include "machine/terminal/terminal_facts.h"

struct OutputStyle {
  bool utf8 = true;         // glyphs in UTF-8; otherwise line drawing and ASCII
  bool truecolour = false;  // colours as 24-bit RGB; otherwise as below
  bool xterm256 = false;    // not 24-bit: the 256-colour cube; else the 16 colours
  // Erasing (erase-characters, scrolling) fills cells with the current
  // background colour, as xterm, VTE, kitty, tmux, rxvt and the Linux
  // console do; GNU screen by default fills them with its own.
  bool erase_fills_background = true;
  // The Linux console shows a bright foreground (SGR 90-97) bold and keeps
  // it bold for a dim one after it: there a dim foreground after a bright one
  // needs normal intensity (SGR 22) first.  Other terminals need no bytes
  // for it.
  bool bright_means_bold = false;
  // The terminal has DEC left and right margins (DECLRMM and DECSLRM, found
  // out at start and their mode set): an article's scroll moves only the
  // inside of its frame.
  bool left_right_margins = false;

  friend bool operator==(const OutputStyle&, const OutputStyle&) = default;
};

// The style for a locale whose character set is `codeset` (as nl_langinfo
// gives it) and a COLORTERM of `colorterm` (null when unset).
OutputStyle ChooseOutputStyle(const char* codeset, const char* colorterm);

// The character set a locale's name gives, as in "it_IT.UTF-8@euro"
// (between the dot and any '@'), from the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty (passed in that order; null when unset).
// For a locale the C library cannot load, such as one named in the
// environment but never generated on this system: the terminal still
// expects the character set the name says.  Empty when no name gives one.
std::string CodesetOfLocaleName(const char* lc_all, const char* lc_ctype, const char* lang);

// The character set of the locale that LC_ALL, LC_CTYPE and LANG name (as
// above), found without loading the locale wherever its name says it:
// loading maps in the locale's character tables, some 150 KiB, which the
// reader needs for nothing else.  It is the character set the name gives;
// ASCII ("ANSI_X3.4-1968") for the C and POSIX locales and where no name
// is set; and for a name that gives none (such as "it_IT"), what `load`
// says, which loads the locale and returns its character set (null where
// it cannot be loaded: then none, which is not UTF-8).
std::string LocaleCodeset(const char* lc_all, const char* lc_ctype, const char* lang,
                          const char* (*load)());

// How many colours the user asked for: as the terminal says, or one of the
// three ways whatever it says.
enum class ColourChoice : std::uint8_t { kAsTerminalSays, k16, k256, k24Bit };

// What the environment tells of the terminal.  Null strings are unset;
// `facts` are what TERM, TMUX and the terminfo entry say of it
// (terminal_facts.h).
struct TerminalDescription {
  const char* codeset = nullptr;
  const char* colorterm = nullptr;
  TerminalFacts facts;
};

// The style for `terminal` and the user's `choice`: 24-bit colour where
// COLORTERM says truecolor or 24bit; else 256 colours where the facts say
// the terminal has them (TERM ends in -256color or terminfo gives 256
// colours or more); else the 16 colours.  An explicit choice overrides all
// of that.  Erasing and bright colours as the facts say.
OutputStyle ChooseOutputStyle(const TerminalDescription& terminal, ColourChoice choice);
