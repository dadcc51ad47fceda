// What the terminal answered to the queries the front end sends at start,
// as named facts.
//
// Every quantity an answer carries is checked before it counts: the parser
// takes a mode report only with a setting of 0 to 4, and here each fact
// needs the setting that says the terminal has the mode.
#pragma once

#include "machine/terminal/input_parser.h"

struct StartupAnswers {
  bool kitty_keyboard = false;       // the kitty keyboard flags were reported
  bool kitty_graphics = false;       // the graphics query was answered OK
  bool sixel = false;                // the device attributes offer sixel
  bool wheel_reset = false;          // the wheel's alternate scroll mode is reset
  bool margins = false;              // the left and right margin mode is known
  bool synchronized_output = false;  // mode 2026, synchronised output, is known
  bool device_attributes = false;    // the device attributes came: the last answer

  // Takes `input` where it is an answer; false for a key.
  bool Take(const TerminalInput& input);
};
