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

#include "machine/pc/key_event.h"

// The HID usage of a KeyboardEvent.code name ("KeyA", "Digit1", "Enter",
// "ArrowUp", "PageDown", "Numpad1", "ShiftLeft"...); 0 for a name no PC key
// has.  The name is NUL-terminated.
std::uint16_t UsageOfKeyCode(const char* code);

// What one browser key event becomes.  `down` is a keydown (a repeat is one
// more), `code` its KeyboardEvent.code, `typed` the Unicode character typed
// (0 for none) and `state` the KeyModifier and lock bits (pc_keyboard.h) held.
// A key the PC has not gives an event with make code 0, which the virtual PC
// ignores; a typed character that code page 437 lacks leaves the key's US
// keystroke.
//
// An empty `code` with a `typed` character is a character typed where no
// physical key is known (the phone's own keyboard): the key of the US
// keyboard that types it, Shift implied, or for a character of code page
// 437 beyond ASCII the key beside the left Shift with that character; a
// character code page 437 lacks gives make code 0, nothing typed.  Its
// release names the same character.
KeyEvent KeyEventOfBrowser(bool down, const char* code, char32_t typed, std::uint8_t state);
