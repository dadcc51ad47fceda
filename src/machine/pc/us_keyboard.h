// The keystrokes of a US PC keyboard, as the BIOS keyboard service gives
// them: make codes for port 60h and scan code / character code pairs for
// the keyboard buffer.
#pragma once

#include <cstdint>

#include "machine/pc/key_event.h"

// clang-format off
enum class NamedKey : std::uint8_t {
  kEsc, kEnter, kBackspace, kTab,
  kUp, kDown, kLeft, kRight, kPageUp, kPageDown, kHome, kEnd, kInsert, kDelete,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  // Keys that put nothing in the keyboard buffer: their presses and
  // releases show only at port 60h.
  kLeftShift, kRightShift, kCtrlKey, kAltKey, kCapsLock, kNumLock, kScrollLock,
  kKeypadCenter,  // keypad 5 with Num Lock off
};
// clang-format on

// Modifier keys held with a key, as bits.
enum KeyModifier : std::uint8_t {
  kNoModifier = 0,
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
};

// The press of a named key with the given modifiers.
KeyEvent PressOf(NamedKey key, std::uint8_t modifiers = kNoModifier);

// The press that types character `c`: printable ASCII (0x20-0x7E) with its
// key's scan code (Shift implied for upper case and shifted punctuation),
// control characters as Ctrl+letter (0x01-0x1A), Esc (0x1B), Enter (0x0D),
// Tab (0x09) and Backspace (0x08).  Alt adds the BIOS Alt form (character
// code 0) for letters and digits.  Ctrl with a printable character gives the
// BIOS Ctrl form of its key: the control character for letters, [ ] \ 2 6 -
// and Space, no keystroke for the others.  A character with no key gives a
// press with make code 0 and no keystroke.
KeyEvent PressOfCharacter(std::uint8_t c, std::uint8_t modifiers = kNoModifier);

// The character the key of printable character `c` types with Shift held
// ('a' gives 'A', '1' gives '!'); `c` itself when it needs Shift already or
// is not printable.
std::uint8_t ShiftedCharacter(std::uint8_t c);

// The press of a numeric keypad key with Num Lock on: '0'-'9', '.', '+',
// '-', '*', '/' and '\r' for the keypad's Enter.  Any other character gives
// a press with make code 0 and no keystroke.
KeyEvent PressOfKeypad(std::uint8_t c);

// The release that belongs to a press.
constexpr KeyEvent ReleaseOf(const KeyEvent& press) {
  return KeyEvent{KeyEvent::Kind::kRelease, press.make_code, 0};
}
