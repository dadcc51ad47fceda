// The reading window: where lines land, the end of the text, and the scroll
// guards of the main loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "article/article.h"
#include "data/reader_state.h"
#include "screen/screen.h"
#include "support/golden.h"
#include "support/key_script.h"
#include "support/reader_harness.h"

namespace {

// Opens `text` as F11.lc and types `keys` in the article view.
void OpenWithKeys(ReaderHarness& harness, const std::string& text, const std::string& keys = "") {
  harness.WriteFile("F11.lc", text);
  TypeKeys(harness, OpenKeys(1, 1) + keys);
}

// The window shows lines `first` to `last` of a NumberedLines text in rows
// 3 on, and nothing below them.
void ExpectPage(int first, int last) {
  for (int row = 3; row <= 22; ++row) {
    const int line = first + row - 3;
    EXPECT_EQ(Shown(row), line <= last ? "LINE " + std::to_string(line) : "") << "row " << row;
  }
}

// Texts that never scroll: every scroll key is ignored, with no redraw.
TEST(ArticleWindowTest, ShortTextsDoNotScroll) {
  struct Case {
    std::string name;
    std::string text;
    int lines;
  };
  const Case cases[] = {
      {"empty text", kEndMarkText, 0},
      {"19 lines", NumberedLines(19) + kEndMarkText, 19},
      {"19 lines, no end mark", NumberedLines(19), 19},
      {"empty file", "", 0},
      {"end mark after 5 of 40 lines", NumberedLines(5) + kEndMarkText + NumberedLines(40), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness harness;
    harness.WriteFile("F11.lc", c.text);
    KeyRecorder recorder(harness, OpenKeys(1, 1) + "NDPUNNDD");
    harness.RunReader();
    const auto& waits = recorder.waits();
    const WaitState& first = waits[2];
    EXPECT_EQ(first.end_shown, 1);
    for (std::size_t k = 3; k < waits.size(); ++k) {
      EXPECT_EQ(waits[k].presentations, first.presentations) << "key " << k;
      EXPECT_EQ(waits[k].scroll_line, 0);
      EXPECT_EQ(waits[k].end_shown, 1);
    }
    ExpectPage(0, c.lines - 1);
  }
}

// Exactly 20 lines: the first page shows them all and leaves EndShown 0;
// Down then shows lines 1-19, PgDn lines 8-19, and both set it.
TEST(ArticleWindowTest, TwentyLines) {
  for (const std::string& end : {kEndMarkText, std::string()}) {
    SCOPED_TRACE(end.empty() ? "no end mark" : "end mark");
    const std::string text = NumberedLines(20) + end;
    {
      ReaderHarness harness;
      KeyRecorder recorder(harness, OpenKeys(1, 1) + "DD");
      harness.WriteFile("F11.lc", text);
      harness.RunReader();
      const auto& waits = recorder.waits();
      EXPECT_EQ(waits[2].end_shown, 0);
      EXPECT_EQ(waits[3].scroll_line, 1);
      EXPECT_EQ(waits[3].end_shown, 1);
      EXPECT_EQ(waits[4].scroll_line, 1);
      EXPECT_EQ(waits[4].presentations, waits[3].presentations);
      ExpectPage(1, 19);
    }
    {
      ReaderHarness harness;
      OpenWithKeys(harness, text, "NN");
      harness.RunReader();
      EXPECT_EQ(ReaderState.ScrollLine, 8);
      EXPECT_EQ(ReaderState.EndShown, 1);
      ExpectPage(8, 19);
    }
  }
}

// 100 lines: PgDn gives pages from 8, 16, ..., 88 and then nothing; PgUp
// goes back by 8 to 0.  Down stops at 81, the last page of 19 lines.
TEST(ArticleWindowTest, HundredLinesScrollSequences) {
  for (const std::string& end : {kEndMarkText, std::string()}) {
    SCOPED_TRACE(end.empty() ? "no end mark" : "end mark");
    const std::string text = NumberedLines(100) + end;
    ReaderHarness harness;
    harness.WriteFile("F11.lc", text);
    const std::string keys = std::string(12, 'N') + "D" + std::string(12, 'P');
    KeyRecorder recorder(harness, OpenKeys(1, 1) + keys);
    harness.RunReader();
    std::vector<int> lines;
    std::string ends;
    const auto& waits = recorder.waits();
    for (std::size_t k = 2; k < waits.size(); ++k) {
      lines.push_back(waits[k].scroll_line);
      ends += static_cast<char>('0' + waits[k].end_shown);
    }
    // The first page, 12 PgDn (the last ignored), Down (ignored), 12 PgUp
    // (the last ignored).
    const std::vector<int> expected_lines = {0,  8,  16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 88,
                                             88, 80, 72, 64, 56, 48, 40, 32, 24, 16, 8,  0,  0};
    EXPECT_EQ(lines, expected_lines);
    EXPECT_EQ(ends, "00000000000111000000000000");
    // The page from 80 shows lines 80-99, the one from 88 twelve lines.
    ReaderHarness deep;
    OpenWithKeys(deep, text, std::string(10, 'N'));
    deep.RunReader();
    ExpectPage(80, 99);
    EXPECT_EQ(ReaderState.EndShown, 0);
    ReaderHarness deepest;
    OpenWithKeys(deepest, text, std::string(11, 'N'));
    deepest.RunReader();
    ExpectPage(88, 99);

    ReaderHarness down;
    KeyRecorder down_recorder(down, OpenKeys(1, 1) + std::string(85, 'D'));
    down.WriteFile("F11.lc", text);
    down.RunReader();
    EXPECT_EQ(down_recorder.waits()[82].scroll_line, 80);
    EXPECT_EQ(down_recorder.waits()[82].end_shown, 0);
    EXPECT_EQ(down_recorder.waits()[83].scroll_line, 81);
    EXPECT_EQ(down_recorder.waits()[83].end_shown, 1);
    EXPECT_EQ(ReaderState.ScrollLine, 81);
    ExpectPage(81, 99);
  }
}

// PgUp below line 8 goes to line 0; at line 0 PgUp and Up do nothing and
// leave EndShown as it was.  Up clears EndShown before it redraws.
TEST(ArticleWindowTest, PageUpAndUpGuards) {
  {
    ReaderHarness harness;
    OpenWithKeys(harness, NumberedLines(100) + kEndMarkText, "DDDDD P");
    harness.RunReader();
    EXPECT_EQ(ReaderState.ScrollLine, 0);
    EXPECT_EQ(ReaderState.EndShown, 0);
    ExpectPage(0, 19);
  }
  {
    ReaderHarness harness;
    OpenWithKeys(harness, NumberedLines(30) + kEndMarkText, "NU");
    harness.RunReader();
    EXPECT_EQ(ReaderState.ScrollLine, 7);
    EXPECT_EQ(ReaderState.EndShown, 0);
    ExpectPage(7, 26);
  }
  {
    ReaderHarness harness;
    OpenWithKeys(harness, NumberedLines(19) + kEndMarkText, "PU");
    harness.RunReader();
    EXPECT_EQ(ReaderState.EndShown, 1);
    EXPECT_EQ(ReaderState.ScrollLine, 0);
  }
}

// Lines of 78 and 100 glyphs run over the frame's borders; the next line
// begins on the row below the one where the long line ended.
TEST(ArticleWindowTest, LongLines) {
  {
    ReaderHarness harness;
    OpenWithKeys(harness, std::string(78, 'A') + "\r\nNEXT\r\n" + kEndMarkText);
    harness.RunReader();
    EXPECT_EQ(RowCharacters(3, 2, 79), std::string(78, 'A'));
    EXPECT_EQ(CellAt(3, 79).attribute, 0x07);
    EXPECT_EQ(RowCharacters(4, 1, 78), std::string(78, '\0'));
    EXPECT_EQ(CellAt(4, 79).character, DoubleVertical);
    EXPECT_EQ(Shown(5), "NEXT");
  }
  {
    ReaderHarness harness;
    OpenWithKeys(harness, std::string(100, 'B') + "\r\nNEXT\r\n" + kEndMarkText);
    harness.RunReader();
    EXPECT_EQ(RowCharacters(3, 2, 79), std::string(78, 'B'));
    EXPECT_EQ(RowCharacters(4, 0, 21), std::string(22, 'B'));
    EXPECT_EQ(CellAt(4, 0).attribute, 0x07);
    EXPECT_EQ(RowCharacters(4, 22, 78), std::string(57, '\0'));
    EXPECT_EQ(Shown(5), "NEXT");
    EXPECT_EQ(CellAt(5, 0).character, DoubleVertical);
  }
}

// What a page writes outside the cleared area stays through the next
// redraw, until the close of a box repaints the whole screen.
TEST(ArticleWindowTest, CellsOverTheBorderStayUntilTheFrameIsRedrawn) {
  const std::string text = std::string(78, 'A') + "\r\n" + NumberedLines(40) + kEndMarkText;
  struct Case {
    const char* keys;
    std::uint8_t right_border;  // row 3, column 79
  };
  const Case cases[] = {{"", 'A'}, {"D", 'A'}, {"DN", 'A'}, {"D EX", DoubleVertical}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ReaderHarness harness;
    OpenWithKeys(harness, text, c.keys);
    harness.RunReader();
    EXPECT_EQ(CellAt(3, 79).character, c.right_border);
  }
  ReaderHarness harness;
  OpenWithKeys(harness, text, "D EX");
  harness.RunReader();
  EXPECT_EQ(ReaderState.ScrollLine, 1);
  EXPECT_EQ(Shown(3), "LINE 0");
  EXPECT_EQ(CellAt(3, 79).attribute, FrameAttr);
}

// The byte after a CR belongs to the line end, whatever it is; 0x00, 0x09
// and 0x0A elsewhere are glyphs of one cell each; nothing after the end
// mark is drawn.
TEST(ArticleWindowTest, LineEndsGlyphsAndTheEndMark) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::string> rows;  // rows 3 on
    int end_shown;
  };
  const Case cases[] = {
      {"CR CR LF", "AB\r\r\nCD\r\n" + kEndMarkText, {"AB", "\nCD", ""}, 1},
      {"0x00, 0x09, 0x0A",
       std::string("A\0B\nC\tD\r\nE", 10) + kEndMarkText,
       {std::string("A\0B\nC\tD", 7), "E", ""},
       1},
      {"after the end mark", "AB" + kEndMarkText + "CD\r\nEF\r\n", {"AB", "", ""}, 1},
      {"end mark after a CR",
       "A\r" + kEndMarkText + "B\r\n" + kEndMarkText + "C",
       {"A", "B", ""},
       1},
      {"no end mark", "ONE\r\nTWO", {"ONE", "TWO", ""}, 1},
      {"CR as the last byte", "ONE\r\nTWO\r", {"ONE", "TWO", ""}, 1},
      {"0xF5 and CR never glyphs", "\r\n\r\n" + kEndMarkText, {"", "", ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderHarness harness;
    OpenWithKeys(harness, c.text);
    harness.RunReader();
    for (std::size_t k = 0; k < c.rows.size(); ++k) {
      EXPECT_EQ(Shown(3 + static_cast<int>(k)), c.rows[k]) << "row " << 3 + k;
    }
    EXPECT_EQ(ReaderState.EndShown, c.end_shown);
    for (int column = 2; column <= 8; ++column) EXPECT_EQ(CellAt(3, column).attribute, 0x07);
  }
}

// Lines of thousands of glyphs: beyond the displayed rows the glyphs go on
// into the text memory by the same next-row rule and past its 32 KiB are
// dropped; the screen above the window is never reached, and the program
// goes on.
TEST(ArticleWindowTest, LinesOfThousandsOfGlyphs) {
  {
    // 2,000 glyphs end at offset 4484 (row 28, column 2); the next line
    // begins on row 29, column 2, offset 4644.
    ReaderHarness harness;
    OpenWithKeys(harness, std::string(2000, 'x') + "\r\nY\r\n" + kEndMarkText);
    harness.RunReader();
    EXPECT_EQ(TextMemory::LoadByte(4482), 'x');
    EXPECT_NE(TextMemory::LoadByte(4484), 'x');
    EXPECT_EQ(TextMemory::LoadByte(4644), 'Y');
    EXPECT_EQ(TextMemory::LoadByte(4645), 0x07);
  }
  for (int glyphs : {20000, 33000, 49990}) {
    SCOPED_TRACE(glyphs);
    ReaderHarness reference;
    reference.RunReader();
    const std::string top = RowCharacters(0) + RowCharacters(1) + RowCharacters(2, 0, 78);
    const std::string top_attributes = RowAttributes(0) + RowAttributes(1) + RowAttributes(2);

    ReaderHarness harness;
    OpenWithKeys(harness, std::string(static_cast<std::size_t>(glyphs), 'w') + "\r\nZ\r\n", "NDX");
    const auto outcome = harness.RunReader();
    EXPECT_TRUE(outcome.exited);
    ReaderHarness again;
    OpenWithKeys(again, std::string(static_cast<std::size_t>(glyphs), 'w') + "\r\nZ\r\n");
    again.RunReader();
    EXPECT_EQ(TextMemory::LoadByte(TextMemory::Size - 2), 'w');
    EXPECT_EQ(ReaderState.EndShown, 1);
    // Rows 0 to 2 and the start of row 3 hold what they held before.
    EXPECT_EQ(RowCharacters(0) + RowCharacters(1) + RowCharacters(2, 0, 78), top);
    EXPECT_EQ(RowAttributes(0) + RowAttributes(1) + RowAttributes(2), top_attributes);
    EXPECT_EQ(CellAt(3, 0).character, DoubleVertical);
    EXPECT_EQ(CellAt(3, 1).character, 0);
  }
}

}  // namespace
