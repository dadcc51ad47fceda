#include <gtest/gtest.h>

#include <string>

#include "data/title_picture.h"
#include "screen/screen.h"
#include "support/golden.h"
#include "support/reader_harness.h"

namespace {

constexpr Cell kBackground{0xB0, 0x09};

bool IsLetterCell(Cell cell) {
  return cell.character == 0xB1 &&
         (cell.attribute == 0x0E || cell.attribute == 0x0C || cell.attribute == 0x05);
}
bool IsBackground(Cell cell) {
  return cell.character == kBackground.character && cell.attribute == kBackground.attribute;
}
bool operator==(Cell a, Cell b) { return a.character == b.character && a.attribute == b.attribute; }

Cell PictureCell(int row, int column) { return TitlePicture.cells[row * TextColumns + column]; }

// Screen areas of the two words (picture rows + 3).
struct Area {
  int top, bottom, left, right;
  bool Holds(int row, int column) const {
    return row >= top && row <= bottom && column >= left && column <= right;
  }
};
constexpr Area kFirstWord{7, 14, 3, 61};
constexpr Area kSecondWord{17, 23, 12, 69};

// Letters of a word, counted as runs of columns that hold letter cells
// between columns that hold none.
int LettersIn(const Area& area) {
  int letters = 0;
  bool in_letter = false;
  for (int column = area.left; column <= area.right; ++column) {
    bool any = false;
    for (int row = area.top; row <= area.bottom; ++row)
      any = any || IsLetterCell(CellAt(row, column));
    if (any && !in_letter) ++letters;
    in_letter = any;
  }
  return letters;
}

// The title screen as the entry sequence leaves it: the credit from column 1
// of row 3, letters only inside the two word areas, background everywhere
// else inside the frame, and row 23 showing picture row 20.
TEST(TitlePictureTest, TitleScreenAfterTheEntrySequence) {
  ReaderHarness harness;
  harness.RunReader();

  EXPECT_EQ(RowCharacters(3, 1, 27), "QUARTZ WARDEN PRESENTA.....");
  EXPECT_EQ(RowAttributes(3, 1, 27), std::string(27, '\x19'));

  int letter_cells = 0, red = 0, magenta = 0;
  for (int row = 3; row <= 23; ++row) {
    for (int column = 1; column <= 78; ++column) {
      const Cell cell = CellAt(row, column);
      EXPECT_TRUE(cell == PictureCell(row - 3, column)) << row << "," << column;
      if (row == 3 && column <= 27) continue;
      if (kFirstWord.Holds(row, column) || kSecondWord.Holds(row, column)) {
        EXPECT_TRUE(IsLetterCell(cell) || IsBackground(cell)) << row << "," << column;
      } else {
        EXPECT_TRUE(IsBackground(cell)) << row << "," << column;
      }
      if (IsLetterCell(cell)) {
        ++letter_cells;
        red += cell.attribute == 0x0C ? 1 : 0;
        magenta += cell.attribute == 0x05 ? 1 : 0;
      }
    }
  }
  // Mostly yellow, about one letter cell in three light red.
  EXPECT_GT(letter_cells, 300);
  EXPECT_GT(red * 4, letter_cells);
  EXPECT_LT(red * 5, letter_cells * 2);
  EXPECT_EQ(magenta, 4);

  // Each word fills its rows: the first screen rows 7 to 14, the second
  // rows 17 to 23, right above the bottom border.
  for (const Area& area : {kFirstWord, kSecondWord}) {
    for (int row = area.top; row <= area.bottom; ++row) {
      bool any = false;
      for (int column = area.left; column <= area.right; ++column) {
        any = any || IsLetterCell(CellAt(row, column));
      }
      EXPECT_TRUE(any) << "row " << row;
    }
  }
  EXPECT_EQ(LettersIn(kFirstWord), 4);
  EXPECT_EQ(LettersIn(kSecondWord), 5);
  EXPECT_EQ(harness.pc().View().cursor_row, 26);
}

// The magenta stroke: four cells one above the other in the first letter.
TEST(TitlePictureTest, MagentaStrokeIsFourCellsInTheFirstLetter) {
  int first_row = -1, column_seen = -1, count = 0;
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      if (PictureCell(row, column).attribute != 0x05) continue;
      if (first_row < 0) first_row = row, column_seen = column;
      EXPECT_EQ(column, column_seen);
      EXPECT_EQ(row, first_row + count);
      ++count;
    }
  }
  EXPECT_EQ(count, 4);
  // The first letter ends at the first column of the first word that holds
  // no letter cell.
  int first_gap = 3;
  for (;; ++first_gap) {
    bool any = false;
    for (int row = 4; row <= 11; ++row) any = any || IsLetterCell(PictureCell(row, first_gap));
    if (!any) break;
  }
  EXPECT_GE(column_seen, 3);
  EXPECT_LT(column_seen, first_gap);
  EXPECT_GE(first_row, 4);
  EXPECT_LE(first_row + 3, 11);
}

