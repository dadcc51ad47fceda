// MEASURE.COM: times the reader's own routines on the PC it runs on and
// writes the BIOS clock ticks (18.2 a second) they took to MEASURE.TXT:
//   pause      10 pauses of the memory game
//   short      100 frame pauses of the intro
//   page_down  10 PgDn redraws at the deepest line of a 50,000-byte article
// and how often each lamp would come up in 400 draws of the memory game
// (the low two bits of the timer byte, a few microseconds apart).
#include "article/article.h"
#include "data/reader_state.h"
#include "hidden/hidden.h"
#include "intro/intro.h"
#include "machine/dos/dos_machine.h"
#include "machine/machine.h"

namespace {

constexpr int LineLength = 76;  // and CR LF
char Report[160];
int ReportLength = 0;

void Append(const char* text) {
  while (*text != '\0' && ReportLength < static_cast<int>(sizeof Report)) {
    Report[ReportLength++] = *text++;
  }
}

void AppendNumber(std::uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0 && ReportLength < static_cast<int>(sizeof Report)) {
    Report[ReportLength++] = digits[--count];
  }
}

// 50,000 bytes of 76-character lines, the end mark as the last byte.
std::uint16_t FillArticle() {
  std::uint16_t lines = 0;
  for (std::uint16_t i = 0; i < ArticleBufferSize; ++i) {
    const int column = i % (LineLength + 2);
    ArticleBuffer[i] = column < LineLength ? static_cast<std::uint8_t>('A' + column % 26)
                                           : (column == LineLength ? LineEnd : 0x0A);
    if (column == LineLength) ++lines;
  }
  ArticleBuffer[ArticleBufferSize - 1] = EndMark;
  ArticleBytesRead = ArticleBufferSize;
  return lines;
}

}  // namespace

void RunProgram() {
  SetVideoMode(ColourTextMode);
  std::uint32_t start = ReadBiosTicks();
  for (int i = 0; i < 10; ++i) Pause();
  const std::uint32_t pause = ReadBiosTicks() - start;

  start = ReadBiosTicks();
  for (int i = 0; i < 100; ++i) ShortPause();
  const std::uint32_t short_pause = ReadBiosTicks() - start;

  // The deepest PgDn: from the last line a page can start at and still not
  // reach the end mark, 8 lines on to the page that does.
  const std::uint16_t lines = FillArticle();
  ReaderStateRecord& state = ReaderState;
  state.ArticleShown = 1;
  start = ReadBiosTicks();
  for (int i = 0; i < 10; ++i) {
    state.ScrollLine = static_cast<std::uint16_t>(lines - PageLines - PageStep + 1);
    state.EndShown = 0;
    PageDown();
  }
  const std::uint32_t page_down = ReadBiosTicks() - start;

  std::uint16_t lamps[4] = {};
  for (int i = 0; i < 400; ++i) {
    ++lamps[ReadTimerByte() & 3];
    BusyWait(1, 37 + i % 5);
  }

  Append("pause ");
  AppendNumber(pause);
  Append("\r\nshort ");
  AppendNumber(short_pause);
  Append("\r\npage_down ");
  AppendNumber(page_down);
  Append("\r\nscroll_line ");
  AppendNumber(state.ScrollLine);
  Append("\r\nlamps");
  for (const std::uint16_t count : lamps) {
    Append(" ");
    AppendNumber(count);
  }
  Append("\r\n");
  WriteNewFile("MEASURE.TXT", OwnSegment(),
               static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(Report)),
               static_cast<std::uint16_t>(ReportLength));
  ExitProgram(0);
}
