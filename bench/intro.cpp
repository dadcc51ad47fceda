// What the intro costs on a terminal: bytes written per frame in half
// blocks, the writer's time per frame, and how often the virtual PC presents
// the picture while the outlines grow.
//
//   build/release/bench/bench_intro
//
// BM_HalfBlockFrames/<columns>/<rows>/<method> draws the intro's frames
// one after another (banner, then outline n = 2, 3, ... 201 in timer colours)
// and writes the picture after every frame: bytes_per_frame is the mean over
// the 200 frames after the first full paint (first_paint_bytes).
//
// BM_IntroPresentations/<columns>/<rows>/<method>/<seconds> runs the intro
// on the scripted machine for that many virtual seconds and writes the picture at each of
// its presentations, as the terminal front end would: first_picture_bytes
// is what its first presentation (the banner and the first outline on black)
// writes, the rest are counted over the presentations after it.
#include "intro/intro.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "data/reader_state.h"
#include "machine/machine.h"
#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"
#include "machine/terminal/graphics_writer.h"

namespace {

constexpr int kFrames = 200;

// The third argument: 0 half blocks in 256 colours, 1 in true colour, 2
// kitty graphics, 3 sixel (both with cells of 10 x 20 pixels), 4 half blocks
// in the 16 colours.
TerminalGraphics Terminal(const benchmark::State& state) {
  TerminalGraphics t;
  t.columns = static_cast<int>(state.range(0));
  t.rows = static_cast<int>(state.range(1));
  t.truecolour = state.range(2) == 1 || state.range(2) == 2 || state.range(2) == 3;
  t.colours16 = state.range(2) == 4;
  t.kitty = state.range(2) == 2;
  t.sixel = state.range(2) == 3;
  if (t.kitty || t.sixel) {
    t.cell_width_px = 10;
    t.cell_height_px = 20;
  }
  return t;
}

void BM_HalfBlockFrames(benchmark::State& state) {
  const TerminalGraphics terminal = Terminal(state);
  ScriptedFrontEnd front_end;
  VirtualPc pc(front_end);
  pc.SetTimerSeed(0x5A17);
  MachineScope scope(pc);
  std::string out;
  std::size_t first_paint = 0, frame_bytes = 0, max_frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    GraphicsWriter writer;
    SetVideoMode(GraphicsMode);
    out.clear();
    writer.Write(pc.View().graphics, terminal, out);
    first_paint = out.size();
    frame_bytes = 0;
    max_frame = 0;
    state.ResumeTiming();
    for (int n = 2; n < 2 + kFrames; ++n) {
      DrawBanner(BannerOffset, 15);
      DrawOutline(static_cast<std::uint16_t>(n), ReadTimerByte());
      out.clear();
      writer.Write(pc.View().graphics, terminal, out);
      frame_bytes += out.size();
      max_frame = std::max(max_frame, out.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["first_paint_bytes"] = static_cast<double>(first_paint);
  state.counters["bytes_per_frame"] = static_cast<double>(frame_bytes) / kFrames;
  state.counters["max_frame_bytes"] = static_cast<double>(max_frame);
}
BENCHMARK(BM_HalfBlockFrames)
    ->ArgNames({"columns", "rows", "method"})
    ->Args({80, 25, 1})
    ->Args({80, 25, 0})
    ->Args({80, 25, 4})
    ->Args({80, 24, 4})
    ->Args({240, 70, 1})
    ->Args({240, 70, 0})
    ->Args({80, 25, 2})
    ->Args({80, 25, 3})
    ->Unit(benchmark::kMicrosecond);

void BM_IntroPresentations(benchmark::State& state) {
  const TerminalGraphics terminal = Terminal(state);
  const std::uint64_t run_ns = static_cast<std::uint64_t>(state.range(3)) * 1'000'000'000;
  double presentations_per_second = 0, frames_per_second = 0, bytes_per_presentation = 0,
         bytes_per_second = 0, first_picture_bytes = 0;
  for (auto _ : state) {
    ReaderState = ReaderStateRecord{};
    ScriptedFrontEnd front_end;
    VirtualPc pc(front_end);
    pc.SetTimerSeed(0x5A17);
    MachineScope scope(pc);
    GraphicsWriter writer;
    std::string out;
    std::size_t bytes = 0;
    int graphics_presentations = 0;
    std::uint64_t first = 0, last = 0;
    front_end.SetOnPresent([&](const ScreenView& view) {
      if (view.video_mode != GraphicsMode) return;
      out.clear();
      writer.Write(view.graphics, terminal, out);
      // The first presentation paints everything; count the intro's frames.
      if (graphics_presentations++ == 0) {
        first = front_end.Now();
        first_picture_bytes = static_cast<double>(out.size());
      } else {
        bytes += out.size();
        last = front_end.Now();
      }
    });
    front_end.At(run_ns, PressOf(NamedKey::kEnter));
    try {
      RunIntro();
    } catch (const ScriptEnded&) {
    }
    const double seconds = static_cast<double>(last - first) / 1e9;
    presentations_per_second = (graphics_presentations - 1) / seconds;
    frames_per_second = (ReaderState.IntroSize - 1) / (static_cast<double>(run_ns) / 1e9);
    bytes_per_presentation = static_cast<double>(bytes) / (graphics_presentations - 1);
    bytes_per_second = static_cast<double>(bytes) / seconds;
  }
  state.counters["presentations_per_s"] = presentations_per_second;
  state.counters["frames_per_s"] = frames_per_second;
  state.counters["bytes_per_presentation"] = bytes_per_presentation;
  state.counters["bytes_per_s"] = bytes_per_second;
  state.counters["first_picture_bytes"] = first_picture_bytes;
}
BENCHMARK(BM_IntroPresentations)
    ->ArgNames({"columns", "rows", "method", "seconds"})
    ->Args({80, 25, 1, 1})
    ->Args({80, 25, 1, 10})
    ->Args({80, 25, 0, 10})
    ->Args({80, 25, 4, 10})
    ->Args({80, 24, 4, 10})
    ->Args({80, 24, 0, 10})
    ->Args({240, 70, 1, 1})
    ->Args({240, 70, 1, 10})
    ->Args({240, 70, 0, 10})
    ->Args({80, 25, 2, 10})
    ->Args({80, 25, 3, 1})
    ->Args({120, 40, 1, 1})
    ->Args({120, 40, 0, 1})
    ->Args({120, 40, 2, 1})
    ->Args({120, 40, 3, 1})
    ->Args({200, 60, 1, 10})
    ->Args({200, 60, 0, 10})
    ->Args({200, 60, 2, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
