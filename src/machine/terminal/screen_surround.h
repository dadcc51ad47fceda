// What the terminal shows around the screen and in its place: black
// margins where the terminal is larger than 80 x 25, and a notice where it
// is too small to show the screen at all.
#pragma once

#include <string>

#include "machine/machine.h"
#include "machine/terminal/output_style.h"

// Where erasing does not fill with the current background, the margins are
// painted with blanks in at most this many cells around the middle (a 4K
// screen's in cells of 8 x 16 pixels), whatever size the terminal claims.
inline constexpr int kMaxPaintedColumns = 480;
inline constexpr int kMaxPaintedRows = 135;

// Appends what makes every cell of a `columns` x `rows` terminal black
// outside the rectangle of `width` x `height` cells at (`left`, `top`) and
// leaves the inside erased (where erasing does not fill with the background,
// only within kMaxPaintedColumns x kMaxPaintedRows at the middle); the
// cursor is not known afterwards.
void WriteBlackSurround(int columns, int rows, int left, int top, int width, int height,
                        const OutputStyle& style, std::string& out);

// The fewest rows that show the screen: all of it but its last row, the
// frame's bottom border.
inline constexpr int kShortestView = TextRows - 1;

// Appends what shows, on a terminal of `columns` x `rows` that is too small
// for the screen, a short notice: the size it needs (80 x 25, or 80 x 24
// without the bottom border), how to get it (inside tmux or not) and that
// Esc leaves.  Clears the terminal first; the caller invalidates its writers.
void WriteSizeNotice(int columns, int rows, bool inside_tmux, const OutputStyle& style,
                     std::string& out);
