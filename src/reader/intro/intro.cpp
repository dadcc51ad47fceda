#include "intro/intro.h"

#include "data/banner_pattern.h"
#include "data/reader_state.h"
#include "machine/machine.h"

namespace {

constexpr std::uint8_t EnterPressCode = 0x1C;
constexpr std::uint8_t BannerColour = 15;  // white
constexpr std::uint32_t ShortPauseOuter = 1000;
constexpr std::uint32_t PauseInner = 50;

}  // namespace

void DrawBanner(std::uint16_t offset, std::uint8_t colour) {
  const char* cell = BannerPattern;
  for (int row = 0; row < BannerRows; ++row) {
    std::uint16_t q = static_cast<std::uint16_t>(offset + row * GraphicsWidth);
    for (; *cell != '\0'; ++cell) {
      if (*cell == BannerInk) {
        GraphicsMemory::StorePixel(q, colour);
        GraphicsMemory::StorePixel(static_cast<std::uint16_t>(q + 1), colour);
      }
      q = static_cast<std::uint16_t>(q + 2);
    }
    // The NUL and the filler byte after it; the last row has no filler, and
    // the walk stops at its NUL, the last byte of the pattern.
    if (row + 1 < BannerRows) cell += 2;
  }
}

void ShortPause() { BusyWait(ShortPauseOuter, PauseInner); }

void DrawOutline(std::uint16_t size, std::uint8_t colour) {
  TraceOutline(size, [colour](std::uint16_t p) { GraphicsMemory::StorePixel(p, colour); });
}

void RunIntro() {
  ReaderStateRecord& state = ReaderState;
  // An Enter still held from starting the program must not end the intro.
  while (ReadKeyboardPort() == EnterPressCode) {
  }
  SetVideoMode(GraphicsMode);
  state.IntroSize = 1;
  do {
    DrawBanner(BannerOffset, BannerColour);
    ShortPause();
    const std::uint8_t colour = ReadTimerByte();
    ++state.IntroSize;
    DrawOutline(state.IntroSize, colour);
    // Only the key event that is the latest now counts: an Enter pressed and
    // released within one frame goes unseen here, though its keystroke stays
    // in the buffer.
  } while (ReadKeyboardPort() != EnterPressCode);
  SetVideoMode(ColourTextMode);
  // Take the Enter that ended the intro (normally the first keystroke in the
  // buffer) and any Ctrl+A keystrokes before it.
  while (CharCodeOf(ReadKeystroke()) == CharCtrlA) {
  }
}
