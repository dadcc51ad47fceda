#include "machine/pc/us_keyboard.h"

namespace {

constexpr KeyEvent Press(std::uint8_t make, Keystroke keystroke) {
  return KeyEvent{KeyEvent::Kind::kPress, make, keystroke};
}

constexpr Keystroke Stroke(std::uint8_t scan, std::uint8_t character) {
  return static_cast<Keystroke>(scan << 8 | character);
}

// Scan code of the key that types each printable ASCII character, and
// whether Shift is needed for it.
struct CharacterKey {
  std::uint8_t scan;
  bool shifted;
};

// clang-format off
constexpr CharacterKey kPrintableKeys[0x7F - 0x20] = {
    {0x39, false},  // space
    {0x02, true},  {0x28, true},  {0x04, true},  {0x05, true},  // ! " # $
    {0x06, true},  {0x08, true},  {0x28, false}, {0x0A, true},  // % & ' (
    {0x0B, true},  {0x09, true},  {0x0D, true},  {0x33, false}, // ) * + ,
    {0x0C, false}, {0x34, false}, {0x35, false},                // - . /
    {0x0B, false}, {0x02, false}, {0x03, false}, {0x04, false}, // 0 1 2 3
    {0x05, false}, {0x06, false}, {0x07, false}, {0x08, false}, // 4 5 6 7
    {0x09, false}, {0x0A, false},                               // 8 9
    {0x27, true},  {0x27, false}, {0x33, true},  {0x0D, false}, // : ; < =
    {0x34, true},  {0x35, true},  {0x03, true},                 // > ? @
    {0x1E, true},  {0x30, true},  {0x2E, true},  {0x20, true},  // A B C D
    {0x12, true},  {0x21, true},  {0x22, true},  {0x23, true},  // E F G H
    {0x17, true},  {0x24, true},  {0x25, true},  {0x26, true},  // I J K L
    {0x32, true},  {0x31, true},  {0x18, true},  {0x19, true},  // M N O P
    {0x10, true},  {0x13, true},  {0x1F, true},  {0x14, true},  // Q R S T
    {0x16, true},  {0x2F, true},  {0x11, true},  {0x2D, true},  // U V W X
    {0x15, true},  {0x2C, true},                                // Y Z
    {0x1A, false}, {0x2B, false}, {0x1B, false}, {0x07, true},  // [ \ ] ^
    {0x0C, true},  {0x29, false},                               // _ `
    {0x1E, false}, {0x30, false}, {0x2E, false}, {0x20, false}, // a b c d
    {0x12, false}, {0x21, false}, {0x22, false}, {0x23, false}, // e f g h
    {0x17, false}, {0x24, false}, {0x25, false}, {0x26, false}, // i j k l
    {0x32, false}, {0x31, false}, {0x18, false}, {0x19, false}, // m n o p
    {0x10, false}, {0x13, false}, {0x1F, false}, {0x14, false}, // q r s t
    {0x16, false}, {0x2F, false}, {0x11, false}, {0x2D, false}, // u v w x
    {0x15, false}, {0x2C, false},                               // y z
    {0x1A, true},  {0x2B, true},  {0x1B, true},  {0x29, true},  // { | } ~
};
// clang-format on

// BIOS keystrokes of the cursor and page keys: plain and with Ctrl.  Shift
// gives the plain code; Alt and Ctrl+Up/Down/Insert/Delete exist only in the
// enhanced keyboard service, so they give none here.
struct EditKey {
  NamedKey key;
  std::uint8_t make;
  Keystroke ctrl;
};

constexpr EditKey kEditKeys[] = {
    {NamedKey::kUp, 0x48, 0},          {NamedKey::kDown, 0x50, 0},
    {NamedKey::kLeft, 0x4B, 0x7300},   {NamedKey::kRight, 0x4D, 0x7400},
    {NamedKey::kPageUp, 0x49, 0x8400}, {NamedKey::kPageDown, 0x51, 0x7600},
    {NamedKey::kHome, 0x47, 0x7700},   {NamedKey::kEnd, 0x4F, 0x7500},
    {NamedKey::kInsert, 0x52, 0},      {NamedKey::kDelete, 0x53, 0},
};

}  // namespace

KeyEvent PressOf(NamedKey key, std::uint8_t modifiers) {
  const bool shift = modifiers & kShift;
  const bool alt = modifiers & kAlt;
  const bool ctrl = modifiers & kCtrl;
  switch (key) {
    case NamedKey::kEsc:
      return Press(0x01, alt ? 0 : Stroke(0x01, 0x1B));
    case NamedKey::kEnter:
      return Press(0x1C, alt ? 0 : Stroke(0x1C, ctrl ? 0x0A : 0x0D));
    case NamedKey::kBackspace:
      return Press(0x0E, alt ? 0 : Stroke(0x0E, ctrl ? 0x7F : 0x08));
    case NamedKey::kTab:
      if (alt || ctrl) return Press(0x0F, 0);
      return Press(0x0F, Stroke(0x0F, shift ? 0x00 : 0x09));
    case NamedKey::kLeftShift:
      return Press(0x2A, 0);
    case NamedKey::kRightShift:
      return Press(0x36, 0);
    case NamedKey::kCtrlKey:
      return Press(0x1D, 0);
    case NamedKey::kAltKey:
      return Press(0x38, 0);
    case NamedKey::kCapsLock:
      return Press(0x3A, 0);
    case NamedKey::kNumLock:
      return Press(0x45, 0);
    case NamedKey::kScrollLock:
      return Press(0x46, 0);
    case NamedKey::kKeypadCenter:
      return Press(0x4C, 0);
    case NamedKey::kF11:
      return Press(0x57, 0);
    case NamedKey::kF12:
      return Press(0x58, 0);
    default:
      break;
  }
  if (key >= NamedKey::kF1 && key <= NamedKey::kF10) {
    const auto index =
        static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(NamedKey::kF1));
    const std::uint8_t make = 0x3B + index;
    std::uint8_t scan = make;
    if (alt) {
      scan = 0x68 + index;
    } else if (ctrl) {
      scan = 0x5E + index;
    } else if (shift) {
      scan = 0x54 + index;
    }
    return Press(make, Stroke(scan, 0));
  }
  for (const EditKey& edit : kEditKeys) {
    if (edit.key != key) continue;
    if (alt) return Press(edit.make, 0);
    if (ctrl) return Press(edit.make, edit.ctrl);
    return Press(edit.make, Stroke(edit.make, 0));
  }
  return Press(0, 0);
}

