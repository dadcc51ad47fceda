#include "machine/web/browser_keys.h"

#include "machine/cp437.h"
#include "machine/private/pc_keyboard.h"

KeyEvent KeyEventOfBrowser(bool down, const char* code, char32_t typed, std::uint8_t state) {
  const std::uint16_t usage = UsageOfKeyCode(code);
  if (!down) return ReleaseOfUsage(usage);
  KeyEvent press = PressOfUsage(usage, state);
  if (typed != 0 && press.make_code != 0 && TypesCharacter(usage, state)) {
    const int byte = UnicodeToCp437(typed);
    if (byte > 0) press = WithCharacter(press, static_cast<std::uint8_t>(byte));
  }
  return press;
}
