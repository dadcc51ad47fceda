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
inline constexpr int TitleTextLength = 78;
inline constexpr int MenuGapCells = 6;

inline constexpr int TitleBarRow = 0;
inline constexpr int MenuBarRow = 1;
inline constexpr int FrameTopRow = 2;
inline constexpr int FrameBottomRow = 24;
inline constexpr int TextAreaTopRow = 3;
inline constexpr int TextAreaBottomRow = 22;

extern const char TitleText[TitleTextLength + 1];
extern const char MenuBarText[53];

// Draws the title bar and the menu bar with CurrentCategory highlighted, and
// counts the categories into CategoryCount.
void DrawBars();
// Draws the border of rows 2 to 24; the inside is left as it is.
void DrawFrame();
// Blanks rows 3 to 22, columns 1 to 78.
void ClearTextArea();
// Blanks the cells of rows 3 to 22, columns 1 to 78 whose offsets in the
// text memory lie in [from, to): what ClearTextArea blanks, in part, for a
// redraw that blanks only the cells it does not draw.  `from` is even.
void ClearTextAreaBetween(std::uint32_t from, std::uint32_t to);
// Blanks all 2000 cells.
void ClearScreen();
// Copies the title picture to screen rows 3 on and parks the cursor.
void ShowTitlePicture();
