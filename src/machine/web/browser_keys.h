// A browser's key events as the PC keyboard sends them.
//
// The web page hands over each keydown and keyup with its KeyboardEvent.code
// (the physical key), the character the user's layout typed (KeyboardEvent.key
// when it is one character) and the modifier and lock states.  The key
// becomes its set-1 make or break code for port 60h and, on a press, the BIOS
// keystroke under the key's own scan code with the typed character, as a
// keyboard driver for the user's layout gives it on the PC (pc_keyboard.h).
#pragma once

#include <cstdint>

#include "machine/private/key_event.h"

// What one browser key event becomes.  `down` is a keydown (a repeat is one
// more), `code` its KeyboardEvent.code, `typed` the Unicode character typed
// (0 for none) and `state` the KeyModifier and PcKeyboardState bits held.
// A key the PC has not gives an event with make code 0, which the virtual PC
// ignores; a typed character that code page 437 lacks leaves the key's US
// keystroke.
KeyEvent KeyEventOfBrowser(bool down, const char* code, char32_t typed, std::uint8_t state);
