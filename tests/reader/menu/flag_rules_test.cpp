// ArticleShown and ReturnToArticle through the main loop, the pull-down and
// the loaders: what the main screen shows after every key.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/reader_state.h"
#include "support/golden.h"
#include "support/key_script.h"
#include "support/reader_harness.h"

namespace {

// Rows `first` to `last` of a screen in the golden format, all three grids.
std::string Rows(const std::string& screen, int first, int last) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  for (int grid = 0; grid < 3; ++grid) {
    for (int row = first; row <= last; ++row) {
      out += lines.at(static_cast<std::size_t>(grid * (TextRows + 1) + 1 + row)) + "\n";
    }
  }
  return out;
}

void WriteArticles(ReaderHarness& harness) {
  harness.WriteFile("F11.lc", NumberedLines(100, "ONE ") + kEndMarkText);
  harness.WriteFile("F51.lc", NumberedLines(30, "FIVE ") + kEndMarkText);
}

// The two flags at every wait for a key, as "<ArticleShown><ReturnToArticle>"
// pairs: the first at the start, then one after each key.
TEST(FlagRulesTest, FlagsAfterEveryKey) {
  struct Case {
    const char* keys;
    const char* flags;
  };
  const Case cases[] = {
      // open an article, scroll, Enter and Esc: the article comes back
      {"E E N N E X", "00 00 10 10 10 01 10"},
      // Left and Right close the same way
      {"E E N E L", "00 00 10 10 01 10"},
      {"E E N E R", "00 00 10 10 01 10"},
      // a box opened on the title screen closes to it
      {"E X E L", "00 00 00 00 00"},
      // the hidden category over an article leaves ReturnToArticle set; the
      // next closed box brings the article back
      {"E E N RRRRR E L E X", "00 00 10 10 10 10 10 10 10 01 01 01 10"},
      // an article opened while another is held back: both flags set; the
      // next Enter sets ReturnToArticle again, Esc clears it
      {"E E RRRRR E L E E E X", "00 00 10 10 10 10 10 10 01 01 01 11 01 10"},
      // scroll keys on the title screen change nothing
      {"NPDU", "00 00 00 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ReaderHarness harness;
    WriteArticles(harness);
    KeyRecorder recorder(harness, c.keys);
    EXPECT_FALSE(harness.RunReader().exited);
    std::string seen;
    for (const WaitState& wait : recorder.waits()) {
      if (!seen.empty()) seen += ' ';
      seen += static_cast<char>('0' + wait.article_shown);
      seen += static_cast<char>('0' + wait.return_to_article);
    }
    EXPECT_EQ(seen, c.flags);
  }
}

// Enter in the article view, then Esc: the same page, at the same line.
TEST(FlagRulesTest, ClosedBoxBringsTheSamePageBack) {
  for (const char* close : {"X", "L", "R"}) {
    SCOPED_TRACE(close);
    ReaderHarness harness;
    WriteArticles(harness);
    KeyRecorder recorder(harness, std::string("EE NND E") + close);
    harness.RunReader();
    const auto& waits = recorder.waits();
    ASSERT_EQ(waits.size(), 8u);
    EXPECT_EQ(waits[5].scroll_line, 17);
    EXPECT_EQ(recorder.last().scroll_line, 17);
    EXPECT_NE(waits[6].screen, waits[5].screen);  // the box is drawn over it
    EXPECT_EQ(recorder.last().screen, waits[5].screen);
    EXPECT_EQ(RowCharacters(3, 2, 8), std::string("ONE 17\0", 7));
  }
}

// The hidden category over an article: the main loop paints the title
// screen again and the scroll keys do nothing; the next box closed with Esc
// brings the article back at its line, even though that box was opened
// over the title screen.
TEST(FlagRulesTest, ArticleHeldBackThroughTheHiddenCategory) {
  ReaderHarness harness;
  WriteArticles(harness);
  KeyRecorder recorder(harness, "EE N RRRRR E NDPU L E X");
  harness.RunReader();
  const auto& waits = recorder.waits();
  ASSERT_EQ(waits.size(), 17u);
  const WaitState& article = waits[3];
  EXPECT_EQ(article.scroll_line, 8);
  // The code entry reads N with the article still on screen; N breaks the
  // code and the title screen shows while D, P and U do nothing.
  EXPECT_EQ(waits[9].screen, waits[8].screen);
  for (std::size_t k = 9; k <= 13; ++k) {
    if (k >= 10) {
      EXPECT_EQ(waits[k].screen, waits[10].screen) << "wait " << k;
    }
    EXPECT_EQ(waits[k].scroll_line, 8);
    EXPECT_EQ(waits[k].end_shown, 0);
  }
  EXPECT_EQ(waits[10].article_shown, 0);
  EXPECT_EQ(recorder.last().scroll_line, 8);
  EXPECT_EQ(recorder.last().category, 5);
  EXPECT_EQ(Rows(recorder.last().screen, 2, 24), Rows(article.screen, 2, 24));
}

// Choosing an article in a box that would have brought one back loads the
// new one instead, from its first line.
TEST(FlagRulesTest, ChoosingInsteadOfClosingLoadsTheNewArticle) {
  ReaderHarness harness;
  WriteArticles(harness);
  TypeKeys(harness, "EE NN RRRR E E");
  harness.RunReader();
  EXPECT_EQ(ReaderState.ArticleShown, 1);
  EXPECT_EQ(ReaderState.ReturnToArticle, 1);
  EXPECT_EQ(ReaderState.ScrollLine, 0);
  EXPECT_EQ(RowCharacters(3, 2, 8), std::string("FIVE 0\0", 7));
  EXPECT_EQ(RowCharacters(22, 2, 8), "FIVE 19");
}

}  // namespace
