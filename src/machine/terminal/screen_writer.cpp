#include "machine/terminal/screen_writer.h"

#include <algorithm>
#include <cstring>

#include "machine/terminal/cell_glyphs.h"
#include "machine/terminal/cell_looks.h"
#include "machine/terminal/moved_rows.h"
#include "machine/terminal/terminal_colours.h"
#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

// The longest run of unchanged cells that is rewritten instead of skipped
// with a cursor move, when rewriting them costs fewer bytes.
constexpr int kMaxRewrittenGap = 4;

// The shortest run of blanks that is erased rather than written: an erase
// costs four or five bytes and may need a cursor move after it.
constexpr int kMinErasedRun = 8;

// The shortest run erased where nothing after it on the row is written.
constexpr int kMinErasedRunAtRowEnd = 5;

// The most passes a write makes, one for each attribute, before it writes
// all that is left in one.
constexpr int kMaxPasses = 6;

// The columns a scroll inside the margins moves: the inside of the frame.
constexpr int kInsideFirst = 1;
constexpr int kInsideLast = TextColumns - 2;

// What a scroll inside the margins costs, in cells: setting the margins
// and the region and the scroll command (about 20 bytes); with the margins
// set, the region and the command; with both as they are, the command.
constexpr int kInsideScrollCostCells = 15;
constexpr int kInsideRegionCostCells = 9;
constexpr int kInsideScrollKeptCostCells = 3;

// What a scroll of whole rows costs with the region already set: a line
// feed, or a move and the line command.
constexpr int kScrollKeptCostCells = 3;

}  // namespace

void ScreenWriter::SetPen(const Pen& pen, std::string& out) {
  if (pen == pen_) return;
  out += seq::kCsi;
  bool first = true;
  const auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (pen.foreground != pen_.foreground) {
    separate();
    if (style_.bright_means_bold && !style_.truecolour && !style_.xterm256 &&
        DimmingNeedsNormalIntensity(pen_.foreground, pen.foreground)) {
      out += kNormalIntensity;
      out += ';';
    }
    AppendColourParameters(pen.foreground, false, style_, out);
  }
  if (pen.background != pen_.background) {
    separate();
    AppendColourParameters(pen.background, true, style_, out);
  }
  if (pen.blink != pen_.blink) {
    separate();
    out += pen.blink ? "5" : "25";
  }
  out += seq::kSgrFinal;
  pen_ = pen;
}

void ScreenWriter::SendCell(std::uint8_t character, std::uint8_t attribute, std::string& out) {
  Pen pen;
  pen.foreground = attribute & 0x0F;
  pen.background = (attribute >> 4) & 0x07;
  pen.blink = (attribute & 0x80) != 0;
  // A blank shows no foreground: it keeps the one the terminal has.
  if (Look(character) == 0x20 && pen_.foreground != Pen::kUnknown) pen.foreground = pen_.foreground;
  if (style_.utf8) {
    SetPen(pen, out);
    out += Utf8GlyphOf(character);
  } else {
    const FallbackGlyph glyph = FallbackGlyphOf(character);
    if (glyph.solid) pen.background = pen.foreground;
    if (glyph.line_drawing != line_drawing_) {
      out += glyph.line_drawing ? seq::kLineDrawingCharset : seq::kAsciiCharset;
      line_drawing_ = glyph.line_drawing;
    }
    SetPen(pen, out);
    out += glyph.character;
  }
  // With autowrap off the cursor stays on the last column of a narrow
  // terminal and moves on in a wider one: after column 79 it is not known.
  // A glyph on the right margin leaves it there on some terminals and moves
  // it on in others.
  if (margins_set_ && cursor_column_ == kInsideLast) cursor_known_ = false;
  if (++cursor_column_ >= TextColumns) {
    // On the terminal's own last column, with no margins, it stays there.
    if (!margins_set_ && origin_column_ + TextColumns == terminal_columns_) {
      cursor_column_ = TextColumns - 1;
    } else {
      cursor_known_ = false;
    }
  }
}

