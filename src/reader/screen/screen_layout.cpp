#include "data/reader_state.h"
#include "screen/screen.h"

constexpr char TitleText[] =
    "                     LUNA CIECA III - by Quartz Warden                        ";

// The six labels with the blanks that belong to them, each but the last
// ended by a carriage return; the NUL ends the bar.
constexpr char MenuBarText[] = "GENERALI\rHACKING  \rPHREAKING\rVARI     \rVIRII  \r!!!!!";

namespace {

constexpr Cell Blank{0x00, BlankAttr};
constexpr Cell Gap{0x00, MenuGapAttr};

}  // namespace

void DrawBars() {
  for (int column = 0; column < TitleTextLength; ++column) {
    PutCell(TitleBarRow, column, Cell{static_cast<std::uint8_t>(TitleText[column]), TitleBarAttr});
  }

  std::uint8_t category = 1;
  int column = 0;
  const char* text = MenuBarText;
  for (;;) {
    std::uint8_t byte = static_cast<std::uint8_t>(*text);
    if (byte == 0x00) break;
    if (byte == 0x0D) {
      ++category;
      for (int gap = 0; gap < MenuGapCells; ++gap) PutCell(MenuBarRow, column++, Gap);
      // The byte after a carriage return is always a label character.
      byte = static_cast<std::uint8_t>(*++text);
    }
    const std::uint8_t attribute =
        category == ReaderState.CurrentCategory ? MenuSelectedAttr : MenuNormalAttr;
    PutCell(MenuBarRow, column++, Cell{byte, attribute});
    ++text;
  }
  ReaderState.CategoryCount = category;
}

void DrawFrame() { DrawDoubleBox(FrameTopRow, 0, FrameBottomRow, TextColumns - 1, FrameAttr); }

void ClearTextArea() { ClearTextAreaBetween(0, TextMemory::Size); }

void ClearTextAreaBetween(std::uint32_t from, std::uint32_t to) {
  constexpr std::uint32_t first_cell = TextMemory::OffsetOf(TextAreaTopRow, 1);
  constexpr std::uint32_t past_last_cell = TextMemory::OffsetOf(TextAreaBottomRow, TextColumns - 1);
  if (from < first_cell) from = first_cell;
  if (to > past_last_cell) to = past_last_cell;
  while (from < to) {
    // The row's cells of columns 1 to 78 from `from` on.
    const std::uint32_t row_start = from - from % TextRowBytes;
    std::uint32_t cell = from > row_start ? from : row_start + 2;
    const std::uint32_t row_end = row_start + TextRowBytes - 2;
    const std::uint32_t end = to < row_end ? to : row_end;
    for (; cell < end; cell += 2) TextMemory::StoreCell(cell, Blank);
    from = row_start + TextRowBytes;
  }
}

void ClearScreen() {
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) PutCell(row, column, Blank);
  }
}
