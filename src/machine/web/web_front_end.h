// The web page's front end: the virtual PC in a browser tab.
//
// The module runs on the page's only thread.  Whenever the program waits
// (for a keystroke, in a busy wait, on port 60h) the front end gives the
// thread back to the browser through lc_page_wait, which Asyncify turns into
// an unwind of the module and a resumption at the same place once a key
// event arrives or the wait's time is over.  So the reader's code keeps
// waiting as it did on the PC and the page stays responsive.
//
// Keys: page.js queues the browser's keydown and keyup events; the front end
// turns each into the PC keyboard's make or break code and BIOS keystroke
// (browser_keys.h), with real releases.
//
// Picture: the pixel renderer draws the screen at its native size (720 x 400
// or 320 x 200) as RGBA into the page's canvas; the page scales it to 4:3.
//
// Text: whenever the characters of a text screen change, the page gets its
// 25 rows as text (code page 437 as Unicode), which it lays over the picture
// for selecting, copying and screen readers; a graphics screen has none.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/pc/first_keys.h"
#include "machine/pc/virtual_pc.h"
#include "machine/render/pixel_renderer.h"
#include "machine/render/vga_font.h"

// Where the page puts the issue's article files in the module's file system
// before the program starts.
inline constexpr const char* kWebIssueFolder = "/issue";

// Places (place.h) on the page: the keys that reach the place its address
// asks for, typed before the user's, and what tells the place the reader
// shows, which the page puts in its address.
struct WebPlaces {
  std::vector<KeyEvent> first_keys;
  // Sets `place` to the place shown as written (F32:120) and `title` to its
  // title in the menus; both empty while no article is shown.
  void (*shown)(std::string& place, std::string& title) = nullptr;
};

class WebFrontEnd final : public FrontEnd {
 public:
  WebFrontEnd(VgaFont font, const WebPlaces& places)
      : font_(std::move(font)), first_keys_(places.first_keys), shown_place_(places.shown) {}

  std::uint64_t Now() override;
  void WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                    bool for_keystroke) override;
  void Present(const ScreenView& screen) override;
  bool ReportsReleases() const override { return true; }

 private:
  // Hands every key event the page has queued to `pc`; true if there was
  // one.
  bool DeliverQueued(VirtualPc& pc);
  // Draws `screen` as the VGA shows it now (in the blink phase of now).
  void Draw(const ScreenView& screen);
  // Hands the page the rows of `screen` as text if they differ from the
  // last it was given.
  void SendText(const ScreenView& screen);
  // Tells the page the place the reader shows, when it changed.
  void SendPlace();
  // When the blink phase of what the screen shows next changes; nothing when
  // nothing on it blinks.
  std::optional<std::uint64_t> NextBlinkChange(std::uint64_t now) const;

  VgaFont font_;
  bool blinking_characters_ = false;
  bool cursor_shown_ = false;
  RgbImage picture_;
  std::vector<std::uint8_t> rgba_;
  // The cells the page's text was made from; none while it shows graphics.
  bool text_sent_ = false;
  std::array<std::uint8_t, TextMemory::DisplayedBytes> sent_cells_{};
  std::string rows_;
  FirstKeys first_keys_;
  void (*shown_place_)(std::string& place, std::string& title);
  std::string place_, title_;
  bool place_sent_ = false;
};

// Runs `program` on the virtual PC in the page, with the article files in
// kWebIssueFolder and the glyphs taken from `fonts` (best first); tells the
// page when it ends and returns the exit code.  When the fonts cannot be
// loaded the page is told why and the result is 1.
int RunInBrowser(void (*program)(), std::span<const std::filesystem::path> fonts,
                 const WebPlaces& places = {});
