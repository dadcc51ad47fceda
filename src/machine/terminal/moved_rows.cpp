#include "machine/terminal/moved_rows.h"

#include <algorithm>
#include <cstring>

#include "machine/terminal/cell_looks.h"

namespace {

// A cell as one number, equal for two cells exactly when they look alike
// (SameCell): its look, and its attribute, of which a blank keeps only the
// background and blink.  Read from a table by the character: the look and
// the bits of the attribute that count.
struct LookTable {
  std::array<std::uint16_t, 256> look{};
  std::array<std::uint8_t, 256> kept{};
  constexpr LookTable() {
    for (int c = 0; c < 256; ++c) {
      const std::uint8_t shown = Look(static_cast<std::uint8_t>(c));
      look[c] = static_cast<std::uint16_t>(shown << 8);
      kept[c] = shown == 0x20 ? 0xF0 : 0xFF;
    }
  }
};
constexpr LookTable kLooks;

std::uint16_t LookKey(const std::uint8_t* cell) {
  return static_cast<std::uint16_t>(kLooks.look[cell[0]] | (cell[1] & kLooks.kept[cell[0]]));
}

// How many of `count` keys differ, four at a time: a lane of the xor is
// not zero where they differ, and its top bit says so once the low bits
// are carried into it; a multiplication adds the four top bits up.
int Differing(const std::uint16_t* a, const std::uint16_t* b, int count) {
  constexpr std::uint64_t kLow = 0x7FFF7FFF7FFF7FFFu;
  constexpr std::uint64_t kTop = 0x8000800080008000u;
  int differing = 0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    const std::uint64_t d = x ^ y;
    const std::uint64_t tops = ((((d & kLow) + kLow) | d) & kTop) >> 15;
    differing += static_cast<int>((tops * 0x0001000100010001u) >> 48);
  }
  for (; i < count; ++i) differing += a[i] != b[i] ? 1 : 0;
  return differing;
}

// How many of `count` keys are of cells that are not blank, four at a
// time as above: the look of a blank is 0x20.
int Visible(const std::uint16_t* keys, int count) {
  constexpr std::uint64_t kLow = 0x7FFF7FFF7FFF7FFFu;
  constexpr std::uint64_t kTop = 0x8000800080008000u;
  constexpr std::uint64_t kBlanks = 0x2000200020002000u;
  constexpr std::uint64_t kLooks = 0xFF00FF00FF00FF00u;
  int visible = 0;
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    std::uint64_t x;
    std::memcpy(&x, keys + i, 8);
    const std::uint64_t d = (x ^ kBlanks) & kLooks;
    const std::uint64_t tops = ((((d & kLow) + kLow) | d) & kTop) >> 15;
    visible += static_cast<int>((tops * 0x0001000100010001u) >> 48);
  }
  for (; i < count; ++i) visible += keys[i] >> 8 == 0x20 ? 0 : 1;
  return visible;
}

// A hash of `size` bytes, eight at a time: rows whose hashes differ differ.
std::uint64_t HashOf(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 29;
  }
  for (; at < size; ++at) hash = (hash ^ bytes[at]) * 0x100000001B3u;
  return hash;
}

// The hashes of a screen's rows over the columns first..last.
void HashRows(const std::uint8_t* screen, int first, int last,
              std::array<std::uint64_t, TextRows>& hash) {
  const std::size_t span = static_cast<std::size_t>(last - first + 1) * 2;
  for (int r = 0; r < TextRows; ++r) hash[r] = HashOf(screen + r * TextRowBytes + first * 2, span);
}

// A band and what it saves.
struct Candidate {
  int saving = 0;
  int shift = 0;
  int top = 0;
  int bottom = 0;
};

}  // namespace

