// The interface every front end implements: what the virtual PC asks of
// the place it runs in (the terminal, a window, a web page, a script).
//
// A front end gives the machine its clock, delivers key events to it and
// shows the screen when the machine presents.  The virtual PC decides when
// to present (virtual_pc.h); a front end decides how.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/machine.h"

class VirtualPc;

// The shortest time between two presentations while the program runs,
// unless the front end says otherwise: 60 a second.
inline constexpr std::uint64_t kDefaultFrameIntervalNs = 1'000'000'000 / 60;

// The screen state a front end shows.
struct ScreenView {
  std::uint8_t video_mode;
  // The text memories: of each, the displayed TextMemory::DisplayedBytes
  // are the screen (the rest may not be filled yet; see virtual_pc.h).
  const std::uint8_t* colour_text;
  const std::uint8_t* mono_text;
  const std::uint8_t* graphics;  // 65,536 bytes
  std::uint8_t cursor_row;
  std::uint8_t cursor_column;

  // The text memory the adapter displays in the current mode.
  const std::uint8_t* displayed_text() const {
    return video_mode == MonoTextMode ? mono_text : colour_text;
  }
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The machine's clock in nanoseconds.
  virtual std::uint64_t Now() = 0;

  // Hands every key event that is due to `pc.DeliverKey` and returns.  If
  // none is due, waits for the first one, but not past `deadline` (on the
  // machine's clock); with no deadline it waits as long as it takes.
  // `for_keystroke` tells that the program is blocked reading the keyboard
  // buffer (the scripted front end hands out its keys typed on demand only
  // then).
  virtual void WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                            bool for_keystroke) = 0;

  // Shows the screen.  Called when the program waits and something changed.
  virtual void Present(const ScreenView& screen) = 0;

  // Whether the front end reports key releases.  When it does not, the
  // machine sends a key's release code to port 60h on its own, a fixed time
  // after the last press.
  virtual bool ReportsReleases() const { return false; }

  // The time from one presentation to the next while the program keeps the
  // screen changing: a frame of the display, where the front end knows it.
  virtual std::uint64_t FrameIntervalNs() { return kDefaultFrameIntervalNs; }

  // Whether a presentation the program does not wait on should be made now.
  // A front end whose output is still queued says no; the machine tries
  // again a frame later, and always presents before the program blocks.
  virtual bool ReadyToPresent() { return true; }

  // Time the program's own work takes between two timer reads.  The real
  // clock needs none; a virtual clock may add some so that timer bytes vary.
  virtual void ElapseWork() {}
};
