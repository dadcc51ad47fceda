#include "intro/intro.h"

#include "machine/machine.h"
#include "shell/reader_state.h"

namespace {

constexpr std::uint8_t kEnterPressCode = 0x1C;
constexpr std::uint8_t kCtrlA = 0x01;

}  // namespace

void DrawBanner(std::uint16_t /*offset*/, std::uint8_t /*colour*/) {}

void ShortPause() { BusyWait(1000, 50); }

// The intro's frames are not drawn yet; it waits for Enter on a black
// graphics screen and ends as the finished one will.
void RunIntro() {
  while (ReadKeyboardPort() == kEnterPressCode) {
  }
  SetVideoMode(kGraphicsMode);
  ReaderState.IntroSize = 1;
  do {
    ShortPause();
  } while (ReadKeyboardPort() != kEnterPressCode);
  SetVideoMode(kColourTextMode);
  while (CharCodeOf(ReadKeystroke()) == kCtrlA) {
  }
}
