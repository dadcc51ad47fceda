// The hidden category: the typed code and the memory game that guard the
// hidden article.
#pragma once

#include <cstdint>

#include "data/reader_state.h"
#include "screen/draw.h"

// The code, in the order it is typed.  Each character is compared with the
// character code of one keystroke, so case matters and keys without a
// character never match.
inline constexpr char SecretCode[6] = {'Q', 'U', 'A', 'R', 'Z', 'O'};

// The four lamps: boxes of 12 x 6 cells that touch and fill rows 6 to 17,
// columns 20 to 43, each with its digit inside.
inline constexpr int LampCount = 4;
inline constexpr int LampBoxWidth = 12;
inline constexpr int LampBoxHeight = 6;
struct LampPlace {
  int row, column;              // top-left cell of the box
  int digit_row, digit_column;  // where the digit sits
  std::uint8_t digit;           // '1' to '4'
};
inline constexpr LampPlace Lamps[LampCount] = {
    {6, 20, 8, 25, '1'},
    {6, 32, 8, 37, '2'},
    {12, 20, 14, 25, '3'},
    {12, 32, 14, 37, '4'},
};
inline constexpr std::uint8_t LampLitAttr = YellowOnBlack;
inline constexpr std::uint8_t LampDarkAttr = LightGreyOnBlack;

// The three rounds of the game and their lengths.
inline constexpr std::uint8_t RoundLengths[3] = {4, 6, 8};

// Reads the code; the right code clears the screen and starts the memory
// game.  Hands back the keystroke that broke the code, or none.
HandedBackKey EnterSecretCode();
// Plays the three rounds, then opens the hidden article or puts the title
// screen back.
void PlayMemoryGame();
// Draws a new random sequence of `length` lamps (at most 8) and shows it.
void ShowSequence(std::uint8_t length);
// Reads the user's repetition of the sequence just shown; clears GameOk at
// the first wrong digit.
void ReadSequence(std::uint8_t length);
// Draws the four lamps, LitLamp lit and the others dark.
void DrawLamps();
// Draws the double border of one lamp box with its top-left cell at
// (row, column); the inside is left as it is.
void DrawLampBox(int row, int column, std::uint8_t attribute);
// Waits one lamp state: 60,000 x 50 iterations of an empty loop.
void Pause();