// The copy runs on past the last displayed cell: picture rows 22 to 24 land
// in the text memory that is not shown, and nothing after them changes.
TEST(TitlePictureTest, LastRowsGoToUndisplayedMemory) {
  ReaderHarness harness(false);
  ShowTitlePicture();
  for (std::uint32_t offset = 4000; offset < 4480; offset += 2) {
    EXPECT_EQ(TextMemory::LoadByte(offset), 0xB0) << offset;
    EXPECT_EQ(TextMemory::LoadByte(offset + 1), 0x09) << offset;
  }
  EXPECT_EQ(TextMemory::LoadByte(4480), 0x20);
  EXPECT_EQ(TextMemory::LoadByte(4481), 0x07);
  // Rows 0 to 2 are left as they were.
  EXPECT_EQ(RowCharacters(2), std::string(80, ' '));
}

TEST(TitlePictureTest, TwoCallsInARowLeaveTheSameScreen) {
  ReaderHarness harness(false);
  ShowTitlePicture();
  DrawBars();
  DrawFrame();
  const std::string once = CurrentScreenText();
  SetCursorPosition(0, 5, 7);
  ShowTitlePicture();
  DrawBars();
  DrawFrame();
  EXPECT_EQ(CurrentScreenText(), once);
  EXPECT_EQ(harness.pc().View().cursor_row, 26);
  EXPECT_EQ(harness.pc().View().cursor_column, 0);
}

// In mode 7 the picture goes to the monochrome memory; the bars and the
// frame drawn after it still go to the colour memory.
TEST(TitlePictureTest, MonochromeModeTakesThePictureOnly) {
  ReaderHarness harness(false);
  SetVideoMode(MonoTextMode);
  ShowTitlePicture();
  DrawBars();
  DrawFrame();

  for (int i = 0; i < TextCellCount; ++i) {
    const std::uint32_t offset = TextMemory::OffsetOf(3, 0) + 2 * static_cast<std::uint32_t>(i);
    const Cell mono = TextMemory::LoadCell(offset, TextSegment::kMono);
    EXPECT_TRUE(mono == TitlePicture.cells[i]) << i;
  }
  // Rows 0 to 2 of the mono memory are untouched; its frame and bars absent.
  for (int column = 0; column < TextColumns; ++column) {
    EXPECT_EQ(TextMemory::LoadCell(TextMemory::OffsetOf(2, column), TextSegment::kMono).character,
              0x20);
  }
  // The colour memory: bars and frame, and nothing of the picture inside.
  EXPECT_EQ(RowCharacters(0, 21, 53), "LUNA CIECA III - by Quartz Warden");
  EXPECT_EQ(CellAt(2, 0).character, 0xC9);
  EXPECT_EQ(CellAt(24, 79).character, 0xBC);
  for (int row = 3; row <= 23; ++row) {
    EXPECT_EQ(RowCharacters(row, 1, 78), std::string(78, ' ')) << row;
  }
}

}  // namespace
