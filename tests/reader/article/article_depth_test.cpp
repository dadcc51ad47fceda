// The reading window finds its first line from the line start it kept, not
// by counting line ends from byte 0; every page must be the one counting
// from byte 0 gives.  The reference is that count, drawn on a machine of
// its own (support/reference_window.h): after every load, scroll key,
// redraw in place and pull-down closed over the article, at every depth of
// long texts (plain and hidden, with and without an end mark, with runs of
// CRs, overlong lines and end marks inside line ends), its whole text
// memory and EndShown must equal the reader's.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "article/article.h"
#include "data/reader_state.h"
#include "hidden/hidden_support.h"
#include "menu/pulldown.h"
#include "screen/screen.h"
#include "support/golden.h"
#include "support/key_script.h"
#include "support/reader_harness.h"
#include "support/reference_window.h"

namespace {

// The reader's scroll keys, redraws and loads on the harness's machine, each
// followed by the reference's and a comparison.
class DepthWalk {
 public:
  DepthWalk(ReaderHarness& harness, bool hidden) : harness_(harness), hidden_(hidden) {}

  void Load() {
    if (hidden_) {
      OpenSecretArticle();
    } else {
      OpenArticle();
    }
    reference_.Repaint();
    ExpectSame("load", reference_.Render(0));
  }
  // A scroll key under its guard; the reference redraws when the key moved
  // the window, which every key that passes its guard does.
  void Key(std::uint8_t scan) {
    const std::uint16_t before = ReaderState.ScrollLine;
    const std::uint8_t end_shown = ReaderState.EndShown;
    ScrollByKey(scan);
    const bool moved = ReaderState.ScrollLine != before;
    ExpectSame(scan == ScanPageDown ? "PgDn"
               : scan == ScanPageUp ? "PgUp"
               : scan == ScanDown   ? "Down"
                                    : "Up",
               moved ? std::optional<bool>(reference_.Render(ReaderState.ScrollLine))
                     : std::optional<bool>(end_shown == 1));
  }
  // The redraw the PgUp clamp and other callers make where the window is;
  // it never clears EndShown.
  void RedrawInPlace() {
    const bool was_end = ReaderState.EndShown == 1;
    RenderArticle();
    const bool reached = reference_.Render(ReaderState.ScrollLine);
    ExpectSame("redraw in place", was_end || reached);
  }
  // A pull-down opened over the article and closed with Esc: the screen
  // repainted and the page drawn again at the same line.
  void CloseAPulldown() {
    ReaderStateRecord& state = ReaderState;
    const bool was_end = state.EndShown == 1;
    state.ReturnToArticle = 1;
    state.ArticleShown = 0;
    state.CurrentItem = 1;
    DrawBars();
    harness_.Type(NamedKey::kEsc);
    EXPECT_FALSE(RunPulldown().present);
    reference_.Repaint();
    const bool reached = reference_.Render(state.ScrollLine);
    ExpectSame("pull-down closed", was_end || reached);
  }

  // From the first page to the last, at every line: PgDn, PgUp, Up, Down,
  // PgUp, PgDn, a redraw in place and, at every eighth line, a pull-down
  // closed; then Down or Up to the next line.  Each key is taken where its
  // guard lets it act and where it does not.
  void EveryDepth() {
    for (std::uint16_t depth = 0; !HasFailure(); ++depth) {
      for (const std::uint8_t scan :
           {ScanPageDown, ScanPageUp, ScanUp, ScanDown, ScanPageUp, ScanPageDown}) {
        Key(scan);
      }
      RedrawInPlace();
      if (depth % 8 == 0) CloseAPulldown();
      const auto next = static_cast<std::uint16_t>(depth + 1);
      while (ReaderState.ScrollLine > next && !HasFailure()) Key(ScanUp);
      while (ReaderState.ScrollLine < next && ReaderState.EndShown == 0 && !HasFailure()) {
        Key(ScanDown);
      }
      if (ReaderState.ScrollLine != next) break;  // the last page
      ++depths_;
    }
  }
  int depths() const { return depths_; }

 private:
  static bool HasFailure() { return ::testing::Test::HasFailure(); }

  void ExpectSame(const char* step, std::optional<bool> reached) {
    const ReaderStateRecord& state = ReaderState;
    const std::uint8_t* reader = harness_.pc().View().colour_text;
    const std::uint8_t* reference = reference_.text();
    if (std::memcmp(reader, reference, TextMemory::Size) != 0) {
      std::uint32_t at = 0;
      while (reader[at] == reference[at]) ++at;
      ADD_FAILURE() << step << " to line " << state.ScrollLine << ": text memory differs from byte "
                    << at << " (row " << at / TextRowBytes << ", column " << at % TextRowBytes / 2
                    << ")";
    }
    if (reached.has_value()) {
      EXPECT_EQ(state.EndShown, *reached ? 1 : 0) << step << " to line " << state.ScrollLine;
    }
  }

