// The intro's banner: the magazine's name as a pattern of cells.
#pragma once

#include <cstdint>

inline constexpr int BannerRows = 5;
inline constexpr int BannerCells = 97;  // cells in each row
// Each row is its cells and a NUL; a filler byte follows every NUL but the
// last one.
inline constexpr int BannerRowStride = BannerCells + 2;
inline constexpr int BannerPatternBytes = BannerRows * BannerRowStride - 1;  // 494
// The character of a cell that shows; every other cell is a blank.
inline constexpr char BannerInk = 'O';

// Five rows of 97 cells whose 'O' cells spell "LUNA CIECA" in block letters
// five cells high.  Each row ends with a NUL; one blank filler byte stands
// between a row's NUL and the next row's first cell.
extern const char BannerPattern[BannerPatternBytes];
