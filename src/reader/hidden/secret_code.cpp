#include "hidden/hidden.h"
#include "screen/screen.h"

// Six keystrokes, each compared by its character code with the next
// character of the code.  The first that differs goes back to the main loop
// at once; nothing is drawn meanwhile.
HandedBackKey EnterSecretCode() {
  for (const char expected : SecretCode) {
    const Keystroke key = ReadKeystroke();
    if (CharCodeOf(key) != static_cast<std::uint8_t>(expected)) return HandBack(key);
  }
  ClearScreen();
  DrawBars();
  DrawFrame();
  PlayMemoryGame();
  return NoKey;
}
