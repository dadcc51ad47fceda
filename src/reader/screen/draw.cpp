/*
 * Builds double-line boxes cell by cell; a box takes its top and bottom rows from the edge routine
 * and stores only the side cells between them itself.
 */
#include "screen/draw.h"

void DrawDoubleEdge(int row, int left, int right, std::uint8_t left_corner,
                    std::uint8_t right_corner, std::uint8_t attribute) {
  PutCell(row, left, Cell{left_corner, attribute});
  // The corners are stored outside the loop, so right = left + 1 gives two corners and no bar.
  for (int column = left + 1; column < right; ++column) {
    PutCell(row, column, Cell{DoubleHorizontal, attribute});
  }
  PutCell(row, right, Cell{right_corner, attribute});
}

void DrawDoubleBox(int top, int left, int bottom, int right, std::uint8_t attribute) {
  DrawDoubleEdge(top, left, right, DoubleTopLeft, DoubleTopRight, attribute);
  for (int row = top + 1; row < bottom; ++row) {
    PutCell(row, left, Cell{DoubleVertical, attribute});
    PutCell(row, right, Cell{DoubleVertical, attribute});
  }
  DrawDoubleEdge(bottom, left, right, DoubleBottomLeft, DoubleBottomRight, attribute);
}
