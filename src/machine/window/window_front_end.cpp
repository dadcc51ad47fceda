#include "machine/window/window_front_end.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "files/quoted_name.h"
#include "machine/pc/monotonic_clock.h"
#include "machine/pc/pc_keyboard.h"
#include "machine/render/notice_picture.h"
#include "machine/render/png_writer.h"
#include "machine/window/lost_display.h"
#include "machine/window/pictures_folder.h"
#include "machine/window/scaled_picture.h"
#include "machine/window/sdl_library.h"
#include "machine/window/window_keyboard.h"
#include "text/cp437.h"
#include "text/messages.h"

namespace {

constexpr const char kTitle[] = "LUNA CIECA III";

// The title during the intro, in the user's language, as the terminal's:
// the key that ends it first.
const char* IntroTitle() { return text::OnScreen("Press Enter — LUNA CIECA III"); }

// `utf8` in the PC's own letters, for a notice drawn in its font (the
// translations' accented letters are there); '?' for a character it has
// not.
std::string AsCp437(std::string_view utf8) {
  std::string out;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8(utf8.data() + at, utf8.size() - at, code_point);
    const int byte = length == 0 ? -1 : UnicodeToCp437(code_point);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    at += length == 0 ? 1 : length;
  }
  return out;
}
// The window's class (X11) and application id (Wayland), by which docks
// and task bars group the window with the desktop entry lunacieca.desktop
// (its StartupWMClass); SDL would take the VGA program's file name.
constexpr const char kWindowClass[] = "lunacieca";
constexpr std::uint64_t kNsPerMs = 1'000'000;
// How long a notice stays in the window's title, and in the window.
constexpr std::uint64_t kNoticeNs = 5'000 * kNsPerMs;
constexpr std::uint64_t kWindowNoticeNs = 2'000 * kNsPerMs;
// The smallest window, where the text is still legible.
constexpr int kSmallestWidth = 360;
constexpr int kSmallestHeight = 270;
// The most pictures a second the VGA sent the monitor (70 Hz in its text
// modes and in mode 13h).
constexpr int kVgaRefreshHz = 70;
// The keys the window keeps for itself.
constexpr SDL_Scancode kFullscreenKey = SDL_SCANCODE_F11;
constexpr SDL_Scancode kScreenshotKey = SDL_SCANCODE_F12;
constexpr const char kScreenshotStem[] = "lunacieca";

