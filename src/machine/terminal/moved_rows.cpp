#include "machine/terminal/moved_rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "machine/terminal/cell_looks.h"

namespace {

// Eight 16-bit lanes, which the compiler does at once where the machine
// has vectors (and one by one where it has none).
using Lanes = std::uint16_t __attribute__((vector_size(16)));
constexpr int kLanes = 8;

Lanes LoadLanes(const void* at) {
  Lanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

int SumOf(Lanes lanes) {
  int sum = 0;
  for (int i = 0; i < kLanes; ++i) sum += lanes[i];
  return sum;
}

// Each cell of a screen as one number, equal for two cells exactly when
// they look alike (SameCell): its look in the high byte, and its attribute,
// of which a blank keeps only the background and blink.
void LookKeys(const std::uint8_t* screen, std::uint16_t* keys, int count) {
  constexpr bool kLittle = std::endian::native == std::endian::little;
  static_assert(TextColumns % kLanes == 0);
  for (int cell = 0; cell < count; cell += kLanes) {
    const Lanes cells = LoadLanes(screen + cell * 2);
    const Lanes character = kLittle ? cells & 0xFF : cells >> 8;
    const Lanes attribute = kLittle ? cells >> 8 : cells & 0xFF;
    // 0x00, 0xFF and 0x20 are blanks.
    const Lanes blank = reinterpret_cast<Lanes>(character == 0x00) |
                        reinterpret_cast<Lanes>(character == 0xFF) |
                        reinterpret_cast<Lanes>(character == 0x20);
    const Lanes look = (character & ~blank) | (blank & 0x20);
    const Lanes kept = 0xFF ^ (blank & 0x0F);
    const Lanes key = look << 8 | (attribute & kept);
    std::memcpy(keys + cell, &key, sizeof key);
  }
}

// How many of `count` keys differ.
int Differing(const std::uint16_t* a, const std::uint16_t* b, int count) {
  Lanes differing{};
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    differing -= reinterpret_cast<Lanes>(LoadLanes(a + i) != LoadLanes(b + i));
  }
  int rest = 0;
  for (; i < count; ++i) rest += a[i] != b[i] ? 1 : 0;
  return SumOf(differing) + rest;
}

// How many of `count` keys are of cells that are not blank: the look of a
// blank is 0x20.
int Visible(const std::uint16_t* keys, int count) {
  Lanes visible{};
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    visible -= reinterpret_cast<Lanes>((LoadLanes(keys + i) >> 8) != 0x20);
  }
  int rest = 0;
  for (; i < count; ++i) rest += keys[i] >> 8 == 0x20 ? 0 : 1;
  return SumOf(visible) + rest;
}

// A hash of `size` bytes, eight at a time: rows whose hashes differ differ.
std::uint64_t HashOf(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ size;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
  }
  for (; at < size; ++at) hash = (hash ^ bytes[at]) * 0x100000001B3u;
  return hash;
}

