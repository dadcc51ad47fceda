// The reading window: 20 lines of the open article in rows 3 to 22, text
// from column 2, and the four scroll commands.
//
// A redraw finds line ScrollLine from the line start kept beside the buffer
// (KeptLine, KeptLineStart), moving it by the lines scrolled: forward by
// counting line ends, back by finding them in the bytes before it.  So a
// page costs the same at any depth of the text.  Where ScrollLine lies
// nearer to line 0 than to the kept line, the count starts at byte 0
// instead.  Either way it finds the byte that counting line ends from byte 0
// finds, and the redraw then draws glyph by glyph until the 20th line end of
// the page or the end of the text, blanking the cells of the text area it
// draws nothing in (each cell stored once, rather than all blanked first
// and drawn over).  The end of the text is the end mark or,
// where no end mark comes first, the last byte the file gave; both set
// EndShown, and nothing behind either is read.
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

// The scans below are functions of their own, so that the few values of
// each loop stay in registers on a 386.

// Where the first CR at or after byte `at` and before byte `end` stands;
// `end` when there is none.
[[gnu::noinline]] std::uint32_t NextCarriageReturn(std::uint32_t at, std::uint32_t end) {
  while (at < end && ArticleBuffer[at] != LineEnd) ++at;
  return at;
}

// The byte after the last CR before byte `at`; 0 when there is none.
[[gnu::noinline]] std::uint32_t AfterCarriageReturnBefore(std::uint32_t at) {
  while (at != 0 && ArticleBuffer[at - 1] != LineEnd) --at;
  return at;
}

// Moves the kept line start `lines` lines back, KeptLine being at least
// `lines`.  The line before the one that begins at `start` ends with the CR
// at start - 2 and its partner; it begins right after the line end before
// that CR, or at byte 0 when there is none.  A CR is a line end unless it
// is the partner of a line end just before it, so in a run of CRs the
// first (whose byte before is no CR) is a line end, the second its partner,
// the third a line end again: whether a CR ends a line is told by where it
// stands in its run.  Each run is measured once, so the move reads each
// byte between the two line starts about once.
void MoveKeptLineBack(std::uint16_t lines) {
  std::uint32_t start = KeptLineStart;
  std::uint32_t run_first = start;  // the first CR of the run measured last
  std::uint16_t moved = 0;
  for (; moved != lines && start != 0; ++moved) {
    const std::uint32_t after = AfterCarriageReturnBefore(start - 2);
    if (after == 0) {
      start = 0;
      continue;
    }
    const std::uint32_t at = after - 1;
    // The run measured last lies above `at`; if it reaches down to `at`,
    // it is the run of `at` as well.
    if (run_first > at) {
      run_first = at;
      while (run_first != 0 && ArticleBuffer[run_first - 1] == LineEnd) --run_first;
    }
    start = (at - run_first) % 2 == 0 ? at + 2 : at + 1;
  }
  KeptLine = static_cast<std::uint16_t>(KeptLine - moved);
  KeptLineStart = static_cast<std::uint16_t>(start);
}

// Draws the glyphs from byte `read` on at `write` up to the first CR or end
// mark or byte `end`, and returns where it stopped; `write` moves on.
// Stores at 32 KiB or beyond are dropped by the text memory itself.
[[gnu::noinline]] std::uint32_t DrawGlyphs(std::uint32_t read, std::uint32_t end,
                                           std::uint32_t& write) {
  std::uint32_t at = write;
  for (; read < end && ArticleBuffer[read] != LineEnd && ArticleBuffer[read] != EndMark; ++read) {
    TextMemory::StoreCell(at, Cell{ArticleBuffer[read], ArticleTextAttr});
    at += 2;
  }
  write = at;
  return read;
}

}  // namespace

void RenderArticle() {
  ReaderStateRecord& state = ReaderState;
  DrawBars();

  const std::uint32_t end = TextEnd();
  const std::uint16_t target = state.ScrollLine;

  // Find the start of line ScrollLine: from the kept line start, from byte
  // 0 where that is nearer.
  if (target < KeptLine) {
    if (target <= KeptLine - target) {
      KeptLine = 0;
      KeptLineStart = 0;
    } else {
      MoveKeptLineBack(static_cast<std::uint16_t>(KeptLine - target));
    }
  }
  // Passing over the lines above the page; only line ends are looked for
  // here, and the byte after a CR belongs to the line end.  The last line
  // start passed is kept, also when the text ends above line ScrollLine.
  std::uint16_t line = KeptLine;
  std::uint32_t read = KeptLineStart;
  while (line != target) {
    const std::uint32_t line_end = NextCarriageReturn(read, end);
    if (line_end >= end) break;
    read = line_end + 2;
    ++line;
  }
  KeptLine = line;
  KeptLineStart = static_cast<std::uint16_t>(read);
  if (line != target) {
    ClearTextArea();
    state.EndShown = 1;
    return;
  }

  // The page.  The text area (rows 3 to 22, columns 1 to 78) ends up as
  // ClearTextArea and the page drawn over it leave it, but each of its
  // cells is stored once: the write position only moves on, and every cell
  // of the area that it passes without a glyph is blanked as it goes.
  std::uint32_t write = FirstTextCell;
  ClearTextAreaBetween(0, write);
  for (std::uint16_t lines = 0;;) {
    read = DrawGlyphs(read, end, write);
    if (read >= end || ArticleBuffer[read] == EndMark) break;
    read += 2;  // the CR and the byte after it, not looked at
    const std::uint32_t next = NextLineStart(write);
    ClearTextAreaBetween(write, next);
    write = next;
    if (++lines == PageLines) {
      ClearTextAreaBetween(write, TextMemory::Size);
      return;
    }
  }
  // The end of the text.
  ClearTextAreaBetween(write, TextMemory::Size);
  state.EndShown = 1;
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
