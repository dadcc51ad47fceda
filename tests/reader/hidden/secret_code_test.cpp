#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hidden/hidden_support.h"
#include "support/golden.h"

namespace {

TEST(SecretCodeTest, IsSixUpperCaseLettersOrDigits) {
  for (const char c : SecretCode) {
    EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << c;
  }
  EXPECT_EQ(std::string(SecretCode, 6), kCode);
}

// The right code clears the screen and starts the game: the run stops in
// round 1, waiting for the first answer, with four lamps shown.
TEST(SecretCodeTest, RightCodeStartsTheGame) {
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  EXPECT_FALSE(CodeEntryRun::returned);
  EXPECT_FALSE(harness.script().has_pending_keys());
  EXPECT_EQ(ReaderState.GameIndex, 4);
  EXPECT_EQ(ReaderState.GameOk, 1);
  EXPECT_EQ(LitLampsOn(harness.pc().View().colour_text), 0);
  // Bars, frame and lamps on an otherwise blank screen.
  EXPECT_TRUE(MatchesGolden("reader/hidden/golden/lamps_dark"));
}

// A keystroke whose character code is not the next character of the code
// goes back at once, unread keys stay in the script, and neither the screen
// nor the reader's state changes.
struct Breaker {
  const char* name;
  const char* typed_first;  // code characters typed before it
  KeyEvent key;
};

class CodeBreakerTest : public ::testing::TestWithParam<Breaker> {};

TEST_P(CodeBreakerTest, HandsTheKeyBackUnchanged) {
  const Breaker& b = GetParam();
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  const std::string screen = CurrentScreenText();
  ReaderStateRecord before;
  std::memcpy(&before, &ReaderState, sizeof before);

  harness.TypeText(b.typed_first);
  harness.script().Type(b.key);
  harness.TypeText("ZO");  // never read
  harness.Run(CodeEntryRun::Routine);

  ASSERT_TRUE(CodeEntryRun::returned);
  EXPECT_TRUE(CodeEntryRun::handed.present);
  EXPECT_EQ(CodeEntryRun::handed.key, b.key.keystroke);
  EXPECT_EQ(CurrentScreenText(), screen);
  EXPECT_EQ(std::memcmp(&before, &ReaderState, sizeof before), 0);
  EXPECT_EQ(harness.pc().KeysBuffered(), 0);
  EXPECT_TRUE(harness.script().has_pending_keys());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CodeBreakerTest,
    ::testing::Values(Breaker{"LowerCaseLetter", "QU", PressOfCharacter('a')},
                      Breaker{"LowerCaseFirst", "", PressOfCharacter('q')},
                      Breaker{"CursorKeyFirst", "", PressOf(NamedKey::kDown)},
                      Breaker{"EscFirst", "", PressOf(NamedKey::kEsc)},
                      Breaker{"EscLater", "QUAR", PressOf(NamedKey::kEsc)},
                      Breaker{"Left", "Q", PressOf(NamedKey::kLeft)},
                      Breaker{"Right", "", PressOf(NamedKey::kRight)},
                      Breaker{"Enter", "QUARZ", PressOf(NamedKey::kEnter)},
                      Breaker{"AltLetterHasNoCharacter", "", PressOfCharacter('Q', kAlt)},
                      Breaker{"DigitInsteadOfLetter", "QUARZ", PressOfCharacter('0')}),
    [](const ::testing::TestParamInfo<Breaker>& info) { return std::string(info.param.name); });

// The scan code plays no part: a keystroke with the right character code
// counts whatever key made it.
TEST(SecretCodeTest, OnlyTheCharacterCodeIsCompared) {
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  for (const char c : SecretCode) {
    const Keystroke odd = static_cast<Keystroke>(0x4B00 | static_cast<std::uint8_t>(c));
    harness.script().Type(KeyEvent{KeyEvent::Kind::kPress, 0x4B, odd});
  }
  harness.Run(CodeEntryRun::Routine);
  EXPECT_FALSE(CodeEntryRun::returned);
  EXPECT_EQ(ReaderState.GameIndex, 4);
}

}  // namespace
