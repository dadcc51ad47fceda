// What one presentation of the text screen costs: the time the screen
// writer takes and the bytes it sends to the terminal, for the first full
// screen (the title screen painted on a cleared terminal) and for a highlight
// move (Right on the title screen), in 24-bit and in 16 colours.
//
// The screens are the reader's own, taken from a scripted run.  The bytes
// are what the terminal front end writes in the one write of that
// presentation; the first full screen also carries the clear before it.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"
#include "machine/terminal/screen_writer.h"
#include "machine/terminal/terminal_sequences.h"
#include "shell/main_loop.h"

namespace {

using Screen = std::array<std::uint8_t, TextMemory::DisplayedBytes>;

struct Screens {
  Screen title{};  // the title screen, category 1 highlighted
  Screen right{};  // after Right: category 2 highlighted
};

// Runs the reader on a script (Enter to end the intro, then Right) and keeps
// the text screen as it was before it waited for each key.
Screens TakeScreens() {
  ScriptedFrontEnd script;
  VirtualPc pc(script);
  MachineScope scope(pc);
  Screens screens;
  int keys_read = 0;
  script.At(20 * ScriptedFrontEnd::kMillisecond, PressOf(NamedKey::kEnter));
  script.SetKeySource([&]() -> std::optional<KeyEvent> {
    const ScreenView view = pc.View();
    Screen& shot = keys_read == 0 ? screens.title : screens.right;
    std::copy_n(view.colour_text, shot.size(), shot.begin());
    if (keys_read++ == 0) return PressOf(NamedKey::kRight);
    return std::nullopt;
  });
  try {
    MainLoop();
  } catch (const ScriptEnded&) {
  } catch (const ProgramExit&) {
  }
  return screens;
}

const Screens& TheScreens() {
  static const Screens screens = TakeScreens();
  return screens;
}

OutputStyle StyleOf(const benchmark::State& state) {
  return OutputStyle{.utf8 = true, .truecolour = state.range(0) != 0};
}

void BM_FirstFullScreen(benchmark::State& state) {
  const Screens& screens = TheScreens();
  const OutputStyle style = StyleOf(state);
  std::string out;
  out.reserve(1 << 16);
  for (auto _ : state) {
    ScreenWriter writer(style);
    out.clear();
    out += terminal_sequence::kResetAttributes;
    out += terminal_sequence::kCursorHome;
    out += terminal_sequence::kClearScreen;
    writer.Write(screens.title.data(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.SetLabel(style.truecolour ? "24-bit" : "16 colours");
}

void BM_HighlightMove(benchmark::State& state) {
  const Screens& screens = TheScreens();
  const OutputStyle style = StyleOf(state);
  ScreenWriter showing_title(style);
  std::string out;
  out.reserve(1 << 16);
  showing_title.Write(screens.title.data(), out);
  for (auto _ : state) {
    // A copy of the writer that shows the title screen (4 KB) each time.
    ScreenWriter writer = showing_title;
    out.clear();
    writer.Write(screens.right.data(), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
  state.SetLabel(style.truecolour ? "24-bit" : "16 colours");
}

BENCHMARK(BM_FirstFullScreen)->Arg(1)->Arg(0);
BENCHMARK(BM_HighlightMove)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
