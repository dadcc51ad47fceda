#include "machine/web/browser_keys.h"

#include <gtest/gtest.h>

#include "machine/pc/pc_keyboard.h"

namespace {

struct BrowserCase {
  const char* code;
  char32_t typed;
  std::uint8_t state;
  std::uint8_t make;
  Keystroke keystroke;
};

class BrowserPressTest : public testing::TestWithParam<BrowserCase> {};

TEST_P(BrowserPressTest, GivesTheMakeCodeAndTheTypedKeystroke) {
  const BrowserCase& c = GetParam();
  SCOPED_TRACE(c.code);
  const KeyEvent press = KeyEventOfBrowser(true, c.code, c.typed, c.state);
  EXPECT_EQ(press.kind, KeyEvent::Kind::kPress);
  EXPECT_EQ(press.make_code, c.make);
  EXPECT_EQ(press.keystroke, c.keystroke);
}

constexpr BrowserCase kPresses[] = {
    // The keys the reader reads: KeyboardEvent.key is a name, no character.
    {"Enter", 0, kNoModifier, 0x1C, 0x1C0D},
    {"NumpadEnter", 0, kNoModifier, 0x1C, 0x1C0D},
    {"Escape", 0, kNoModifier, 0x01, 0x011B},
    {"ArrowUp", 0, kNoModifier, 0x48, 0x4800},
    {"ArrowDown", 0, kNoModifier, 0x50, 0x5000},
    {"ArrowLeft", 0, kNoModifier, 0x4B, 0x4B00},
    {"ArrowRight", 0, kNoModifier, 0x4D, 0x4D00},
    {"PageUp", 0, kNoModifier, 0x49, 0x4900},
    {"PageDown", 0, kNoModifier, 0x51, 0x5100},
    // Letters as typed, under the physical key's scan code: Q on a US
    // keyboard, and the same key on a French one, where it types 'a'.
    {"KeyQ", U'q', kNoModifier, 0x10, 0x1071},
    {"KeyQ", U'Q', kShift, 0x10, 0x1051},
    {"KeyQ", U'a', kNoModifier, 0x10, 0x1061},
    // An Italian keyboard's è, which code page 437 has (0x8A).
    {"BracketLeft", U'\u00E8', kNoModifier, 0x1A, 0x1A8A},
    // AltGr types the layout's character; the key keeps its code.
    {"Semicolon", U'@', kAlt | kAltGraph, 0x27, 0x2740},
    // A character code page 437 lacks leaves the US keystroke: with AltGr
    // held, that of Alt and the key.
    {"KeyE", U'\u20AC', kNoModifier, 0x12, 0x1265},
    {"KeyE", U'\u20AC', kAlt | kAltGraph, 0x12, 0x1200},
    // With Ctrl the key gives its BIOS Ctrl form, whatever the layout says.
    {"KeyA", U'a', kCtrl, 0x1E, 0x1E01},
    // A dead key says "Dead": no character, the US keystroke.
    {"Quote", 0, kNoModifier, 0x28, 0x2827},
    // Keys the PC keyboard has not, or names no key has, send nothing.
    {"Unidentified", 0, kNoModifier, 0, 0},
    {"", 0, kNoModifier, 0, 0},
    {"Fn", 0, kNoModifier, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, BrowserPressTest, testing::ValuesIn(kPresses));

TEST(BrowserKeysTest, AReleaseSendsTheBreakCodeAndTypesNothing) {
  for (const char* code : {"Enter", "ArrowDown", "KeyA", "ShiftLeft"}) {
    SCOPED_TRACE(code);
    const KeyEvent release = KeyEventOfBrowser(false, code, 0, kNoModifier);
    EXPECT_EQ(release.kind, KeyEvent::Kind::kRelease);
    EXPECT_EQ(release.make_code, KeyEventOfBrowser(true, code, 0, kNoModifier).make_code);
    EXPECT_EQ(release.keystroke, 0);
  }
}

TEST(BrowserKeysTest, ModifierKeysShowOnlyAtThePort) {
  const KeyEvent shift = KeyEventOfBrowser(true, "ShiftLeft", 0, kShift);
  EXPECT_EQ(shift.make_code, 0x2A);
  EXPECT_EQ(shift.keystroke, 0);
}

TEST(BrowserKeysTest, KeyboardEventCodeNamesGiveTheirUsages) {
  struct NameCase {
    const char* name;
    std::uint16_t usage;
  };
  constexpr NameCase kCases[] = {
      {"KeyA", 0x04},
      {"KeyZ", 0x1D},
      {"Digit1", 0x1E},
      {"Digit9", 0x26},
      {"Digit0", 0x27},
      {"Enter", 0x28},
      {"Escape", 0x29},
      {"Space", 0x2C},
      {"Backslash", 0x31},
      {"IntlBackslash", 0x64},
      {"ArrowUp", 0x52},
      {"ArrowDown", 0x51},
      {"ArrowLeft", 0x50},
      {"ArrowRight", 0x4F},
      {"PageUp", 0x4B},
      {"PageDown", 0x4E},
      {"Numpad1", 0x59},
      {"Numpad9", 0x61},
      {"Numpad0", 0x62},
      {"NumpadEnter", 0x58},
      {"NumpadDecimal", 0x63},
      {"F1", 0x3A},
      {"F10", 0x43},
      {"F12", 0x45},
      {"ShiftLeft", 0xE1},
      {"ShiftRight", 0xE5},
      {"ControlRight", 0xE4},
      {"AltRight", 0xE6},
      {"MetaLeft", 0xE3},
      {"OSLeft", 0xE3},
      // Names no PC key has, and near misses.
      {"F13", 0},
      {"F0", 0},
      {"F01", 0},
      {"Keya", 0},
      {"KeyAB", 0},
      {"Digit", 0},
      {"Numpad", 0},
      {"Unidentified", 0},
      {"", 0},
      {"enter", 0},
  };
  for (const NameCase& c : kCases) EXPECT_EQ(UsageOfKeyCode(c.name), c.usage) << c.name;
  EXPECT_EQ(UsageOfKeyCode(nullptr), 0);
}

// The phone's keyboard names no key: each character typed becomes the key
// a US keyboard types it with, or the key beside the left Shift for the rest
// of code page 437, and a character the PC cannot show becomes nothing.
TEST(BrowserKeysTest, CharactersTypedWithNoKeyNamedBecomeThePcKeysThatTypeThem) {
  struct Case {
    char32_t typed;
    KeyEvent same_as;
  };
  const Case cases[] = {
      {U'q', KeyEventOfBrowser(true, "KeyQ", U'q', 0)},
      {U'Q', KeyEventOfBrowser(true, "KeyQ", U'Q', kShift)},
      {U'7', KeyEventOfBrowser(true, "Digit7", U'7', 0)},
      {U'?', KeyEventOfBrowser(true, "Slash", U'?', kShift)},
      {U' ', KeyEventOfBrowser(true, "Space", U' ', 0)},
      {U'\u00E8', KeyEventOfBrowser(true, "IntlBackslash", U'\u00E8', 0)},  // è
      {U'\u20AC', KeyEvent{}},                                              // €
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.typed));
    const KeyEvent press = KeyEventOfBrowser(true, "", c.typed, 0);
    EXPECT_EQ(press, c.same_as);
    if (press.make_code == 0) continue;
    EXPECT_EQ(KeyEventOfBrowser(false, "", c.typed, 0), ReleaseOf(press));
  }
  EXPECT_EQ(KeyEventOfBrowser(true, "", U'\u00E8', 0).keystroke & 0xFF, 0x8A);
}

}  // namespace