void SleepNs(std::uint64_t ns) {
  timespec left{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The first window: the text picture's place by `rule` in nine tenths of
// the desktop.
void FirstWindowSize(ScaleRule rule, int& width, int& height) {
  width = FourThreeWidth(kTextPictureWidth, kTextPictureHeight);
  height = FourThreeHeight(kTextPictureWidth, kTextPictureHeight);
  SDL_Rect usable{};
  if (Sdl().SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  // Room for the window's frame and title.
  const int room_w = usable.w * 9 / 10;
  const int room_h = usable.h * 9 / 10;
  const PicturePlace place = FourThreePlace(kTextPictureWidth, kTextPictureHeight,
                                            std::max(room_w, 4), std::max(room_h, 3), rule);
  if (place.width > 0 && place.height > 0) {
    width = place.width;
    height = place.height;
  }
}

// Whether anything blinks on `screen`: the cursor on the 25 rows, or a
// character with attribute bit 7, in a text mode.
void BlinkersOf(const ScreenView& screen, bool& cursor, bool& characters) {
  cursor = characters = false;
  if (IsGraphicsMode(screen.video_mode)) return;
  cursor = screen.cursor_row < TextRows && screen.cursor_column < TextColumns;
  const std::uint8_t* text = screen.displayed_text();
  for (std::uint32_t i = 1; i < TextMemory::DisplayedBytes; i += 2) {
    if (text[i] & 0x80) {
      characters = true;
      return;
    }
  }
}

// The first time after `ns` at which a blink cycle of `cycle` turns.
std::uint64_t NextTurn(std::uint64_t ns, std::uint64_t cycle) {
  const std::uint64_t half = cycle / 2;
  return (ns / half + 1) * half;
}

}  // namespace

std::uint64_t FrameIntervalForRefreshRate(int hz) {
  if (hz <= 0) return kDefaultFrameIntervalNs;
  return 1'000'000'000 / static_cast<std::uint64_t>(std::min(hz, kVgaRefreshHz));
}

WindowFrontEnd::WindowFrontEnd(const WindowOptions& options, VgaFont font)
    : options_(options),
      first_keys_(options.first_keys),
      font_(std::move(font)),
      keyboard_(std::make_unique<WindowKeyboard>()) {}

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::Open(const WindowOptions& options, VgaFont font,
                                                     std::string& error) {
  if (LoadSdl(error) == nullptr) return nullptr;
  // The default action of signals stays: SDL would turn them into a quit.
  Sdl().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Keep the desktop's compositor; the reader is no game.
  Sdl().SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SDL's software renderer draws straight into the window's shared
  // memory, with the arithmetic of ScaleToFourThree; a GL driver would add
  // its own libraries (some 90 MB resident in Mesa's software GL) and cost
  // more per frame.  SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in
  // the environment still choose.
  Sdl().SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  Sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL would fall back on a window nobody sees, or take over the console,
  // when there is no display: unless the user names a driver, only the
  // drivers of the displays named in the environment.
  const char* named_driver = std::getenv("SDL_VIDEODRIVER");
  const bool driver_named = named_driver != nullptr && named_driver[0] != '\0';
  const char* x_display = std::getenv("DISPLAY");
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  const bool has_x = x_display != nullptr && x_display[0] != '\0';
  const bool has_wayland = wayland_display != nullptr && wayland_display[0] != '\0';
  if (!driver_named) {
    if (!has_x && !has_wayland) {
      error = _("cannot open a window: no display (DISPLAY is not set)");
      return nullptr;
    }
    const char* drivers = has_x && has_wayland ? "x11,wayland" : has_x ? "x11" : "wayland";
    Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  }
  if (has_x && (!driver_named || std::strcmp(named_driver, "x11") == 0)) {
    WatchForLostDisplay(x_display);
  }
  // Read by SDL's video drivers as they start; one the user set stays.
  ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
  if (Sdl().SDL_Init(SDL_INIT_VIDEO) != 0) {
    if (driver_named) {
      error = text::Filled(_("cannot open a window: %s"), {Sdl().SDL_GetError()});
    } else {
      error = text::Filled(_("cannot open a window on display %s"),
                           {files::ShownName(has_x ? x_display : wayland_display)});
    }
    // What SDL set up on the way (its D-Bus connection) goes again.
    Sdl().SDL_Quit();
    return nullptr;
  }
  std::unique_ptr<WindowFrontEnd> front_end(new WindowFrontEnd(options, std::move(font)));
  int width = 0, height = 0;
  FirstWindowSize(options.scale, width, height);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  front_end->window_ = Sdl().SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (front_end->window_ == nullptr) {
    error = text::Filled(_("cannot open a window: %s"), {Sdl().SDL_GetError()});
    return nullptr;
  }
  Sdl().SDL_SetWindowMinimumSize(front_end->window_, kSmallestWidth, kSmallestHeight);
  // Until it is first in a window: centred at its first size.
  front_end->windowed_x_ = front_end->windowed_y_ = SDL_WINDOWPOS_CENTERED;
  front_end->windowed_width_ = width;
  front_end->windowed_height_ = height;
  // In full screen as F11 puts it there, so that the window is the screen's
  // size also where no window manager makes it so.
  if (options.fullscreen) front_end->SwitchFullScreen();
  front_end->renderer_ = Sdl().SDL_CreateRenderer(front_end->window_, -1, 0);
  if (front_end->renderer_ == nullptr) {
    front_end->renderer_ = Sdl().SDL_CreateRenderer(front_end->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (front_end->renderer_ == nullptr) {
    error = text::Filled(_("cannot draw in the window: %s"), {Sdl().SDL_GetError()});
    return nullptr;
  }
  // Textures of the window's own format, which SDL copies without
  // converting; 32 bits, which its bilinear scaling needs.
  Uint32 format = Sdl().SDL_GetWindowPixelFormat(front_end->window_);
  if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_ALPHA(format)) {
    format = SDL_PIXELFORMAT_RGB888;
  }
  front_end->scaled_ = std::make_unique<ScaledPicture>(front_end->renderer_, format);
  front_end->start_ns_ = MonotonicNs();
  front_end->MeasureRefresh();
  // Black until the program first presents.
  Sdl().SDL_SetRenderDrawColor(front_end->renderer_, 0, 0, 0, 255);
  Sdl().SDL_RenderClear(front_end->renderer_);
  Sdl().SDL_RenderPresent(front_end->renderer_);
  return front_end;
}

WindowFrontEnd::~WindowFrontEnd() {
  scaled_.reset();
  if (renderer_ != nullptr) Sdl().SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) Sdl().SDL_DestroyWindow(window_);
  Sdl().SDL_Quit();
}

std::uint64_t WindowFrontEnd::Now() { return MonotonicNs() - start_ns_; }

void WindowFrontEnd::WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                                  bool for_keystroke) {
  if (on_wait_) on_wait_(pc);
  if (first_keys_.Deliver(pc, Now(), for_keystroke, ReportsReleases())) return;
  deadline = first_keys_.Deadline(deadline);
  for (;;) {
    if (TakeEvents(pc, nullptr)) return;
    const std::uint64_t now = Now();
    if (title_reset_due_ && now >= *title_reset_due_) {
      Sdl().SDL_SetWindowTitle(window_, title_.c_str());
      title_reset_due_.reset();
    }
    if (notice_due_ && now >= *notice_due_) {
      notice_due_.reset();
      Draw();
    }
    const std::optional<std::uint64_t> blink = NextBlinkChange();
    if (blink && now >= *blink) {
      pc.Present(true);
      continue;
    }
    if (deadline && now >= *deadline) return;

    std::optional<std::uint64_t> wake = deadline;
    for (const std::optional<std::uint64_t>& other : {blink, title_reset_due_, notice_due_}) {
      if (other) wake = wake ? std::min(*wake, *other) : *other;
    }
    SDL_Event event;
    if (!wake) {
      if (Sdl().SDL_WaitEvent(&event) == 1 && TakeEvents(pc, &event)) return;
      continue;
    }
    const std::uint64_t left = *wake - now;
    if (left < kNsPerMs) {
      // SDL waits in whole milliseconds; a shorter wait is a sleep.
      SleepNs(left);
      continue;
    }
    if (Sdl().SDL_WaitEventTimeout(
            &event, static_cast<int>(std::min<std::uint64_t>(left / kNsPerMs, 1'000'000))) == 1 &&
        TakeEvents(pc, &event)) {
      return;
    }
  }
}

bool WindowFrontEnd::TakeEvents(VirtualPc& pc, const SDL_Event* first) {
  keys_.clear();
  SDL_Event event;
  if (first != nullptr) {
    event = *first;
  } else if (Sdl().SDL_PollEvent(&event) != 1) {
    return false;
  }
  do {
    if (!HandleWindowEvent(pc, event)) keyboard_->Feed(event, keys_);
  } while (Sdl().SDL_PollEvent(&event) == 1);
  keyboard_->Flush(keys_);
  // Once for all the window's changes of the batch (a resize sends many).
  if (redraw_due_) Draw();
  redraw_due_ = false;
  for (const KeyEvent& key : keys_) pc.DeliverKey(key);
  if (keys_.empty()) return false;
  if (on_keys_) on_keys_();
  return true;
}

bool WindowFrontEnd::HandleWindowEvent(VirtualPc& /*pc*/, const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // Closing the window ends the program as Esc on the main screen does.
      throw ProgramExit{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:  // the window manager's close, as above
          throw ProgramExit{0};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          redraw_due_ = presented_;
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // moved to another display
          MeasureRefresh();
          break;
        default:
          break;
      }
      return true;
    case SDL_DISPLAYEVENT:  // a display's mode changed, or one came or went
      MeasureRefresh();
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode key = event.key.keysym.scancode;
      if (key != kFullscreenKey && key != kScreenshotKey) return false;
      keyboard_->Flush(keys_);
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        if (key == kFullscreenKey) {
          SwitchFullScreen();
        } else {
          TakeScreenshot();
        }
      }
      return true;
    }
    default:
      return false;
  }
}

