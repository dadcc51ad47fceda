#include "machine/private/pc_keyboard.h"

#include <cstring>

namespace {

constexpr std::uint16_t kUsageCount = 0xE8;

// Set-1 make codes by HID usage: 0 where the PC keyboard has no such key.
constexpr auto kMakeCodes = [] {
  struct Table {
    std::uint8_t code[kUsageCount] = {};
  } table;
  auto set = [&](std::uint16_t usage, std::uint8_t make) { table.code[usage] = make; };
  // Letters A-Z in usage order.
  constexpr std::uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) set(static_cast<std::uint16_t>(0x04 + i), kLetters[i]);
  // 1-9 and 0 are 02-0B, in the same order as their usages.
  for (int i = 0; i < 10; ++i) {
    set(static_cast<std::uint16_t>(0x1E + i), static_cast<std::uint8_t>(0x02 + i));
  }
  set(0x28, 0x1C);                // Enter
  set(0x29, 0x01);                // Esc
  set(0x2A, 0x0E);                // Backspace
  set(0x2B, 0x0F);                // Tab
  set(0x2C, 0x39);                // Space
  set(0x2D, 0x0C);                // - _
  set(0x2E, 0x0D);                // = +
  set(0x2F, 0x1A);                // [ {
  set(0x30, 0x1B);                // ] }
  set(0x31, 0x2B);                // \ |
  set(0x32, 0x2B);                // the key beside Enter on a 102-key board
  set(0x33, 0x27);                // ; :
  set(0x34, 0x28);                // ' "
  set(0x35, 0x29);                // ` ~
  set(0x36, 0x33);                // , <
  set(0x37, 0x34);                // . >
  set(0x38, 0x35);                // / ?
  set(0x39, 0x3A);                // Caps Lock
  for (int i = 0; i < 10; ++i) {  // F1-F10
    set(static_cast<std::uint16_t>(0x3A + i), static_cast<std::uint8_t>(0x3B + i));
  }
  set(0x44, 0x57);  // F11
  set(0x45, 0x58);  // F12
  set(0x47, 0x46);  // Scroll Lock
  // The grey cluster (E0 before each code).
  set(0x49, 0x52);  // Insert
  set(0x4A, 0x47);  // Home
  set(0x4B, 0x49);  // Page Up
  set(0x4C, 0x53);  // Delete
  set(0x4D, 0x4F);  // End
  set(0x4E, 0x51);  // Page Down
  set(0x4F, 0x4D);  // Right
  set(0x50, 0x4B);  // Left
  set(0x51, 0x50);  // Down
  set(0x52, 0x48);  // Up
  // The keypad.
  set(0x53, 0x45);  // Num Lock
  set(0x54, 0x35);  // /   (E0)
  set(0x55, 0x37);  // *
  set(0x56, 0x4A);  // -
  set(0x57, 0x4E);  // +
  set(0x58, 0x1C);  // Enter (E0)
  constexpr std::uint8_t kKeypadDigits[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                              0x4D, 0x47, 0x48, 0x49, 0x52};  // 1-9, 0
  for (int i = 0; i < 10; ++i) set(static_cast<std::uint16_t>(0x59 + i), kKeypadDigits[i]);
  set(0x63, 0x53);  // .
  set(0x64, 0x56);  // the extra key beside left Shift on a 102-key board
  set(0x65, 0x5D);  // Menu (E0)
  set(0xE0, 0x1D);  // left Ctrl
  set(0xE1, 0x2A);  // left Shift
  set(0xE2, 0x38);  // left Alt
  set(0xE3, 0x5B);  // left Windows key (E0)
  set(0xE4, 0x1D);  // right Ctrl (E0)
  set(0xE5, 0x36);  // right Shift
  set(0xE6, 0x38);  // right Alt (E0)
  set(0xE7, 0x5C);  // right Windows key (E0)
  return table;
}();

// The character each key of the typing area types on a US keyboard without
// Shift, from usage 0x04 to 0x38; 0 for Enter, Esc, Backspace and Tab.
constexpr char kUsCharacters[] =
    "abcdefghijklmnopqrstuvwxyz"
    "1234567890"
    "\0\0\0\0"
    " -=[]\\\\;'`,./";
constexpr std::uint16_t kFirstCharacterUsage = 0x04;
constexpr std::uint16_t kLastCharacterUsage = 0x38;

// The US character of a typing-area key; 0 for none.
std::uint8_t UsCharacterOf(std::uint16_t usage) {
  if (usage == hid_usage::kIntlBackslash) return '\\';
  if (usage < kFirstCharacterUsage || usage > kLastCharacterUsage) return 0;
  return static_cast<std::uint8_t>(kUsCharacters[usage - kFirstCharacterUsage]);
}

bool IsLetter(std::uint8_t c) { return c >= 'a' && c <= 'z'; }

