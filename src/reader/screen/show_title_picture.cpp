#include "data/title_picture.h"
#include "screen/screen.h"

namespace {

// The picture's top row lands on screen row 3; its last rows run past the
// displayed cells into text memory that is not shown.
constexpr int PictureTopRow = 3;
// Row 26 is below the last row: the cursor is out of sight there.
constexpr std::uint8_t ParkedCursorRow = 26;

}  // namespace

// Copies the 2000 picture cells to the text memory from screen cell (3, 0)
// on, into the monochrome memory when the adapter is in mode 7, and parks the
// cursor.  The bars and the frame that every caller draws next cover picture
// row 21 and the outer columns.
void ShowTitlePicture() {
  const TextSegment segment =
      GetVideoMode() == MonoTextMode ? TextSegment::kMono : TextSegment::kColour;
  std::uint32_t offset = TextMemory::OffsetOf(PictureTopRow, 0);
  for (const Cell& cell : TitlePicture.cells) {
    TextMemory::StoreCell(offset, cell, segment);
    offset += 2;
  }
  SetCursorPosition(0, ParkedCursorRow, 0);
}
