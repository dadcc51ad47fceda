// When two cells of the text screen look alike on a terminal, so that one
// need not be written over the other.
#pragma once

#include <cstdint>
#include <cstring>

#include "machine/machine.h"

// Blanks look alike: 0x00 and 0xFF show as a space.
constexpr std::uint8_t Look(std::uint8_t character) {
  return character == 0x00 || character == 0xFF ? 0x20 : character;
}

// A cell (character byte, attribute byte) is written when its look or its
// attribute differs; a blank shows no foreground, so of two blanks only the
// background and blink count.
inline bool SameCell(const std::uint8_t* a, const std::uint8_t* b) {
  if (Look(a[0]) != Look(b[0])) return false;
  if (Look(a[0]) == 0x20) return (a[1] & 0xF0) == (b[1] & 0xF0);
  return a[1] == b[1];
}

// How many cells of two rows differ, of columns `first` to `last`.
inline int DifferingCells(const std::uint8_t* a, const std::uint8_t* b, int first = 0,
                          int last = TextColumns - 1) {
  if (last < first) return 0;
  if (std::memcmp(a + first * 2, b + first * 2, (last - first + 1) * 2) == 0) return 0;
  int count = 0;
  for (int c = first; c <= last; ++c) count += SameCell(a + c * 2, b + c * 2) ? 0 : 1;
  return count;
}

// How many cells of a row are not blank, of columns `first` to `last`: what
// a row costs that a scroll brought in blank.
inline int VisibleCells(const std::uint8_t* row, int first = 0, int last = TextColumns - 1) {
  int count = 0;
  for (int c = first; c <= last; ++c) count += Look(row[c * 2]) == 0x20 ? 0 : 1;
  return count;
}
