// The hidden category: the typed code and the memory game that guard the
// hidden article.
#pragma once

#include <cstdint>

#include "shell/reader_state.h"

// Reads the code; the right code starts the memory game.  Hands back the
// keystroke that broke the code, or none.
HandedBackKey EnterSecretCode();
void PlayMemoryGame();
