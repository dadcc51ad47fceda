// The fixed furniture of the text screen: title bar (row 0), menu bar
// (row 1), the double frame of rows 2 to 24, the clearing routines, and the
// title picture shown inside the frame while no article is open.
#pragma once

#include <cstdint>

#include "machine/machine.h"

inline constexpr std::uint8_t TitleBarAttr = 0x31;      // blue on cyan
inline constexpr std::uint8_t MenuSelectedAttr = 0x1E;  // yellow on blue
inline constexpr std::uint8_t MenuNormalAttr = 0x07;    // light grey on black
inline constexpr std::uint8_t FrameAttr = 0x0A;         // light green on black
inline constexpr std::uint8_t MenuGapAttr = 0x00;       // black on black
inline constexpr std::uint8_t BlankAttr = 0x07;         // what clearing leaves
inline constexpr int kTitleTextLength = 78;
inline constexpr int kMenuGapCells = 6;

inline constexpr int kTitleBarRow = 0;
inline constexpr int kMenuBarRow = 1;
inline constexpr int kFrameTopRow = 2;
inline constexpr int kFrameBottomRow = 24;
inline constexpr int kTextAreaTopRow = 3;
inline constexpr int kTextAreaBottomRow = 22;

// Code page 437 double-line frame pieces.
inline constexpr std::uint8_t kFrameTopLeft = 0xC9;
inline constexpr std::uint8_t kFrameHorizontal = 0xCD;
inline constexpr std::uint8_t kFrameTopRight = 0xBB;
inline constexpr std::uint8_t kFrameVertical = 0xBA;
inline constexpr std::uint8_t kFrameBottomLeft = 0xC8;
inline constexpr std::uint8_t kFrameBottomRight = 0xBC;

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