// What a keypad key types with Num Lock on, from usage 0x54 to 0x63: a digit
// or sign ('\r' for its Enter).
constexpr char kKeypadCharacters[] = "/*-+\r1234567890.";
constexpr std::uint16_t kFirstKeypadUsage = 0x54;
constexpr std::uint16_t kLastKeypadUsage = 0x63;

// 0 for a key that is not on the keypad.
std::uint8_t KeypadCharacterOf(std::uint16_t usage) {
  if (usage < kFirstKeypadUsage || usage > kLastKeypadUsage) return 0;
  return static_cast<std::uint8_t>(kKeypadCharacters[usage - kFirstKeypadUsage]);
}

bool IsKeypadDigit(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '.'; }

// What the digits and the point of the keypad are with Num Lock off.
NamedKey KeypadEditKeyOf(std::uint8_t c) {
  constexpr NamedKey kByDigit[10] = {NamedKey::kInsert,   NamedKey::kEnd,  NamedKey::kDown,
                                     NamedKey::kPageDown, NamedKey::kLeft, NamedKey::kKeypadCenter,
                                     NamedKey::kRight,    NamedKey::kHome, NamedKey::kUp,
                                     NamedKey::kPageUp};
  return c == '.' ? NamedKey::kDelete : kByDigit[c - '0'];
}

// Whether the keypad key types its digit or point: Num Lock on, or Shift
// held with it off.
bool KeypadTypesDigit(std::uint8_t state) {
  return ((state & kNumLockOn) != 0) != ((state & kShift) != 0);
}

// Keys that us_keyboard names, by usage; F1-F12 follow from their number.
struct UsageName {
  std::uint16_t usage;
  NamedKey key;
};

constexpr UsageName kNamedKeys[] = {
    {hid_usage::kEnter, NamedKey::kEnter},
    {hid_usage::kEscape, NamedKey::kEsc},
    {hid_usage::kBackspace, NamedKey::kBackspace},
    {hid_usage::kTab, NamedKey::kTab},
    {hid_usage::kCapsLock, NamedKey::kCapsLock},
    {hid_usage::kScrollLock, NamedKey::kScrollLock},
    {hid_usage::kInsert, NamedKey::kInsert},
    {hid_usage::kHome, NamedKey::kHome},
    {hid_usage::kPageUp, NamedKey::kPageUp},
    {hid_usage::kDelete, NamedKey::kDelete},
    {hid_usage::kEnd, NamedKey::kEnd},
    {hid_usage::kPageDown, NamedKey::kPageDown},
    {hid_usage::kRight, NamedKey::kRight},
    {hid_usage::kLeft, NamedKey::kLeft},
    {hid_usage::kDown, NamedKey::kDown},
    {hid_usage::kUp, NamedKey::kUp},
    {hid_usage::kNumLock, NamedKey::kNumLock},
    {hid_usage::kLeftCtrl, NamedKey::kCtrlKey},
    {hid_usage::kRightCtrl, NamedKey::kCtrlKey},
    {hid_usage::kLeftShift, NamedKey::kLeftShift},
    {hid_usage::kRightShift, NamedKey::kRightShift},
    {hid_usage::kLeftAlt, NamedKey::kAltKey},
    {hid_usage::kRightAlt, NamedKey::kAltKey},
};

bool NamedKeyOfUsage(std::uint16_t usage, NamedKey& key) {
  if (usage >= hid_usage::kF1 && usage <= hid_usage::kF12) {
    key = static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (usage - hid_usage::kF1));
    return true;
  }
  for (const UsageName& entry : kNamedKeys) {
    if (entry.usage == usage) {
      key = entry.key;
      return true;
    }
  }
  return false;
}

constexpr Keystroke Stroke(std::uint8_t scan, std::uint8_t character) {
  return static_cast<Keystroke>(scan << 8 | character);
}

constexpr std::uint8_t kHeldModifiers = kShift | kAlt | kCtrl;

// KeyboardEvent.code names with their usages, where the name is not a
// letter, digit, function key or keypad digit (those are built from their
// number).
struct CodeName {
  const char* name;
  std::uint16_t usage;
};

constexpr CodeName kCodeNames[] = {
    {"Enter", 0x28},
    {"Escape", 0x29},
    {"Backspace", 0x2A},
    {"Tab", 0x2B},
    {"Space", 0x2C},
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
    {"CapsLock", 0x39},
    {"PrintScreen", 0x46},
    {"ScrollLock", 0x47},
    {"Pause", 0x48},
    {"Insert", 0x49},
    {"Home", 0x4A},
    {"PageUp", 0x4B},
    {"Delete", 0x4C},
    {"End", 0x4D},
    {"PageDown", 0x4E},
    {"ArrowRight", 0x4F},
    {"ArrowLeft", 0x50},
    {"ArrowDown", 0x51},
    {"ArrowUp", 0x52},
    {"NumLock", 0x53},
    {"NumpadDivide", 0x54},
    {"NumpadMultiply", 0x55},
    {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},
    {"NumpadEnter", 0x58},
    {"NumpadDecimal", 0x63},
    {"IntlBackslash", 0x64},
    {"ContextMenu", 0x65},
    {"ControlLeft", 0xE0},
    {"ShiftLeft", 0xE1},
    {"AltLeft", 0xE2},
    {"MetaLeft", 0xE3},
    {"OSLeft", 0xE3},
    {"ControlRight", 0xE4},
    {"ShiftRight", 0xE5},
    {"AltRight", 0xE6},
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
  if (count < 1 || count > 2 || digits[0] == '0') return -1;
  int value = 0;
  for (; *digits; ++digits) {
    if (*digits < '0' || *digits > '9') return -1;
    value = value * 10 + (*digits - '0');
  }
  return value;
}

}  // namespace