// Notes that row `row` has hash `hash`: in its hash's slot, or the first
// empty one after where it starts; 25 rows in 64 slots leave most chains a
// slot long.
void Insert(ScreenDescriptions::RowsByHash& table, std::uint64_t hash, int row) {
  for (std::size_t slot = hash >> 58;; slot = (slot + 1) % ScreenDescriptions::kHashSlots) {
    std::uint32_t& rows = table.rows[slot];
    if (rows == 0) table.hash[slot] = hash;
    if (table.hash[slot] == hash) {
      rows |= 1u << row;
      return;
    }
  }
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

const ScreenDescriptions::Description& ScreenDescriptions::Of(const std::uint8_t* screen,
                                                              std::uint64_t id, int first, int last,
                                                              const std::uint8_t* like,
                                                              std::uint64_t like_id) {
  ++uses_;
  Entry* found = nullptr;
  const Entry* liked = nullptr;
  for (Entry& entry : entries_) {
    if (entry.id == id) found = &entry;
    if (like != nullptr && like_id != 0 && entry.id == like_id) liked = &entry;
  }
  if (found == nullptr) {
    // The one used longest ago makes way, never the one it is like.
    found = &entries_[0];
    for (Entry& entry : entries_) {
      if (&entry != liked && (found == liked || entry.last_use < found->last_use)) found = &entry;
    }
    found->id = id;
    HashRows(screen, 0, TextColumns - 1, found->row_hash);
    found->rows_by_hash.rows.fill(0);
    for (int r = 0; r < TextRows; ++r) {
      Insert(found->rows_by_hash, found->row_hash[r], r);
      // A row the other screen holds as it is (an article's rows after a
      // scroll) has its looks already.
      const std::uint8_t* row = screen + r * TextRowBytes;
      std::uint16_t* keys = found->keys.data() + r * TextColumns;
      bool copied = false;
      if (liked != nullptr) {
        for (std::uint32_t rows = liked->rows_by_hash.Find(found->row_hash[r]);
             rows != 0 && !copied; rows &= rows - 1) {
          const int from = std::countr_zero(rows);
          if (std::memcmp(like + from * TextRowBytes, row, TextRowBytes) == 0) {
            std::memcpy(keys, liked->keys.data() + from * TextColumns, TextColumns * 2);
            copied = true;
          }
        }
      }
      if (!copied) LookKeys(row, keys, TextColumns);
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
    if (first == 0 && last == TextColumns - 1) {
      hashed->hash = found->row_hash;
      hashed->by_hash = found->rows_by_hash;
    } else {
      HashRows(screen, first, last, hashed->hash);
      hashed->by_hash.rows.fill(0);
      for (int r = 0; r < TextRows; ++r) Insert(hashed->by_hash, hashed->hash[r], r);
    }
    for (int r = 0; r < TextRows; ++r) {
      hashed->visible[r] = Visible(found->keys.data() + r * TextColumns + first, last - first + 1);
    }
  }
  found->description.keys = found->keys.data();
  found->description.hash = hashed->hash.data();
  found->description.visible = hashed->visible.data();
  found->description.by_hash = &hashed->by_hash;
  return found->description;
}

std::uint32_t ScreenDescriptions::RowsByHash::Find(std::uint64_t wanted) const {
  for (std::size_t slot = wanted >> 58;; slot = (slot + 1) % kHashSlots) {
    if (rows[slot] == 0) return 0;
    if (hash[slot] == wanted) return rows[slot];
  }
}

MovedBand FindMovedBand(const std::uint8_t* shown, const std::uint8_t* text,
                        const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                        const ScrollCost& cost) {
  ScreenDescriptions descriptions;
  return FindMovedBand(shown, text, rewrite_row, erase_fills, cost, descriptions, 1, 2);
}

MovedBand FindMovedBand(const std::uint8_t* shown, const std::uint8_t* text,
                        const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                        const ScrollCost& cost, ScreenDescriptions& descriptions,
                        std::uint64_t shown_id, std::uint64_t text_id) {
  const auto row_of = [](const std::uint8_t* screen, int row) {
    return screen + row * TextRowBytes;
  };
  const int first = cost.first_column, last = cost.last_column;
  const int width = last - first + 1;
  const std::size_t span = static_cast<std::size_t>(width) * 2;
  // The screen the terminal shows first, most often the one the last call
  // was given as `text`; then the new one, whose rows that the shown one
  // holds as they are take their looks from it.
  const ScreenDescriptions::Description& before = descriptions.Of(shown, shown_id, first, last);
  const ScreenDescriptions::Description& now =
      descriptions.Of(text, text_id, first, last, shown, shown_id);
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
    brought_row[r] = erase_fills ? outside[r] + now.visible[r] : TextColumns;
    in_place[r + 1] = in_place[r] + in_place_row[r];
    brought[r + 1] = brought[r] + brought_row[r];
    changed[r] = now.hash[r] != before.hash[r] ||
                 std::memcmp(row_of(text, r) + first * 2, row_of(shown, r) + first * 2, span) != 0;
  }
  if (in_place[TextRows] <= std::min(cost.cells, cost.kept_cells)) return {};

  // Only a distance some changed row really moved by is worth trying: for
  // each changed row, the rows it may have come from are those of the same
  // hash, few but where rows repeat (blank ones match at every distance).
  // The rows of equal hash at each distance, counted on the way, say in
  // what order to try them: the likely one first, then from the one most
  // rows match at.
  std::array<bool, 2 * TextRows> moved_by{};    // by shift + TextRows
  std::array<int, 2 * TextRows> matching_at{};  // likewise
  for (int r = 0; r < TextRows; ++r) {
    for (std::uint32_t rows = before.by_hash->Find(now.hash[r]); rows != 0; rows &= rows - 1) {
      const int from = std::countr_zero(rows);
      ++matching_at[from - r + TextRows];
      if (changed[r] && from != r && !rewrite_row[from] && !moved_by[from - r + TextRows] &&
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
  std::array<int, 2 * TextRows> matching{};
  int count = 0;
  for (int shift = -(TextRows - 1); shift < TextRows; ++shift) {
    if (!moved_by[shift + TextRows]) continue;
    distances[count].shift = shift;
    matching[count] = matching_at[shift + TextRows];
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
  //
  // What a band saves parts into a sum of its bottom row's and its top
  // row's own terms: saving(top, bottom) = F(bottom) - G(top) less the
  // scroll's cost, which is the same for every band but the kept region's.
  // So the most any band saves is found in one pass over the bottoms with
  // the least G above each, and the band itself in another, without trying
  // every pair.
  const auto best_of = [&](const Distance& d) {
    const int shift = d.shift;
    const auto& moved_cost = d.moved_cost;
    const int distance = shift > 0 ? shift : -shift;
    // Scrolled up (shift > 0): rows top..bottom-shift show old rows further
    // down, the last `shift` rows come in.  Down: the first ones.
    const auto f = [&](int bottom) {
      return shift > 0 ? in_place[bottom + 1] - moved_cost[bottom - distance + 1] -
                             brought[bottom + 1] + brought[bottom - distance + 1]
                       : in_place[bottom + 1] - moved_cost[bottom + 1];
    };
    const auto g = [&](int top) {
      return shift > 0 ? in_place[top] - moved_cost[top]
                       : in_place[top] - moved_cost[top + distance] + brought[top + distance] -
                             brought[top];
    };
    const auto saving_of = [&](int top, int bottom) {
      const int scroll =
          top == cost.kept_top && bottom == cost.kept_bottom ? cost.kept_cells : cost.cells;
      return f(bottom) - g(top) - scroll;
    };
    std::array<int, TextRows> fs{}, gs{};
    for (int r = 0; r < TextRows; ++r) {
      if (r >= distance) fs[r] = f(r);
      if (r + distance < TextRows) gs[r] = g(r);
    }
    // The band of the kept region, the one whose scroll costs otherwise.
    const bool kept_band = cost.kept_top >= 0 && cost.kept_bottom < TextRows &&
                           cost.kept_bottom - cost.kept_top >= distance;
    // The most saved: for each bottom, the least G of the tops it allows;
    // for the kept region's bottom each top is tried.
    int most = 0;
    int least_g = 0;
    for (int bottom = distance; bottom < TextRows; ++bottom) {
      least_g = bottom == distance ? gs[0] : std::min(least_g, gs[bottom - distance]);
      if (kept_band && bottom == cost.kept_bottom) {
        for (int top = 0; top <= bottom - distance; ++top) {
          most = std::max(most, saving_of(top, bottom));
        }
      } else {
        most = std::max(most, fs[bottom] - least_g - cost.cells);
      }
    }
    if (most <= 0) return Candidate{};
    // The band that saves it: of those, the widest where that is preferred
    // and then the one of the top row furthest up; else the one of the top
    // row furthest up and then of the bottom row furthest up.  For each top
    // the greatest F below it tells whether a band from there saves the
    // most, and the furthest row down that has it is the widest such band.
    std::array<int, TextRows + 1> most_f{}, last_most_f{};
    most_f[TextRows] = std::numeric_limits<int>::min();
    for (int bottom = TextRows - 1; bottom >= distance; --bottom) {
      const bool higher = fs[bottom] > most_f[bottom + 1];
      most_f[bottom] = higher ? fs[bottom] : most_f[bottom + 1];
      last_most_f[bottom] = higher ? bottom : last_most_f[bottom + 1];
    }
    Candidate best;
    for (int top = 0; top + distance < TextRows; ++top) {
      int bottom = -1;
      if (kept_band && top == cost.kept_top) {
        // Every bottom, the kept region's with its own cost.
        for (int b = top + distance; b < TextRows; ++b) {
          if (saving_of(top, b) == most && (bottom < 0 || cost.prefer_wider)) bottom = b;
        }
      } else if (most_f[top + distance] - gs[top] - cost.cells == most) {
        if (cost.prefer_wider) {
          bottom = last_most_f[top + distance];
        } else {
          for (bottom = top + distance; fs[bottom] != most_f[top + distance]; ++bottom) {
          }
        }
      }
      if (bottom < 0) continue;
      if (!cost.prefer_wider) return Candidate{most, shift, top, bottom};
      if (best.shift == 0 || bottom - top > best.bottom - best.top) {
        best = Candidate{most, shift, top, bottom};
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