void ScreenWriter::MoveTo(int row, int column, const std::uint8_t* text, std::string& out) {
  // Across the right margin only CUP and CHA move the cursor alike on every
  // terminal: CUF stops at the margin on some.
  const bool across_margin =
      margins_set_ && cursor_known_ && cursor_column_ <= kInsideLast && column > kInsideLast;
  if (cursor_known_ && cursor_row_ == row && !across_margin) {
    if (cursor_column_ == column) return;
    const int gap = column - cursor_column_;
    if (gap > 0 && gap <= kMaxRewrittenGap) {
      // Rewriting the few unchanged cells between may cost less than the
      // move over them.
      std::string skip;
      seq::AppendCuf(gap, skip);
      std::string rewrite;
      const Pen pen = pen_;
      const bool line_drawing = line_drawing_;
      for (int c = cursor_column_; c < column; ++c) {
        const std::uint8_t* cell = text + (row * TextColumns + c) * 2;
        SendCell(cell[0], cell[1], rewrite);
      }
      if (rewrite.size() <= skip.size()) {
        out += rewrite;
        return;
      }
      pen_ = pen;
      line_drawing_ = line_drawing;
      cursor_known_ = true;
      out += skip;
      cursor_column_ = column;
      return;
    }
    if (gap > 0) {
      seq::AppendCuf(gap, out);
      cursor_column_ = column;
      return;
    }
  }
  std::string position;
  seq::AppendCup(origin_row_ + row, origin_column_ + column, position);
  const auto consider = [&position](const std::string& other) {
    if (other.size() < position.size()) position = other;
  };
  if (row_known_ && row == cursor_row_) {
    std::string along;
    seq::AppendCha(origin_column_ + column, along);
    consider(along);
    if (!margins_set_) {
      // A carriage return lands in column 0 while no margins are set.
      std::string back = "\r";
      if (origin_column_ + column > 0) seq::AppendCuf(origin_column_ + column, back);
      consider(back);
    }
  }
  // The next row down: a line feed, and a move along, may cost less.  The
  // cursor is on a row of the screen above its last, so the line feed never
  // scrolls, except on the bottom row of a scroll region left set.
  if (row_known_ && row == cursor_row_ + 1 && !(region_set_ && cursor_row_ == region_bottom_)) {
    if (!margins_set_) {
      // A carriage return lands in column 0 while no margins are set.
      std::string down = "\r\n";
      if (origin_column_ + column > 0) seq::AppendCuf(origin_column_ + column, down);
      consider(down);
    }
    std::string down(seq::kLineFeed);
    if (!cursor_known_ || cursor_column_ != column) {
      seq::AppendCha(origin_column_ + column, down);
      if (cursor_known_ && column > cursor_column_ && !across_margin) {
        std::string forward(seq::kLineFeed);
        seq::AppendCuf(column - cursor_column_, forward);
        if (forward.size() < down.size()) down = forward;
      }
    }
    consider(down);
  }
  out += position;
  cursor_known_ = true;
  row_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenWriter::Place(int column, int row, int terminal_columns, int rows_shown) {
  origin_column_ = std::max(0, column);
  origin_row_ = std::max(0, row);
  terminal_columns_ = std::max(terminal_columns, TextColumns);
  rows_shown_ = std::clamp(rows_shown, 1, TextRows);
  valid_ = false;
}

void ScreenWriter::ReleaseMargins(std::string& out) {
  if (!region_set_) return;
  // Both resets home the cursor.
  out += seq::kResetScrollRegion;
  if (margins_set_) out += seq::kResetLeftRightMargins;
  margins_set_ = false;
  region_set_ = false;
  cursor_known_ = origin_row_ == 0 && origin_column_ == 0;
  row_known_ = cursor_known_;
  cursor_row_ = 0;
  cursor_column_ = 0;
}

// Scrolls the band of rows that moved, when that beats writing them in
// place (moved_rows.h): whole rows in a scroll region, or where the
// terminal has margins and `inside_scrolls` asks for it, the inside of the
// frame when a scroll of it saves cells.
ScreenWriter::InsideScroll ScreenWriter::ScrollMovedRows(const std::uint8_t* text,
                                                         bool inside_scrolls, std::string& out) {
  const bool fills = style_.erase_fills_background;
  MovedBand whole;
  // Without erasing in the right colours the rows brought in must be
  // written whole, and the black around the screen on a wider terminal
  // would change colour.
  if (fills || terminal_columns_ == TextColumns) {
    ScrollCost cost;
    // With margins set, a scroll of whole rows resets them first; with
    // only a region set, the scroll of its rows costs the line command.
    if (margins_set_) {
      cost.cells = cost.kept_cells = kScrollCostCells + 2;
    } else if (region_set_) {
      cost.kept_top = region_top_;
      cost.kept_bottom = region_bottom_;
      cost.kept_cells = kScrollKeptCostCells;
    }
    cost.likely_shift = last_shift_;
    whole = FindMovedBand(shown_.data(), text, rewrite_row_, fills, cost, *descriptions_, shown_id_,
                          shown_id_ + 1);
    // A band that reaches below the rows shown has no region to scroll in.
    if (whole.bottom >= rows_shown_) whole = {};
  }
  MovedBand inside;
  if (inside_scrolls && style_.left_right_margins) {
    ScrollCost cost;
    cost.first_column = kInsideFirst;
    cost.last_column = kInsideLast;
    cost.cells = margins_set_ ? kInsideRegionCostCells : kInsideScrollCostCells;
    // Of bands that cost the same, the one of the fewest rows: its last row
    // is more often where the cursor already is for a line feed.
    cost.prefer_wider = false;
    cost.likely_shift = last_shift_;
    if (margins_set_) {
      cost.kept_top = region_top_;
      cost.kept_bottom = region_bottom_;
      cost.kept_cells = kInsideScrollKeptCostCells;
    }
    inside = FindMovedBand(shown_.data(), text, rewrite_row_, fills, cost, *descriptions_,
                           shown_id_, shown_id_ + 1);
    if (inside.bottom >= rows_shown_) inside = {};
  }
  // Write decides by bytes which of the two to keep.
  if (inside.shift != 0) {
    if (fills) ChooseErasePen(text, inside, kInsideFirst, kInsideLast, false, out);
    const bool kept = margins_set_ && region_top_ == inside.top && region_bottom_ == inside.bottom;
    ScrollInside(inside, out);
    NoteScrolled(inside, kInsideFirst, kInsideLast);
    return kept ? InsideScroll::kKept : InsideScroll::kSetUp;
  }
  if (whole.shift != 0) {
    if (margins_set_) ReleaseMargins(out);
    // The rows come in erased across the whole terminal: on a wider one,
    // black keeps what is around the screen as it is.
    if (fills)
      ChooseErasePen(text, whole, 0, TextColumns - 1, terminal_columns_ > TextColumns, out);
    ScrollRows(whole, out);
    NoteScrolled(whole, 0, TextColumns - 1);
  }
  return InsideScroll::kNone;
}

// The rows brought in are erased in the current colours: those of the
// blanks that most of them show.
void ScreenWriter::ChooseErasePen(const std::uint8_t* text, const MovedBand& band, int first,
                                  int last, bool black, std::string& out) {
  const int new_first = band.first_new_row();
  std::array<int, 128> votes{};
  for (int r = new_first; r < new_first + band.distance(); ++r) {
    const std::uint8_t* row = text + r * TextRowBytes;
    for (int c = first; c <= last; ++c) {
      if (Look(row[c * 2]) == 0x20 && (row[c * 2 + 1] & 0x80) == 0) ++votes[row[c * 2 + 1]];
    }
  }
  int attribute = -1;
  for (int a = 0; a < 128; ++a) {
    if (votes[a] > 0 && (attribute < 0 || votes[a] > votes[attribute])) attribute = a;
  }
  if (black) attribute = 0x07;
  Pen pen = pen_;
  if (attribute >= 0) {
    // An erase shows no foreground: the one the pen has stays, so that the
    // cells written after the scroll start in the colour the last write
    // ended with.
    if (pen.foreground == Pen::kUnknown)
      pen.foreground = static_cast<std::uint8_t>(attribute & 0x0F);
    pen.background = static_cast<std::uint8_t>(attribute >> 4 & 0x07);
  }
  if (pen.foreground == Pen::kUnknown) pen.foreground = 7;
  if (pen.background == Pen::kUnknown || pen.background > 7) pen.background = 0;
  pen.blink = false;
  SetPen(pen, out);
}

// The region where it is not yet that of the band (setting it homes the
// cursor), left set for the next scroll; then the region scrolled: by line
// feeds down to its bottom row and on, or reverse indexes up to its top
// row and on, where the cursor is in it and that costs less, else by the
// line command at its top.
void ScreenWriter::ScrollRows(const MovedBand& band, std::string& out) {
  if (!region_set_ || region_top_ != band.top || region_bottom_ != band.bottom) {
    seq::AppendDecstbm(origin_row_ + band.top, origin_row_ + band.bottom, out);
    region_set_ = true;
    region_top_ = band.top;
    region_bottom_ = band.bottom;
    cursor_known_ = origin_row_ == 0 && origin_column_ == 0;
    row_known_ = cursor_known_;
    cursor_row_ = 0;
    cursor_column_ = 0;
  }
  const int distance = band.distance();
  std::string command;
  seq::AppendCup(origin_row_ + band.top, 0, command);
  if (band.shift > 0) {
    seq::AppendDl(distance, command);
  } else {
    seq::AppendIl(distance, command);
  }
  // From a row of the region the cursor is on, line feeds down to its
  // bottom row and on (a reverse index for each row up to its top and on)
  // may cost less than the line command.
  if (row_known_ && cursor_row_ >= band.top && cursor_row_ <= band.bottom) {
    const std::string_view step = band.shift > 0 ? seq::kLineFeed : seq::kReverseIndex;
    const int steps =
        (band.shift > 0 ? band.bottom - cursor_row_ : cursor_row_ - band.top) + distance;
    if (static_cast<std::size_t>(steps) * step.size() <= command.size()) {
      for (int i = 0; i < steps; ++i) out += step;
      cursor_row_ = band.shift > 0 ? band.bottom : band.top;
      return;
    }
  }
  // The line commands leave the cursor in the row's first column.
  out += command;
  cursor_known_ = origin_column_ == 0;
  row_known_ = true;
  cursor_row_ = band.top;
  cursor_column_ = 0;
}

// The margins and the region where they are not yet as needed (each of
// them homes the cursor), then the region scrolled where the cursor is: by
// a line feed on its bottom row or a reverse index on its top row when the
// cursor is there inside the margins, else by SU or SD.  The region and the
// margins stay set.
void ScreenWriter::ScrollInside(const MovedBand& band, std::string& out) {
  if (!margins_set_) {
    seq::AppendDecslrm(origin_column_ + kInsideFirst, origin_column_ + kInsideLast, out);
    cursor_known_ = row_known_ = false;
  }
  if (!region_set_ || region_top_ != band.top || region_bottom_ != band.bottom) {
    seq::AppendDecstbm(origin_row_ + band.top, origin_row_ + band.bottom, out);
    cursor_known_ = row_known_ = false;
  }
  margins_set_ = true;
  region_set_ = true;
  region_top_ = band.top;
  region_bottom_ = band.bottom;
  const int distance = band.distance();
  const int edge = band.shift > 0 ? band.bottom : band.top;
  const bool on_edge = cursor_known_ && cursor_row_ == edge && cursor_column_ >= kInsideFirst &&
                       cursor_column_ <= kInsideLast;
  if (band.shift > 0) {
    if (on_edge && distance <= 2) {
      for (int i = 0; i < distance; ++i) out += seq::kLineFeed;
    } else {
      seq::AppendSu(distance, out);
    }
  } else if (on_edge && distance == 1) {
    out += seq::kReverseIndex;
  } else {
    seq::AppendSd(distance, out);
  }
}

void ScreenWriter::NoteScrolled(const MovedBand& band, int first, int last) {
  const bool fills = style_.erase_fills_background;
  const int distance = band.distance();
  const int new_first = band.first_new_row();
  last_shift_ = band.shift;
  const std::size_t span = static_cast<std::size_t>(last - first + 1) * 2;
  std::array<std::uint8_t, TextMemory::DisplayedBytes> before;
  std::memcpy(before.data(), shown_.data(), shown_.size());
  const std::array<bool, TextRows> rewrite_before = rewrite_row_;
  for (int r = band.top; r <= band.bottom; ++r) {
    const int from = r + band.shift;
    std::uint8_t* row = shown_.data() + r * TextRowBytes;
    if (r >= new_first && r < new_first + distance) {
      // Blank in the pen's colours; where they are not the terminal's own,
      // the whole row is written.
      rewrite_row_[r] = !fills || (rewrite_before[r] && span < TextRowBytes);
      for (int c = first; c <= last; ++c) {
        row[c * 2] = 0x20;
        row[c * 2 + 1] = static_cast<std::uint8_t>(pen_.foreground | pen_.background << 4);
      }
    } else {
      std::memcpy(row + first * 2, before.data() + from * TextRowBytes + first * 2, span);
      rewrite_row_[r] = rewrite_before[from] || (rewrite_before[r] && span < TextRowBytes);
    }
  }
}

int ScreenWriter::EraseBlanks(int row, int column, const std::uint8_t* text, std::string& out) {
  if (!style_.erase_fills_background) return 0;
  const std::uint8_t* cell = text + (row * TextColumns + column) * 2;
  const std::uint8_t attribute = cell[1];
  if (Look(cell[0]) != 0x20 || (attribute & 0x80) != 0) return 0;
  // Not across the right margin, which some terminals may keep erases in.
  const int limit = margins_set_ && column <= kInsideLast ? kInsideLast + 1 : TextColumns;
  int end = column + 1;
  while (end < limit) {
    const std::uint8_t* next = text + (row * TextColumns + end) * 2;
    if (Look(next[0]) != 0x20 || next[1] != attribute) break;
    ++end;
  }
  const int run = end - column;
  if (run < kMinErasedRunAtRowEnd) return 0;
  if (run < kMinErasedRun) {
    // Worth it only where nothing after the run on this row is written.
    for (int c = end; c < TextColumns; ++c) {
      const int offset = (row * TextColumns + c) * 2;
      if (rewrite_row_[row] || !SameCell(shown_.data() + offset, text + offset)) return 0;
    }
  }
  Pen pen;
  pen.foreground = attribute & 0x0F;
  pen.background = (attribute >> 4) & 0x07;
  SetPen(pen, out);
  seq::AppendEch(run, out);
  return run;
}

void ScreenWriter::Write(const std::uint8_t* text, std::string& out) {
  if (!valid_ || !style_.left_right_margins) {
    WriteWith(text, false, out);
    return;
  }
  // Where the terminal has margins and a scroll inside them saves cells,
  // the write with it and the one with whole rows only (or no scroll) are
  // both made, and the shorter kept: borders and their colours cost bytes
  // that the finder's count of cells does not see.  Once the margins and
  // the region are set for the rows that scroll, the scroll inside them
  // costs a few bytes and is kept without the other write.
  ScreenWriter whole = *this;
  const std::size_t start = out.size();
  if (WriteWith(text, true, out) != InsideScroll::kSetUp) return;
  std::string whole_out;
  whole.WriteWith(text, false, whole_out);
  if (out.size() - start > whole_out.size()) {
    out.resize(start);
    out += whole_out;
    *this = whole;
  }
}

ScreenWriter::InsideScroll ScreenWriter::WriteWith(const std::uint8_t* text, bool inside_scrolls,
                                                   std::string& out) {
  const bool full = !valid_;
  if (full) {
    // Anywhere on the screen: no margins.
    ReleaseMargins(out);
    out += seq::kResetAttributes;
    out += seq::kAsciiCharset;
    pen_ = Pen{};
    line_drawing_ = false;
    cursor_known_ = false;
    row_known_ = false;
  }
  InsideScroll scrolled = InsideScroll::kNone;
  if (full) {
    rewrite_row_.fill(true);
  } else {
    scrolled = ScrollMovedRows(text, inside_scrolls, out);
  }
  // The cells to write, and the list of them in order, which the passes
  // walk instead of the screen: a key's write is a few rows of it.
  std::array<bool, TextCellCount> pending{};
  std::array<std::uint16_t, TextCellCount> listed;
  int count = 0;
  int left = 0;
  for (int row = 0; row < rows_shown_; ++row) {
    const int row_offset = row * TextRowBytes;
    if (!rewrite_row_[row] &&
        std::memcmp(shown_.data() + row_offset, text + row_offset, TextRowBytes) == 0) {
      continue;
    }
    for (int column = 0; column < TextColumns; ++column) {
      const int cell = row * TextColumns + column;
      if (rewrite_row_[row] || !SameCell(shown_.data() + cell * 2, text + cell * 2)) {
        pending[cell] = true;
        listed[count++] = static_cast<std::uint16_t>(cell);
        ++left;
      }
    }
    rewrite_row_[row] = false;
  }
  // One pass for each attribute, the pen's own first, so that colours are
  // set once for all the cells that have them (a frame's borders, then the
  // text between them).  Blanks go with any attribute of their background.
  for (int pass = 0; left > 0; ++pass) {
    const bool last_pass = pass + 1 >= kMaxPasses;
    int attribute = -1;
    if (pen_.foreground != Pen::kUnknown && pen_.background != Pen::kUnknown) {
      const int pen_attribute = pen_.foreground | pen_.background << 4 | (pen_.blink ? 0x80 : 0);
      for (int i = 0; i < count && attribute < 0; ++i) {
        const int cell = listed[i];
        if (Look(text[cell * 2]) != 0x20 && text[cell * 2 + 1] == pen_attribute) {
          attribute = pen_attribute;
        }
      }
    }
    for (int i = 0; i < count && attribute < 0; ++i) {
      const int cell = listed[i];
      if (Look(text[cell * 2]) != 0x20) attribute = text[cell * 2 + 1];
    }
    if (attribute < 0) attribute = text[listed[0] * 2 + 1];
    const auto belongs = [&](int cell) {
      if (last_pass) return true;
      const std::uint8_t a = text[cell * 2 + 1];
      if (Look(text[cell * 2]) == 0x20) return (a & 0xF0) == (attribute & 0xF0);
      return a == attribute;
    };
    // The first and last columns first where two or more cells of this
    // pass lie one above the other there, as a frame's borders do: down a
    // column each next cell costs a line feed (and a carriage return in the
    // first) where across the rows it costs a move over the row.
    for (const int column : {0, TextColumns - 1}) {
      if (margins_set_ || (column > 0 && origin_column_ + TextColumns != terminal_columns_)) {
        continue;
      }
      const auto wanted = [&](int row) {
        const int cell = row * TextColumns + column;
        return row < rows_shown_ && pending[cell] && belongs(cell);
      };
      for (int row = 0; row + 1 < rows_shown_; ++row) {
        if (!wanted(row) || !wanted(row + 1)) continue;
        for (; wanted(row); ++row) {
          const int cell = row * TextColumns + column;
          MoveTo(row, column, text, out);
          SendCell(text[cell * 2], text[cell * 2 + 1], out);
          pending[cell] = false;
          --left;
          shown_[cell * 2] = text[cell * 2];
          shown_[cell * 2 + 1] = text[cell * 2 + 1];
        }
      }
    }
    // The list keeps the cells still to write.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      const int cell = listed[i];
      if (!pending[cell]) continue;
      if (!belongs(cell)) {
        listed[kept++] = static_cast<std::uint16_t>(cell);
        continue;
      }
      const int row = cell / TextColumns, column = cell % TextColumns;
      MoveTo(row, column, text, out);
      if (const int erased = EraseBlanks(row, column, text, out); erased > 0) {
        for (int c = cell; c < cell + erased; ++c) {
          if (pending[c]) --left;
          pending[c] = false;
          shown_[c * 2] = text[c * 2];
          shown_[c * 2 + 1] = text[c * 2 + 1];
        }
        continue;
      }
      SendCell(text[cell * 2], text[cell * 2 + 1], out);
      pending[cell] = false;
      --left;
      shown_[cell * 2] = text[cell * 2];
      shown_[cell * 2 + 1] = text[cell * 2 + 1];
    }
    count = kept;
  }
  std::memcpy(shown_.data(), text, shown_.size());
  ++shown_id_;
  valid_ = true;
  return scrolled;
}
