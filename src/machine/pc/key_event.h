// A key event as a front end reports it to the virtual PC.
#pragma once

#include <cstdint>

#include "machine/machine.h"

struct KeyEvent {
  enum class Kind : std::uint8_t { kPress, kRelease };

  Kind kind = Kind::kPress;
  // The key's make code as port 60h shows it; a release shows it with bit 7
  // set.
  std::uint8_t make_code = 0;
  // What a press puts in the BIOS keyboard buffer; 0 puts nothing there (a
  // key the keyboard service of function 00h does not return, such as F11).
  Keystroke keystroke = 0;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};
