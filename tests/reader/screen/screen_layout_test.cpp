/*
 * Calls the bar, frame and clear functions directly, without running the reader, and reads the
 * text cells back. The tests look at the cells a function must write and at neighbours it must
 * leave alone. Untouched cells show by their background: the mode set leaves character 0x20,
 * ClearScreen leaves character 0 with attribute 0x07.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/reader_state.h"
#include "screen/screen.h"
#include "support/golden.h"
#include "support/reader_harness.h"

namespace {

// Each category highlighted, and one out of range: the stretch of row 1 in
// MenuSelectedAttr, everything else of the labels in MenuNormalAttr and the
// gaps black.
struct Highlight {
  int category;
  int first, last;  // highlighted columns, or -1
};

class MenuBarTest : public ::testing::TestWithParam<Highlight> {};

TEST_P(MenuBarTest, HighlightsOneLabelAndKeepsGapsBlack) {
  ReaderHarness harness(false);
  const Highlight h = GetParam();
  // DrawBars takes the highlight from CurrentCategory, so it is set first. 0, 7 and 255 match no
  // label; their -1 bounds keep the selected branch below from being taken for columns 0 to 76.
  ReaderState.CurrentCategory = static_cast<std::uint8_t>(h.category);
  DrawBars();

  EXPECT_EQ(ReaderState.CategoryCount, 6);
  // The gaps hold character 0 and are built by count, since a literal with embedded zeros would
  // end at the first one. Padding blanks belong to the label: HACKING starts at 8 + 6 = 14 and its
  // 9 cells run to 22, the stretch highlighted for category 2.
  EXPECT_EQ(RowCharacters(1, 0, 76), std::string("GENERALI") + std::string(6, '\0') + "HACKING  " +
                                         std::string(6, '\0') + "PHREAKING" + std::string(6, '\0') +
                                         "VARI     " + std::string(6, '\0') + "VIRII  " +
                                         std::string(6, '\0') + "!!!!!");
  const int gaps[][2] = {{8, 13}, {23, 28}, {38, 43}, {53, 58}, {66, 71}};
  for (int column = 0; column <= 76; ++column) {
    bool gap = false;
    for (const auto& g : gaps) gap = gap || (column >= g[0] && column <= g[1]);
    std::uint8_t expected = MenuNormalAttr;
    if (gap) {
      expected = MenuGapAttr;
    } else if (column >= h.first && column <= h.last) {
      expected = MenuSelectedAttr;
    }
    EXPECT_EQ(CellAt(1, column).attribute, expected) << "column " << column;
  }
  // Columns 77 to 79 are not written: they keep what the mode set left.
  for (int column = 77; column < 80; ++column) EXPECT_EQ(CellAt(1, column).character, 0x20);
}

INSTANTIATE_TEST_SUITE_P(Categories, MenuBarTest,
                         ::testing::Values(Highlight{1, 0, 7}, Highlight{2, 14, 22},
                                           Highlight{3, 29, 37}, Highlight{4, 44, 52},
                                           Highlight{5, 59, 65}, Highlight{6, 72, 76},
                                           Highlight{0, -1, -1}, Highlight{7, -1, -1},
                                           Highlight{255, -1, -1}),
                         [](const ::testing::TestParamInfo<Highlight>& info) {
                           return "Category" + std::to_string(info.param.category);
                         });

TEST(TitleBarTest, CyanBarWithTheTitleInColumns21To53) {
  ReaderHarness harness(false);
  // Clearing first gives the cells DrawBars skips character 0, which can be told from the blanks
  // (0x20) it writes up to column 77.
  ClearScreen();
  DrawBars();
  EXPECT_EQ(RowCharacters(0, 21, 53), "LUNA CIECA III - by Quartz Warden");
  EXPECT_EQ(RowCharacters(0, 0, 20), std::string(21, ' '));
  EXPECT_EQ(RowCharacters(0, 54, 77), std::string(24, ' '));
  EXPECT_EQ(RowAttributes(0, 0, 77), std::string(78, static_cast<char>(TitleBarAttr)));
  // Columns 78 and 79 are left as ClearScreen made them.
  for (int column = 78; column < 80; ++column) {
    EXPECT_EQ(CellAt(0, column).character, 0x00);
    EXPECT_EQ(CellAt(0, column).attribute, 0x07);
  }
}

TEST(FrameTest, DrawsOnlyTheBorderCells) {
  ReaderHarness harness(false);
  ClearScreen();
  // Two marks inside the border: one in the middle, and one at row 23, column 1, the corner cell
  // that touches both the left border and the bottom border on row 24.
  TextMemory::StoreCell(TextMemory::OffsetOf(10, 40), Cell{'X', 0x4E});
  TextMemory::StoreCell(TextMemory::OffsetOf(23, 1), Cell{'Y', 0x1F});
  DrawFrame();
  EXPECT_EQ(CellAt(10, 40).character, 'X');
  EXPECT_EQ(CellAt(23, 1).character, 'Y');
  EXPECT_TRUE(MatchesGolden("reader/screen/golden/frame"));
}

TEST(ClearTest, ClearTextAreaLeavesFrameAndRow23) {
  ReaderHarness harness(false);
  ClearScreen();
  DrawBars();
  DrawFrame();
  // Fills the whole inside of the frame, one row more than ClearTextArea clears: rows 3 to 22 are
  // emptied, row 23 keeps its marks.
  for (int row = 3; row <= 23; ++row) {
    for (int column = 1; column <= 78; ++column) {
      TextMemory::StoreCell(TextMemory::OffsetOf(row, column), Cell{'#', 0x1E});
    }
  }
  ClearTextArea();
  EXPECT_EQ(RowCharacters(22, 1, 78), std::string(78, '\0'));
  EXPECT_EQ(RowAttributes(3, 1, 78), std::string(78, '\x07'));
  EXPECT_EQ(RowCharacters(23, 1, 78), std::string(78, '#'));
  EXPECT_EQ(CellAt(3, 0).character, DoubleVertical);
  EXPECT_EQ(CellAt(2, 5).character, DoubleHorizontal);
  EXPECT_EQ(RowCharacters(0, 21, 24), "LUNA");

  // ClearScreen spares nothing: bars, frame and the marks on row 23 go too.
  ClearScreen();
  for (int row = 0; row < TextRows; ++row) {
    EXPECT_EQ(RowCharacters(row), std::string(80, '\0'));
    EXPECT_EQ(RowAttributes(row), std::string(80, '\x07'));
  }
}

}  // namespace