void WindowFrontEnd::Present(const ScreenView& screen) {
  UpdateTitle(screen);
  bool cursor = false, characters = false;
  BlinkersOf(screen, cursor, characters);
  blinks_ = cursor || characters;
  drawn_at_ = Now();
  phase_ = BlinkPhaseAt(drawn_at_);
  RenderScreen(screen, font_, phase_, native_);
  scaled_->Take(native_);
  presented_ = true;
  ++presentations_;
  cursor_blinks_ = cursor;
  characters_blink_ = characters;
  Draw();
}

void WindowFrontEnd::UpdateTitle(const ScreenView& screen) {
  std::string title = screen.video_mode == GraphicsMode ? IntroTitle() : kTitle;
  if (screen.video_mode != GraphicsMode && options_.shown_place != nullptr) {
    // The place of the article read, to be given to someone or opened
    // again with --read.
    std::string place;
    options_.shown_place(place);
    if (!place.empty()) title = place + " - " + title;
  }
  if (title == title_) return;
  title_ = std::move(title);
  // A notice in the title keeps it until it goes.
  if (!title_reset_due_) Sdl().SDL_SetWindowTitle(window_, title_.c_str());
}

void WindowFrontEnd::MeasureRefresh() {
  SDL_DisplayMode mode{};
  const int display = Sdl().SDL_GetWindowDisplayIndex(window_);
  const bool known = display >= 0 && Sdl().SDL_GetCurrentDisplayMode(display, &mode) == 0;
  frame_interval_ns_ = FrameIntervalForRefreshRate(known ? mode.refresh_rate : 0);
}

