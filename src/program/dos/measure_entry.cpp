// MEASURE.COM: times the reader's own routines on the PC it runs on and
// writes what they took to MEASURE.TXT, one figure a line: its name, the
// timer counts it took (1,193,182 a second) and how many runs these are.
//   pause            10 pauses of the memory game
//   short            100 frame pauses of the intro
//   redraw LINE      the window redrawn where it stands, at line LINE, as
//                    the close of a pull-down redraws it
//   page_down LINE   PgDn from line LINE - 8 to LINE, under its guard
//   page_up LINE     PgUp from LINE back to LINE - 8
//   down LINE        Down from line LINE - 1 to LINE
//   up LINE          Up from LINE back to LINE - 1
// for LINE 10, 100, 300 and 622 of a 50,000-byte article (622 is the
// deepest a PgDn reaches), each figure over as many runs as take at least
// 50 ticks of the BIOS clock; then how often each lamp would come up in 400
// draws of the memory game (the low two bits of the timer byte, a few
// microseconds apart).  A scroll key that does not reach its line is
// reported as "wrong LINE".
#include "article/article.h"
#include "data/reader_state.h"
#include "hidden/hidden.h"
#include "intro/intro.h"
#include "machine/dos/dos_machine.h"
#include "machine/machine.h"

namespace {

constexpr int LineLength = 76;  // and CR LF
constexpr std::uint16_t Depths[] = {10, 100, 300, 622};
// 50 ticks of the BIOS clock, in timer counts.
constexpr std::uint32_t SpanCounts = 50UL * 65536;
// Counts into a tick before which the BIOS clock may not yet have ticked.
constexpr std::uint16_t TickSettleCounts = 256;

char Report[1024];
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

// The time in timer counts, modulo 2^32: the BIOS clock's ticks times
// 65,536 and the counts into the current tick.  The two are read as a pair
// that belongs together: the counter, the ticks, the counter again, with no
// new tick begun in between, and not in the first counts of a tick, when
// the interrupt that counts it may still be on its way.
std::uint32_t ReadClock() {
  for (;;) {
    const auto into = [] { return static_cast<std::uint16_t>(0 - ReadTimerCounter()); };
    const std::uint16_t before = into();
    const std::uint32_t ticks = ReadBiosTicks();
    const std::uint16_t after = into();
    if (before >= TickSettleCounts && after >= before) return (ticks << 16) + before;
  }
}

struct Figure {
  std::uint32_t counts = 0;
  std::uint32_t runs = 0;
};

// Adds the time `routine` takes to `figure`.
template <typename Routine>
void Time(Figure& figure, Routine routine) {
  const std::uint32_t start = ReadClock();
  routine();
  figure.counts += ReadClock() - start;
  ++figure.runs;
}

void AppendFigure(const char* name, std::uint16_t line, const Figure& figure) {
  Append(name);
  if (line != 0) {
    Append(" ");
    AppendNumber(line);
  }
  Append(" ");
  AppendNumber(figure.counts);
  Append(" ");
  AppendNumber(figure.runs);
  Append("\r\n");
}

// 50,000 bytes of 76-character lines, the end mark as the last byte.
void FillArticle() {
  ClearArticleBuffer();
  for (std::uint16_t i = 0; i < ArticleBufferSize; ++i) {
    const int column = i % (LineLength + 2);
    ArticleBuffer[i] = column < LineLength ? static_cast<std::uint8_t>('A' + column % 26)
                                           : (column == LineLength ? LineEnd : 0x0A);
  }
  ArticleBuffer[ArticleBufferSize - 1] = EndMark;
  ArticleBytesRead = ArticleBufferSize;
}

// Shows the page from `line`, as a scroll to it would leave it.
void ShowPageAt(std::uint16_t line) {
  ReaderState.ScrollLine = line;
  ReaderState.EndShown = 0;
  RenderArticle();
}

bool Wrong = false;

// Presses `scan` under its guard and notes a key that does not end at
// `line`.
void Press(std::uint8_t scan, std::uint16_t line) {
  ScrollByKey(scan);
  if (ReaderState.ScrollLine != line) Wrong = true;
}

// Two keys that go from `from` to `to` and back, each timed, until both
// have taken 50 ticks.
void TimePair(std::uint8_t forth, std::uint8_t back, std::uint16_t from, std::uint16_t to,
              Figure& forth_figure, Figure& back_figure) {
  ShowPageAt(from);
  while (forth_figure.counts < SpanCounts || back_figure.counts < SpanCounts) {
    Time(forth_figure, [&] { Press(forth, to); });
    Time(back_figure, [&] { Press(back, from); });
  }
}

}  // namespace

void RunProgram() {
  SetVideoMode(ColourTextMode);
  Figure pause;
  Time(pause, [] {
    for (int i = 0; i < 10; ++i) Pause();
  });
  pause.runs = 10;
  AppendFigure("pause", 0, pause);
  Figure short_pause;
  Time(short_pause, [] {
    for (int i = 0; i < 100; ++i) ShortPause();
  });
  short_pause.runs = 100;
  AppendFigure("short", 0, short_pause);

  FillArticle();
  ReaderState.ArticleShown = 1;
  for (const std::uint16_t line : Depths) {
    Wrong = false;
    Figure redraw;
    ShowPageAt(line);
    while (redraw.counts < SpanCounts) Time(redraw, RenderArticle);
    Figure page_down, page_up, down, up;
    TimePair(ScanPageDown, ScanPageUp, static_cast<std::uint16_t>(line - PageStep), line, page_down,
             page_up);
    TimePair(ScanDown, ScanUp, static_cast<std::uint16_t>(line - 1), line, down, up);
    AppendFigure("redraw", line, redraw);
    AppendFigure("page_down", line, page_down);
    AppendFigure("page_up", line, page_up);
    AppendFigure("down", line, down);
    AppendFigure("up", line, up);
    if (Wrong) {
      Append("wrong ");
      AppendNumber(line);
      Append("\r\n");
    }
  }

  std::uint16_t lamps[4] = {};
  for (int i = 0; i < 400; ++i) {
    ++lamps[ReadTimerByte() & 3];
    BusyWait(1, 37 + i % 5);
  }
  Append("lamps");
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
