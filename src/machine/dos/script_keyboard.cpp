// The keyboard of the DOS test build: keystrokes from the file KEYS.BIN of
// the current directory (one little-endian BIOS keystroke, scan code high,
// two bytes each), and the colour text memory written to SCREEN.DMP when
// the program waits for a key after the last one, which ends the run.
//
// Port 60h shows no key at the first read (so the intro does not take Enter
// for one still held from the start) and the press of Enter after it, so
// the intro ends after its first frame; the script's first keystroke is the
// Enter that the intro then takes from the buffer.
#include "machine/dos/dos_machine.h"
#include "machine/dos/io.h"
#include "machine/machine.h"

namespace {

constexpr int MaxKeys = 64;
constexpr std::uint8_t EnterPressCode = 0x1C;

Keystroke Keys[MaxKeys];
int KeyCount = -1;  // not read yet
int NextKey = 0;
bool PortRead = false;

void ReadScript() {
  KeyCount = 0;
  const FileHandle file = OpenFile("KEYS.BIN", FileAccess::kRead);
  // Keystrokes are stored as the PC stores words, so they are read as they
  // are.
  const std::uint16_t read = ReadFile(file, sizeof Keys, reinterpret_cast<std::uint8_t*>(Keys));
  CloseFile(file);
  KeyCount = read / 2;
}

// The displayed colour text memory, straight from segment B800h.
void DumpScreen() {
  if (!WriteNewFile("SCREEN.DMP", ColourTextSegment, 0, TextMemory::DisplayedBytes)) {
    ExitProgram(3);
  }
}

}  // namespace

Keystroke ReadKeystroke() {
  if (KeyCount < 0) ReadScript();
  if (NextKey == KeyCount) {
    DumpScreen();
    ExitProgram(0);
  }
  return Keys[NextKey++];
}

std::uint8_t ReadKeyboardPort() {
  if (!PortRead) {
    PortRead = true;
    return 0;
  }
  return EnterPressCode;
}
