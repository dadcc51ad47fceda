// The finder of moved rows against the plain search it stands for: every
// distance any changed row moved by, every band of each, the fewest cells
// left to write.  The finder hashes rows, tries the likely distance first
// and leaves out distances that cannot win; the band it picks must be the
// one the plain search picks, whatever distance it is told is likely.
#include "machine/terminal/moved_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>

#include "machine/terminal/cell_looks.h"

namespace {

using Screen = std::array<std::uint8_t, TextMemory::DisplayedBytes>;

// Prices each band of rows at each distance and returns the one that saves most over writing the
// changed cells in place. Running sums per row make the price of a band a few subtractions, so
// trying them all stays affordable.
MovedBand PlainSearch(const std::uint8_t* shown, const std::uint8_t* text,
                      const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                      const ScrollCost& cost) {
  const auto row_of = [](const std::uint8_t* screen, int row) {
    return screen + row * TextRowBytes;
  };
  const int first = cost.first_column, last = cost.last_column;
  const int width = last - first + 1;
  std::array<int, TextRows> outside{};
  // Running sums with a zero in front: rows 3 to 5 cost in_place[6] - in_place[3]. brought and
  // moved_cost are read the same way.
  std::array<int, TextRows + 1> in_place{};
  std::array<int, TextRows + 1> brought{};
  for (int r = 0; r < TextRows; ++r) {
    const std::uint8_t* now = row_of(text, r);
    const std::uint8_t* before = row_of(shown, r);
    // A row marked for rewriting cannot be trusted to show what shown says, so all its cells
    // count, and below it is no source for a move either.
    outside[r] = rewrite_row[r] ? TextColumns - width
                                : DifferingCells(now, before, 0, first - 1) +
                                      DifferingCells(now, before, last + 1, TextColumns - 1);
    in_place[r + 1] = in_place[r] + (rewrite_row[r] ? TextColumns : DifferingCells(now, before));
    // The price of a row that scrolling leaves empty. If erasing fills it with the right blanks,
    // only its visible cells are written, otherwise the whole row.
    brought[r + 1] =
        brought[r] + (erase_fills ? outside[r] + VisibleCells(now, first, last) : TextColumns);
  }
  // A scroll saves at most what writing in place costs, less the scroll itself, so below that
  // price no band can win.
  if (in_place[TextRows] <= std::min(cost.cells, cost.kept_cells)) return {};
  // Two bytes a cell, character and attribute.
  const std::size_t span = static_cast<std::size_t>(width) * 2;
  int best_saving = 0, best_shift = 0, best_top = 0, best_bottom = 0;
  // On a tie the band found first stays, unless a wider one is preferred, so the order of these
  // loops is part of the expected answer.
  for (int shift = -(TextRows - 1); shift < TextRows; ++shift) {
    if (shift == 0) continue;
    bool moved = false;
    for (int r = 0; r < TextRows && !moved; ++r) {
      const int from = r + shift;
      // A distance counts only if some row that changed is found there whole. Rows that did not
      // change, such as blank ones, match at many distances and prove nothing.
      moved =
          from >= 0 && from < TextRows && !rewrite_row[from] &&
          std::memcmp(row_of(text, r) + first * 2, row_of(shown, from) + first * 2, span) == 0 &&
          std::memcmp(row_of(text, r) + first * 2, row_of(shown, r) + first * 2, span) != 0;
    }
    if (!moved) continue;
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
      // Starts at top + distance so that at least one row of the band is kept.
      for (int bottom = top + distance; bottom < TextRows; ++bottom) {
        // A positive shift moves text up. With shift 2 and rows 3 to 10, rows 3 to 8 are kept and
        // 9 to 10 are new; with shift -2, rows 5 to 10 are kept and 3 to 4 are new.
        const int kept_first = shift > 0 ? top : top + distance;
        const int kept_last = shift > 0 ? bottom - distance : bottom;
        const int new_first = shift > 0 ? bottom - distance + 1 : top;
        const int new_last = shift > 0 ? bottom : top + distance - 1;
        const int scroll =
            top == cost.kept_top && bottom == cost.kept_bottom ? cost.kept_cells : cost.cells;
        const int saving = in_place[bottom + 1] - in_place[top] - scroll -
                           (moved_cost[kept_last + 1] - moved_cost[kept_first]) -
                           (brought[new_last + 1] - brought[new_first]);
        // Without the test of best_shift, a band that saves nothing would tie with the starting
        // zero and win.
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

// Comparing texts checks all four fields at once and prints them when they differ.
std::string Described(const MovedBand& band) {
  return "shift " + std::to_string(band.shift) + " rows " + std::to_string(band.top) + ".." +
         std::to_string(band.bottom) + " saving " + std::to_string(band.saving);
}

// A framed article like the reading window, lines `first` on, made of few
// words (so that rows repeat) and many blank lines (which match at every
// distance); some screens get a box over them or blanks of another colour.
Screen Article(std::mt19937& random, int first, int variant) {
  Screen screen{};
  for (int cell = 0; cell < TextCellCount; ++cell) {
    // 00 and the space both look blank but differ as bytes.
    screen[cell * 2] = variant % 5 == 0 && cell % 3 == 0 ? 0x00 : ' ';
    screen[cell * 2 + 1] = 0x17;
  }
  for (int row = 2; row < TextRows; ++row) {
    screen[TextMemory::OffsetOf(row, 0)] = screen[TextMemory::OffsetOf(row, 79)] = 0xBA;
    screen[TextMemory::OffsetOf(row, 0) + 1] = screen[TextMemory::OffsetOf(row, 79) + 1] = 0x1A;
  }
  for (int row = 3; row < 24; ++row) {
    // Row 3 shows line first, so raising first by 1 moves the text up one row.
    const unsigned line = static_cast<unsigned>(first + row - 3);
    if (line % 3 == 1 || line % 7 == 0) continue;
    const int length = static_cast<int>(line * 13 % 70) + (variant % 4 == 0 ? 0 : 8);
    for (int c = 2; c < std::min(2 + length, 79); ++c) {
      screen[TextMemory::OffsetOf(row, c)] = static_cast<std::uint8_t>('a' + (c * line) % 3);
    }
  }
  if (variant % 3 == 0) {
    // The box is placed anew for each screen, so it does not move along with the text.
    const int top = static_cast<int>(random() % 18), left = static_cast<int>(random() % 50);
    for (int r = top; r < top + 5; ++r) {
      for (int c = left; c < left + 20; ++c) screen[TextMemory::OffsetOf(r, c) + 1] = 0x4E;
    }
  }
  return screen;
}

TEST(MovedRowsTest, FindsTheBandThePlainSearchFinds) {
  // A fixed seed, so a failing round comes back on the next run.
  std::mt19937 random(31);
  int scrolled = 0;
  ScreenDescriptions descriptions;
  for (int round = 0; round < 3000; ++round) {
    const int variant = static_cast<int>(random() % 60);
    static constexpr int kMoves[] = {1, -1, 8, -8, 2, 20, 0, 3};
    const int first = static_cast<int>(random() % 40);
    const int move = kMoves[random() % 8];
    const Screen shown = Article(random, first, variant);
    Screen text = Article(random, std::max(0, first + move), variant + (round % 11 == 0 ? 1 : 0));
    if (round % 13 == 0) {
      for (int i = 0; i < 30; ++i)
        text[random() % text.size()] = static_cast<std::uint8_t>(random());
    }
    std::array<bool, TextRows> rewrite{};
    if (round % 4 == 0) rewrite[random() % TextRows] = true;
    ScrollCost cost;
    if (round % 2 == 0) {
      cost.first_column = 1;
      cost.last_column = TextColumns - 2;
      cost.prefer_wider = false;
      cost.cells = 15;
      if (round % 6 == 0) {
        cost.kept_top = 3;
        cost.kept_bottom = 23;
        cost.kept_cells = 3;
      }
    }
    const bool fills = round % 5 != 0;
    const MovedBand plain = PlainSearch(shown.data(), text.data(), rewrite, fills, cost);
    if (plain.shift != 0) ++scrolled;
    // The hint may be right, wrong or the opposite direction; it may change the work but not the
    // band.
    for (const int likely : {0, 1, -1, 8, -8, 5, move, -move, 24, -24}) {
      cost.likely_shift = likely;
      const MovedBand found = FindMovedBand(shown.data(), text.data(), rewrite, fills, cost);
      ASSERT_EQ(Described(found), Described(plain))
          << "round " << round << ", move " << move << ", likely " << likely;
    }
    // Through descriptions kept from the rounds before, as a writer keeps
    // them from key to key: the same band.
    for (int pass = 0; pass < 2; ++pass) {
      // Both numbers are new in each round and the same in both passes, so the second pass meets
      // descriptions made for these very screens.
      const MovedBand kept = FindMovedBand(shown.data(), text.data(), rewrite, fills, cost,
                                           descriptions, 2 * round + 1, 2 * round + 2);
      ASSERT_EQ(Described(kept), Described(plain))
          << "round " << round << ", kept descriptions, pass " << pass;
    }
  }
  // Guards against a test that passes because hardly any round scrolls.
  EXPECT_GT(scrolled, 1000);
}

}  // namespace
