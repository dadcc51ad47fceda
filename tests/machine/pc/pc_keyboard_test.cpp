#include "machine/pc/pc_keyboard.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "machine/pc/scripted_front_end.h"
#include "machine/pc/virtual_pc.h"

namespace {

struct PressCase {
  std::uint16_t usage;
  std::uint8_t state;
  std::uint8_t make;
  Keystroke keystroke;
};

class PressOfUsageTest : public testing::TestWithParam<PressCase> {};

TEST_P(PressOfUsageTest, SendsTheMakeCodeAndTypesTheUsKeystroke) {
  const PressCase& c = GetParam();
  const KeyEvent press = PressOfUsage(c.usage, c.state);
  char name[64];
  std::snprintf(name, sizeof name, "usage 0x%02X state 0x%02X", c.usage, c.state);
  SCOPED_TRACE(name);
  EXPECT_EQ(press.kind, KeyEvent::Kind::kPress);
  EXPECT_EQ(press.make_code, c.make);
  EXPECT_EQ(press.keystroke, c.keystroke);
}

constexpr std::uint8_t kNone = kNoModifier;
constexpr std::uint8_t kCaps = kCapsLockOn;
constexpr std::uint8_t kNum = kNumLockOn;

INSTANTIATE_TEST_SUITE_P(
    Keys, PressOfUsageTest,
    testing::Values(
        // Letters: Shift and Caps Lock undo each other; Ctrl and Alt forms.
        PressCase{0x04, kNone, 0x1E, 0x1E61}, PressCase{0x04, kShift, 0x1E, 0x1E41},
        PressCase{0x04, kCaps, 0x1E, 0x1E41}, PressCase{0x04, kCaps | kShift, 0x1E, 0x1E61},
        PressCase{0x04, kCtrl, 0x1E, 0x1E01}, PressCase{0x04, kAlt, 0x1E, 0x1E00},
        PressCase{0x04, kAlt | kAltGraph, 0x1E, 0x1E00}, PressCase{0x1D, kNone, 0x2C, 0x2C7A},
        PressCase{0x10, kShift | kCaps, 0x32, 0x326D},
        // Digits and signs: Caps Lock leaves them alone.
        PressCase{0x1E, kNone, 0x02, 0x0231}, PressCase{0x1E, kShift, 0x02, 0x0221},
        PressCase{0x1E, kCaps, 0x02, 0x0231}, PressCase{0x1E, kAlt, 0x02, 0x7800},
        PressCase{0x27, kNone, 0x0B, 0x0B30}, PressCase{0x1F, kCtrl, 0x03, 0x0300},
        PressCase{0x38, kShift, 0x35, 0x353F}, PressCase{0x35, kShift, 0x29, 0x297E},
        PressCase{0x2C, kNone, 0x39, 0x3920}, PressCase{0x34, kNone, 0x28, 0x2827},
        PressCase{0x64, kNone, 0x56, 0x565C}, PressCase{0x64, kShift, 0x56, 0x567C},
        // Keys the reader dispatches on.
        PressCase{0x29, kNone, 0x01, 0x011B}, PressCase{0x28, kNone, 0x1C, 0x1C0D},
        PressCase{0x28, kCtrl, 0x1C, 0x1C0A}, PressCase{0x58, kNone, 0x1C, 0x1C0D},
        PressCase{0x52, kNone, 0x48, 0x4800}, PressCase{0x51, kNone, 0x50, 0x5000},
        PressCase{0x50, kNone, 0x4B, 0x4B00}, PressCase{0x4F, kNone, 0x4D, 0x4D00},
        PressCase{0x4B, kNone, 0x49, 0x4900}, PressCase{0x4E, kNone, 0x51, 0x5100},
        PressCase{0x50, kCtrl, 0x4B, 0x7300}, PressCase{0x52, kShift, 0x48, 0x4800},
        PressCase{0x2A, kNone, 0x0E, 0x0E08}, PressCase{0x2B, kNone, 0x0F, 0x0F09},
        // Function keys: F11 and F12 type nothing through this service.
        PressCase{0x3A, kNone, 0x3B, 0x3B00}, PressCase{0x3A, kShift, 0x3B, 0x5400},
        PressCase{0x43, kAlt, 0x44, 0x7100}, PressCase{0x45, kNone, 0x58, 0x0000},
        // The keypad: digits with Num Lock on, or Shift with it off.
        PressCase{0x59, kNum, 0x4F, 0x4F31}, PressCase{0x59, kNone, 0x4F, 0x4F00},
        PressCase{0x59, kShift, 0x4F, 0x4F31}, PressCase{0x60, kNum | kShift, 0x48, 0x4800},
        PressCase{0x5D, kNone, 0x4C, 0x0000}, PressCase{0x63, kNum, 0x53, 0x532E},
        PressCase{0x62, kNone, 0x52, 0x5200}, PressCase{0x57, kNone, 0x4E, 0x4E2B},
        PressCase{0x54, kNone, 0x35, 0x352F}, PressCase{0x59, kNone | kCtrl, 0x4F, 0x7500},
        // Shift, Ctrl, Alt, the locks and the Windows keys show only at the
        // port.
        PressCase{0xE1, kNone, 0x2A, 0}, PressCase{0xE5, kNone, 0x36, 0},
        PressCase{0xE0, kNone, 0x1D, 0}, PressCase{0xE4, kNone, 0x1D, 0},
        PressCase{0xE2, kNone, 0x38, 0}, PressCase{0xE6, kNone, 0x38, 0},
        PressCase{0x39, kNone, 0x3A, 0}, PressCase{0x53, kNone, 0x45, 0},
        PressCase{0x47, kNone, 0x46, 0}, PressCase{0xE3, kNone, 0x5B, 0},
        // No plain make code: nothing at all.
        PressCase{0x46, kNone, 0, 0}, PressCase{0x48, kNone, 0, 0}, PressCase{0x00, kNone, 0, 0},
        PressCase{0x68, kNone, 0, 0}, PressCase{0xFFFF, kNone, 0, 0}));

TEST(PcKeyboardTest, EveryKeyHasItsOwnMakeCodeBelow0x80) {
  // Only the grey keys and the keys of both sides share a code with another
  // key (their E0 byte or nothing tells them apart).
  int keys = 0;
  for (std::uint16_t usage = 0; usage < 0x100; ++usage) {
    const std::uint8_t make = MakeCodeOfUsage(usage);
    if (make == 0) continue;
    ++keys;
    EXPECT_LT(make, 0x80) << "usage " << usage;
    const KeyEvent release = ReleaseOfUsage(usage);
    EXPECT_EQ(release.kind, KeyEvent::Kind::kRelease);
    EXPECT_EQ(release.make_code, make);
    EXPECT_EQ(release.keystroke, 0);
  }
  // The 104 keys of a US board less Print Screen and Pause, with the extra
  // key of a 102-key board and the key beside Enter that it sends as the
  // backslash's.
  EXPECT_EQ(keys, 104 - 2 + 2);
}

struct TypesCase {
  std::uint16_t usage;
  std::uint8_t state;
  bool types;
};

TEST(PcKeyboardTest, TypesCharacterWhereTheLayoutsTextCounts) {
  constexpr TypesCase kCases[] = {
      {0x04, kNone, true},
      {0x04, kShift, true},
      {0x04, kCtrl, false},
      {0x04, kAlt, false},
      {0x04, kAlt | kAltGraph, true},
      {0x04, kAlt | kAltGraph | kCtrl, false},
      {0x2C, kNone, true},
      {0x1E, kShift, true},
      {0x64, kNone, true},
      {0x28, kNone, false},
      {0x29, kNone, false},
      {0x2A, kNone, false},
      {0x2B, kNone, false},
      {0x52, kNone, false},
      {0x3A, kNone, false},
      {0xE1, kShift, false},
      {0x59, kNum, true},
      {0x59, kNone, false},
      {0x63, kNum, true},
      {0x57, kNone, true},
      {0x58, kNum, false},
      {0x46, kNone, false},
  };
  for (const TypesCase& c : kCases) {
    EXPECT_EQ(TypesCharacter(c.usage, c.state), c.types)
        << "usage " << c.usage << " state " << int{c.state};
  }
}

TEST(PcKeyboardTest, TypedCharacterGoesUnderTheKeysOwnScanCode) {
  // A French board types 'q' on the key of the US 'a'; an Italian one 'è'
  // (0x8A) on the key of '['; right Alt there types '@' on the key of ';'.
  EXPECT_EQ(WithCharacter(PressOfUsage(0x04, kNone), 'q'),
            (KeyEvent{KeyEvent::Kind::kPress, 0x1E, 0x1E71}));
  EXPECT_EQ(WithCharacter(PressOfUsage(0x2F, kNone), 0x8A),
            (KeyEvent{KeyEvent::Kind::kPress, 0x1A, 0x1A8A}));
  EXPECT_EQ(WithCharacter(PressOfUsage(0x33, kAlt | kAltGraph), '@'),
            (KeyEvent{KeyEvent::Kind::kPress, 0x27, 0x2740}));
  // Text that comes with no key (an input method) has no scan code and does
  // not touch the port.
  EXPECT_EQ(WithCharacter(KeyEvent{}, 0x85), (KeyEvent{KeyEvent::Kind::kPress, 0, 0x0085}));
}

TEST(PcKeyboardTest, HeldKeyRepeatsItsMakeCodeAndKeystroke) {
  ScriptedFrontEnd front_end;
  front_end.SetReportsReleases(true);
  VirtualPc pc(front_end);
  const KeyEvent press = PressOfUsage(hid_usage::kEnter, kNone);
  pc.DeliverKey(press);
  pc.DeliverKey(press);  // typematic repeat
  EXPECT_EQ(pc.KeyboardLatch(), 0x1C);
  EXPECT_EQ(pc.KeysBuffered(), 2);
  pc.DeliverKey(ReleaseOfUsage(hid_usage::kEnter));
  EXPECT_EQ(pc.KeyboardLatch(), 0x9C);
  EXPECT_EQ(pc.KeysBuffered(), 2);
}

}  // namespace