const ScreenDescriptions::Description& ScreenDescriptions::Of(const std::uint8_t* screen, int first,
                                                              int last) {
  ++uses_;
  Entry* found = nullptr;
  for (Entry& entry : entries_) {
    if (entry.last_use != 0 && std::memcmp(entry.screen.data(), screen, entry.screen.size()) == 0) {
      found = &entry;
      break;
    }
  }
  if (found == nullptr) {
    // The one used longest ago makes way.
    found = &entries_[0];
    for (Entry& entry : entries_) {
      if (entry.last_use < found->last_use) found = &entry;
    }
    std::memcpy(found->screen.data(), screen, found->screen.size());
    for (int cell = 0; cell < TextCellCount; ++cell) {
      found->keys[cell] = LookKey(screen + cell * 2);
    }
    for (Span& span : found->spans) span.first = -1;
  }
  found->last_use = uses_;
  Span* hashed = nullptr;
  for (Span& span : found->spans) {
    if (span.first == first && span.last == last) hashed = &span;
  }
  if (hashed == nullptr) {
    hashed = &found->spans[found->next_span];
    found->next_span = (found->next_span + 1) % found->spans.size();
    hashed->first = first;
    hashed->last = last;
    HashRows(screen, first, last, hashed->hash);
  }
  found->description.keys = found->keys.data();
  found->description.hash = hashed->hash.data();
  return found->description;
}

MovedBand FindMovedBand(const std::uint8_t* shown, const std::uint8_t* text,
                        const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                        const ScrollCost& cost) {
  ScreenDescriptions descriptions;
  return FindMovedBand(shown, text, rewrite_row, erase_fills, cost, descriptions);
}

