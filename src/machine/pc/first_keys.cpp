/*
 * Feeds queued presses to the virtual PC: the first after a timed wait, its release after a hold,
 * later ones one per call that asks for a keystroke. Deadline caps a caller's wait at the next
 * timed step.
 */
#include "machine/pc/first_keys.h"

#include <algorithm>

#include "machine/pc/key_names.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"

bool FirstKeys::Deliver(VirtualPc& pc, std::uint64_t now, bool for_keystroke, bool releases) {
  if (!pending()) return false;
  if (next_ == 0) {
    // Set once, so repeated polling does not push the first press back.
    if (!first_due_) first_due_ = now + kKeyIntervalNs;
    if (now < *first_due_) return false;
    pc.DeliverKey(presses_[0]);
    if (releases) release_due_ = now + kKeyHoldNs;
    next_ = 1;
    return true;
  }
  if (release_due_) {
    // Due, or the program asks for a keystroke before it is.
    if (now < *release_due_ && !for_keystroke) return false;
    // This call delivers no press; the next one takes another call.
    pc.DeliverKey(ReleaseOf(presses_[0]));
    release_due_.reset();
    return true;
  }
  if (!for_keystroke || next_ >= presses_.size()) return false;
  const KeyEvent press = presses_[next_++];
  pc.DeliverKey(press);
  if (releases) pc.DeliverKey(ReleaseOf(press));
  return true;
}

std::optional<std::uint64_t> FirstKeys::Deadline(std::optional<std::uint64_t> deadline) const {
  std::optional<std::uint64_t> due;
  // Empty until Deliver has started the wait; the caller's deadline then stands.
  if (next_ == 0 && !presses_.empty()) due = first_due_;
  if (release_due_) due = release_due_;
  if (!due) return deadline;
  return deadline ? std::min(*deadline, *due) : *due;
}
