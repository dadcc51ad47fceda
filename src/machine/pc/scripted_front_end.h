// A front end that plays a script of key events on a virtual clock.
//
// Keys come in two kinds.  Keys "typed on demand" arrive one at a time,
// whenever the program waits for a keystroke with an empty buffer, as a
// patient user would type them.  Timed keys arrive at a fixed time on the
// virtual clock, whatever the program is doing then, which is how a test
// presses Enter during the intro or types digits while lamps are shown.
//
// The clock moves only when the program waits: a busy wait, a poll of port
// 60h or a wait for a key moves it forward to the next event or deadline, at
// once.  When the program waits for a key and nothing is left to type, the
// run ends with ScriptEnded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/pc/key_event.h"
#include "machine/pc/virtual_pc.h"

// Thrown when the program waits for input that the script will never give.
struct ScriptEnded {};

class ScriptedFrontEnd : public FrontEnd {
 public:
  static constexpr std::uint64_t kMillisecond = 1'000'000;
  // A run whose virtual clock passes this ends with ScriptEnded, so that a
  // program waiting for an event that never comes cannot hang a test.
  static constexpr std::uint64_t kDefaultTimeLimitNs = 3'600'000 * kMillisecond;

  // A key typed on demand.
  void Type(const KeyEvent& press);
  // Each character typed on demand, as the US keyboard types it.
  void TypeText(std::string_view text);
  // A key event at a fixed time on the virtual clock.
  void At(std::uint64_t time_ns, const KeyEvent& event);
  // Asked for the next key to type on demand once the typed list is empty;
  // returning nothing ends the run at that wait.
  void SetKeySource(std::function<std::optional<KeyEvent>()> source) {
    source_ = std::move(source);
  }
  // Called at every presentation with what the screen shows.
  void SetOnPresent(std::function<void(const ScreenView&)> on_present) {
    on_present_ = std::move(on_present);
  }
  void SetReportsReleases(bool reports) { reports_releases_ = reports; }
  void SetTimeLimit(std::uint64_t limit_ns) { time_limit_ns_ = limit_ns; }

  int presentations() const { return presentations_; }
  bool has_pending_keys() const { return !typed_.empty() || !timed_.empty(); }

  std::uint64_t Now() override { return now_; }
  void WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                    bool for_keystroke) override;
  void Present(const ScreenView& screen) override;
  bool ReportsReleases() const override { return reports_releases_; }
  void ElapseWork() override;

 private:
  struct TimedEvent {
    std::uint64_t time_ns;
    KeyEvent event;
  };
  bool DeliverDue(VirtualPc& pc);

  std::uint64_t now_ = 0;
  std::deque<KeyEvent> typed_;
  std::vector<TimedEvent> timed_;  // kept in order of time
  std::function<std::optional<KeyEvent>()> source_;
  std::function<void(const ScreenView&)> on_present_;
  bool reports_releases_ = false;
  std::uint64_t time_limit_ns_ = kDefaultTimeLimitNs;
  // The small pseudo-random time that the program's work takes between two
  // timer reads, so that timer bytes vary but repeat from run to run.
  std::uint32_t work_state_ = 0x2545F491;
  int presentations_ = 0;
};
