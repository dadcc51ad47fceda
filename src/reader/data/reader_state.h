// The reader's shared state: one static record that every routine reads and
// writes, and the keystroke a routine may hand back to the main loop.
#pragma once

#include <cstdint>

#include "machine/machine.h"

struct ReaderStateRecord {
  std::uint8_t CurrentCategory = 1;   // highlighted category, 1..CategoryCount
  std::uint8_t CurrentItem = 1;       // selected item of the pull-down, from 1
  std::uint8_t CategoryCount = 0;     // counted while the menu bar is drawn
  std::uint8_t ItemCount = 0;         // items of the open pull-down
  std::uint8_t ArticleShown = 0;      // an article occupies the reading window
  std::uint8_t ReturnToArticle = 0;   // a pull-down was opened over an article
  std::uint16_t ScrollLine = 0;       // line ends passed over before the first line shown
  std::uint8_t EndShown = 0;          // the end mark was met on the page now shown
  std::uint8_t LitLamp = 0;           // lamp lit in the memory game, 0 for none
  std::uint8_t GameOk = 0;            // the current round is right so far
  std::uint8_t GameSequence[8] = {};  // lamp numbers of the current round
  std::uint16_t GameIndex = 0;        // entry of GameSequence filled next
  std::uint16_t IntroSize = 0;        // size of the intro's growing outline
};

extern constinit ReaderStateRecord ReaderState;

// A keystroke handed back to the main loop, or none.
struct HandedBackKey {
  bool present = false;
  Keystroke key = 0;
};

inline constexpr HandedBackKey NoKey{};
constexpr HandedBackKey HandBack(Keystroke key) { return HandedBackKey{true, key}; }