  ReaderHarness& harness_;
  bool hidden_;
  ReferenceWindow reference_;
  int depths_ = 0;
};

// Deterministic lines of every kind a text can hold, up to `size` bytes:
// prose of 0 to 77 glyphs, lines of exactly 78 and of 100 to 300 glyphs,
// runs of 1 to 7 CRs before an LF or a glyph (so that line ends and their
// partners alternate), an end mark or a CR as the byte after a CR, and
// bytes 0x00, 0x09 and 0x0A inside lines.
std::string VariedText(std::size_t size, std::uint32_t seed) {
  std::string text;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  while (text.size() < size) {
    const std::uint32_t kind = next() % 16;
    std::string line;
    if (kind < 9) {
      const std::uint32_t length = next() % 78;
      for (std::uint32_t i = 0; i < length; ++i) line += static_cast<char>('a' + next() % 26);
      line += "\r\n";
    } else if (kind == 9) {
      line = std::string(78, 'W') + "\r\n";
    } else if (kind == 10) {
      line = std::string(100 + next() % 200, 'L') + "\r\n";
    } else if (kind == 11 || kind == 12) {
      line = "run" + std::string(1 + next() % 7, '\r') + (next() % 2 == 0 ? "\n" : "g\r\n");
    } else if (kind == 13) {
      line = "mark\r" + kEndMarkText + "after\r\n";
    } else if (kind == 14) {
      line = std::string("nul\0tab\tlf\n.\r\n", 14);
    } else {
      line = "\r\n";
    }
    text += line;
  }
  text.resize(size);
  return text;
}

struct Text {
  const char* name;
  std::string bytes;
};

// Texts of about 50,000 bytes: ended by an end mark, cut by the buffer, a
// run of CRs at byte 0, a CR as the last byte read.
std::vector<Text> LongTexts() {
  return {
      {"end mark", VariedText(49000, 1) + kEndMarkText + "behind the end mark\r\n"},
      {"no end mark, cut at 50,000 bytes", VariedText(60000, 2)},
      {"CRs at byte 0, CR as the last byte", "\r\r\r\n" + VariedText(30000, 3) + "\r"},
  };
}

// Each long text as an ordinary article, and the first also as the hidden
// one (loaded through its own path, unscrambled; what lies behind its text
// differs, but is never read).
TEST(ArticleDepthTest, EveryKeyAtEveryDepthAsCountedFromByteZero) {
  const std::vector<Text> texts = LongTexts();
  for (const bool hidden : {false, true}) {
    for (std::size_t k = 0; k < (hidden ? 1 : texts.size()); ++k) {
      const Text& text = texts[k];
      SCOPED_TRACE(std::string(hidden ? "hidden article, " : "") + text.name);
      ReaderHarness harness(false);
      harness.WriteFile(hidden ? "F99.LC" : "F11.lc", hidden ? Scrambled(text.bytes) : text.bytes);
      DepthWalk walk(harness, hidden);
      walk.Load();
      walk.EveryDepth();
      // Loaded again at the last page: back to line 0.
      walk.Load();
      walk.Key(ScanDown);
      EXPECT_GT(walk.depths(), 500);
    }
  }
}

// Texts built of runs of CRs only, of each length: a scroll back must tell
// line ends from their partners by where they stand in their run.
TEST(ArticleDepthTest, RunsOfCarriageReturns) {
  for (int run = 1; run <= 6; ++run) {
    for (const std::string& between : {std::string(), std::string("x"), std::string("\n")}) {
      SCOPED_TRACE("runs of " + std::to_string(run) + " CRs, then '" + between + "'");
      std::string text;
      while (text.size() < 600) text += std::string(static_cast<std::size_t>(run), '\r') + between;
      ReaderHarness harness(false);
      harness.WriteFile("F11.lc", text + kEndMarkText);
      DepthWalk walk(harness, false);
      walk.Load();
      walk.EveryDepth();
    }
  }
}

// An answer of the memory game that loses the round.
std::optional<KeyEvent> WrongDigit(int, int, std::uint8_t) { return PressOfCharacter('7'); }

// The hidden article through the whole program: an ordinary article
// scrolled deep, the game won, the hidden article scrolled; and a lost game
// that leaves the earlier article to come back at its old line when a
// pull-down closes.  The screen at the end is the reference's page.
TEST(ArticleDepthTest, HiddenArticleAfterADeepPage) {
  const std::string plain = NumberedLines(400, "RIGA ") + kEndMarkText;
  const std::string secret = NumberedLines(300, "SEGRETA ") + kEndMarkText;
  struct Case {
    const char* name;
    bool win;
    int page_downs;  // in the hidden article, or after the lost game
    int ups;
    std::uint16_t line;
  };
  const Case cases[] = {
      {"won, first page", true, 0, 0, 0},
      {"won, scrolled", true, 30, 3, 237},
      {"lost, the earlier article back", false, 0, 0, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness harness;
    harness.WriteFile("F11.lc", plain);
    harness.WriteFile("F99.LC", Scrambled(secret));
    harness.Type(NamedKey::kEnter);
    harness.Type(NamedKey::kEnter);
    for (int i = 0; i < 40; ++i) harness.Type(NamedKey::kPageDown);  // line 320
    for (int i = 0; i < 5; ++i) harness.Type(NamedKey::kRight);
    harness.Type(NamedKey::kEnter);
    harness.TypeText(kCode);
    GamePlayer player(harness.script(), c.win ? nullptr : WrongDigit);
    for (int i = 0; i < c.page_downs; ++i) player.Then(NamedKey::kPageDown);
    for (int i = 0; i < c.ups; ++i) player.Then(NamedKey::kUp);
    if (!c.win) {
      for (int i = 0; i < 5; ++i) player.Then(NamedKey::kLeft);
      player.Then(NamedKey::kEnter);
      player.Then(NamedKey::kEsc);
    }
    harness.RunReader();
    ASSERT_EQ(ReaderState.ArticleShown, 1);
    EXPECT_EQ(ReaderState.ScrollLine, c.line);

    const std::uint8_t end_shown = ReaderState.EndShown;
    ReferenceWindow reference;
    reference.Repaint();
    const bool reached = reference.Render(c.line);
    EXPECT_EQ(end_shown, reached ? 1 : 0);
    EXPECT_EQ(
        std::memcmp(harness.pc().View().colour_text, reference.text(), TextMemory::DisplayedBytes),
        0);
    EXPECT_EQ(Shown(3), (c.win ? "SEGRETA " : "RIGA ") + std::to_string(c.line));
  }
}

}  // namespace
