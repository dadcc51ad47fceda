#include "data/banner_pattern.h"

// The rows one under another, as they show on the screen (each cell becomes
// two pixels side by side, so the letters are drawn twice as wide as high).
// "\0 " ends a row and adds the filler byte; the literal's own NUL ends the
// fifth row.
// clang-format off
constexpr char BannerPattern[BannerPatternBytes] =
    "OO         OO     OO  OO     OO   OOOOOOO        OOOOOOOO  OOOOO  OOOOOOOOO   OOOOOOOO   OOOOOOO \0 "
    "OO         OO     OO  OOOO   OO  OO     OO      OO          OOO   OO         OO         OO     OO\0 "
    "OO         OO     OO  OO OOO OO  OOOOOOOOO      OO          OOO   OOOOOOO    OO         OOOOOOOOO\0 "
    "OO         OO     OO  OO   OOOO  OO     OO      OO          OOO   OO         OO         OO     OO\0 "
    "OOOOOOOOO   OOOOOOO   OO     OO  OO     OO       OOOOOOOO  OOOOO  OOOOOOOOO   OOOOOOOO  OO     OO";
// clang-format on

namespace {

// The literal fills the array exactly: no cell more, no cell less.
static_assert(BannerPattern[BannerPatternBytes - 1] == '\0' &&
              BannerPattern[BannerPatternBytes - 2] != '\0');

// Every row holds 97 cells of ink or blank, ends with a NUL and, but for the
// last, is followed by a blank filler byte.
constexpr bool RowsAreWellFormed() {
  for (int row = 0; row < BannerRows; ++row) {
    const int start = row * BannerRowStride;
    for (int cell = 0; cell < BannerCells; ++cell) {
      const char c = BannerPattern[start + cell];
      if (c != BannerInk && c != ' ') return false;
    }
    if (BannerPattern[start + BannerCells] != '\0') return false;
    if (row + 1 < BannerRows && BannerPattern[start + BannerCells + 1] != ' ') return false;
  }
  return true;
}
static_assert(RowsAreWellFormed());

constexpr bool ColumnIsBlank(int cell) {
  for (int row = 0; row < BannerRows; ++row) {
    if (BannerPattern[row * BannerRowStride + cell] == BannerInk) return false;
  }
  return true;
}

// The pattern fills its 97 columns edge to edge, and the columns that are
// blank from top to bottom make nine letters: three narrow gaps inside
// "LUNA", a wider one between the words and four narrow gaps inside "CIECA".
constexpr bool LettersAreSpaced() {
  if (ColumnIsBlank(0) || ColumnIsBlank(BannerCells - 1)) return false;
  int gaps[BannerCells] = {};
  int count = 0;
  for (int cell = 0; cell < BannerCells;) {
    if (!ColumnIsBlank(cell)) {
      ++cell;
      continue;
    }
    int width = 0;
    while (cell < BannerCells && ColumnIsBlank(cell)) ++width, ++cell;
    gaps[count++] = width;
  }
  if (count != 8) return false;
  for (int i = 0; i < count; ++i) {
    if (i != 3 && gaps[i] >= gaps[3]) return false;
  }
  return true;
}
static_assert(LettersAreSpaced());

}  // namespace
