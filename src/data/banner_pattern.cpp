#include "data/banner_pattern.h"

// The rows one under another, as they show on the screen (each cell becomes
// two pixels side by side, so the letters are drawn twice as wide as high).
// "\0 " ends a row and adds the filler byte; the literal's own NUL ends the
// fifth row.
// clang-format off
constexpr char BannerPattern[kBannerPatternBytes] =
    "OO         OO     OO  OO     OO   OOOOOOO        OOOOOOOO  OOOOO  OOOOOOOOO   OOOOOOOO   OOOOOOO \0 "
    "OO         OO     OO  OOOO   OO  OO     OO      OO          OOO   OO         OO         OO     OO\0 "
    "OO         OO     OO  OO OOO OO  OOOOOOOOO      OO          OOO   OOOOOOO    OO         OOOOOOOOO\0 "
    "OO         OO     OO  OO   OOOO  OO     OO      OO          OOO   OO         OO         OO     OO\0 "
    "OOOOOOOOO   OOOOOOO   OO     OO  OO     OO       OOOOOOOO  OOOOO  OOOOOOOOO   OOOOOOOO  OO     OO";
// clang-format on

namespace {

// The literal fills the array exactly: no cell more, no cell less.
static_assert(BannerPattern[kBannerPatternBytes - 1] == '\0' &&
              BannerPattern[kBannerPatternBytes - 2] != '\0');

// Every row holds 97 cells of ink or blank, ends with a NUL and, but for the
// last, is followed by a blank filler byte.
constexpr bool RowsAreWellFormed() {
  for (int row = 0; row < kBannerRows; ++row) {
    const int start = row * kBannerRowStride;
    for (int cell = 0; cell < kBannerCells; ++cell) {
      const char c = BannerPattern[start + cell];
      if (c != kBannerInk && c != ' ') return false;
    }
    if (BannerPattern[start + kBannerCells] != '\0') return false;
    if (row + 1 < kBannerRows && BannerPattern[start + kBannerCells + 1] != ' ') return false;
  }
  return true;
}
static_assert(RowsAreWellFormed());

constexpr bool ColumnIsBlank(int cell) {
  for (int row = 0; row < kBannerRows; ++row) {
    if (BannerPattern[row * kBannerRowStride + cell] == kBannerInk) return false;
  }
  return true;
}

// The pattern fills its 97 columns edge to edge, and the columns that are
// blank from top to bottom make nine letters: three narrow gaps inside
// "LUNA", a wider one between the words and four narrow gaps inside "CIECA".
constexpr bool LettersAreSpaced() {
  if (ColumnIsBlank(0) || ColumnIsBlank(kBannerCells - 1)) return false;
  int gaps[kBannerCells] = {};
  int count = 0;
  for (int cell = 0; cell < kBannerCells;) {
    if (!ColumnIsBlank(cell)) {
      ++cell;
      continue;
    }
    int width = 0;
    while (cell < kBannerCells && ColumnIsBlank(cell)) ++width, ++cell;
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
