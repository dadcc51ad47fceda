// The intro's banner: the magazine's name as a pattern of cells.
#pragma once

#include <cstdint>

inline constexpr int kBannerRows = 5;
inline constexpr int kBannerCells = 97;  // cells in each row
// Each row is its cells and a NUL; a filler byte follows every NUL but the
// last one.
inline constexpr int kBannerRowStride = kBannerCells + 2;
inline constexpr int kBannerPatternBytes = kBannerRows * kBannerRowStride - 1;  // 494
// The character of a cell that shows; every other cell is a blank.
inline constexpr char kBannerInk = 'O';

// Five rows of 97 cells whose 'O' cells spell "LUNA CIECA" in block letters
// five cells high.  Each row ends with a NUL; one blank filler byte stands
// between a row's NUL and the next row's first cell.
extern const char BannerPattern[kBannerPatternBytes];
