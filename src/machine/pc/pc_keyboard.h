// The PC keyboard seen from a physical key: what a key of a real keyboard
// sends to port 60h and puts in the BIOS keyboard buffer.
//
// Front ends that see physical keys (a window, a web page) name them by
// their USB HID usage id on the keyboard page, which is what SDL_Scancode
// values are and what a browser's KeyboardEvent.code names (the web front
// end's UsageOfKeyCode turns one into the other).  For each key this module gives
//   - the set-1 make code the keyboard controller shows at port 60h on a
//     press, and its break code (make | 0x80) on the release.  Keys of the
//     grey cluster send an E0 byte before that code; the latch holds the last
//     byte sent, so the code alone is what the port shows;
//   - the keystroke the BIOS keyboard service then puts in the buffer (scan
//     code, character code), as a US keyboard types it with the Shift, Ctrl
//     and Alt keys held and Caps Lock and Num Lock set.
// A key held down repeats: the keyboard sends the make code again and the
// BIOS stores the keystroke again, so a repeat is one more PressOfUsage.
//
// Where the user's own layout types something else, the front end knows the
// text (SDL_TEXTINPUT, KeyboardEvent.key): TypesCharacter says whether the
// key types a character with the given modifiers, and WithCharacter puts the
// typed character in the press's keystroke under the key's own scan code, as
// a keyboard driver for that layout does on the PC.
//
// A front end, for each key event of its platform:
//   state = kShift | kCtrl | kAlt as held (kAlt | kAltGraph for right Alt),
//           kCapsLockOn | kNumLockOn as set;
//   press:   event = PressOfUsage(usage, state); where TypesCharacter(usage,
//            state) and the platform says what the layout typed (one
//            character that code page 437 has), event = WithCharacter(event,
//            that byte); then VirtualPc::DeliverKey(event).  A repeat is a
//            press again.
//   release: VirtualPc::DeliverKey(ReleaseOfUsage(usage)), and the front end
//            says ReportsReleases().
// In a browser the usage is UsageOfKeyCode(event.code), the state comes from
// shiftKey, ctrlKey, altKey and getModifierState("AltGraph" / "CapsLock" /
// "NumLock"), and the typed text is event.key when it is one character.
#pragma once

#include <cstdint>

#include "machine/pc/key_event.h"
#include "machine/pc/us_keyboard.h"

// Lock states and the right Alt key, as bits beside the KeyModifier bits of
// us_keyboard.h (kShift, kAlt, kCtrl).
inline constexpr std::uint8_t kCapsLockOn = 8;
inline constexpr std::uint8_t kNumLockOn = 16;
// The right Alt key is held.  Set it together with kAlt: where the layout
// types a character with it (AltGr), the key types that character;
// otherwise it is Alt.
inline constexpr std::uint8_t kAltGraph = 32;

// HID usage ids of the keyboard page that the front ends name in code.
namespace hid_usage {
inline constexpr std::uint16_t kA = 0x04;
inline constexpr std::uint16_t kZ = 0x1D;
inline constexpr std::uint16_t kDigit1 = 0x1E;
inline constexpr std::uint16_t kDigit0 = 0x27;
inline constexpr std::uint16_t kEnter = 0x28;
inline constexpr std::uint16_t kEscape = 0x29;
inline constexpr std::uint16_t kBackspace = 0x2A;
inline constexpr std::uint16_t kTab = 0x2B;
inline constexpr std::uint16_t kSpace = 0x2C;
inline constexpr std::uint16_t kCapsLock = 0x39;
inline constexpr std::uint16_t kF1 = 0x3A;
inline constexpr std::uint16_t kF11 = 0x44;
inline constexpr std::uint16_t kF12 = 0x45;
inline constexpr std::uint16_t kPrintScreen = 0x46;
inline constexpr std::uint16_t kScrollLock = 0x47;
inline constexpr std::uint16_t kPause = 0x48;
inline constexpr std::uint16_t kInsert = 0x49;
inline constexpr std::uint16_t kHome = 0x4A;
inline constexpr std::uint16_t kPageUp = 0x4B;
inline constexpr std::uint16_t kDelete = 0x4C;
inline constexpr std::uint16_t kEnd = 0x4D;
inline constexpr std::uint16_t kPageDown = 0x4E;
inline constexpr std::uint16_t kRight = 0x4F;
inline constexpr std::uint16_t kLeft = 0x50;
inline constexpr std::uint16_t kDown = 0x51;
inline constexpr std::uint16_t kUp = 0x52;
inline constexpr std::uint16_t kNumLock = 0x53;
inline constexpr std::uint16_t kKeypadEnter = 0x58;
inline constexpr std::uint16_t kKeypad1 = 0x59;
inline constexpr std::uint16_t kKeypad0 = 0x62;
inline constexpr std::uint16_t kKeypadDecimal = 0x63;
inline constexpr std::uint16_t kIntlBackslash = 0x64;
inline constexpr std::uint16_t kLeftCtrl = 0xE0;
inline constexpr std::uint16_t kLeftShift = 0xE1;
inline constexpr std::uint16_t kLeftAlt = 0xE2;
inline constexpr std::uint16_t kRightCtrl = 0xE4;
inline constexpr std::uint16_t kRightShift = 0xE5;
inline constexpr std::uint16_t kRightAlt = 0xE6;
}  // namespace hid_usage

// The set-1 make code of a key; 0 for a key the PC keyboard does not have or
// that sends no plain make code (Pause and Print Screen send sequences of
// their own and are not passed on).
std::uint8_t MakeCodeOfUsage(std::uint16_t usage);

// The press of a key with the given KeyModifier and lock bits (pc_keyboard.h):
// its make code and the keystroke a US keyboard types (0 for none).  A key
// with no make code gives KeyEvent{} (make code 0, nothing typed), which the
// virtual PC ignores.
KeyEvent PressOfUsage(std::uint16_t usage, std::uint8_t state);

// The release of a key: its make code in a release event, which port 60h
// shows with bit 7 set.
KeyEvent ReleaseOfUsage(std::uint16_t usage);

// Whether the key types a character with these modifiers: a key of the
// typing area or a keypad key that types a digit or sign, with neither Ctrl
// nor Alt held (right Alt alone may type a character, see kAltGraph).
bool TypesCharacter(std::uint16_t usage, std::uint8_t state);

// `press` with `character` (a code page 437 byte the user's layout typed) as
// its keystroke's character code, under the key's own scan code.
KeyEvent WithCharacter(const KeyEvent& press, std::uint8_t character);