std::uint8_t MakeCodeOfUsage(std::uint16_t usage) {
  return usage < kUsageCount ? kMakeCodes.code[usage] : 0;
}

KeyEvent PressOfUsage(std::uint16_t usage, std::uint8_t state) {
  const std::uint8_t make = MakeCodeOfUsage(usage);
  if (make == 0) return KeyEvent{};
  const std::uint8_t held = state & kHeldModifiers;
  const bool ctrl = state & kCtrl;
  const bool alt = state & kAlt;

  NamedKey named;
  if (NamedKeyOfUsage(usage, named)) return PressOf(named, held);

  if (const std::uint8_t keypad = KeypadCharacterOf(usage)) {
    if (keypad == '\r') return PressOf(NamedKey::kEnter, held);
    const bool digit = IsKeypadDigit(keypad);
    if (digit && !KeypadTypesDigit(state)) {
      // Shift only turns the keypad back into digits; the edit key itself
      // takes Ctrl and Alt.
      return PressOf(KeypadEditKeyOf(keypad), static_cast<std::uint8_t>(held & ~kShift));
    }
    // Alt with a keypad digit starts a character typed by its number, and
    // Ctrl or Alt with the signs types nothing through this service.
    if (ctrl || alt) return KeyEvent{KeyEvent::Kind::kPress, make, 0};
    return PressOfKeypad(keypad);
  }

  if (const std::uint8_t base = UsCharacterOf(usage)) {
    std::uint8_t c = base;
    if (!ctrl && !alt) {
      const bool shifted = IsLetter(base) ? ((state & kShift) != 0) != ((state & kCapsLockOn) != 0)
                                          : (state & kShift) != 0;
      if (shifted) c = ShiftedCharacter(base);
    }
    KeyEvent press = PressOfCharacter(c, static_cast<std::uint8_t>(held & (kCtrl | kAlt)));
    press.make_code = make;
    // The extra key of a 102-key board types the backslash's characters
    // under a scan code of its own.
    if (usage == hid_usage::kIntlBackslash && ScanCodeOf(press.keystroke) == 0x2B) {
      press.keystroke = Stroke(make, CharCodeOf(press.keystroke));
    }
    return press;
  }

  // Windows and Menu keys: seen at the port, nothing typed.
  return KeyEvent{KeyEvent::Kind::kPress, make, 0};
}

KeyEvent ReleaseOfUsage(std::uint16_t usage) {
  const std::uint8_t make = MakeCodeOfUsage(usage);
  if (make == 0) return KeyEvent{KeyEvent::Kind::kRelease, 0, 0};
  return KeyEvent{KeyEvent::Kind::kRelease, make, 0};
}

bool TypesCharacter(std::uint16_t usage, std::uint8_t state) {
  if (MakeCodeOfUsage(usage) == 0) return false;
  if (state & kCtrl) return false;
  if ((state & kAlt) && !(state & kAltGraph)) return false;
  if (UsCharacterOf(usage) != 0) return true;
  const std::uint8_t keypad = KeypadCharacterOf(usage);
  if (keypad == 0 || keypad == '\r') return false;
  const bool digit = IsKeypadDigit(keypad);
  return !digit || KeypadTypesDigit(state);
}

KeyEvent WithCharacter(const KeyEvent& press, std::uint8_t character) {
  return KeyEvent{KeyEvent::Kind::kPress, press.make_code, Stroke(press.make_code, character)};
}

std::uint16_t UsageOfKeyCode(const char* code) {
  if (code == nullptr) return 0;
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
    return static_cast<std::uint16_t>(hid_usage::kA + (code[3] - 'A'));
  }
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0') {
    return code[5] == '0' ? hid_usage::kDigit0
                          : static_cast<std::uint16_t>(hid_usage::kDigit1 + (code[5] - '1'));
  }
  if (std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && code[7] == '\0') {
    return code[6] == '0' ? hid_usage::kKeypad0
                          : static_cast<std::uint16_t>(hid_usage::kKeypad1 + (code[6] - '1'));
  }
  const int function = NumberAfter(code, "F");
  if (function >= 1 && function <= 12) {
    return static_cast<std::uint16_t>(hid_usage::kF1 + (function - 1));
  }
  for (const CodeName& entry : kCodeNames) {
    if (std::strcmp(entry.name, code) == 0) return entry.usage;
  }
  return 0;
}