std::optional<std::uint64_t> WindowFrontEnd::NextBlinkChange() const {
  if (!presented_ || !blinks_) return std::nullopt;
  std::optional<std::uint64_t> next;
  if (cursor_blinks_) next = NextTurn(drawn_at_, kCursorBlinkCycleNs);
  if (characters_blink_) {
    const std::uint64_t turn = NextTurn(drawn_at_, kCharacterBlinkCycleNs);
    next = next ? std::min(*next, turn) : turn;
  }
  return next;
}

bool WindowFrontEnd::DrawFrame() {
  int width = 0, height = 0;
  if (!presented_ || Sdl().SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 ||
      width <= 0 || height <= 0) {
    return false;
  }
  return scaled_->Draw(width, height, options_.scale, notice_due_ ? &notice_ : nullptr);
}

void WindowFrontEnd::Draw() {
  if (DrawFrame()) Sdl().SDL_RenderPresent(renderer_);
}

bool WindowFrontEnd::ReadWindow(RgbImage& out) {
  // What a presentation shows is in the back buffer only until it is
  // presented: draw the same frame again and read it before presenting it.
  int width = 0, height = 0;
  if (!DrawFrame() || Sdl().SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
    return false;
  }
  out.Resize(width, height);
  const bool read = Sdl().SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24,
                                               out.pixels.data(), width * 3) == 0;
  Sdl().SDL_RenderPresent(renderer_);
  return read;
}

void WindowFrontEnd::SwitchFullScreen() {
  if ((Sdl().SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Sdl().SDL_SetWindowFullscreen(window_, 0);
    Sdl().SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
    Sdl().SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    return;
  }
  // Without a window manager nobody makes the window as large as the
  // screen, though SDL then takes it to be: it is made so first, which a
  // window manager's full screen then takes over.
  Sdl().SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
  Sdl().SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
  SDL_Rect screen{};
  if (Sdl().SDL_GetDisplayBounds(Sdl().SDL_GetWindowDisplayIndex(window_), &screen) == 0) {
    Sdl().SDL_SetWindowPosition(window_, screen.x, screen.y);
    Sdl().SDL_SetWindowSize(window_, screen.w, screen.h);
  }
  Sdl().SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowFrontEnd::TakeScreenshot() {
  if (!presented_) return;
  std::string problem;
  const std::filesystem::path folder =
      options_.pictures_folder.empty() ? UserPicturesFolder(&problem) : options_.pictures_folder;
  if (!problem.empty()) std::fprintf(stderr, "lunacieca: %s\n", problem.c_str());
  std::string error;
  std::filesystem::path written;
  std::string notice;
  // In the window, in short: the file's name, or that none was written.
  std::string short_notice = text::OnScreen("No picture saved");
  if (WriteNewPng(folder, kScreenshotStem, native_, written, error)) {
    last_screenshot_ = written;
    notice =
        text::Filled(text::OnScreen("picture saved as %s"), {files::ShownName(written.native())});
    short_notice = text::Filled(text::OnScreen("Saved %s"), {written.filename().string()});
  } else {
    notice = text::Filled(text::OnScreen("no picture saved: %s"), {error});
  }
  std::fprintf(stderr, "lunacieca: %s\n", notice.c_str());
  const std::string title = std::string(kTitle) + " - " + notice;
  Sdl().SDL_SetWindowTitle(window_, title.c_str());
  title_reset_due_ = Now() + kNoticeNs;
  RenderNotice(AsCp437(short_notice), font_, notice_);
  notice_due_ = Now() + kWindowNoticeNs;
  Draw();
}

int RunInWindow(void (*program)(), const WindowOptions& options) {
  std::string error;
  std::optional<VgaFont> font = VgaFont::Load(options.fonts, error);
  if (!font) {
    std::fprintf(stderr, "lunacieca: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<WindowFrontEnd> front_end =
      WindowFrontEnd::Open(options, std::move(*font), error);
  if (!front_end) {
    std::fprintf(stderr, "lunacieca: %s\n", error.c_str());
    return 1;
  }
  VirtualPc pc(*front_end);
  pc.SetDirectory(options.directory);
  return pc.Run(program);
}
