// The reading window: 20 lines of the open article in rows 3 to 22, text
// from column 2, and the four scroll commands.
//
// A redraw keeps no index of line starts.  It counts line ends from byte 0
// of the buffer to find line ScrollLine, then draws glyph by glyph until the
// 20th line end of the page or the end of the text.  The end of the text is
// the end mark or, where no end mark comes first, the last byte the file
// gave; both set EndShown, and nothing behind either is read.
//
// The write position is a byte offset into the text memory, held in 32 bits
// so that it can never wrap back onto the screen: a redraw adds at most 164
// to it for every two bytes it reads, far below 2^32.  A line longer than 77
// glyphs runs over the frame's right border and on from column 0 of the next
// row; a CR always moves to column 2 of the row below the one the write
// position is in.  Glyphs that fall beyond the displayed rows land in the
// undisplayed part of the 32 KiB text memory and past it are not stored.
#include "article/article.h"
#include "data/reader_state.h"
#include "machine/machine.h"
#include "screen/screen.h"

namespace {

constexpr std::uint8_t ArticleTextAttr = LightGreyOnBlack;
constexpr int ArticleTextColumn = 2;
constexpr std::uint32_t FirstTextCell = TextMemory::OffsetOf(TextAreaTopRow, ArticleTextColumn);
static_assert(FirstTextCell == 484);

// Column 2 of the row below the one that holds `offset`.
constexpr std::uint32_t NextLineStart(std::uint32_t offset) {
  return offset - offset % TextRowBytes + TextRowBytes + ArticleTextColumn * 2;
}

// Where the text ends for the renderer: the bytes the last load read.
std::uint32_t TextEnd() {
  return ArticleBytesRead < ArticleBufferSize ? ArticleBytesRead : ArticleBufferSize;
}

}  // namespace

void RenderArticle() {
  ReaderStateRecord& state = ReaderState;
  ClearTextArea();
  DrawBars();

  const std::uint32_t end = TextEnd();
  std::uint32_t read = 0;

  // Pass over the lines above the page.  Only line ends are looked for
  // here; the byte after a CR belongs to the line end.
  if (state.ScrollLine != 0) {
    std::uint16_t passed = 0;
    while (passed != state.ScrollLine) {
      if (read >= end) {
        state.EndShown = 1;
        return;
      }
      if (ArticleBuffer[read++] == LineEnd) {
        ++read;
        ++passed;
      }
    }
  }

  std::uint32_t write = FirstTextCell;
  std::uint16_t lines = 0;
  for (;;) {
    if (read >= end) {
      state.EndShown = 1;
      return;
    }
    const std::uint8_t byte = ArticleBuffer[read++];
    if (byte == EndMark) {
      state.EndShown = 1;
      return;
    }
    if (byte == LineEnd) {
      ++lines;
      write = NextLineStart(write);
      ++read;  // the byte after the CR, not looked at
    } else {
      if (write < TextMemory::Size) TextMemory::StoreCell(write, Cell{byte, ArticleTextAttr});
      write += 2;
    }
    if (lines == PageLines) return;
  }
}

void LineDown() {
  ReaderState.ScrollLine = static_cast<std::uint16_t>(ReaderState.ScrollLine + 1);
  RenderArticle();
}

void PageDown() {
  ReaderState.ScrollLine = static_cast<std::uint16_t>(ReaderState.ScrollLine + PageStep);
  RenderArticle();
}

void LineUp() {
  ReaderState.ScrollLine = static_cast<std::uint16_t>(ReaderState.ScrollLine - 1);
  RenderArticle();
}

void PageUp() {
  ReaderState.ScrollLine = static_cast<std::uint16_t>(ReaderState.ScrollLine - PageStep);
  RenderArticle();
}

void ScrollByKey(std::uint8_t scan) {
  ReaderStateRecord& state = ReaderState;
  if (state.ArticleShown != 1) return;
  switch (scan) {
    case ScanPageDown:
      if (state.EndShown != 1) PageDown();
      break;
    case ScanPageUp:
      if (state.ScrollLine != 0) {
        state.EndShown = 0;
        if (state.ScrollLine < PageStep) {
          state.ScrollLine = 0;
          RenderArticle();
        } else {
          PageUp();
        }
      }
      break;
    case ScanDown:
      if (state.EndShown != 1) LineDown();
      break;
    case ScanUp:
      if (state.ScrollLine != 0) {
        state.EndShown = 0;
        LineUp();
      }
      break;
    default:
      break;
  }
}
