/*
 * Paints the fixed parts of the text screen by storing cells straight into text memory. Drawing
 * the bars reads the highlighted category from ReaderState and writes back how many categories the
 * menu text holds. The frame and the text-area clearing touch separate cells, so either can be
 * redone without the other.
 */
#include "screen/screen.h"

#include "data/reader_state.h"

constexpr char TitleText[] =
    "                     LUNA CIECA III - by Quartz Warden                        ";

// The six labels with the blanks that belong to them, each but the last
// ended by a carriage return; the NUL ends the bar.
constexpr char MenuBarText[] =
    "GENERALI\rHACKING  \rPHREAKING\rVARI     \rVIRII  \r!!!!!";


namespace {

constexpr Cell kBlank{0x00, BlankAttr};
constexpr Cell kGap{0x00, MenuGapAttr};

void Put(int row, int column, Cell cell) {
  TextMemory::StoreCell(TextMemory::OffsetOf(row, column), cell);
}

void DrawFrameRow(int row, std::uint8_t left, std::uint8_t right) {
  Put(row, 0, Cell{left, FrameAttr});
  for (int column = 1; column < kTextColumns - 1; ++column) {
    Put(row, column, Cell{kFrameHorizontal, FrameAttr});
  }
  Put(row, kTextColumns - 1, Cell{right, FrameAttr});
}

}  // namespace

void DrawBars() {
  // Ends at column 77, so the last two cells of the row keep what they held.
  for (int column = 0; column < kTitleTextLength; ++column) {
    Put(kTitleBarRow, column, Cell{static_cast<std::uint8_t>(TitleText[column]), TitleBarAttr});
  }

  std::uint8_t category = 1;
  int column = 0;
  const char* text = MenuBarText;
  for (;;) {
    std::uint8_t byte = static_cast<std::uint8_t>(*text);
    if (byte == 0x00) break;
    // A carriage return takes no cell itself: GENERALI fills columns 0 to 7, the gap 8 to 13, and
    // HACKING starts at 14.
    if (byte == 0x0D) {
      ++category;
      for (int gap = 0; gap < kMenuGapCells; ++gap) Put(kMenuBarRow, column++, kGap);
      // The byte after a carriage return is always a label character.
      byte = static_cast<std::uint8_t>(*++text);
    }
    // Chosen for each character, so a label's trailing blanks are highlighted with it.
    const std::uint8_t attribute =
        category == ReaderState.CurrentCategory ? MenuSelectedAttr : MenuNormalAttr;
    Put(kMenuBarRow, column++, Cell{byte, attribute});
    ++text;
  }
  // Counting starts at 1 and the text has five carriage returns, which gives 6.
  ReaderState.CategoryCount = category;
}

void DrawFrame() {
  DrawFrameRow(kFrameTopRow, kFrameTopLeft, kFrameTopRight);
  for (int row = kFrameTopRow + 1; row < kFrameBottomRow; ++row) {
    Put(row, 0, Cell{kFrameVertical, FrameAttr});
    Put(row, kTextColumns - 1, Cell{kFrameVertical, FrameAttr});
  }
  DrawFrameRow(kFrameBottomRow, kFrameBottomLeft, kFrameBottomRight);
}

void ClearTextArea() {
  // Row 23 is inside the frame but is not blanked here.
  for (int row = kTextAreaTopRow; row <= kTextAreaBottomRow; ++row) {
    for (int column = 1; column < kTextColumns - 1; ++column) Put(row, column, kBlank);
  }
}

void ClearScreen() {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) Put(row, column, kBlank);
  }
}