KeyEvent PressOfCharacter(std::uint8_t c, std::uint8_t modifiers) {
  const bool alt = modifiers & kAlt;
  switch (c) {
    case 0x08:
      return PressOf(NamedKey::kBackspace, modifiers);
    case 0x09:
      return PressOf(NamedKey::kTab, modifiers);
    case 0x0D:
      return PressOf(NamedKey::kEnter, modifiers);
    case 0x1B:
      return PressOf(NamedKey::kEsc, modifiers);
    case 0x00:  // Ctrl+@, typed as Ctrl+2
      return Press(0x03, Stroke(0x03, 0x00));
    case 0x1C:  // Ctrl+Backslash
      return Press(0x2B, Stroke(0x2B, 0x1C));
    case 0x1D:  // Ctrl+]
      return Press(0x1B, Stroke(0x1B, 0x1D));
    case 0x1E:  // Ctrl+^
      return Press(0x07, Stroke(0x07, 0x1E));
    case 0x1F:  // Ctrl+_
      return Press(0x0C, Stroke(0x0C, 0x1F));
    case 0x7F:  // Ctrl+Backspace
      return Press(0x0E, Stroke(0x0E, 0x7F));
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) {  // Ctrl+letter
    const CharacterKey& letter = kPrintableKeys['a' + c - 1 - 0x20];
    return Press(letter.scan, alt ? 0 : Stroke(letter.scan, c));
  }
  if (c < 0x20 || c > 0x7E) return Press(0, 0);
  const CharacterKey& key = kPrintableKeys[c - 0x20];
  if ((modifiers & kCtrl) && !alt) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      return Press(key.scan, Stroke(key.scan, static_cast<std::uint8_t>(c & 0x1F)));
    }
    // clang-format off
    switch (c) {
      case '[': case '{': return Press(key.scan, Stroke(key.scan, 0x1B));
      case ']': case '}': return Press(key.scan, Stroke(key.scan, 0x1D));
      case '\\': case '|': return Press(key.scan, Stroke(key.scan, 0x1C));
      case '2': case '@': return Press(key.scan, Stroke(key.scan, 0x00));
      case '6': case '^': return Press(key.scan, Stroke(key.scan, 0x1E));
      case '-': case '_': return Press(key.scan, Stroke(key.scan, 0x1F));
      case ' ': return Press(key.scan, Stroke(key.scan, ' '));
      default: return Press(key.scan, 0);
    }
    // clang-format on
  }
  if (alt) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
      return Press(key.scan, Stroke(key.scan, 0));
    if (c >= '1' && c <= '9') return Press(key.scan, Stroke(0x78 + (c - '1'), 0));
    if (c == '0') return Press(key.scan, Stroke(0x81, 0));
    if (c == '-') return Press(key.scan, Stroke(0x82, 0));
    if (c == '=') return Press(key.scan, Stroke(0x83, 0));
    return Press(key.scan, 0);
  }
  return Press(key.scan, Stroke(key.scan, c));
}

std::uint8_t ShiftedCharacter(std::uint8_t c) {
  if (c < 0x20 || c > 0x7E || kPrintableKeys[c - 0x20].shifted) return c;
  const std::uint8_t scan = kPrintableKeys[c - 0x20].scan;
  for (std::uint8_t other = 0x20; other <= 0x7E; ++other) {
    const CharacterKey& key = kPrintableKeys[other - 0x20];
    if (key.scan == scan && key.shifted) return other;
  }
  return c;
}

KeyEvent PressOfKeypad(std::uint8_t c) {
  // Make codes of the keypad: the digits share theirs with the cursor and
  // page keys, which is what the keypad types with Num Lock off.
  constexpr std::uint8_t kDigitMakes[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                            0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (c >= '0' && c <= '9') {
    const std::uint8_t make = kDigitMakes[c - '0'];
    return Press(make, Stroke(make, c));
  }
  // clang-format off
  switch (c) {
    case '.': return Press(0x53, Stroke(0x53, '.'));
    case '+': return Press(0x4E, Stroke(0x4E, '+'));
    case '-': return Press(0x4A, Stroke(0x4A, '-'));
    case '*': return Press(0x37, Stroke(0x37, '*'));
    // The keyboard sends the grey / and Enter with an E0 prefix; the keyboard
    // service of function 00h gives them as the main keys' scan codes.
    case '/': return Press(0x35, Stroke(0x35, '/'));
    case '\r': return Press(0x1C, Stroke(0x1C, 0x0D));
    default: return Press(0, 0);
  }
  // clang-format on
}