MovedBand FindMovedBand(const std::uint8_t* shown, const std::uint8_t* text,
                        const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                        const ScrollCost& cost, ScreenDescriptions& descriptions) {
  const auto row_of = [](const std::uint8_t* screen, int row) {
    return screen + row * TextRowBytes;
  };
  const int first = cost.first_column, last = cost.last_column;
  const int width = last - first + 1;
  const std::size_t span = static_cast<std::size_t>(width) * 2;
  // The screen the terminal shows first: it is most often the one the
  // last call was given as `text`, which a miss for `text` must not evict.
  const ScreenDescriptions::Description& before = descriptions.Of(shown, first, last);
  const ScreenDescriptions::Description& now = descriptions.Of(text, first, last);
  const auto keys_of = [](const ScreenDescriptions::Description& rows, int row) {
    return rows.keys + row * TextColumns;
  };

  // Cells outside the scrolled columns that row r must have written: they
  // stay as the terminal shows them.
  std::array<int, TextRows> outside{};
  std::array<int, TextRows> in_place_row{};  // cells to write on row r without a scroll
  std::array<int, TextRows> brought_row{};   // cells to write on row r brought in blank
  std::array<int, TextRows + 1> in_place{};  // their prefix sums
  std::array<int, TextRows + 1> brought{};
  // Rows whose scrolled columns the terminal does not show as they are now.
  std::array<bool, TextRows> changed{};
  for (int r = 0; r < TextRows; ++r) {
    const std::uint16_t* n = keys_of(now, r);
    const std::uint16_t* b = keys_of(before, r);
    outside[r] = rewrite_row[r] ? TextColumns - width
                                : Differing(n, b, first) +
                                      Differing(n + last + 1, b + last + 1, TextColumns - 1 - last);
    in_place_row[r] = rewrite_row[r] ? TextColumns : Differing(n, b, TextColumns);
    brought_row[r] = erase_fills ? outside[r] + Visible(n + first, width) : TextColumns;
    in_place[r + 1] = in_place[r] + in_place_row[r];
    brought[r + 1] = brought[r] + brought_row[r];
    changed[r] = now.hash[r] != before.hash[r] ||
                 std::memcmp(row_of(text, r) + first * 2, row_of(shown, r) + first * 2, span) != 0;
  }
  if (in_place[TextRows] <= std::min(cost.cells, cost.kept_cells)) return {};

  // Only a distance some changed row really moved by is worth trying: for
  // each changed row, the rows it may have come from are those of the same
  // hash, few but where rows repeat (blank ones match at every distance).
  std::array<bool, 2 * TextRows> moved_by{};  // by shift + TextRows
  for (int r = 0; r < TextRows; ++r) {
    if (!changed[r]) continue;
    for (int from = 0; from < TextRows; ++from) {
      if (from != r && !rewrite_row[from] && now.hash[r] == before.hash[from] &&
          std::memcmp(row_of(text, r) + first * 2, row_of(shown, from) + first * 2, span) == 0) {
        moved_by[from - r + TextRows] = true;
      }
    }
  }
  const int cheapest_scroll = std::min(cost.cells, cost.kept_cells);
  // A distance worth trying: its rows' costs scrolled, and what no band of
  // it can save more than.
  // Left unset until measured: most distances never are.
  struct Distance {
    int shift;
    int bound;
    // moved_cost[r]: prefix sums of the cells to write on row r when its
    // scrolled columns show those of old row r + shift.
    std::array<int, TextRows + 1> moved_cost;
  };
  std::array<Distance, 2 * TextRows> distances;
  // The rows that match at each distance, which says in what order to try
  // them: the likely one first, then from the one most rows match at.
  std::array<int, 2 * TextRows> matching{};
  int count = 0;
  for (int shift = -(TextRows - 1); shift < TextRows; ++shift) {
    if (!moved_by[shift + TextRows]) continue;
    distances[count].shift = shift;
    for (int r = std::max(0, -shift); r < std::min(TextRows, TextRows - shift); ++r) {
      if (now.hash[r] == before.hash[r + shift]) ++matching[count];
    }
    ++count;
  }
  std::array<int, 2 * TextRows> order{};
  for (int i = 0; i < count; ++i) order[i] = i;
  std::sort(order.begin(), order.begin() + count, [&](int a, int b) {
    const bool a_likely = distances[a].shift == cost.likely_shift;
    const bool b_likely = distances[b].shift == cost.likely_shift;
    if (a_likely != b_likely) return a_likely;
    if (matching[a] != matching[b]) return matching[a] > matching[b];
    return a < b;
  });
  // Fills in a distance's costs and its bound, giving up as soon as the
  // bound cannot reach `floor`.
  const auto measure = [&](Distance& d, int floor) {
    const int shift = d.shift;
    d.bound = -cheapest_scroll;
    d.moved_cost[0] = 0;
    int rest = in_place[TextRows];  // what the rows still to count could add
    for (int r = 0; r < TextRows; ++r) {
      const int from = r + shift;
      const bool valid = from >= 0 && from < TextRows && !rewrite_row[from];
      int moved = outside[r] + width;
      if (valid) {
        const bool same =
            now.hash[r] == before.hash[from] &&
            std::memcmp(row_of(text, r) + first * 2, row_of(shown, from) + first * 2, span) == 0;
        moved =
            outside[r] +
            (same ? 0 : Differing(keys_of(now, r) + first, keys_of(before, from) + first, width));
      }
      d.moved_cost[r + 1] = d.moved_cost[r] + moved;
      // No band saves more on a row than the row costs in place less the
      // cheaper of its costs scrolled or brought in.
      d.bound += std::max(0, in_place_row[r] - std::min(moved, brought_row[r]));
      rest -= in_place_row[r];
      if (d.bound + rest < floor) return false;
    }
    return d.bound >= floor;
  };

  // The best band of one distance: the most cells saved; of bands that
  // save the same, the widest where that is preferred, else the first
  // found, top before bottom.
  const auto best_of = [&](const Distance& d) {
    Candidate best;
    const int shift = d.shift;
    const auto& moved_cost = d.moved_cost;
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
            cost.prefer_wider && best.shift != 0 && bottom - top > best.bottom - best.top;
        if (saving > best.saving || (saving == best.saving && wider)) {
          best = Candidate{saving, shift, top, bottom};
        }
      }
    }
    return best;
  };
  // Of two distances' best bands, the one that saves more, else the wider
  // where that is preferred, else the one of the distance from further
  // down, as a search from the furthest down to the furthest up finds it.
  const auto better = [&](const Candidate& a, const Candidate& b) {
    if (a.shift == 0 || b.shift == 0) return a.shift != 0;
    if (a.saving != b.saving) return a.saving > b.saving;
    if (cost.prefer_wider && a.bottom - a.top != b.bottom - b.top) {
      return a.bottom - a.top > b.bottom - b.top;
    }
    return a.shift < b.shift;
  };

  Candidate best;
  for (int i = 0; i < count; ++i) {
    Distance& d = distances[order[i]];
    if (!measure(d, std::max(best.saving, 1))) continue;
    const Candidate found = best_of(d);
    if (better(found, best)) best = found;
  }
  return MovedBand{best.shift, best.top, best.bottom, best.saving};
}
