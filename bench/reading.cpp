// What reading costs a user, from key to terminal: one PgDn in a 50,000-byte
// article of short lines, and one Down in an open list of titles, each with
// the presentation that follows it (the screen writer's bytes for the
// terminal).  The reader runs whole, through its main loop, on the scripted
// machine; the time per key is the reader's work on the key (dispatch,
// redraw from byte 0 of the buffer) plus building the presentation.
//
// PgDn is measured at the top of the article and at the deepest page PgDn
// reaches; the keys alternate PgDn and PgUp there, so that every key redraws
// a full page, and the figures are per key.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "article/article.h"
#include "data/reader_state.h"
#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"
#include "machine/terminal/screen_writer.h"
#include "shell/main_loop.h"

namespace {

constexpr int kMeasuredKeys = 200;

// A folder with F11.lc: 50,000 bytes of short lines ending in the end mark.
// Each line carries its number and a different stretch of a sentence, so
// that a scrolled page differs from the one before in most of its cells, as
// a page of prose does.
struct Fixture {
  std::filesystem::path directory;
  int line_ends = 0;

  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lunacieca-bench-XXXXXX").string();
    directory = ::mkdtemp(pattern.data());
    const std::string prose =
        "Nel mezzo del cammin di una rivista elettronica ci ritrovammo in una BBS oscura. ";
    std::string text;
    for (int n = 0;; ++n) {
      const std::size_t from = static_cast<std::size_t>(n) * 7 % prose.size();
      const std::string words = (prose + prose).substr(from, 12 + n % 17);
      const std::string line = "Riga " + std::to_string(n) + " " + words + "\r\n";
      if (text.size() + line.size() >= ArticleBufferSize) break;
      text += line;
      ++line_ends;
    }
    text.resize(ArticleBufferSize - 1, 'x');
    text += static_cast<char>(EndMark);
    std::ofstream(directory / "F11.lc", std::ios::binary) << text;
  }
  ~Fixture() { std::filesystem::remove_all(directory); }
};

const Fixture& TheFixture() {
  static const Fixture fixture;
  return fixture;
}

// Runs the reader: `lead` keys typed first, then kMeasuredKeys alternating
// `forth` and `back`, timed from the first of them to the wait after the
// last, with the bytes of every presentation in between counted.
void RunKeys(benchmark::State& state, std::vector<KeyEvent> lead, KeyEvent forth, KeyEvent back) {
  const Fixture& fixture = TheFixture();
  const OutputStyle style{.utf8 = true, .truecolour = true};
  std::uint64_t bytes = 0;
  double total_seconds = 0;
  for (auto _ : state) {
    ScriptedFrontEnd script;
    VirtualPc pc(script);
    MachineScope scope(pc);
    pc.SetDirectory(fixture.directory);
    ReaderState = ReaderStateRecord{};
    ScreenWriter writer(style);
    std::string out;
    bool measuring = false;
    std::uint64_t run_bytes = 0;
    script.SetOnPresent([&](const ScreenView& view) {
      out.clear();
      writer.Write(view.colour_text, out);
      if (measuring) run_bytes += out.size();
    });
    std::size_t next = 0;
    int measured = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point end;
    script.At(20 * ScriptedFrontEnd::kMillisecond, PressOf(NamedKey::kEnter));
    script.SetKeySource([&]() -> std::optional<KeyEvent> {
      if (next < lead.size()) return lead[next++];
      if (measured == 0) {
        measuring = true;
        start = std::chrono::steady_clock::now();
      }
      if (measured == kMeasuredKeys) {
        end = std::chrono::steady_clock::now();
        return std::nullopt;
      }
      return measured++ % 2 == 0 ? forth : back;
    });
    try {
      MainLoop();
    } catch (const ScriptEnded&) {
    } catch (const ProgramExit&) {
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    total_seconds += seconds;
    state.SetIterationTime(seconds);
    bytes = run_bytes;
  }
  // The time reported is for kMeasuredKeys keys; this is per key.
  state.counters["us_per_key"] =
      total_seconds * 1e6 / (static_cast<double>(state.iterations()) * kMeasuredKeys);
  state.counters["bytes_per_key"] = static_cast<double>(bytes) / kMeasuredKeys;
}

void BM_PageDownAtTheTop(benchmark::State& state) {
  // Enter opens category 1, Enter reads F11.lc.
  RunKeys(state, {PressOf(NamedKey::kEnter), PressOf(NamedKey::kEnter)},
          PressOf(NamedKey::kPageDown), PressOf(NamedKey::kPageUp));
}

void BM_PageDownAtTheDeepestPage(benchmark::State& state) {
  // PgDn stops at the page whose 20 lines reach the end: from line
  // 8k with 8k + 20 > line ends; the measured PgDn goes there from 8 lines
  // above.
  const int pages = (TheFixture().line_ends - 20) / 8;
  std::vector<KeyEvent> lead{PressOf(NamedKey::kEnter), PressOf(NamedKey::kEnter)};
  for (int i = 0; i < pages; ++i) lead.push_back(PressOf(NamedKey::kPageDown));
  RunKeys(state, lead, PressOf(NamedKey::kPageDown), PressOf(NamedKey::kPageUp));
  state.counters["scroll_line"] = 8.0 * (pages + 1);
}

void BM_DownInAList(benchmark::State& state) {
  // Enter opens category 1's list over the title screen; Down and Up move
  // the selection between its first two titles.
  RunKeys(state, {PressOf(NamedKey::kEnter)}, PressOf(NamedKey::kDown), PressOf(NamedKey::kUp));
}

BENCHMARK(BM_PageDownAtTheTop)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDownAtTheDeepestPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownInAList)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
