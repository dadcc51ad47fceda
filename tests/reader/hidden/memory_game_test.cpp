#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hidden/hidden_support.h"
#include "support/golden.h"

namespace {

constexpr std::uint64_t kMs = ScriptedFrontEnd::kMillisecond;
constexpr std::uint64_t kPauseNs = 300 * kMs;
// What the program's own work adds between two timer reads, at most.
constexpr std::uint64_t kWorkSlackNs = 1 * kMs;

KeyEvent Digit(int digit) { return PressOfCharacter(static_cast<std::uint8_t>('0' + digit)); }

// A digit other than the lamp expected.
int WrongDigit(std::uint8_t expected) { return expected % 4 + 1; }

// The title screen of the hidden category, as a lost game must leave it.
std::string HiddenCategoryTitleScreen() {
  ReaderHarness reference(false);
  ShowHiddenCategoryTitleScreen();
  return CurrentScreenText();
}

// Round 1 of a game started at the beginning of the clock: its sequence,
// learnt from a run that stops at the first answer.
std::vector<int> FirstRoundSequence() {
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);
  std::vector<int> sequence;
  for (int i = 0; i < 4; ++i) sequence.push_back(ReaderState.GameSequence[i]);
  return sequence;
}

// Every lamp box cell for cell: border and digit in the lamp's attribute,
// the lit lamp in yellow and the others grey; the interiors and everything
// around the boxes untouched.

// What one presentation showed: when, and which lamps were lit (a bit for
// each lamp, as LitLampsOn gives it).
struct Shown {
  std::uint64_t at;
  int lit;
};

// Records every presentation of the harness's run from its making on.
class PresentationLog {
 public:
  explicit PresentationLog(ReaderHarness& harness) {
    harness.script().SetOnPresent([this, &harness](const ScreenView& view) {
      shown_.push_back({harness.script().Now(), LitLampsOn(view.colour_text)});
    });
  }
  PresentationLog(const PresentationLog&) = delete;
  PresentationLog& operator=(const PresentationLog&) = delete;

  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::vector<Shown> shown_;
};

TEST(DrawLampsTest, BoxesAndDigitsCellForCell) {
  const std::uint8_t lit_values[] = {0, 1, 2, 3, 4, 5, 0xD0, 0xFF};
  for (const std::uint8_t lit : lit_values) {
    ReaderHarness harness(false);
    const Cell marker{'x', 0x42};
    for (int row = 0; row < TextRows; ++row) {
      for (int column = 0; column < TextColumns; ++column) {
        TextMemory::StoreCell(TextMemory::OffsetOf(row, column), marker);
      }
    }
    ReaderState.LitLamp = lit;
    DrawLamps();
    EXPECT_EQ(ReaderState.LitLamp, lit);

    for (int row = 0; row < TextRows; ++row) {
      for (int column = 0; column < TextColumns; ++column) {
        Cell expected = marker;
        for (int lamp = 1; lamp <= LampCount; ++lamp) {
          const LampPlace& p = Lamps[lamp - 1];
          const int r = row - p.row, c = column - p.column;
          if (r < 0 || r >= LampBoxHeight || c < 0 || c >= LampBoxWidth) continue;
          const std::uint8_t attribute = lit == lamp ? 0x0E : 0x07;
          const bool top = r == 0, bottom = r == 5, left = c == 0, right = c == 11;
          if (top && left)
            expected = {0xC9, attribute};
          else if (top && right)
            expected = {0xBB, attribute};
          else if (bottom && left)
            expected = {0xC8, attribute};
          else if (bottom && right)
            expected = {0xBC, attribute};
          else if (top || bottom)
            expected = {0xCD, attribute};
          else if (left || right)
            expected = {0xBA, attribute};
          else if (row == p.digit_row && column == p.digit_column)
            expected = {static_cast<std::uint8_t>('0' + lamp), attribute};
        }
        const Cell cell = CellAt(row, column);
        EXPECT_EQ(cell.character, expected.character) << int(lit) << ": " << row << "," << column;
        EXPECT_EQ(cell.attribute, expected.attribute) << int(lit) << ": " << row << "," << column;
      }
    }
  }
}

TEST(DrawLampsTest, SecondLampLitOnTheGameScreen) {
  ReaderHarness harness(false);
  ReaderState.CurrentCategory = 6;
  ClearScreen();
  DrawBars();
  DrawFrame();
  ReaderState.LitLamp = 2;
  DrawLamps();
  EXPECT_TRUE(MatchesGolden("reader/hidden/golden/lamp2_lit"));
}

