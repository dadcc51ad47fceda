// The reading window's redraws in a 50,000-byte article of short lines: a
// PgDn and the PgUp back, and a Down and the Up back, at the deepest lines
// they reach and at the top, and the redraw in place that closing a
// pull-down makes.  A redraw moves from the line start it kept by the lines
// scrolled, so the deep pages should cost what the top ones do.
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
  ClearArticleBuffer();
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

enum class Keys { kPage, kLine, kInPlace };

// From the last page that does not reach the end mark (the line ends less
// 20) or from line 0: the key down and the key back up, or the redraw in
// place at the line a PgDn goes to.
void ScrollAt(benchmark::State& state, bool deepest, Keys keys) {
  ScriptedFrontEnd front_end;
  VirtualPc pc{front_end};
  MachineScope scope{pc};
  ReaderState = ReaderStateRecord{};
  const std::uint32_t line_ends = FillWithShortLines();
  ClearScreen();
  DrawBars();
  DrawFrame();
  ReaderStateRecord& reader = ReaderState;
  reader.ArticleShown = 1;
  const auto from = static_cast<std::uint16_t>(deepest ? line_ends - PageLines : 0);
  const auto to = static_cast<std::uint16_t>(from + (keys == Keys::kLine ? 1 : PageStep));
  const std::uint16_t rest = keys == Keys::kInPlace ? to : from;
  reader.ScrollLine = rest;
  RenderArticle();
  for (auto _ : state) {
    if (keys == Keys::kInPlace) {
      RenderArticle();
    } else {
      ScrollByKey(keys == Keys::kPage ? ScanPageDown : ScanDown);
      ScrollByKey(keys == Keys::kPage ? ScanPageUp : ScanUp);
    }
    benchmark::DoNotOptimize(reader.ScrollLine);
  }
  if (reader.ScrollLine != rest) state.SkipWithError("a key did not reach its line");
  state.counters["scroll_line"] = to;
}
void BM_PageDownAndUpAtDeepestLine(benchmark::State& state) { ScrollAt(state, true, Keys::kPage); }
BENCHMARK(BM_PageDownAndUpAtDeepestLine);
void BM_PageDownAndUpAtTop(benchmark::State& state) { ScrollAt(state, false, Keys::kPage); }
BENCHMARK(BM_PageDownAndUpAtTop);
void BM_DownAndUpAtDeepestLine(benchmark::State& state) { ScrollAt(state, true, Keys::kLine); }
BENCHMARK(BM_DownAndUpAtDeepestLine);
void BM_DownAndUpAtTop(benchmark::State& state) { ScrollAt(state, false, Keys::kLine); }
BENCHMARK(BM_DownAndUpAtTop);
void BM_RedrawInPlaceAtDeepestLine(benchmark::State& state) {
  ScrollAt(state, true, Keys::kInPlace);
}
BENCHMARK(BM_RedrawInPlaceAtDeepestLine);

}  // namespace

BENCHMARK_MAIN();
