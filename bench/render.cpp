// What the pixel renderer costs: one full text screen (the title screen,
// 720 x 400) and one intro frame (320 x 200), at native size and scaled to
// 4:3 in a 1280 x 960 picture.
//
//   build/release/bench/bench_render
//
// BM_RenderText and BM_RenderGraphics draw the native picture;
// BM_RenderTextScaled and BM_RenderGraphicsScaled draw it and scale it, as
// a window of 1280 x 960 would show it.  The screens come from the reader
// on the scripted machine; the fonts from the console-font folders.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"
#include "machine/render/pixel_renderer.h"
#include "shell/main_loop.h"

namespace {

constexpr std::uint64_t kMs = ScriptedFrontEnd::kMillisecond;

struct Screens {
  std::optional<VgaFont> font;
  std::string error;
  std::vector<std::uint8_t> text;      // the title screen's colour text memory
  std::vector<std::uint8_t> graphics;  // the intro's plane after 0.5 s
};

// Runs the reader until the script ends and keeps the screen memories.
void RunReader(bool intro_enter, Screens& s) {
  ScriptedFrontEnd script;
  VirtualPc pc(script);
  MachineScope scope(pc);
  pc.SetTimerSeed(0x5A17);
  if (intro_enter) {
    script.At(20 * kMs, PressOf(NamedKey::kEnter));
  } else {
    script.SetTimeLimit(500 * kMs);
  }
  try {
    MainLoop();
  } catch (const ScriptEnded&) {
  } catch (const ProgramExit&) {
  }
  const ScreenView v = pc.View();
  if (intro_enter) {
    s.text.assign(v.colour_text, v.colour_text + TextMemory::Size);
  } else {
    s.graphics.assign(v.graphics, v.graphics + 65536);
  }
}

const Screens& TheScreens() {
  static const Screens screens = [] {
    Screens s;
    s.font = VgaFont::Load({}, s.error);
    RunReader(true, s);
    RunReader(false, s);
    return s;
  }();
  return screens;
}

ScreenView ViewOf(const Screens& s, bool graphics) {
  return ScreenView{graphics ? GraphicsMode : ColourTextMode,
                    s.text.data(),
                    s.text.data(),
                    s.graphics.data(),
                    26,
                    0};
}

void Render(benchmark::State& state, bool graphics, bool scaled) {
  const Screens& s = TheScreens();
  if (!s.font) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const ScreenView view = ViewOf(s, graphics);
  RgbImage native, out;
  for (auto _ : state) {
    RenderScreen(view, *s.font, BlinkPhase{}, native);
    if (scaled) ScaleToFourThree(native, 1280, 960, out);
    benchmark::DoNotOptimize(native.pixels.data());
    benchmark::DoNotOptimize(out.pixels.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RenderText(benchmark::State& state) { Render(state, false, false); }
void BM_RenderGraphics(benchmark::State& state) { Render(state, true, false); }
void BM_RenderTextScaled(benchmark::State& state) { Render(state, false, true); }
void BM_RenderGraphicsScaled(benchmark::State& state) { Render(state, true, true); }

BENCHMARK(BM_RenderText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderGraphics)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderTextScaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderGraphicsScaled)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
