/*
 * Feeds scripted key events to a virtual PC and moves a virtual clock instead of sleeping.
 * WaitForInput hands over timed events already due, else one on-demand key if a keystroke is
 * wanted, else jumps the clock to the nearer of deadline and next timed event. DeliverDue reads
 * only the front of the timed list, so At must keep it sorted.
 */
#include "machine/pc/scripted_front_end.h"

#include <algorithm>

#include "machine/pc/us_keyboard.h"

void ScriptedFrontEnd::Type(const KeyEvent& press) { typed_.push_back(press); }

void ScriptedFrontEnd::TypeText(std::string_view text) {
  for (const char c : text) Type(PressOfCharacter(static_cast<std::uint8_t>(c)));
}

void ScriptedFrontEnd::At(std::uint64_t time_ns, const KeyEvent& event) {
  // upper_bound lands after equal times, so events set for the same moment arrive in the order
  // they were added.
  const auto later =
      std::upper_bound(timed_.begin(), timed_.end(), time_ns,
                       [](std::uint64_t t, const TimedEvent& timed) { return t < timed.time_ns; });
  timed_.insert(later, TimedEvent{time_ns, event});
}

bool ScriptedFrontEnd::DeliverDue(VirtualPc& pc) {
  bool any = false;
  while (!timed_.empty() && timed_.front().time_ns <= now_) {
    const KeyEvent event = timed_.front().event;
    timed_.erase(timed_.begin());
    pc.DeliverKey(event);
    any = true;
  }
  return any;
}

void ScriptedFrontEnd::WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                                    bool for_keystroke) {
  if (DeliverDue(pc)) return;
  if (for_keystroke) {
    if (typed_.empty() && source_) {
      if (const std::optional<KeyEvent> next = source_()) typed_.push_back(*next);
    }
    if (!typed_.empty()) {
      const KeyEvent event = typed_.front();
      typed_.pop_front();
      pc.DeliverKey(event);
      return;
    }
  }
  std::optional<std::uint64_t> next = deadline;
  if (!timed_.empty())
    next = next ? std::min(*next, timed_.front().time_ns) : timed_.front().time_ns;
  if (!next || *next > time_limit_ns_) throw ScriptEnded{};
  // A deadline already past leaves the clock unchanged, so time never runs backwards.
  now_ = std::max(now_, *next);
  DeliverDue(pc);
}

void ScriptedFrontEnd::Present(const ScreenView& screen) {
  ++presentations_;
  if (on_present_) on_present_(screen);
}

// Delivers nothing itself: timed events the clock passes here stay queued until the next
// WaitForInput.
void ScriptedFrontEnd::ElapseWork() {
  // xorshift32: between 1 and 64 microseconds of the program's own work.
  work_state_ ^= work_state_ << 13;
  work_state_ ^= work_state_ >> 17;
  work_state_ ^= work_state_ << 5;
  now_ += 1'000 * (1 + work_state_ % 64);
}
