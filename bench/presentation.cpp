// What one presentation of the text screen costs: the time the screen
// writer takes and the bytes it sends to the terminal, for the first full
// screen (the title screen painted on a cleared terminal) and for a highlight
// move (Right on the title screen), in 24-bit and in 16 colours, and for
// an article scrolled by Down and by PgDn, on terminals with and without
// left and right margins.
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

// An article in a frame like the reading window's: borders on rows 2 to
// 24, lines of prose from column 2 in rows 3 to 23, a blank line now and
// then; `first` is the article line on row 3.
Screen ArticleAt(int first) {
  static constexpr const char* kWords[] = {"la",      "luna",   "cieca",  "rete",  "codice",
                                           "sistema", "linea",  "porta",  "modem", "notte",
                                           "schermo", "parola", "numero", "voce",  "testo"};
  Screen screen{};
  for (int cell = 0; cell < TextCellCount; ++cell) {
    screen[cell * 2] = ' ';
    screen[cell * 2 + 1] = 0x17;
  }
  const auto put = [&](int row, int column, std::uint8_t character, std::uint8_t attribute) {
    screen[TextMemory::OffsetOf(row, column)] = character;
    screen[TextMemory::OffsetOf(row, column) + 1] = attribute;
  };
  for (int row = 2; row <= 24; ++row) {
    put(row, 0, 0xBA, 0x1A);
    put(row, 79, 0xBA, 0x1A);
  }
  for (int row = 3; row <= 23; ++row) {
    const unsigned line = static_cast<unsigned>(first + row - 3);
    if (line % 9 == 4) continue;
    unsigned seed = line * 2654435761u;
    const int length = 30 + static_cast<int>(line * 7 % 46);
    for (int column = 2; column < 2 + length;) {
      seed = seed * 1103515245u + 12345u;
      for (const char* w = kWords[(seed >> 16) % 15]; *w != '\0' && column < 2 + length; ++w)
        put(row, column++, static_cast<std::uint8_t>(*w), 0x17);
      ++column;
    }
  }
  return screen;
}

// Down and Up (range 1: by a line) or PgDn and PgUp (by 8 lines) in turn,
// each key's presentation timed; range 0 says whether the terminal has
// margins.
void BM_ArticleScroll(benchmark::State& state) {
  const bool margins = state.range(0) != 0;
  const int distance = static_cast<int>(state.range(1));
  const OutputStyle style{.utf8 = true, .truecolour = true, .left_right_margins = margins};
  const Screen top = ArticleAt(40), moved = ArticleAt(40 + distance);
  ScreenWriter writer(style);
  std::string out;
  out.reserve(1 << 16);
  writer.Write(top.data(), out);
  std::size_t bytes = 0;
  bool down = true;
  for (auto _ : state) {
    out.clear();
    writer.Write(down ? moved.data() : top.data(), out);
    down = !down;
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(distance == 1 ? "Down" : "PgDn") +
                 (margins ? ", margins" : ", no margins"));
}

BENCHMARK(BM_FirstFullScreen)->Arg(1)->Arg(0);
BENCHMARK(BM_HighlightMove)->Arg(1)->Arg(0);
BENCHMARK(BM_ArticleScroll)->Args({0, 1})->Args({0, 8})->Args({1, 1})->Args({1, 8});

}  // namespace

BENCHMARK_MAIN();
