#include "machine/window/window_keyboard.h"

#include <algorithm>

#include "machine/pc/pc_keyboard.h"
#include "text/cp437.h"

namespace {

// Decodes one UTF-8 character at `text`, moving past it; U+FFFD for a
// malformed sequence, 0 at the end.
char32_t NextCodePoint(const char*& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (*p == 0) return 0;
  int length = 1;
  char32_t value = *p;
  if (*p >= 0xF0 && *p < 0xF8) {
    length = 4;
    value = *p & 0x07;
  } else if (*p >= 0xE0) {
    length = 3;
    value = *p & 0x0F;
  } else if (*p >= 0xC0) {
    length = 2;
    value = *p & 0x1F;
  } else if (*p >= 0x80) {
    ++text;
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) {
      text += i;
      return 0xFFFD;
    }
    value = value << 6 | (p[i] & 0x3F);
  }
  text += length;
  return value;
}

// The code page 437 byte of a typed character: printable characters and
// the accented letters and signs the PC has; -1 for the others.
int TypedByte(char32_t code_point) {
  if (code_point < 0x20 || code_point == 0x7F) return -1;
  return UnicodeToCp437(code_point);
}

}  // namespace

void AddWheelKeys(const SDL_MouseWheelEvent& wheel, std::vector<KeyEvent>& out) {
  int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  const std::uint16_t usage = notches > 0 ? hid_usage::kUp : hid_usage::kDown;
  notches = std::min(notches < 0 ? -notches : notches, kMostWheelKeys);
  for (int notch = 0; notch < notches; ++notch) {
    out.push_back(PressOfUsage(usage, 0));
    out.push_back(ReleaseOfUsage(usage));
  }
}

std::uint8_t KeyboardStateOf(std::uint16_t sdl_modifiers) {
  std::uint8_t state = 0;
  if (sdl_modifiers & KMOD_SHIFT) state |= kShift;
  if (sdl_modifiers & KMOD_CTRL) state |= kCtrl;
  if (sdl_modifiers & KMOD_LALT) state |= kAlt;
  // X11 reports AltGr as right Alt or as the mode switch.
  if (sdl_modifiers & (KMOD_RALT | KMOD_MODE)) state |= kAlt | kAltGraph;
  if (sdl_modifiers & KMOD_CAPS) state |= kCapsLockOn;
  if (sdl_modifiers & KMOD_NUM) state |= kNumLockOn;
  return state;
}

void WindowKeyboard::Feed(const SDL_Event& event, std::vector<KeyEvent>& out) {
  if (event.type == SDL_MOUSEWHEEL) {
    Flush(out);
    AddWheelKeys(event.wheel, out);
    return;
  }
  if (event.type == SDL_TEXTINPUT) {
    const char* text = event.text.text;
    if (waiting_) {
      // The first character is what the waiting press typed.
      const int byte = TypedByte(NextCodePoint(text));
      out.push_back(byte >= 0 ? WithCharacter(*waiting_, static_cast<std::uint8_t>(byte))
                              : KeyEvent{KeyEvent::Kind::kPress, waiting_->make_code, 0});
      waiting_.reset();
    } else if (text_belongs_to_press_) {
      text_belongs_to_press_ = false;
      return;
    }
    // The rest comes without a key, as an input method types it.
    while (const char32_t c = NextCodePoint(text)) {
      const int byte = TypedByte(c);
      if (byte >= 0) out.push_back(WithCharacter(KeyEvent{}, static_cast<std::uint8_t>(byte)));
    }
    return;
  }
  Flush(out);
  if (event.type == SDL_KEYDOWN) {
    const auto usage = static_cast<std::uint16_t>(event.key.keysym.scancode);
    const std::uint8_t state = KeyboardStateOf(event.key.keysym.mod);
    const KeyEvent press = PressOfUsage(usage, state);
    if (TypesCharacter(usage, state)) {
      // A key that the layout gives no character (a dead key, whose accent
      // goes on the next key's letter) types nothing unless text comes.
      const bool layout_character = (event.key.keysym.sym & SDLK_SCANCODE_MASK) == 0;
      waiting_ = layout_character ? press : KeyEvent{KeyEvent::Kind::kPress, press.make_code, 0};
    } else {
      if (press.make_code != 0) out.push_back(press);
      text_belongs_to_press_ = true;
    }
  } else if (event.type == SDL_KEYUP) {
    const KeyEvent release = ReleaseOfUsage(static_cast<std::uint16_t>(event.key.keysym.scancode));
    if (release.make_code != 0) out.push_back(release);
  }
}

void WindowKeyboard::Flush(std::vector<KeyEvent>& out) {
  if (waiting_) out.push_back(*waiting_);
  waiting_.reset();
  text_belongs_to_press_ = false;
}