// Each lamp of the sequence is lit for one pause and dark for one pause;
// the first presentation of the game already shows the first lamp lit.
TEST(MemoryGameTest, ShowsEachLampForOnePause) {
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  std::vector<Shown> shown;
  harness.script().SetOnPresent([&](const ScreenView& view) {
    const int lit = LitLampsOn(view.colour_text);
    if (lit >= 0 && (shown.empty() || shown.back().lit != lit)) {
      shown.push_back({harness.script().Now(), lit});
    }
  });
  GamePlayer player(harness.script(),
                    [](int, int, std::uint8_t) -> std::optional<KeyEvent> { return std::nullopt; });
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  ASSERT_EQ(player.asked(), 1);
  ASSERT_EQ(shown.size(), 8u);
  for (int i = 0; i < 4; ++i) {
    const int lamp = ReaderState.GameSequence[i];
    EXPECT_GE(lamp, 1);
    EXPECT_LE(lamp, 4);
    EXPECT_EQ(shown[2 * i].lit, 1 << (lamp - 1)) << i;
    EXPECT_EQ(shown[2 * i + 1].lit, 0) << i;
  }
  // Later states follow one pause apart; the whole showing takes 8 pauses.
  for (std::size_t i = 2; i < shown.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(shown[i].at - shown[i - 1].at), double(kPauseNs),
                double(kWorkSlackNs))
        << i;
  }
  EXPECT_NEAR(static_cast<double>(player.ask_times()[0]), double(8 * kPauseNs),
              double(kWorkSlackNs));
}

// Round 1 right, round 2 wrong at its third digit: the remaining digits are
// not asked for and the title screen comes back, flags as they were.
TEST(MemoryGameTest, RoundWonThenRoundLost) {
  const std::string title = HiddenCategoryTitleScreen();
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  ReaderState.ReturnToArticle = 1;
  GamePlayer player(harness.script(),
                    [](int round, int entry, std::uint8_t expected) -> std::optional<KeyEvent> {
                      return Digit(round == 6 && entry == 2 ? WrongDigit(expected) : expected);
                    });
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  ASSERT_TRUE(CodeEntryRun::returned);
  EXPECT_FALSE(CodeEntryRun::handed.present);
  EXPECT_EQ(player.asked(), 4 + 3);
  EXPECT_EQ(player.rounds_asked(), (std::vector<int>{4, 4, 4, 4, 6, 6, 6}));
  EXPECT_EQ(ReaderState.GameOk, 0);
  EXPECT_EQ(ReaderState.ArticleShown, 0);
  EXPECT_EQ(ReaderState.ReturnToArticle, 1);
  EXPECT_EQ(CurrentScreenText(), title);
  EXPECT_EQ(harness.pc().View().cursor_row, 26);
}

// Three rounds of 4, 6 and 8 lamps repeated right: the game ends without a
// fourth round and without putting the title screen back, and hands on to
// the hidden article.
TEST(MemoryGameTest, ThreeWonRoundsEndTheGame) {
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  GamePlayer player(harness.script());
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  ASSERT_TRUE(CodeEntryRun::returned);
  EXPECT_FALSE(CodeEntryRun::handed.present);
  std::vector<int> rounds(4, 4);
  rounds.insert(rounds.end(), 6, 6);
  rounds.insert(rounds.end(), 8, 8);
  EXPECT_EQ(player.rounds_asked(), rounds);
  EXPECT_EQ(ReaderState.GameOk, 1);
  EXPECT_EQ(ReaderState.GameIndex, 8);
  EXPECT_EQ(ReaderState.LitLamp, 0);
  // The hidden article's view (empty here: there is no file), not the
  // title picture.
  EXPECT_EQ(ReaderState.ArticleShown, 1);
  EXPECT_EQ(ReaderState.ScrollLine, 0);
  EXPECT_EQ(CellAt(7, 3).character, 0x00);
}

// Digits typed while the lamps are still being shown wait in the keyboard
// buffer and count as the first answers of the round.
TEST(MemoryGameTest, DigitsTypedDuringTheShowingCount) {
  const std::vector<int> sequence = FirstRoundSequence();
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  const std::uint64_t times[] = {100 * kMs, 150 * kMs, 700 * kMs, 1900 * kMs};
  for (int i = 0; i < 4; ++i) harness.script().At(times[i], Digit(sequence[i]));
  GamePlayer player(harness.script(),
                    [](int, int, std::uint8_t) -> std::optional<KeyEvent> { return std::nullopt; });
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  // Round 1 was won without waiting for a key; round 2 has been shown and
  // waits for its first answer.
  EXPECT_EQ(player.rounds_asked(), std::vector<int>{6});
  EXPECT_EQ(ReaderState.GameIndex, 6);
  EXPECT_EQ(ReaderState.GameOk, 1);
  EXPECT_NEAR(double(player.ask_times()[0]), double((8 + 8 + 12) * kPauseNs), double(kWorkSlackNs));
}

