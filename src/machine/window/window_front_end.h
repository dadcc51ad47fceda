// The virtual PC in a window of its own (SDL2): the VGA's picture at 4:3
// and the keyboard as the PC's keyboard controller saw it.
//
//   lunacieca --window [--fullscreen] [--font FILE]...
//
// Keys.  Every physical key sends its make code to port 60h when pressed
// and its break code when released, and a held key repeats both its make
// code and its keystroke; keystrokes carry the character the user's layout
// types (window_keyboard.h).  The window keeps two keys for itself, which
// never reach the PC: F11 switches between window and full screen, F12
// writes the picture as it is, at its native 720 x 400 or 320 x 200, as a
// new PNG file in the user's pictures folder and says where in the window's
// title and on standard error, and for two seconds in a notice at the
// window's bottom left corner (seen in full screen too; never in the
// pictures written).
//
// Time is the monotonic clock.  The picture is drawn when the virtual PC
// presents (while the program runs, once a refresh of the display the
// window is on, as SDL reports its rate, up to the VGA's 70 a second, and
// 60 a second where SDL reports none; always before it blocks), when the
// window changes size or is uncovered, and at every change of the blink
// phase while something on the text screen blinks.  The presentation does
// not wait for the display's vertical blank: that wait would hold up the
// program's busy waits.  Each drawing scales the renderer's native picture
// into the window by `--scale`'s rule through SDL's renderer
// (scaled_picture.h), so
// the window shows exactly what --picture at the window's size writes.
// Closing the window ends the program with status 0, as Esc on the main
// screen does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/pc/first_keys.h"
#include "machine/pc/virtual_pc.h"
#include "machine/render/pixel_renderer.h"
#include "machine/render/vga_font.h"
#include "machine/window/run_in_window.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

class ScaledPicture;
class WindowKeyboard;

// The time between two presentations on a display that refreshes `hz`
// times a second (0 or less: not known): a refresh, but no more than the
// VGA's 70 a second; 60 a second where the rate is not known.
std::uint64_t FrameIntervalForRefreshRate(int hz);

class WindowFrontEnd final : public FrontEnd {
 public:
  // Opens the window.  Nothing (and `error` set to one line) when there is
  // no display or the window cannot be made.
  static std::unique_ptr<WindowFrontEnd> Open(const WindowOptions& options, VgaFont font,
                                              std::string& error);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  std::uint64_t Now() override;
  void WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                    bool for_keystroke) override;
  void Present(const ScreenView& screen) override;
  bool ReportsReleases() const override { return true; }
  std::uint64_t FrameIntervalNs() override { return frame_interval_ns_; }

  // --- for tests and measurements -----------------------------------------
  // Called at the start of every wait, before the window's events are read.
  void SetOnWait(std::function<void(VirtualPc&)> on_wait) { on_wait_ = std::move(on_wait); }
  // Called each time key events have been handed to the machine.
  void SetOnKeysDelivered(std::function<void()> on_keys) { on_keys_ = std::move(on_keys); }
  int presentations() const { return presentations_; }
  // The native picture drawn last.
  const RgbImage& picture() const { return native_; }
  // Reads back what the window shows.  False when the renderer cannot.
  bool ReadWindow(RgbImage& out);
  SDL_Window* window() const { return window_; }
  // The file the last screenshot went to.
  const std::filesystem::path& last_screenshot() const { return last_screenshot_; }

 private:
  WindowFrontEnd(const WindowOptions& options, VgaFont font);

  // Takes the events waiting in SDL's queue, `first` (already taken) at
  // their head, and hands their key events to `pc`.  True if there were any.
  bool TakeEvents(VirtualPc& pc, const SDL_Event* first);
  // Handles an event that is the window's own; false for the others.
  bool HandleWindowEvent(VirtualPc& pc, const SDL_Event& event);
  void TakeScreenshot();
  // Between window and full screen.
  void SwitchFullScreen();
  // Scales the native picture into the window, the notice over it while it
  // is due; false when SDL cannot.
  bool DrawFrame();
  // Draws the frame and shows it.
  void Draw();
  // When the picture next changes by itself (blink); nothing if never.
  std::optional<std::uint64_t> NextBlinkChange() const;
  // Asks SDL how often the window's display refreshes.
  void MeasureRefresh();
  // Sets the window's title for `screen` (the intro's, or the reader's with
  // the place shown), when it changed.
  void UpdateTitle(const ScreenView& screen);

  WindowOptions options_;
  FirstKeys first_keys_;
  VgaFont font_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<ScaledPicture> scaled_;
  // Where the window was before full screen, to go back to.
  int windowed_x_ = 0, windowed_y_ = 0, windowed_width_ = 0, windowed_height_ = 0;
  std::unique_ptr<WindowKeyboard> keyboard_;
  std::vector<KeyEvent> keys_;
  std::function<void(VirtualPc&)> on_wait_;
  std::function<void()> on_keys_;

  std::uint64_t start_ns_ = 0;
  std::uint64_t frame_interval_ns_ = kDefaultFrameIntervalNs;
  bool presented_ = false;
  bool redraw_due_ = false;  // the window changed: draw the picture again
  // What blinks on the screen shown, and when it was drawn.
  bool blinks_ = false;
  bool cursor_blinks_ = false;
  bool characters_blink_ = false;
  std::uint64_t drawn_at_ = 0;
  BlinkPhase phase_;
  RgbImage native_;
  int presentations_ = 0;
  std::filesystem::path last_screenshot_;
  std::optional<std::uint64_t> title_reset_due_;  // the notice in the title goes
  // The title without a notice: the intro's, or the reader's with the place
  // shown.
  std::string title_;
  RgbImage notice_;                          // F12's notice in the window
  std::optional<std::uint64_t> notice_due_;  // when it goes
};
