/*
 * Takes the key scripts through three stages: ParseKeyName turns one name into a press,
 * ParseKeyScript turns a line of names and waits into steps, and ScheduleKeyScript puts the steps
 * on a scripted front end's clock and returns the time the script ends. The parsing tests check
 * the result or the error text. The last test then moves virtual time on with BusyWait and reads
 * the keyboard port and keystrokes as a program would, so its harness must be alive by then.
 */
#include "machine/pc/key_names.h"

#include <gtest/gtest.h>

#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "support/reader_harness.h"

namespace {

constexpr std::uint64_t kMs = ScriptedFrontEnd::kMillisecond;

TEST(KeyNamesTest, NamesGiveTheKeysMakeCodeAndKeystroke) {
  struct Case {
    const char* name;
    std::uint8_t make;
    Keystroke keystroke;
  };
  // The high byte of a keystroke here is the make code and the low byte the character, 0 for keys
  // that type none. Case is ignored in names and modifiers but counts for a lone letter: "a" ends
  // in 0x61, "Q" in 0x51.
  const Case cases[] = {
      {"Enter", 0x1C, 0x1C0D},     {"enter", 0x1C, 0x1C0D}, {"Esc", 0x01, 0x011B},
      {"Up", 0x48, 0x4800},        {"Down", 0x50, 0x5000},  {"Left", 0x4B, 0x4B00},
      {"Right", 0x4D, 0x4D00},     {"PgUp", 0x49, 0x4900},  {"PgDn", 0x51, 0x5100},
      {"Home", 0x47, 0x4700},      {"End", 0x4F, 0x4F00},   {"Tab", 0x0F, 0x0F09},
      {"Backspace", 0x0E, 0x0E08}, {"Space", 0x39, 0x3920}, {"F1", 0x3B, 0x3B00},
      {"F10", 0x44, 0x4400},       {"a", 0x1E, 0x1E61},     {"Q", 0x10, 0x1051},
      {"7", 0x08, 0x0837},         {"?", 0x35, 0x353F},     {"Ctrl+a", 0x1E, 0x1E01},
      {"Shift+Tab", 0x0F, 0x0F00}, {"Alt+x", 0x2D, 0x2D00}, {"ctrl+A", 0x1E, 0x1E01},
  };
  for (const Case& c : cases) {
    const std::optional<KeyEvent> press = ParseKeyName(c.name);
    ASSERT_TRUE(press) << c.name;
    EXPECT_EQ(press->kind, KeyEvent::Kind::kPress) << c.name;
    EXPECT_EQ(press->make_code, c.make) << c.name;
    EXPECT_EQ(press->keystroke, c.keystroke) << c.name;
  }
  for (const char* bad : {"", "Foo", "Enterr", "Ctrl+", "\xC3\xA8", "F13", "PageDown"}) {
    EXPECT_FALSE(ParseKeyName(bad)) << bad;
  }
}

TEST(KeyNamesTest, ScriptsSplitAtSpacesAndQuoteWhatTheyDoNotKnow) {
  std::string error;
  const auto steps = ParseKeyScript("  Enter wait:500\tx  ", error);
  ASSERT_TRUE(steps) << error;
  ASSERT_EQ(steps->size(), 3u);
  EXPECT_EQ((*steps)[0].press, PressOf(NamedKey::kEnter));
  EXPECT_EQ((*steps)[1].kind, KeyStep::Kind::kWait);
  EXPECT_EQ((*steps)[1].wait_ms, 500u);
  EXPECT_EQ((*steps)[2].press, PressOfCharacter('x'));
  EXPECT_TRUE(ParseKeyScript("", error)->empty());
  for (const char* bad : {"Enter Frobnicate", "wait:", "wait:5x", "wait:-1", "wait:99999999999"}) {
    error.clear();
    EXPECT_FALSE(ParseKeyScript(bad, error)) << bad;
    // Without a space rfind gives npos, and npos + 1 wraps to 0, so the whole script is the word;
    // in "Enter Frobnicate" the space is at 5 and the word starts at 6.
    const std::string word = std::string(bad).substr(std::string(bad).rfind(' ') + 1);
    EXPECT_NE(error.find("'" + word + "'"), std::string::npos) << error;
  }
}

TEST(KeyNamesTest, AScriptLastsAMinuteAtMost) {
  const std::string keys_of_a_minute = [] {
    std::string keys;
    for (int i = 0; i < 599; ++i) keys += "a ";  // the last ends at 60 s
    return keys;
  }();
  // A key goes down 100 ms after the step before it and takes 100 ms more if it comes last: 599
  // keys end at 59.9 + 0.1 = 60 s, a 600th at 60.1 s. The 20-digit wait is the largest 64-bit
  // number, so adding 1 would wrap the total to 0 and must not pass as short.
  const struct {
    std::string script;
    bool accepted;
  } kCases[] = {
      {"wait:60000", true},
      {"Enter wait:59900", true},
      {keys_of_a_minute, true},
      {"wait:60001", false},
      {"wait:30000 wait:30001", false},
      {"wait:59900 Enter", false},  // pressed at 60 s, over a tenth later
      {keys_of_a_minute + "a", false},
      {"wait:600000", false},
      {"wait:3600000", false},
      {"wait:18446744073709551615 wait:1", false},
      {"wait:99999999999999999999999", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script.substr(0, 40));
    std::string error;
    const auto steps = ParseKeyScript(c.script, error);
    EXPECT_EQ(steps.has_value(), c.accepted) << error;
    if (steps) {
      ReaderHarness harness(false);
      // Scheduling what the parser accepted shows that both count time alike.
      EXPECT_LE(ScheduleKeyScript(*steps, harness.script()), kLongestScriptMs * kMs);
    } else {
      EXPECT_NE(error.find("may last a minute at most (60000 ms, each key 100 ms)"),
                std::string::npos)
          << error;
    }
  }
}

TEST(KeyNamesTest, ScheduledKeysArriveATenthOfASecondApart) {
  std::string error;
  const auto steps = ParseKeyScript("wait:500 Enter x", error);
  ASSERT_TRUE(steps) << error;
  ReaderHarness harness(false);
  EXPECT_EQ(ScheduleKeyScript(*steps, harness.script()), 800 * kMs);
  // With releases reported, Enter's comes before x goes down; a synthesised one would leave 0x1C
  // at the port at 651 ms.
  EXPECT_TRUE(harness.script().ReportsReleases());
  BusyWait(1, 5'990'000);  // 599 ms
  EXPECT_EQ(ReadKeyboardPort(), 0x00);
  BusyWait(1, 20'000);  // 601 ms: Enter down
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  BusyWait(1, 500'000);  // 651 ms: released
  EXPECT_EQ(ReadKeyboardPort(), 0x9C);
  BusyWait(1, 500'000);  // 701 ms: x down
  EXPECT_EQ(ReadKeyboardPort(), 0x2D);
  // Reading the port took nothing from the buffer, so both keystrokes still wait in order.
  EXPECT_EQ(ReadKeystroke(), 0x1C0D);
  EXPECT_EQ(ReadKeystroke(), 0x2D78);
  // A script that ends in a wait ends with it.
  const auto waits = ParseKeyScript("Esc wait:250", error);
  ReaderHarness other(false);
  EXPECT_EQ(ScheduleKeyScript(*waits, other.script()), 350 * kMs);
}

}  // namespace
