// One redraw of the reading window at the deepest line a 50,000-byte
// article of short lines can be scrolled to: every redraw counts line ends
// from byte 0, so this is the slowest page of such an article.
#include "article/article.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "data/reader_state.h"
#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/virtual_pc.h"
#include "screen/screen.h"

namespace {

// Short lines ("Riga 1234\r\n"), up to the end mark in the buffer's last byte.
std::uint32_t FillWithShortLines() {
  std::uint32_t at = 0;
  std::uint32_t line_ends = 0;
  for (int n = 0;; ++n) {
    const std::string line = "Riga " + std::to_string(n) + "\r\n";
    if (at + line.size() >= ArticleBufferSize) break;
    for (char c : line) ArticleBuffer[at++] = static_cast<std::uint8_t>(c);
    ++line_ends;
  }
  while (at < ArticleBufferSize - 1) ArticleBuffer[at++] = 'x';
  ArticleBuffer[at] = EndMark;
  ArticleBytesRead = ArticleBufferSize;
  return line_ends;
}

// Redraws the window at the deepest reachable line, or at line 0.
void RedrawAt(benchmark::State& state, bool deepest) {
  ScriptedFrontEnd front_end;
  VirtualPc pc{front_end};
  MachineScope scope{pc};
  ReaderState = ReaderStateRecord{};
  const std::uint32_t line_ends = FillWithShortLines();
  ClearScreen();
  DrawBars();
  DrawFrame();
  ReaderState.ArticleShown = 1;
  // PgDn from the last page that ends at its 20th line end goes 8 further:
  // ScrollLine never exceeds the line ends less 12.
  const auto line = static_cast<std::uint16_t>(deepest ? line_ends - 12 : 0);
  for (auto _ : state) {
    ReaderState.ScrollLine = line;
    ReaderState.EndShown = 0;
    RenderArticle();
    benchmark::DoNotOptimize(ReaderState.EndShown);
  }
  state.counters["scroll_line"] = line;
}
void BM_RedrawAtDeepestLine(benchmark::State& state) { RedrawAt(state, true); }
BENCHMARK(BM_RedrawAtDeepestLine);

// The first page of the same article, for comparison: the furniture and the
// 20 lines without the counting above them.
void BM_RedrawAtLineZero(benchmark::State& state) { RedrawAt(state, false); }
BENCHMARK(BM_RedrawAtLineZero);

}  // namespace

BENCHMARK_MAIN();
