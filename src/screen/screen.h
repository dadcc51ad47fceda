// The fixed furniture of the text screen: title bar (row 0), menu bar
// (row 1), the double frame of rows 2 to 24, the clearing routines, and the
// title picture shown inside the frame while no article is open.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "screen/draw.h"

inline constexpr std::uint8_t TitleBarAttr = BlueOnCyan;
inline constexpr std::uint8_t MenuSelectedAttr = YellowOnBlue;
inline constexpr std::uint8_t MenuNormalAttr = LightGreyOnBlack;
inline constexpr std::uint8_t FrameAttr = LightGreenOnBlack;
inline constexpr std::uint8_t MenuGapAttr = BlackOnBlack;
inline constexpr std::uint8_t BlankAttr = LightGreyOnBlack;  // what clearing leaves
inline constexpr int kTitleTextLength = 78;
inline constexpr int kMenuGapCells = 6;

inline constexpr int kTitleBarRow = 0;
inline constexpr int kMenuBarRow = 1;
inline constexpr int kFrameTopRow = 2;
inline constexpr int kFrameBottomRow = 24;
inline constexpr int kTextAreaTopRow = 3;
inline constexpr int kTextAreaBottomRow = 22;

extern const char TitleText[kTitleTextLength + 1];
extern const char MenuBarText[53];

// Draws the title bar and the menu bar with CurrentCategory highlighted, and
// counts the categories into CategoryCount.
void DrawBars();
// Draws the border of rows 2 to 24; the inside is left as it is.
void DrawFrame();
// Blanks rows 3 to 22, columns 1 to 78.
void ClearTextArea();
// Blanks all 2000 cells.
void ClearScreen();
// Copies the title picture to screen rows 3 on and parks the cursor.
void ShowTitlePicture();
