#include "machine/pc/pc_keyboard.h"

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
  for (int i = 0; i < 26; ++i) set(static_cast<std::uint16_t>(hid_usage::kA + i), kLetters[i]);
  // 1-9 and 0 are 02-0B, in the same order as their usages.
  for (int i = 0; i < 10; ++i) {
    set(static_cast<std::uint16_t>(hid_usage::kDigit1 + i), static_cast<std::uint8_t>(0x02 + i));
  }
  set(hid_usage::kEnter, 0x1C);      // Enter
  set(hid_usage::kEscape, 0x01);     // Esc
  set(hid_usage::kBackspace, 0x0E);  // Backspace
  set(hid_usage::kTab, 0x0F);        // Tab
  set(hid_usage::kSpace, 0x39);      // Space
  set(0x2D, 0x0C);                   // - _
  set(0x2E, 0x0D);                   // = +
  set(0x2F, 0x1A);                   // [ {
  set(0x30, 0x1B);                   // ] }
  set(0x31, 0x2B);                   // \ |
  set(0x32, 0x2B);                   // the key beside Enter on a 102-key board
  set(0x33, 0x27);                   // ; :
  set(0x34, 0x28);                   // ' "
  set(0x35, 0x29);                   // ` ~
  set(0x36, 0x33);                   // , <
  set(0x37, 0x34);                   // . >
  set(0x38, 0x35);                   // / ?
  set(hid_usage::kCapsLock, 0x3A);   // Caps Lock
  for (int i = 0; i < 10; ++i) {     // F1-F10
    set(static_cast<std::uint16_t>(hid_usage::kF1 + i), static_cast<std::uint8_t>(0x3B + i));
  }
  set(hid_usage::kF11, 0x57);         // F11
  set(hid_usage::kF12, 0x58);         // F12
  set(hid_usage::kScrollLock, 0x46);  // Scroll Lock
  // The grey cluster (E0 before each code).
  set(hid_usage::kInsert, 0x52);    // Insert
  set(hid_usage::kHome, 0x47);      // Home
  set(hid_usage::kPageUp, 0x49);    // Page Up
  set(hid_usage::kDelete, 0x53);    // Delete
  set(hid_usage::kEnd, 0x4F);       // End
  set(hid_usage::kPageDown, 0x51);  // Page Down
  set(hid_usage::kRight, 0x4D);     // Right
  set(hid_usage::kLeft, 0x4B);      // Left
  set(hid_usage::kDown, 0x50);      // Down
  set(hid_usage::kUp, 0x48);        // Up
  // The keypad.
  set(hid_usage::kNumLock, 0x45);      // Num Lock
  set(0x54, 0x35);                     // /   (E0)
  set(0x55, 0x37);                     // *
  set(0x56, 0x4A);                     // -
  set(0x57, 0x4E);                     // +
  set(hid_usage::kKeypadEnter, 0x1C);  // Enter (E0)
  constexpr std::uint8_t kKeypadDigits[10] = {0x4F, 0x50, 0x51, 0x4B, 0x4C,
                                              0x4D, 0x47, 0x48, 0x49, 0x52};  // 1-9, 0
  for (int i = 0; i < 10; ++i) {
    set(static_cast<std::uint16_t>(hid_usage::kKeypad1 + i), kKeypadDigits[i]);
  }
  set(hid_usage::kKeypadDecimal, 0x53);  // .
  set(hid_usage::kIntlBackslash, 0x56);  // the extra key beside left Shift on a 102-key board
  set(0x65, 0x5D);                       // Menu (E0)
  set(hid_usage::kLeftCtrl, 0x1D);       // left Ctrl
  set(hid_usage::kLeftShift, 0x2A);      // left Shift
  set(hid_usage::kLeftAlt, 0x38);        // left Alt
  set(0xE3, 0x5B);                       // left Windows key (E0)
  set(hid_usage::kRightCtrl, 0x1D);      // right Ctrl (E0)
  set(hid_usage::kRightShift, 0x36);     // right Shift
  set(hid_usage::kRightAlt, 0x38);       // right Alt (E0)
  set(0xE7, 0x5C);                       // right Windows key (E0)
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
