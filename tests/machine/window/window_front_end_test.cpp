// The window front end with a real SDL: its dummy video driver (a window in
// memory, drawn in software), and key events put in SDL's queue as a
// display would put them there.
#include "machine/window/window_front_end.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "intro/intro.h"
#include "machine/pc/pc_keyboard.h"
#include "support/console_font.h"
#include "support/reader_harness.h"

namespace {

void PushKey(Uint32 type, SDL_Scancode key, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0,
             SDL_Keycode sym = SDLK_UNKNOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = key;
  event.key.keysym.sym = sym != SDLK_UNKNOWN ? sym : SDL_GetKeyFromScancode(key);
  event.key.keysym.mod = modifiers;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A key that types `text` as the display reports it: press, text, release.
void PushTypedKey(SDL_Scancode key, const char* text, Uint16 modifiers = KMOD_NONE) {
  PushKey(SDL_KEYDOWN, key, modifiers);
  if (text != nullptr) PushText(text);
  PushKey(SDL_KEYUP, key, modifiers);
}

class WindowFrontEndTest : public testing::Test {
 protected:
  void SetUp() override {
    // No display and no GL: the window is memory, drawn in software.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    std::optional<VgaFont> font = VgaFont::Load({}, error);
    ASSERT_TRUE(font) << error;
    char folder[] = "/tmp/lunacieca-window-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    pictures_ = folder;
    WindowOptions options;
    options.pictures_folder = pictures_;
    front_end_ = WindowFrontEnd::Open(options, std::move(*font), error);
    ASSERT_TRUE(front_end_) << error;
    pc_ = std::make_unique<VirtualPc>(*front_end_);
    scope_ = std::make_unique<MachineScope>(*pc_);
    ResetReader();
  }
  void TearDown() override {
    scope_.reset();
    pc_.reset();
    front_end_.reset();
    std::error_code ignored;
    if (!pictures_.empty()) std::filesystem::remove_all(pictures_, ignored);
  }

  // Lets the front end take what SDL's queue holds.  (A read of the port
  // lasts a microsecond, which may be over before the front end is asked.)
  void TakeEvents() { BusyWait(1, 1000); }

  std::filesystem::path pictures_;
  std::unique_ptr<WindowFrontEnd> front_end_;
  std::unique_ptr<VirtualPc> pc_;
  std::unique_ptr<MachineScope> scope_;
};

// A presentation a refresh of the display, up to the VGA's 70 a second;
// 60 a second where SDL does not know the rate (its dummy display).
TEST(WindowFrameTest, PresentationsComeAtTheDisplaysRefreshUpToTheVgas) {
  struct Case {
    int hz;
    std::uint64_t interval_ns;
  };
  const Case cases[] = {
      {0, 1'000'000'000 / 60},  {-1, 1'000'000'000 / 60},  {60, 1'000'000'000 / 60},
      {50, 1'000'000'000 / 50}, {59, 1'000'000'000 / 59},  {70, 1'000'000'000 / 70},
      {75, 1'000'000'000 / 70}, {144, 1'000'000'000 / 70}, {30, 1'000'000'000 / 30},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameIntervalForRefreshRate(c.hz), c.interval_ns) << c.hz;
}

TEST_F(WindowFrontEndTest, EnterSendsItsMakeCodeWhenPressedAndItsBreakCodeWhenReleased) {
  EXPECT_TRUE(front_end_->ReportsReleases());
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  TakeEvents();
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  // Held longer than a terminal's made-up release would wait: none comes.
  BusyWait(150, 10'000);
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE, 1);  // typematic repeat
  TakeEvents();
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
  TakeEvents();
  EXPECT_EQ(ReadKeyboardPort(), 0x9C);
  // The press and its repeat each typed Enter.
  EXPECT_EQ(pc_->KeysBuffered(), 2);
  EXPECT_EQ(ReadKeystroke(), 0x1C0D);
  EXPECT_EQ(ReadKeystroke(), 0x1C0D);
}

TEST_F(WindowFrontEndTest, HeldEnterEndsTheIntroAndATapBetweenTwoFramesDoesNot) {
  // The first waits: Enter is held from the start, so the intro waits for
  // its release before it shows anything.  Then a tap (press and release
  // reach the machine together, between two tests of the port); then Enter
  // held down.
  int waits = 0;
  int graphics_waits_before_release = 0;
  int graphics_waits_after_tap = 0;
  bool tapped = false, held = false;
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  TakeEvents();
  front_end_->SetOnWait([&](VirtualPc& pc) {
    ++waits;
    const bool graphics = pc.GetVideoMode() == GraphicsMode;
    if (waits < 20) {
      if (graphics) ++graphics_waits_before_release;
      return;
    }
    if (waits == 20) {
      PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
      return;
    }
    if (!graphics) return;
    if (!tapped && waits > 40) {
      PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
      PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
      tapped = true;
      return;
    }
    if (tapped && !held) {
      if (++graphics_waits_after_tap == 40) {
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
        held = true;
      }
    }
  });
  RunIntro();
  front_end_->SetOnWait(nullptr);
  EXPECT_EQ(graphics_waits_before_release, 0);
  EXPECT_TRUE(tapped);
  EXPECT_TRUE(held);
  EXPECT_EQ(graphics_waits_after_tap, 40);
  EXPECT_EQ(GetVideoMode(), ColourTextMode);
  // Enter is still down; of the three Enters typed the intro took the
  // first, and the tap's and the held one's stay for the main loop.
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  EXPECT_EQ(pc_->KeysBuffered(), 2);
}

TEST_F(WindowFrontEndTest, TypedKeysReachTheBufferWithTheirCodes) {
  PushTypedKey(SDL_SCANCODE_A, "a");
  PushTypedKey(SDL_SCANCODE_A, "A", KMOD_LSHIFT);
  // A French layout types q on the key of the US a, an Italian one è on
  // the key of [ and @ with AltGr on the key of ;.
  PushTypedKey(SDL_SCANCODE_A, "q");
  PushTypedKey(SDL_SCANCODE_LEFTBRACKET, "\xC3\xA8");
  PushTypedKey(SDL_SCANCODE_SEMICOLON, "@", KMOD_RALT);
  // Alt+a is Alt's form, whatever text comes with it; Ctrl+a has none.
  PushTypedKey(SDL_SCANCODE_A, "a", KMOD_LALT);
  PushTypedKey(SDL_SCANCODE_A, nullptr, KMOD_LCTRL);
  // Keys that type no character.
  PushTypedKey(SDL_SCANCODE_PAGEDOWN, nullptr);
  PushTypedKey(SDL_SCANCODE_ESCAPE, nullptr);
  PushTypedKey(SDL_SCANCODE_KP_1, "1", KMOD_NUM);
  // A key whose text never comes (SDL without text input): the US form.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_B);
  TakeEvents();
  PushKey(SDL_KEYUP, SDL_SCANCODE_B);
  // Text from an input method, with no key.
  PushText("\xC3\xA0");
  TakeEvents();
  // A dead key (the layout gives its key no character) types nothing; its
  // accent comes with the next letter.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, 0,
          SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_LEFTBRACKET));
  PushKey(SDL_KEYUP, SDL_SCANCODE_LEFTBRACKET);
  TakeEvents();
  PushTypedKey(SDL_SCANCODE_E, "\xC3\xA9");
  TakeEvents();
  constexpr Keystroke kExpected[] = {0x1E61, 0x1E41, 0x1E71, 0x1A8A, 0x2740, 0x1E00, 0x1E01,
                                     0x5100, 0x011B, 0x4F31, 0x3062, 0x0085, 0x1282};
  ASSERT_EQ(pc_->KeysBuffered(), static_cast<int>(std::size(kExpected)));
  for (const Keystroke expected : kExpected) EXPECT_EQ(ReadKeystroke(), expected);
  EXPECT_EQ(pc_->KeyboardLatch(), 0x92);  // the release of E
}

TEST_F(WindowFrontEndTest, WindowKeysNeverReachThePcF12WritesANewPictureF11SwitchesFullScreen) {
  SetCursorPosition(0, 26, 0);
  TextMemory::StoreCell(0, Cell{'A', 0x1E});
  pc_->Present(true);
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(front_end_->window(), &window_width, &window_height);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
  PushKey(SDL_KEYUP, SDL_SCANCODE_F12);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
  PushKey(SDL_KEYUP, SDL_SCANCODE_F12);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11);
  PushKey(SDL_KEYUP, SDL_SCANCODE_F11);
  TakeEvents();
  EXPECT_EQ(pc_->KeyboardLatch(), 0x00);
  EXPECT_EQ(pc_->KeysBuffered(), 0);
  // Two pictures under two names, each the native 720 x 400.
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(pictures_)) {
    ++pictures;
    std::ifstream file(entry.path(), std::ios::binary);
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
    const auto be32 = [&](int at) {
      return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(be32(16), 720);
    EXPECT_EQ(be32(20), 400);
  }
  EXPECT_EQ(pictures, 2);
  EXPECT_EQ(front_end_->last_screenshot().parent_path(), pictures_);
  // F11 went to full screen, as large as the screen; again, back to the
  // window at its size.
  EXPECT_NE(SDL_GetWindowFlags(front_end_->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  SDL_Rect screen{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
  int width = 0, height = 0;
  SDL_GetWindowSize(front_end_->window(), &width, &height);
  EXPECT_EQ(width, screen.w);
  EXPECT_EQ(height, screen.h);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F11);
  PushKey(SDL_KEYUP, SDL_SCANCODE_F11);
  TakeEvents();
  EXPECT_EQ(SDL_GetWindowFlags(front_end_->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  SDL_GetWindowSize(front_end_->window(), &width, &height);
  EXPECT_EQ(width, window_width);
  EXPECT_EQ(height, window_height);
  EXPECT_EQ(pc_->KeyboardLatch(), 0x00);
}

TEST_F(WindowFrontEndTest, F12sNoticeShowsInTheCornerForTwoSecondsAndNeverInThePicture) {
  SetCursorPosition(0, 26, 0);  // nothing blinks
  for (int i = 0; i < TextCellCount; ++i) {
    TextMemory::StoreCell(static_cast<std::uint32_t>(i * 2), Cell{'#', 0x1E});
  }
  pc_->Present(true);
  // A window with room for the notice below the picture (1000 x 750 in
  // 1000 x 900), and one the picture fills, whose corner the notice covers.
  struct Window {
    int height, picture_bottom;
    RgbImage before, during;
  };
  Window windows[] = {{900, 825, {}, {}}, {750, 750, {}, {}}};
  const auto show = [&](const Window& window) {
    SDL_SetWindowSize(front_end_->window(), 1000, window.height);
    TakeEvents();
  };
  for (Window& window : windows) {
    show(window);
    ASSERT_TRUE(front_end_->ReadWindow(window.before)) << SDL_GetError();
  }
  show(windows[0]);
  const auto saved_at = std::chrono::steady_clock::now();
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
  PushKey(SDL_KEYUP, SDL_SCANCODE_F12);
  TakeEvents();
  for (Window& window : windows) {
    show(window);
    ASSERT_TRUE(front_end_->ReadWindow(window.during)) << SDL_GetError();
    // What changed is a short grey band at the bottom left corner; below
    // the picture where there is room.
    int changed = 0, top = window.height, right = 0;
    for (int y = 0; y < window.height; ++y) {
      for (int x = 0; x < 1000; ++x) {
        if (window.during.At(x, y) == window.before.At(x, y)) continue;
        ++changed;
        top = std::min(top, y);
        right = std::max(right, x);
      }
    }
    EXPECT_GT(changed, 0) << window.height;
    EXPECT_EQ(window.during.At(0, window.height - 1), TextColour(7)) << window.height;
    EXPECT_GE(top, std::min(window.picture_bottom, window.height - 40)) << window.height;
    EXPECT_LT(right, 500) << window.height;
  }
  // The picture of the PC is its own alone.
  RgbImage native;
  RenderScreen(pc_->View(), ConsoleFont(), BlinkPhase{}, native);
  EXPECT_EQ(front_end_->picture().pixels, native.pixels);
  // After two seconds the window is as it was.
  BusyWait(2100, 10'000);
  RgbImage after;
  ASSERT_TRUE(front_end_->ReadWindow(after)) << SDL_GetError();
  EXPECT_GE(std::chrono::steady_clock::now() - saved_at, std::chrono::seconds(2));
  EXPECT_TRUE(after.pixels == windows[1].before.pixels);
}

TEST_F(WindowFrontEndTest, ThePresentedPictureIsTheRenderersAtFourThree) {
  std::string error;
  const std::optional<VgaFont> font = VgaFont::Load({}, error);
  ASSERT_TRUE(font) << error;
  SetCursorPosition(0, 26, 0);  // nothing blinks: the phase does not matter
  for (int i = 0; i < TextCellCount; ++i) {
    TextMemory::StoreCell(static_cast<std::uint32_t>(i * 2),
                          Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 0x7F)});
  }
  struct Size {
    int width, height;
  };
  // Whole steps, a sharp enlargement and the smallest window.
  for (const Size size : {Size{720, 540}, Size{1000, 600}, Size{1000, 750}, Size{360, 270}}) {
    SDL_SetWindowSize(front_end_->window(), size.width, size.height);
    TakeEvents();
    for (const std::uint8_t mode : {ColourTextMode, GraphicsMode}) {
      if (mode == GraphicsMode) {
        SetVideoMode(GraphicsMode);
        for (int p = 0; p < GraphicsWidth * GraphicsHeight; ++p) {
          GraphicsMemory::StorePixel(static_cast<std::uint16_t>(p),
                                     static_cast<std::uint8_t>(p * 7));
        }
      }
      pc_->Present(true);
      RgbImage native, expected, shown;
      RenderScreen(pc_->View(), *font, BlinkPhase{}, native);
      EXPECT_EQ(front_end_->picture().pixels, native.pixels);
      ASSERT_TRUE(front_end_->ReadWindow(shown)) << SDL_GetError();
      ScaleToFourThree(native, shown.width, shown.height, expected);
      EXPECT_EQ(shown.width, size.width);
      EXPECT_EQ(shown.height, size.height);
      EXPECT_TRUE(shown.pixels == expected.pixels)
          << "mode " << int{mode} << " at " << size.width << " x " << size.height;
    }
    SetVideoMode(ColourTextMode);
    SetCursorPosition(0, 26, 0);
  }
}

TEST_F(WindowFrontEndTest, WhatBlinksIsDrawnAgainWhileTheProgramWaitsAndNothingElse) {
  // Nothing blinks: a wait of 0.6 s draws nothing.
  SetCursorPosition(0, 26, 0);
  TextMemory::StoreCell(0, Cell{'A', 0x1E});
  pc_->Present(true);
  int before = front_end_->presentations();
  BusyWait(600, 10'000);
  EXPECT_EQ(front_end_->presentations(), before);
  // A blinking character turns every 0.27 s: two turns in 0.6 s, of which
  // a busy machine may merge some.
  TextMemory::StoreCell(0, Cell{'A', 0x9E});
  pc_->Present(true);
  before = front_end_->presentations();
  BusyWait(600, 10'000);
  EXPECT_GE(front_end_->presentations(), before + 1);
  // The cursor on the screen turns twice as often.
  TextMemory::StoreCell(0, Cell{'A', 0x1E});
  SetCursorPosition(0, 5, 5);
  pc_->Present(true);
  before = front_end_->presentations();
  BusyWait(600, 10'000);
  EXPECT_GE(front_end_->presentations(), before + 2);
}

TEST_F(WindowFrontEndTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  // The window manager's close button, and a quit from the desktop.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(front_end_->window());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  for (SDL_Event event : {close, quit}) {
    SDL_PushEvent(&event);
    try {
      ReadKeystroke();
      FAIL() << "the program went on after event " << event.type;
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 0);
    }
  }
}

}  // namespace

namespace {

void PushWheel(int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = y;
  event.wheel.direction = direction;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The wheel is Up and Down, a press and release of the arrow a notch.
TEST_F(WindowFrontEndTest, TheWheelIsUpAndDownAKeyANotch) {
  struct Case {
    int y;
    Uint32 direction;
    int keys;
    Keystroke keystroke;
    std::uint8_t release;
  };
  const Case cases[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, 1, 0x4800, 0xC8},     // forward: Up
      {-3, SDL_MOUSEWHEEL_NORMAL, 3, 0x5000, 0xD0},    // back: Down, three notches
      {1, SDL_MOUSEWHEEL_FLIPPED, 1, 0x5000, 0xD0},    // a flipped wheel's forward
      {-40, SDL_MOUSEWHEEL_NORMAL, 15, 0x5000, 0xD0},  // a fling: what the buffer holds
  };
  for (const Case& c : cases) {
    PushWheel(c.y, c.direction);
    TakeEvents();
    EXPECT_EQ(pc_->KeyboardLatch(), c.release) << c.y;
    ASSERT_EQ(pc_->KeysBuffered(), c.keys) << c.y;
    for (int key = 0; key < c.keys; ++key) EXPECT_EQ(ReadKeystroke(), c.keystroke) << c.y;
  }
  PushWheel(0);  // a sideways scroll
  TakeEvents();
  EXPECT_EQ(pc_->KeysBuffered(), 0);
}

// The window's title says what ends the intro while it shows, the key
// first; the reader's own title after it.
TEST_F(WindowFrontEndTest, TheTitleSaysToPressEnterDuringTheIntro) {
  SetVideoMode(GraphicsMode);
  pc_->Present(true);
  EXPECT_STREQ(SDL_GetWindowTitle(front_end_->window()), "Press Enter — LUNA CIECA III");
  SetVideoMode(ColourTextMode);
  pc_->Present(true);
  EXPECT_STREQ(SDL_GetWindowTitle(front_end_->window()), "LUNA CIECA III");
}

}  // namespace
