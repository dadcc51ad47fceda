// The hidden category through the whole program: the pull-down hands over
// to the code entry, a broken code hands its key back to the main loop, and
// the game's end leads to the title screen or the hidden article.
#include <gtest/gtest.h>

#include <string>

#include "hidden/hidden_support.h"
#include "support/golden.h"
#include "support/key_script.h"

namespace {

// Lines "<prefix><n>" ended by CR LF, and the end mark.
std::string Article(int lines, const std::string& prefix) {
  std::string text;
  for (int n = 0; n < lines; ++n) text += prefix + std::to_string(n) + "\r\n";
  return text + '\xF5';
}

void TypeRights(ReaderHarness& harness, int count) {
  for (int i = 0; i < count; ++i) harness.Type(NamedKey::kRight);
}

// The title screen with a category highlighted, as the main loop paints it.
std::string TitleScreenOf(int category) {
  ReaderHarness reference(false);
  ReaderState.CurrentCategory = static_cast<std::uint8_t>(category);
  ShowTitlePicture();
  DrawBars();
  DrawFrame();
  return CurrentScreenText();
}

// The key that breaks the code meets the main screen's scroll and highlight
// keys only: Left moves to category 5, everything else is dropped, Esc and
// Enter included (after the dropped Enter the code typed again opens
// nothing).
TEST(HiddenCategoryTest, BrokenCodeKeyActsAsAMainScreenKey) {
  struct Case {
    const char* name;
    KeyEvent breaker;
    int category;
  };
  const Case cases[] = {
      {"Left", PressOf(NamedKey::kLeft), 5}, {"Right", PressOf(NamedKey::kRight), 6},
      {"Esc", PressOf(NamedKey::kEsc), 6},   {"Enter", PressOf(NamedKey::kEnter), 6},
      {"Down", PressOf(NamedKey::kDown), 6}, {"PgDn", PressOf(NamedKey::kPageDown), 6},
      {"Lower", PressOfCharacter('u'), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness harness;
    TypeRights(harness, 5);
    harness.Type(NamedKey::kEnter);
    harness.TypeText("Q");
    harness.script().Type(c.breaker);
    harness.TypeText(kCode);  // on the main screen: no command
    const auto outcome = harness.RunReader();
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(ReaderState.CurrentCategory, c.category);
    EXPECT_EQ(ReaderState.GameIndex, 0);
    EXPECT_EQ(ReaderState.ArticleShown, 0);
    EXPECT_EQ(CurrentScreenText(), TitleScreenOf(c.category));
  }
}

// A game lost over an article: the title screen shows and the scroll keys
// do nothing; the article comes back at its old place when the next box is
// closed.
TEST(HiddenCategoryTest, LostGameKeepsTheEarlierArticle) {
  const std::string title = TitleScreenOf(6);
  for (const bool close_a_box : {false, true}) {
    SCOPED_TRACE(close_a_box ? "then a box closed" : "after the game");
    ReaderHarness harness;
    harness.WriteFile("F11.lc", Article(100, "ONE "));
    harness.Type(NamedKey::kEnter);
    harness.Type(NamedKey::kEnter);     // article 1 of category 1
    harness.Type(NamedKey::kPageDown);  // from line 8
    TypeRights(harness, 5);
    harness.Type(NamedKey::kEnter);
    harness.TypeText(kCode);
    GamePlayer player(harness.script(), [](int, int, std::uint8_t) -> std::optional<KeyEvent> {
      return PressOfCharacter('7');
    });
    player.Then(NamedKey::kPageDown);
    player.Then(NamedKey::kDown);
    if (close_a_box) {
      for (int i = 0; i < 5; ++i) player.Then(NamedKey::kLeft);
      player.Then(NamedKey::kEnter);
      player.Then(NamedKey::kEsc);
    }
    harness.RunReader();

    EXPECT_EQ(player.asked(), 1);
    EXPECT_EQ(ReaderState.ScrollLine, 8);
    if (!close_a_box) {
      EXPECT_EQ(ReaderState.ArticleShown, 0);
      EXPECT_EQ(ReaderState.ReturnToArticle, 1);
      EXPECT_EQ(CurrentScreenText(), title);
    } else {
      EXPECT_EQ(ReaderState.ArticleShown, 1);
      EXPECT_EQ(ReaderState.ReturnToArticle, 0);
      EXPECT_EQ(ReaderState.CurrentCategory, 1);
      EXPECT_EQ(RowCharacters(3, 2, 6), "ONE 8");
    }
  }
}

// Three won rounds open the hidden article, unscrambled, from its first
// line, and the scroll keys act on it.
TEST(HiddenCategoryTest, WonGameOpensTheHiddenArticle) {
  for (const bool scroll : {false, true}) {
    SCOPED_TRACE(scroll ? "then scrolled" : "after the game");
    ReaderHarness harness;
    harness.WriteFile("F99.LC", Scrambled(Article(40, "SEGRETO ")));
    TypeRights(harness, 5);
    harness.Type(NamedKey::kEnter);
    harness.TypeText(kCode);
    GamePlayer player(harness.script());
    if (scroll) {
      player.Then(NamedKey::kDown);
      player.Then(NamedKey::kPageDown);
    }
    harness.RunReader();

    EXPECT_EQ(player.asked(), 4 + 6 + 8);
    EXPECT_EQ(ReaderState.ArticleShown, 1);
    if (!scroll) {
      EXPECT_EQ(ReaderState.ScrollLine, 0);
      EXPECT_EQ(RowCharacters(3, 2, 10), "SEGRETO 0");
      EXPECT_EQ(RowCharacters(22, 2, 11), "SEGRETO 19");
      // Neither the lamps nor the picture are left around the text.
      EXPECT_EQ(CellAt(6, 20).character, 0x00);
      EXPECT_EQ(CellAt(14, 37).character, 0x00);
      EXPECT_EQ(RowCharacters(23, 1, 78), std::string(78, '\0'));
    } else {
      EXPECT_EQ(ReaderState.ScrollLine, 9);
      EXPECT_EQ(RowCharacters(3, 2, 10), "SEGRETO 9");
    }
  }
}

}  // namespace