// Typed ahead in the wrong order: the round is lost at the first wrong digit
// and the digits after it stay in the keyboard buffer for the main loop.
TEST(MemoryGameTest, KeysTypedAheadAreReadInOrder) {
  const std::vector<int> sequence = FirstRoundSequence();
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  const int typed[] = {sequence[0], WrongDigit(static_cast<std::uint8_t>(sequence[1])), sequence[2],
                       sequence[3]};
  for (int i = 0; i < 4; ++i) harness.script().At((100 + 10 * i) * kMs, Digit(typed[i]));
  GamePlayer player(harness.script());
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  ASSERT_TRUE(CodeEntryRun::returned);
  EXPECT_EQ(player.asked(), 0);
  EXPECT_EQ(ReaderState.GameOk, 0);
  EXPECT_EQ(harness.pc().KeysBuffered(), 2);
  EXPECT_EQ(ReadKeystroke(), Digit(typed[2]).keystroke);
  EXPECT_EQ(ReadKeystroke(), Digit(typed[3]).keystroke);
}

// An answer that names no lamp lights none (the screen does not change, so
// nothing new is presented), still takes both pauses, and loses the round.
struct NoLamp {
  const char* name;
  KeyEvent key;
};

class NoLampAnswerTest : public ::testing::TestWithParam<NoLamp> {};

TEST_P(NoLampAnswerTest, LightsNothingAndLoses) {
  static NoLamp current;
  current = GetParam();
  const std::string title = HiddenCategoryTitleScreen();
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  GamePlayer player(harness.script(),
                    [](int, int, std::uint8_t) -> std::optional<KeyEvent> { return current.key; });
  const PresentationLog log(harness);
  const std::vector<Shown>& shown = log.shown();
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  ASSERT_TRUE(CodeEntryRun::returned);
  ASSERT_EQ(player.asked(), 1);
  const std::uint64_t asked = player.ask_times()[0];
  for (std::size_t i = player.ask_presentations()[0]; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].lit, 0) << i;
  }
  EXPECT_EQ(harness.script().Now() - asked, 2 * kPauseNs);
  EXPECT_EQ(ReaderState.GameOk, 0);
  EXPECT_EQ(CurrentScreenText(), title);
}

INSTANTIATE_TEST_SUITE_P(Keys, NoLampAnswerTest,
                         ::testing::Values(NoLamp{"Five", PressOfCharacter('5')},
                                           NoLamp{"Nine", PressOfCharacter('9')},
                                           NoLamp{"Zero", PressOfCharacter('0')},
                                           NoLamp{"Letter", PressOfCharacter('A')},
                                           NoLamp{"CursorKey", PressOf(NamedKey::kDown)},
                                           NoLamp{"AltDigit", PressOfCharacter('1', kAlt)}),
                         [](const ::testing::TestParamInfo<NoLamp>& info) {
                           return std::string(info.param.name);
                         });

// A wrong digit of 1 to 4 is shown like a right one, its lamp lit for one
// pause and all dark for one, before the round ends.
TEST(MemoryGameTest, WrongDigitIsShownBeforeTheRoundEnds) {
  static int wrong = 0;
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  GamePlayer player(harness.script(),
                    [](int, int, std::uint8_t expected) -> std::optional<KeyEvent> {
                      wrong = WrongDigit(expected);
                      return Digit(wrong);
                    });
  const PresentationLog log(harness);
  const std::vector<Shown>& shown = log.shown();
  harness.TypeText(kCode);
  harness.Run(CodeEntryRun::Routine);

  ASSERT_TRUE(CodeEntryRun::returned);
  ASSERT_EQ(player.asked(), 1);
  const std::uint64_t asked = player.ask_times()[0];
  std::vector<int> after;
  for (std::size_t i = player.ask_presentations()[0]; i < shown.size(); ++i) {
    after.push_back(shown[i].lit);
  }
  EXPECT_EQ(after, (std::vector<int>{1 << (wrong - 1), 0}));
  EXPECT_EQ(harness.script().Now() - asked, 2 * kPauseNs);
  EXPECT_EQ(ReaderState.GameOk, 0);
}

// After a lost game the category can be opened again: the code from its
// first character and the game from its first round.
TEST(MemoryGameTest, AnotherAttemptStartsFromTheBeginning) {
  ReaderHarness harness(false);
  ShowHiddenCategoryTitleScreen();
  harness.TypeText(kCode);
  harness.TypeText("5");  // loses round 1
  harness.TypeText(kCode);
  GamePlayer player(harness.script());
  harness.Run([] {
    EnterSecretCode();
    CodeEntryRun::Routine();
  });

  ASSERT_TRUE(CodeEntryRun::returned);
  EXPECT_EQ(player.asked(), 4 + 6 + 8);
  EXPECT_EQ(ReaderState.GameOk, 1);
}

}  // namespace
