/*
 * Drives the main loop with scripted keys: a test queues its keystrokes, then RunReader works
 * through them and returns, with exited telling an end by Esc from a script that ran out. The
 * checks then read the global ReaderState and the text screen as the last key left them.
 */
#include <gtest/gtest.h>

#include "data/reader_state.h"
#include "screen/screen.h"
#include "support/golden.h"
#include "support/reader_harness.h"

namespace {

TEST(MainLoopTest, StartsOnCategoryOneWithBarsAndFrame) {
  ReaderHarness harness;
  const auto outcome = harness.RunReader();
  EXPECT_FALSE(outcome.exited);
  EXPECT_EQ(ReaderState.CurrentCategory, 1);
  EXPECT_EQ(ReaderState.CategoryCount, 6);
  EXPECT_EQ(ReaderState.ArticleShown, 0);
  EXPECT_TRUE(MatchesGolden("reader/shell/golden/start"));
}

// Left and Right move the highlight between 1 and 6 without wrapping.
TEST(MainLoopTest, HighlightStopsAtBothEnds) {
  struct Case {
    const char* keys;  // L and R
    int category;
  };
  // Counting starts at category 1. In RRRRRRRRL five Rights reach 6, the other three do nothing,
  // and Left gives 5. In RRRLLLLL the highlight climbs to 4, is back at 1 after three Lefts and
  // stays there.
  const Case cases[] = {{"L", 1},         {"RRRRR", 6}, {"RRRRRR", 6},
                        {"RRRRRRRRL", 5}, {"RRL", 2},   {"RRRLLLLL", 1}};
  for (const Case& c : cases) {
    ReaderHarness harness;
    for (const char* k = c.keys; *k; ++k) {
      harness.Type(*k == 'L' ? NamedKey::kLeft : NamedKey::kRight);
    }
    harness.RunReader();
    EXPECT_EQ(ReaderState.CurrentCategory, c.category) << c.keys;
  }
}

TEST(MainLoopTest, AfterRightRightLeftTheSecondCategoryIsHighlighted) {
  ReaderHarness harness;
  harness.Type(NamedKey::kRight);
  harness.Type(NamedKey::kRight);
  harness.Type(NamedKey::kLeft);
  harness.RunReader();
  // Going by way of category 3 also shows that a label loses its highlight when it is left.
  EXPECT_TRUE(MatchesGolden("reader/shell/golden/category2"));
}

// Keys with no command leave the title screen as it was, also the scroll
// keys while no article is shown.
TEST(MainLoopTest, UnassignedKeysChangeNothing) {
  ReaderHarness reference;
  reference.RunReader();
  const std::string start = CurrentScreenText();

  ReaderHarness harness;
  harness.TypeText("a5 Z");
  harness.Type(NamedKey::kF1);
  harness.Type(NamedKey::kPageDown);
  harness.Type(NamedKey::kPageUp);
  harness.Type(NamedKey::kDown);
  harness.Type(NamedKey::kUp);
  harness.Type(NamedKey::kTab);
  harness.Type(NamedKey::kHome);
  harness.RunReader();
  EXPECT_EQ(CurrentScreenText(), start);
  EXPECT_EQ(ReaderState.CurrentCategory, 1);
  EXPECT_EQ(ReaderState.ScrollLine, 0);
}

TEST(MainLoopTest, EscClearsTheScreenAndExitsWithZero) {
  ReaderHarness harness;
  harness.Type(NamedKey::kRight);
  harness.Type(NamedKey::kEsc);
  harness.TypeText("never read");
  const auto outcome = harness.RunReader();
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.exit_code, 0);
  for (int row = 0; row < TextRows; ++row) {
    EXPECT_EQ(RowCharacters(row), std::string(80, '\0'));
    EXPECT_EQ(RowAttributes(row), std::string(80, '\x07'));
  }
}

// The dispatch reads the scan code alone: any keystroke with Right's scan
// code acts as Right.
TEST(MainLoopTest, DispatchLooksAtTheScanCodeOnly) {
  ReaderHarness harness;
  // The last value holds scan code 0x4D in its high byte and the character 6 (0x36) in its low
  // byte. A dispatch on the character would see a digit, which has no command, and stay on
  // category 1.
  harness.script().Type(KeyEvent{KeyEvent::Kind::kPress, 0x4D, 0x4D36});  // keypad 6
  harness.RunReader();
  EXPECT_EQ(ReaderState.CurrentCategory, 2);
}

}  // namespace
