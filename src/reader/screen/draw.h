// Drawing on the colour text screen: a cell store by row and column, the
// attributes the reader uses named by their colours, the double-line pieces
// of code page 437 and the double box drawn from them.  The screen layout,
// the pull-down and the lamp boxes all draw with these.
#pragma once

#include <cstdint>

#include "machine/machine.h"

// Attributes: foreground on background.
inline constexpr std::uint8_t BlackOnBlack = 0x00;
inline constexpr std::uint8_t RedOnBlack = 0x04;
inline constexpr std::uint8_t LightGreyOnBlack = 0x07;
inline constexpr std::uint8_t LightGreenOnBlack = 0x0A;
inline constexpr std::uint8_t YellowOnBlack = 0x0E;
inline constexpr std::uint8_t YellowOnBlue = 0x1E;
inline constexpr std::uint8_t BlueOnCyan = 0x31;

// Code page 437 double-line pieces.
inline constexpr std::uint8_t DoubleTopLeft = 0xC9;      // ╔
inline constexpr std::uint8_t DoubleTopRight = 0xBB;     // ╗
inline constexpr std::uint8_t DoubleBottomLeft = 0xC8;   // ╚
inline constexpr std::uint8_t DoubleBottomRight = 0xBC;  // ╝
inline constexpr std::uint8_t DoubleHorizontal = 0xCD;   // ═
inline constexpr std::uint8_t DoubleVertical = 0xBA;     // ║

// Stores one cell of the colour text screen.  Always inline: the screen is
// drawn cell by cell, and on a PC the call would cost more than the store.
[[gnu::always_inline]] inline void PutCell(int row, int column, Cell cell) {
  TextMemory::StoreCell(TextMemory::OffsetOf(row, column), cell);
}

// One horizontal edge of a double box on `row`: a corner at `left`,
// horizontal bars up to `right`, a corner at `right`.
void DrawDoubleEdge(int row, int left, int right, std::uint8_t left_corner,
                    std::uint8_t right_corner, std::uint8_t attribute);
// The double border of the box whose corners are (top, left) and
// (bottom, right): top edge, the two sides row by row, bottom edge.  The
// inside is left as it is.
void DrawDoubleBox(int top, int left, int bottom, int right, std::uint8_t attribute);
