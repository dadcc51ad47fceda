/*
 * Turns one browser key event into a PC key event in one of two ways. Where the event names a
 * physical key, UsageOfKeyCode finds its HID usage, the press or release is built from that, and
 * the typed character may then replace the one in the press. Where the name is empty but a
 * character came with it, KeyOfTypedCharacter picks a key to carry the character. Nothing is kept
 * between events, so a release is worked out from its own arguments alone.
 */
#include "machine/web/browser_keys.h"

#include <cstring>

#include "machine/pc/pc_keyboard.h"
#include "text/cp437.h"

namespace {

// KeyboardEvent.code names with their usages, where the name is not a
// letter, digit, function key or keypad digit (those are built from their
// number).
struct CodeName {
  const char* name;
  std::uint16_t usage;
};

// Searched from the top for an exact match, so a second entry of the same name would never be
// reached. Two names may share a usage, as MetaLeft and OSLeft do.
constexpr CodeName kCodeNames[] = {
    {"Enter", hid_usage::kEnter},
    {"Escape", hid_usage::kEscape},
    {"Backspace", hid_usage::kBackspace},
    {"Tab", hid_usage::kTab},
    {"Space", hid_usage::kSpace},
    {"Minus", 0x2D},
    {"Equal", 0x2E},
    {"BracketLeft", 0x2F},
    {"BracketRight", 0x30},
    {"Backslash", 0x31},
    {"Semicolon", 0x33},
    {"Quote", 0x34},
    {"Backquote", 0x35},
    {"Comma", 0x36},
    {"Period", 0x37},
    {"Slash", 0x38},
    {"CapsLock", hid_usage::kCapsLock},
    {"PrintScreen", hid_usage::kPrintScreen},
    {"ScrollLock", hid_usage::kScrollLock},
    {"Pause", hid_usage::kPause},
    {"Insert", hid_usage::kInsert},
    {"Home", hid_usage::kHome},
    {"PageUp", hid_usage::kPageUp},
    {"Delete", hid_usage::kDelete},
    {"End", hid_usage::kEnd},
    {"PageDown", hid_usage::kPageDown},
    {"ArrowRight", hid_usage::kRight},
    {"ArrowLeft", hid_usage::kLeft},
    {"ArrowDown", hid_usage::kDown},
    {"ArrowUp", hid_usage::kUp},
    {"NumLock", hid_usage::kNumLock},
    {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},
    {"NumpadEnter", hid_usage::kKeypadEnter},
    {"NumpadDecimal", hid_usage::kKeypadDecimal},
    {"IntlBackslash", hid_usage::kIntlBackslash},
    {"ContextMenu", 0x65},
    {"ControlLeft", hid_usage::kLeftCtrl},
    {"ShiftLeft", hid_usage::kLeftShift},
    {"AltLeft", hid_usage::kLeftAlt},
    {"MetaLeft", 0xE3},
    {"OSLeft", 0xE3},
    {"ControlRight", hid_usage::kRightCtrl},
    {"ShiftRight", hid_usage::kRightShift},
    {"AltRight", hid_usage::kRightAlt},
    {"MetaRight", 0xE7},
    {"OSRight", 0xE7},
};

// The number of one or two digits, without a leading zero, that follows
// `prefix` in `name` and ends it; -1 when there is none.
int NumberAfter(const char* name, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0) return -1;
  const char* digits = name + length;
  const std::size_t count = std::strlen(digits);
  // Two digits at most keep the value below 100, and refusing a leading zero keeps F05 from
  // passing for F5.
  if (count < 1 || count > 2 || digits[0] == '0') return -1;
  int value = 0;
  for (; *digits; ++digits) {
    if (*digits < '0' || *digits > '9') return -1;
    value = value * 10 + (*digits - '0');
  }
  return value;
}

}  // namespace

std::uint16_t UsageOfKeyCode(const char* code) {
  if (code == nullptr) return 0;
  // The tests stop at the first that fails, so a short name such as "Key" is not read past its
  // NUL. "KeyC" gives kA + 2.
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
    return static_cast<std::uint16_t>(hid_usage::kA + (code[3] - 'A'));
  }
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0') {
    // HID usages run from 1 to 9 and then 0, so 0 needs a case of its own; "Digit3" gives kDigit1
    // + 2.
    return code[5] == '0' ? hid_usage::kDigit0
                          : static_cast<std::uint16_t>(hid_usage::kDigit1 + (code[5] - '1'));
  }
  if (std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && code[7] == '\0') {
    return code[6] == '0' ? hid_usage::kKeypad0
                          : static_cast<std::uint16_t>(hid_usage::kKeypad1 + (code[6] - '1'));
  }
  // "F13" gets through NumberAfter but not the range test, and as the table has no such name
  // either, it ends as 0.
  const int function = NumberAfter(code, "F");
  if (function >= 1 && function <= 12) {
    return static_cast<std::uint16_t>(hid_usage::kF1 + (function - 1));
  }
  for (const CodeName& entry : kCodeNames) {
    if (std::strcmp(entry.name, code) == 0) return entry.usage;
  }
  return 0;
}

namespace {

KeyEvent KeyOfTypedCharacter(bool down, char32_t typed) {
  const int byte = UnicodeToCp437(typed);
  // NUL counts as no character here, just like one the code page lacks.
  if (byte <= 0) return KeyEvent{};
  KeyEvent press = byte < 0x80 ? PressOfCharacter(static_cast<std::uint8_t>(byte)) : KeyEvent{};
  // Reached by bytes from 0x80 up and by lower ones for which PressOfCharacter gives no key. For
  // example, U+00E4 is byte 0x84 and takes this way.
  if (press.make_code == 0) {
    press = WithCharacter(PressOfUsage(hid_usage::kIntlBackslash, kNoModifier),
                          static_cast<std::uint8_t>(byte));
  }
  // Deriving the release from the press makes it name the same key, whichever branch above chose
  // it.
  return down ? press : ReleaseOf(press);
}

}  // namespace

KeyEvent KeyEventOfBrowser(bool down, const char* code, char32_t typed, std::uint8_t state) {
  // A null name, or an empty one without a character, goes on below and gets usage 0.
  if (code != nullptr && *code == '\0' && typed != 0) return KeyOfTypedCharacter(down, typed);
  const std::uint16_t usage = UsageOfKeyCode(code);
  if (!down) return ReleaseOfUsage(usage);
  KeyEvent press = PressOfUsage(usage, state);
  // The character needs a key to carry it, hence the test of the make code; where TypesCharacter
  // says no, the keystroke made from usage and state stands.
  if (typed != 0 && press.make_code != 0 && TypesCharacter(usage, state)) {
    const int byte = UnicodeToCp437(typed);
    if (byte > 0) press = WithCharacter(press, static_cast<std::uint8_t>(byte));
  }
  return press;
}
