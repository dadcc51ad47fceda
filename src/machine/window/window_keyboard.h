// The keys of an SDL window as the PC's keyboard: SDL key events, and the
// text the user's layout types, turned into the key events of the virtual
// PC.
//
// SDL reports a key that types a character twice: SDL_KEYDOWN with the
// physical key (its scancode is the HID usage), then SDL_TEXTINPUT with
// what the layout typed.  A press whose key types a character is held back
// until the event that follows it: text joins it (WithCharacter), anything
// else, or the end of the batch of events, lets it go with the US keystroke
// (or with none, for a key to which the layout gives no character: a dead
// key, whose accent comes as text with the next key).
// Text that follows a press that types no character (Alt+letter, for which
// X11 still sends the letter) belongs to that press and is dropped; text
// that follows no press (an input method's result) is typed on its own,
// without a key at port 60h.  Within one batch every event keeps its order,
// so a press and release of Enter between two polls of the port leave its
// release code there, as on the PC.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/pc/key_event.h"

// The wheel is Up and Down, a key press and release a notch (forward is
// Up, on a flipped wheel too), as a terminal's alternate scroll mode gives
// it; a fling of many notches at once gives at most what the PC's keyboard
// buffer holds.
inline constexpr int kMostWheelKeys = 15;
void AddWheelKeys(const SDL_MouseWheelEvent& wheel, std::vector<KeyEvent>& out);

// The KeyModifier and lock bits (pc_keyboard.h) of an SDL modifier state.
std::uint8_t KeyboardStateOf(std::uint16_t sdl_modifiers);

class WindowKeyboard {
 public:
  // Takes one event.  Key events and text go into `out`, in order, as they
  // become ready for the PC, and the wheel's keys; other events only end
  // what a press waits for.
  void Feed(const SDL_Event& event, std::vector<KeyEvent>& out);
  // The end of a batch of events: a press still waiting for its text goes.
  void Flush(std::vector<KeyEvent>& out);

 private:
  std::optional<KeyEvent> waiting_;  // a press that may get its text
  bool text_belongs_to_press_ = false;
};
