// Finds the rows of the text screen that moved as a block since the
// terminal last showed it (an article scrolled by a line or a page), so
// that the screen writer can scroll them inside the terminal and write only
// what is new.
//
// A scroll moves whole rows, or where the terminal has left and right
// margins, only the columns between them (the inside of the reading
// window's frame), the rest of each row staying where it is.  For the
// columns given, the finder tries every distance that some changed row
// really moved by (rows compared by their hashes before their cells), and
// for each every band of rows, and keeps the band and distance that leave
// the fewest cells to write: the rows scrolled into
// place cost the cells that still differ, the rows a scroll brings in cost
// what they show beyond blanks (or all their cells, where the terminal does
// not erase in the current colours), and the scroll itself costs what the
// caller says.  A band is chosen only when it saves more than that.  The
// distance the caller thinks likely (the last scroll's) is tried first:
// what it saves rules out every distance whose rows could not save as much
// even one by one, so that an article's scroll costs one distance's work
// and not one for each distance a blank row matches at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/machine.h"

// What a scroll of whole rows costs, counted in cells written: the region,
// a move, the line command and the reset, about 16 bytes.
inline constexpr int kScrollCostCells = 12;

struct MovedBand {
  // Rows top..bottom are scrolled by `shift`: up when positive (row r then
  // shows what row r + shift showed), down when negative; 0: no scroll.
  int shift = 0;
  int top = 0;
  int bottom = 0;
  // The cells the scroll saves, its own cost taken off.
  int saving = 0;

  // The rows the scroll brings in blank: the last `shift` of the band when
  // scrolled up, the first ones when down.
  int first_new_row() const { return shift > 0 ? bottom - shift + 1 : top; }
  int distance() const { return shift > 0 ? shift : -shift; }
};

// The columns a scroll moves (from 0) and what it costs in cells: `cells`,
// or `kept_cells` for the band of rows kept_top..kept_bottom, the region a
// terminal may already have set.
struct ScrollCost {
  int first_column = 0;
  int last_column = TextColumns - 1;
  int cells = kScrollCostCells;
  int kept_top = -1;
  int kept_bottom = -1;
  int kept_cells = kScrollCostCells;
  // Of bands that save the same, the one of the most rows; else the first
  // found, the one of the fewest.
  bool prefer_wider = true;
  // The distance tried first (a MovedBand's shift), 0 for none.  It changes
  // how fast the band is found, never which band.
  int likely_shift = 0;
};

// What the finder reads of the screens it compares, kept for the next
// search: each cell's look, and each row's hash over the scrolled columns.
// A writer asks about the screen it sent last and the one it is about to
// send, key after key, so the screen of one search is the other of the
// next, and the two searches of a key (whole rows, then inside the frame)
// read the same screens over other columns.  The caller names each screen
// by a number, equal for equal screens: a wrong one costs the writer bytes,
// never the screen, which it writes from the cells themselves.
class ScreenDescriptions {
 public:
  // Rows of equal hash, found by a table of kHashSlots slots: each a hash
  // and the rows that have it, one bit a row.
  static constexpr int kHashSlots = 64;
  struct RowsByHash {
    std::array<std::uint64_t, kHashSlots> hash{};
    std::array<std::uint32_t, kHashSlots> rows{};  // 0: an empty slot
    std::uint32_t Find(std::uint64_t wanted) const;
  };
  struct Description {
    const std::uint16_t* keys = nullptr;  // TextCellCount, row after row
    // Over the columns asked for, row by row: the hash, and the cells that
    // are not blank.
    const std::uint64_t* hash = nullptr;
    const int* visible = nullptr;
    const RowsByHash* by_hash = nullptr;
  };
  // The description of `screen` (TextCellCount cells), named `id` (not 0),
  // with its rows hashed over columns first..last; valid until the call
  // after next.  Rows that `like` (described as `like_id`, if it still is)
  // holds too take their looks from there.
  const Description& Of(const std::uint8_t* screen, std::uint64_t id, int first, int last,
                        const std::uint8_t* like = nullptr, std::uint64_t like_id = 0);

 private:
  struct Span {
    int first = -1, last = -1;
    std::array<std::uint64_t, TextRows> hash{};
    std::array<int, TextRows> visible{};
    RowsByHash by_hash;
  };
  struct Entry {
    std::uint64_t id = 0;  // 0: nothing described yet
    std::uint64_t last_use = 0;
    std::array<std::uint16_t, TextCellCount> keys{};
    // The hashes of the whole rows, and the rows by them.
    std::array<std::uint64_t, TextRows> row_hash{};
    RowsByHash rows_by_hash;
    std::array<Span, 2> spans{};
    std::size_t next_span = 0;
    Description description;
  };
  std::array<Entry, 2> entries_{};
  std::uint64_t uses_ = 0;
};

// The band worth scrolling to bring the terminal from `shown` to `text`
// (both TextCellCount cells, character byte first).  Rows marked in
// `rewrite_row` are written whole whatever the terminal shows there;
// `erase_fills` says that rows brought in arrive blank in the colours the
// writer chooses.
MovedBand FindMovedBand(const std::uint8_t* shown, const std::uint8_t* text,
                        const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                        const ScrollCost& cost = {});
// The same, reading the screens through `descriptions`, which remembers
// them from one search to the next by their names `shown_id` and `text_id`.
MovedBand FindMovedBand(const std::uint8_t* shown, const std::uint8_t* text,
                        const std::array<bool, TextRows>& rewrite_row, bool erase_fills,
                        const ScrollCost& cost, ScreenDescriptions& descriptions,
                        std::uint64_t shown_id, std::uint64_t text_id);
