// Keys a front end types before the user's own: the keys that reach a
// place (place.h), as a person would type them, but at once.
//
// The first key is the Enter that ends the intro, which watches port 60h:
// it is pressed one key interval after the program first waits, and where
// the front end reports releases, released half an interval later.  Each of
// the others is typed when the program waits for a keystroke with an empty
// buffer, pressed and at once released, so none waits for the clock and
// none overflows the keyboard buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "machine/pc/key_event.h"

class VirtualPc;

class FirstKeys {
 public:
  FirstKeys() = default;
  explicit FirstKeys(std::span<const KeyEvent> presses)
      : presses_(presses.begin(), presses.end()) {}

  // Whether any event is still to come.
  bool pending() const { return next_ < presses_.size() || release_due_.has_value(); }

  // Hands `pc` what is due at `now` and returns whether it handed any;
  // `for_keystroke` and `releases` as FrontEnd::WaitForInput and
  // FrontEnd::ReportsReleases say.
  bool Deliver(VirtualPc& pc, std::uint64_t now, bool for_keystroke, bool releases);

  // The time the front end may wait until: `deadline`, or the time of the
  // first key or its release where that comes earlier.
  std::optional<std::uint64_t> Deadline(std::optional<std::uint64_t> deadline) const;

 private:
  std::vector<KeyEvent> presses_;
  std::size_t next_ = 0;
  std::optional<std::uint64_t> first_due_;    // set at the first call
  std::optional<std::uint64_t> release_due_;  // the first key's release
};
