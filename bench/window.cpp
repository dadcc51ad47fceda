// What the window costs and how quickly it answers, on a real SDL (the
// display DISPLAY names; SDL_VIDEODRIVER=dummy for a window in memory):
//
//   bench/window_figures.sh            (starts a private Xvfb and runs this)
//   DISPLAY=:N build/release/bench/bench_window
//
// BM_IntroInWindow/<seconds>/<width>/<height> runs the intro in the window
// on the real clock for that many seconds, the window first made that size
// (0 x 0: the size it opened at), then holds Enter: frames_per_second
// counts the pictures the window presented (the virtual PC presents at most
// about 60 times a second), outlines_per_second the intro's own frames.
//
// BM_KeyEventToLatch and BM_KeyEventToPortRead: a second thread puts a key
// event (Enter pressed, then released, in turns) into SDL's queue at a
// moment of its own choosing; the time is from the event entering the queue
// to the port's latch holding its code while the program is in a busy wait
// (as the intro between two frames), and to the first read of the port
// that shows it while the program reads the port in a loop.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/reader_state.h"
#include "intro/intro.h"
#include "machine/machine.h"
#include "machine/pc/machine_scope.h"
#include "machine/pc/virtual_pc.h"
#include "machine/window/window_front_end.h"

namespace {

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PushKey(Uint32 type, SDL_Scancode key) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = key;
  SDL_PushEvent(&event);
}

// One window for every benchmark, opened at first use, as the program
// opens one.
WindowFrontEnd* OpenWindow(benchmark::State& state) {
  static std::string error;
  static std::unique_ptr<WindowFrontEnd> window = [] {
    std::optional<VgaFont> font = VgaFont::Load({}, error);
    return font ? WindowFrontEnd::Open(WindowOptions{}, std::move(*font), error) : nullptr;
  }();
  if (!window) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  window->SetOnWait(nullptr);
  window->SetOnKeysDelivered(nullptr);
  return window.get();
}

void BM_IntroInWindow(benchmark::State& state) {
  const std::uint64_t run_ns = static_cast<std::uint64_t>(state.range(0)) * 1'000'000'000u;
  const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  double frames_per_second = 0, outlines_per_second = 0;
  for (auto _ : state) {
    WindowFrontEnd* window = OpenWindow(state);
    if (!window) return;
    if (width > 0 && height > 0) SDL_SetWindowSize(window->window(), width, height);
    VirtualPc pc(*window);
    MachineScope scope(pc);
    ReaderState = ReaderStateRecord{};
    int presentations_at_start = -1;
    std::uint64_t start_ns = 0, end_ns = 0;
    bool held = false;
    window->SetOnWait([&](VirtualPc& machine) {
      if (machine.GetVideoMode() != GraphicsMode) return;
      const std::uint64_t now = window->Now();
      if (presentations_at_start < 0) {
        presentations_at_start = window->presentations();
        start_ns = now;
      } else if (!held && now - start_ns >= run_ns) {
        end_ns = now;
        frames_per_second = (window->presentations() - presentations_at_start) /
                            (static_cast<double>(end_ns - start_ns) / 1e9);
        outlines_per_second =
            ReaderState.IntroSize / (static_cast<double>(end_ns - start_ns) / 1e9);
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
        held = true;
      }
    });
    RunIntro();
  }
  state.counters["frames_per_second"] = frames_per_second;
  state.counters["outlines_per_second"] = outlines_per_second;
}
BENCHMARK(BM_IntroInWindow)
    ->Args({3, 0, 0})
    ->Args({3, 1920, 1440})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The median and the largest of the times, in microseconds, as counters.
void CountTimes(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["max_us"] = us.back();
}

// A second thread that, on each request, lets 0.2 to 2 ms pass, notes the
// time and puts Enter's press or release in SDL's queue.
class KeyPusher {
 public:
  KeyPusher()
      : thread_([this] {
          std::mt19937 random(1234);
          std::uniform_int_distribution<int> delay_us(200, 2000);
          for (;;) {
            int what;
            while ((what = request_.load()) == 0) std::this_thread::yield();
            if (what == kStop) return;
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            pushed_at_.store(SteadyNs());
            PushKey(what == kPress ? SDL_KEYDOWN : SDL_KEYUP, SDL_SCANCODE_RETURN);
            request_.store(0);
          }
        }) {}
  ~KeyPusher() {
    request_.store(kStop);
    thread_.join();
  }
  void Push(bool press) { request_.store(press ? kPress : kRelease); }
  // Once the event is in the queue: when it was put there.
  std::int64_t PushedAt() {
    while (request_.load() != 0) std::this_thread::yield();
    return pushed_at_.load();
  }

 private:
  static constexpr int kPress = 1, kRelease = 2, kStop = 3;
  std::atomic<int> request_{0};
  std::atomic<std::int64_t> pushed_at_{0};
  std::thread thread_;
};

// The first: while the program is in a busy wait, as the intro is between
// two tests of the port, until the front end has set the port's latch.
void BM_KeyEventToLatch(benchmark::State& state) {
  WindowFrontEnd* window = OpenWindow(state);
  if (!window) return;
  VirtualPc pc(*window);
  MachineScope scope(pc);
  SetCursorPosition(0, 26, 0);  // nothing blinks
  pc.Present(true);
  std::int64_t delivered_at = 0;
  window->SetOnKeysDelivered([&] { delivered_at = SteadyNs(); });
  KeyPusher pusher;
  std::vector<double> us;
  bool press = true;
  for (auto _ : state) {
    delivered_at = 0;
    pusher.Push(press);
    while (delivered_at == 0) BusyWait(1000, 50);  // the intro's pause
    const double seconds = static_cast<double>(delivered_at - pusher.PushedAt()) / 1e9;
    state.SetIterationTime(seconds);
    us.push_back(seconds * 1e6);
    press = !press;
  }
  CountTimes(state, us);
}
BENCHMARK(BM_KeyEventToLatch)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

// The second: the program reads the port in a loop, which after a thousand
// reads in a row lets a millisecond pass at each; until a read shows it.
void BM_KeyEventToPortRead(benchmark::State& state) {
  WindowFrontEnd* window = OpenWindow(state);
  if (!window) return;
  VirtualPc pc(*window);
  MachineScope scope(pc);
  SetCursorPosition(0, 26, 0);  // nothing blinks
  pc.Present(true);
  KeyPusher pusher;
  std::vector<double> us;
  bool press = true;
  for (auto _ : state) {
    const std::uint8_t code = press ? 0x1C : 0x9C;
    pusher.Push(press);
    while (ReadKeyboardPort() != code) {
    }
    const std::int64_t seen_at = SteadyNs();
    const double seconds = static_cast<double>(seen_at - pusher.PushedAt()) / 1e9;
    state.SetIterationTime(seconds);
    us.push_back(seconds * 1e6);
    press = !press;
  }
  CountTimes(state, us);
}
BENCHMARK(BM_KeyEventToPortRead)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
