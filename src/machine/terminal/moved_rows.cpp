#include "machine/terminal/moved_rows.h"

#include <algorithm>
#include <cstring>

#include "machine/terminal/cell_looks.h"

MovedBand FindMovedBand(const std::uint8_t* shown, const std::uint8_t* text,
                        const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                        const ScrollCost& cost) {
  const auto row_of = [](const std::uint8_t* screen, int row) {
    return screen + row * TextRowBytes;
  };
  const int first = cost.first_column, last = cost.last_column;
  const int width = last - first + 1;
  // Cells outside the scrolled columns that row r must have written: they
  // stay as the terminal shows them.
  std::array<int, TextRows> outside{};
  std::array<int, TextRows + 1> in_place{};  // prefix sums of cells to write
  std::array<int, TextRows + 1> brought{};   // prefix sums for rows brought in
  for (int r = 0; r < TextRows; ++r) {
    const std::uint8_t* now = row_of(text, r);
    const std::uint8_t* before = row_of(shown, r);
    outside[r] = rewrite_row[r] ? TextColumns - width
                                : DifferingCells(now, before, 0, first - 1) +
                                      DifferingCells(now, before, last + 1, TextColumns - 1);
    in_place[r + 1] = in_place[r] + (rewrite_row[r] ? TextColumns : DifferingCells(now, before));
    brought[r + 1] =
        brought[r] + (erase_fills ? outside[r] + VisibleCells(now, first, last) : TextColumns);
  }
  if (in_place[TextRows] <= std::min(cost.cells, cost.kept_cells)) return {};

  const std::size_t span = static_cast<std::size_t>(width) * 2;
  int best_saving = 0, best_shift = 0, best_top = 0, best_bottom = 0;
  for (int shift = -(TextRows - 1); shift < TextRows; ++shift) {
    if (shift == 0) continue;
    // Only a distance some changed row really moved by is worth trying.
    bool moved = false;
    for (int r = 0; r < TextRows && !moved; ++r) {
      const int from = r + shift;
      moved =
          from >= 0 && from < TextRows && !rewrite_row[from] &&
          std::memcmp(row_of(text, r) + first * 2, row_of(shown, from) + first * 2, span) == 0 &&
          std::memcmp(row_of(text, r) + first * 2, row_of(shown, r) + first * 2, span) != 0;
    }
    if (!moved) continue;
    // moved_cost[r]: cells to write on row r when its scrolled columns show
    // those of old row r + shift.
    std::array<int, TextRows + 1> moved_cost{};
    for (int r = 0; r < TextRows; ++r) {
      const int from = r + shift;
      const bool valid = from >= 0 && from < TextRows && !rewrite_row[from];
      moved_cost[r + 1] =
          moved_cost[r] + outside[r] +
          (valid ? DifferingCells(row_of(text, r), row_of(shown, from), first, last) : width);
    }
    const int distance = shift > 0 ? shift : -shift;
    for (int top = 0; top < TextRows; ++top) {
      for (int bottom = top + distance; bottom < TextRows; ++bottom) {
        // Scrolled up (shift > 0): rows top..bottom-shift show old rows
        // further down, the last `shift` rows come in.  Down: the first ones.
        const int kept_first = shift > 0 ? top : top + distance;
        const int kept_last = shift > 0 ? bottom - distance : bottom;
        const int new_first = shift > 0 ? bottom - distance + 1 : top;
        const int new_last = shift > 0 ? bottom : top + distance - 1;
        const int scroll =
            top == cost.kept_top && bottom == cost.kept_bottom ? cost.kept_cells : cost.cells;
        const int saving = in_place[bottom + 1] - in_place[top] - scroll -
                           (moved_cost[kept_last + 1] - moved_cost[kept_first]) -
                           (brought[new_last + 1] - brought[new_first]);
        const bool wider =
            cost.prefer_wider && best_shift != 0 && bottom - top > best_bottom - best_top;
        if (saving > best_saving || (saving == best_saving && wider)) {
          best_saving = saving;
          best_shift = shift;
          best_top = top;
          best_bottom = bottom;
        }
      }
    }
  }
  return MovedBand{best_shift, best_top, best_bottom, best_saving};
}
