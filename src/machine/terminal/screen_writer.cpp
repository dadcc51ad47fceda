#include "machine/terminal/screen_writer.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "machine/cp437.h"
#include "machine/terminal/terminal_sequences.h"

namespace {

// The stand-in of each character where the terminal gets no UTF-8, 16 a
// line, and how it is shown: '.' ASCII, 'L' DEC line drawing (where `q` is a
// horizontal line, `x` a vertical one, `l k m j` the corners, `t u v w n`
// the junctions, `a` a checkerboard for shades and half blocks), '#' a full
// block drawn as a blank in the foreground colour.
constexpr char kFallbackCharacters[] =
    " oo*`**~#o#oodd*"   // 00
    "><|!PS_|^v><m-^v"   // 10
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"   // 30
    "@ABCDEFGHIJKLMNO"   // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"   // 60
    "pqrstuvwxyz{|}~^"   // 70
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUc}YPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "aaaxuuukkuxkjjjk"   // B0
    "mvwtqnttmlvwtqnv"   // C0
    "vwwmmllnnjl aaaa"   // D0
    "aBG{EsutFOOd8oen"   // E0
    "=gzy()/~f~~vn2# ";  // F0
constexpr char kFallbackKinds[] =
    "....L..L........"   // 00
    "............L..."   // 10
    "................"   // 20
    "................"   // 30
    "................"   // 40
    "................"   // 50
    "................"   // 60
    "................"   // 70
    "................"   // 80
    "............L..."   // 90
    "................"   // A0
    "LLLLLLLLLLLLLLLL"   // B0
    "LLLLLLLLLLLLLLLL"   // C0
    "LLLLLLLLLLL#LLLL"   // D0
    "...L............"   // E0
    ".LLL....LLL.....";  // F0
static_assert(sizeof(kFallbackCharacters) == 257 && sizeof(kFallbackKinds) == 257);

// The UTF-8 glyph of every character, made once.
struct GlyphTable {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
  GlyphTable() {
    for (int c = 0; c < 256; ++c) {
      length[c] =
          static_cast<std::uint8_t>(Cp437GlyphUtf8(static_cast<std::uint8_t>(c), bytes[c].data()));
    }
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

// Blanks look alike: a cell that changes from one to another with the same
// attribute needs no writing.
std::uint8_t Look(std::uint8_t character) {
  return character == 0x00 || character == 0xFF ? 0x20 : character;
}

void AppendNumber(int value, std::string& out) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// CSI n C, or CSI C for one column.
void AppendForward(int columns, std::string& out) {
  out += "\x1b[";
  if (columns != 1) AppendNumber(columns, out);
  out += 'C';
}

// CUP to (row, column), 0-based, leaving out the parameters that are 1.
void AppendPosition(int row, int column, std::string& out) {
  out += "\x1b[";
  if (row != 0 || column != 0) AppendNumber(row + 1, out);
  if (column != 0) {
    out += ';';
    AppendNumber(column + 1, out);
  }
  out += 'H';
}

// The longest run of unchanged cells that is rewritten instead of skipped
// with a cursor move, when rewriting them costs fewer bytes.
constexpr int kMaxRewrittenGap = 4;

// The shortest run of blanks that is erased rather than written: an erase
// costs four or five bytes and may need a cursor move after it.
constexpr int kMinErasedRun = 8;
// The shortest run erased where nothing after it on the row is written.
constexpr int kMinErasedRunAtRowEnd = 5;
// What a scroll costs, counted in cells written: the region, a move, the
// line command and the reset, about 16 bytes.
constexpr int kScrollCostCells = 12;

// The xterm colours 16-255: a 6 x 6 x 6 cube and 24 greys.
constexpr std::uint32_t XtermRgb(int index) {
  constexpr std::uint32_t kCube[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const std::uint32_t v = 8 + 10 * static_cast<std::uint32_t>(index - 232);
    return v << 16 | v << 8 | v;
  }
  const int i = index - 16;
  return kCube[i / 36] << 16 | kCube[i / 6 % 6] << 8 | kCube[i % 6];
}

constexpr std::array<std::uint8_t, 16> BuildNearestText() {
  std::array<std::uint8_t, 16> nearest{};
  for (int c = 0; c < 16; ++c) {
    const std::uint32_t want = kVgaTextPalette[c];
    int best = 16;
    long best_distance = 1L << 40;
    for (int x = 16; x < 256; ++x) {
      const std::uint32_t have = XtermRgb(x);
      const long dr = static_cast<long>(want >> 16) - static_cast<long>(have >> 16);
      const long dg = static_cast<long>(want >> 8 & 0xFF) - static_cast<long>(have >> 8 & 0xFF);
      const long db = static_cast<long>(want & 0xFF) - static_cast<long>(have & 0xFF);
      const long distance = dr * dr + dg * dg + db * db;
      if (distance < best_distance) best = x, best_distance = distance;
    }
    nearest[c] = static_cast<std::uint8_t>(best);
  }
  return nearest;
}

constexpr std::array<std::uint8_t, 16> kNearestText = BuildNearestText();

// A cell is written when its look or its attribute differs; a blank shows
// no foreground, so of two blanks only the background and blink count.
bool SameCell(const std::uint8_t* a, const std::uint8_t* b) {
  if (Look(a[0]) != Look(b[0])) return false;
  if (Look(a[0]) == 0x20) return (a[1] & 0xF0) == (b[1] & 0xF0);
  return a[1] == b[1];
}

// The most passes a write makes, one for each attribute, before it writes
// all that is left in one.
constexpr int kMaxPasses = 6;

// How many cells of two rows differ.
int DifferingCells(const std::uint8_t* a, const std::uint8_t* b) {
  if (std::memcmp(a, b, TextRowBytes) == 0) return 0;
  int count = 0;
  for (int c = 0; c < TextColumns; ++c) count += SameCell(a + c * 2, b + c * 2) ? 0 : 1;
  return count;
}

// How many cells of a row are not blank: what a row costs that a scroll
// brought in blank.
int VisibleCells(const std::uint8_t* row) {
  int count = 0;
  for (int c = 0; c < TextColumns; ++c) count += Look(row[c * 2]) == 0x20 ? 0 : 1;
  return count;
}

}  // namespace

OutputStyle ChooseOutputStyle(const char* codeset, const char* colorterm) {
  OutputStyle style;
  const auto is = [](const char* value, const char* name) {
    return value != nullptr && strcasecmp(value, name) == 0;
  };
  style.utf8 = is(codeset, "UTF-8") || is(codeset, "UTF8");
  style.truecolour = is(colorterm, "truecolor") || is(colorterm, "24bit");
  return style;
}

std::string CodesetOfLocaleName(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = nullptr;
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name == nullptr) return {};
  const std::string_view text(name);
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view codeset = text.substr(dot + 1, text.find('@', dot) - dot - 1);
  return std::string(codeset);
}

OutputStyle ChooseOutputStyle(const TerminalDescription& terminal, ColourChoice choice) {
  OutputStyle style = ChooseOutputStyle(terminal.codeset, terminal.colorterm);
  const auto ends_with = [](const char* value, const char* suffix) {
    if (value == nullptr) return false;
    const std::size_t length = std::strlen(value), suffix_length = std::strlen(suffix);
    return length >= suffix_length && std::strcmp(value + length - suffix_length, suffix) == 0;
  };
  switch (choice) {
    case ColourChoice::k16:
      style.truecolour = false;
      break;
    case ColourChoice::k256:
      style.truecolour = false;
      style.xterm256 = true;
      break;
    case ColourChoice::k24Bit:
      style.truecolour = true;
      break;
    case ColourChoice::kAsTerminalSays:
      style.xterm256 = !style.truecolour &&
                       (ends_with(terminal.term, "-256color") || terminal.terminfo_colours >= 256);
      break;
  }
  if (style.truecolour) style.xterm256 = false;
  // GNU screen fills erased cells with its own background unless told
  // otherwise; tmux, which sets TERM=screen too, does not.
  const bool screen = terminal.term != nullptr && std::strncmp(terminal.term, "screen", 6) == 0;
  if (terminal.inside_tmux) {
    style.erase_fills_background = true;
  } else if (terminal.terminfo_erase_fills >= 0) {
    style.erase_fills_background = terminal.terminfo_erase_fills != 0;
  } else {
    style.erase_fills_background = !screen;
  }
  return style;
}

std::uint8_t NearestXtermTextColour(std::uint8_t colour) { return kNearestText[colour & 0x0F]; }

FallbackGlyph FallbackGlyphOf(std::uint8_t character) {
  return FallbackGlyph{kFallbackCharacters[character], kFallbackKinds[character] == 'L',
                       kFallbackKinds[character] == '#'};
}

void AppendColourParameters(std::uint8_t colour, bool background, const OutputStyle& style,
                            std::string& out) {
  colour &= 0x0F;
  if (style.truecolour) {
    const std::uint32_t rgb = kVgaTextPalette[colour];
    out += background ? "48;2;" : "38;2;";
    AppendNumber(static_cast<int>(rgb >> 16), out);
    out += ';';
    AppendNumber(static_cast<int>((rgb >> 8) & 0xFF), out);
    out += ';';
    AppendNumber(static_cast<int>(rgb & 0xFF), out);
    return;
  }
  if (style.xterm256) {
    out += background ? "48;5;" : "38;5;";
    AppendNumber(kNearestText[colour], out);
    return;
  }
  const int ansi = kVgaToAnsi[colour & 7];
  const bool bright = colour >= 8;
  const int base = background ? (bright ? 100 : 40) : (bright ? 90 : 30);
  AppendNumber(base + ansi, out);
}

void ScreenWriter::SetPen(const Pen& pen, std::string& out) {
  if (pen == pen_) return;
  out += "\x1b[";
  bool first = true;
  const auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (pen.foreground != pen_.foreground) {
    separate();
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
  out += 'm';
  pen_ = pen;
}

void ScreenWriter::PutCell(std::uint8_t character, std::uint8_t attribute, std::string& out) {
  Pen pen;
  pen.foreground = attribute & 0x0F;
  pen.background = (attribute >> 4) & 0x07;
  pen.blink = (attribute & 0x80) != 0;
  // A blank shows no foreground: it keeps the one the terminal has.
  if (Look(character) == 0x20 && pen_.foreground != Pen::kUnknown) pen.foreground = pen_.foreground;
  if (style_.utf8) {
    SetPen(pen, out);
    const GlyphTable& glyphs = Glyphs();
    out.append(glyphs.bytes[character].data(), glyphs.length[character]);
  } else {
    const FallbackGlyph glyph = FallbackGlyphOf(character);
    if (glyph.solid) pen.background = pen.foreground;
    if (glyph.line_drawing != line_drawing_) {
      out += glyph.line_drawing ? terminal_sequence::kLineDrawingCharset
                                : terminal_sequence::kAsciiCharset;
      line_drawing_ = glyph.line_drawing;
    }
    SetPen(pen, out);
    out += glyph.character;
  }
  // With autowrap off the cursor stays on the last column of a narrow
  // terminal and moves on in a wider one: after column 79 it is not known.
  if (++cursor_column_ >= TextColumns) cursor_known_ = false;
}

void ScreenWriter::MoveTo(int row, int column, const std::uint8_t* text, std::string& out) {
  if (cursor_known_ && cursor_row_ == row) {
    if (cursor_column_ == column) return;
    const int gap = column - cursor_column_;
    if (gap > 0 && gap <= kMaxRewrittenGap) {
      // Rewriting the few unchanged cells between may cost less than the
      // move over them.
      std::string skip;
      AppendForward(gap, skip);
      std::string rewrite;
      const Pen pen = pen_;
      const bool line_drawing = line_drawing_;
      for (int c = cursor_column_; c < column; ++c) {
        const std::uint8_t* cell = text + (row * TextColumns + c) * 2;
        PutCell(cell[0], cell[1], rewrite);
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
      AppendForward(gap, out);
      cursor_column_ = column;
      return;
    }
  }
  std::string position;
  AppendPosition(origin_row_ + row, origin_column_ + column, position);
  if (row_known_ && row == cursor_row_ + 1) {
    // The next row down: a carriage return and a line feed, and a move
    // along, may cost less.  The cursor is on a row of the screen above its
    // last, so the line feed never scrolls.
    std::string down = "\r\n";
    if (origin_column_ + column > 0) AppendForward(origin_column_ + column, down);
    if (down.size() < position.size()) position = down;
  }
  out += position;
  cursor_known_ = true;
  row_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenWriter::Place(int column, int row, int terminal_columns) {
  origin_column_ = std::max(0, column);
  origin_row_ = std::max(0, row);
  terminal_columns_ = std::max(terminal_columns, TextColumns);
  valid_ = false;
}

// Finds the band of rows and the distance that, scrolled, leave the fewest
// cells to write, counting the cells a scroll brings in at what they show
// beyond blanks, and scrolls it when that beats writing the rows in place.
void ScreenWriter::ScrollMovedRows(const std::uint8_t* text, std::string& out) {
  const std::uint8_t* old = shown_.data();
  const auto row_of = [](const std::uint8_t* screen, int row) {
    return screen + row * TextRowBytes;
  };
  // Without erasing in the right colours the rows brought in must be
  // written whole, and the margins of a wider terminal would change colour.
  const bool fills = style_.erase_fills_background;
  if (!fills && terminal_columns_ != TextColumns) return;

  std::array<int, TextRows + 1> in_place{};  // prefix sums of cells to write
  std::array<int, TextRows + 1> brought{};   // prefix sums for rows brought in
  for (int r = 0; r < TextRows; ++r) {
    in_place[r + 1] =
        in_place[r] +
        (rewrite_row_[r] ? TextColumns : DifferingCells(row_of(text, r), row_of(old, r)));
    brought[r + 1] = brought[r] + (fills ? VisibleCells(row_of(text, r)) : TextColumns);
  }
  if (in_place[TextRows] <= kScrollCostCells) return;

  int best_saving = kScrollCostCells, best_shift = 0, best_top = 0, best_bottom = 0;
  for (int shift = -(TextRows - 1); shift < TextRows; ++shift) {
    if (shift == 0) continue;
    // Only a distance some changed row really moved by is worth trying.
    bool moved = false;
    for (int r = 0; r < TextRows && !moved; ++r) {
      const int from = r + shift;
      moved = from >= 0 && from < TextRows && !rewrite_row_[from] &&
              std::memcmp(row_of(text, r), row_of(old, from), TextRowBytes) == 0 &&
              std::memcmp(row_of(text, r), row_of(old, r), TextRowBytes) != 0;
    }
    if (!moved) continue;
    // moved_cost[r]: cells to write on row r when it shows old row r + shift.
    std::array<int, TextRows + 1> moved_cost{};
    for (int r = 0; r < TextRows; ++r) {
      const int from = r + shift;
      const bool valid = from >= 0 && from < TextRows && !rewrite_row_[from];
      moved_cost[r + 1] =
          moved_cost[r] +
          (valid ? DifferingCells(row_of(text, r), row_of(old, from)) : TextColumns);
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
        const int cost = moved_cost[kept_last + 1] - moved_cost[kept_first] +
                         brought[new_last + 1] - brought[new_first];
        const int saving = in_place[bottom + 1] - in_place[top] - cost;
        const bool wider = best_shift != 0 && bottom - top > best_bottom - best_top;
        if (saving > best_saving || (saving == best_saving && wider)) {
          best_saving = saving;
          best_shift = shift;
          best_top = top;
          best_bottom = bottom;
        }
      }
    }
  }
  if (best_shift == 0) return;

  const int distance = best_shift > 0 ? best_shift : -best_shift;
  const int new_first = best_shift > 0 ? best_bottom - distance + 1 : best_top;
  // The rows brought in are erased in the current colours: choose those of
  // the blanks that most of them show.
  if (fills) {
    std::array<int, 128> votes{};
    for (int r = new_first; r < new_first + distance; ++r) {
      const std::uint8_t* row = row_of(text, r);
      for (int c = 0; c < TextColumns; ++c) {
        if (Look(row[c * 2]) == 0x20 && (row[c * 2 + 1] & 0x80) == 0) ++votes[row[c * 2 + 1]];
      }
    }
    int attribute = -1;
    for (int a = 0; a < 128; ++a) {
      if (votes[a] > 0 && (attribute < 0 || votes[a] > votes[attribute])) attribute = a;
    }
    Pen pen = pen_;
    if (terminal_columns_ > TextColumns) {
      // The rows come in erased across the whole terminal: black keeps the
      // margins as they are.
      attribute = 0x07;
    }
    if (attribute >= 0) {
      pen.foreground = static_cast<std::uint8_t>(attribute & 0x0F);
      pen.background = static_cast<std::uint8_t>(attribute >> 4 & 0x07);
    }
    if (pen.foreground == Pen::kUnknown) pen.foreground = 7;
    if (pen.background == Pen::kUnknown || pen.background > 7) pen.background = 0;
    pen.blink = false;
    SetPen(pen, out);
  }

  // The region, the line command at its top, the region reset (which homes
  // the cursor).
  out += "[";
  AppendNumber(origin_row_ + best_top + 1, out);
  out += ';';
  AppendNumber(origin_row_ + best_bottom + 1, out);
  out += 'r';
  AppendPosition(origin_row_ + best_top, 0, out);
  out += "[";
  if (distance != 1) AppendNumber(distance, out);
  out += best_shift > 0 ? 'M' : 'L';
  out += "[r";
  cursor_known_ = origin_row_ == 0 && origin_column_ == 0;
  row_known_ = cursor_known_;
  cursor_row_ = 0;
  cursor_column_ = 0;

  // What the terminal shows now.
  std::array<std::uint8_t, TextMemory::DisplayedBytes> before;
  std::memcpy(before.data(), shown_.data(), shown_.size());
  std::array<bool, TextRows> rewrite_before = rewrite_row_;
  for (int r = best_top; r <= best_bottom; ++r) {
    const int from = r + best_shift;
    std::uint8_t* row = shown_.data() + r * TextRowBytes;
    if (r >= new_first && r < new_first + distance) {
      rewrite_row_[r] = !fills;
      for (int c = 0; c < TextColumns; ++c) {
        row[c * 2] = 0x20;
        row[c * 2 + 1] = static_cast<std::uint8_t>(pen_.foreground | pen_.background << 4);
      }
    } else {
      std::memcpy(row, before.data() + from * TextRowBytes, TextRowBytes);
      rewrite_row_[r] = rewrite_before[from];
    }
  }
}

int ScreenWriter::EraseBlanks(int row, int column, const std::uint8_t* text, std::string& out) {
  if (!style_.erase_fills_background) return 0;
  const std::uint8_t* cell = text + (row * TextColumns + column) * 2;
  const std::uint8_t attribute = cell[1];
  if (Look(cell[0]) != 0x20 || (attribute & 0x80) != 0) return 0;
  int end = column + 1;
  while (end < TextColumns) {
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
  out += "[";
  AppendNumber(run, out);
  out += 'X';
  return run;
}

void ScreenWriter::Write(const std::uint8_t* text, std::string& out) {
  const bool full = !valid_;
  if (full) {
    out += terminal_sequence::kResetAttributes;
    out += terminal_sequence::kAsciiCharset;
    pen_ = Pen{};
    line_drawing_ = false;
    cursor_known_ = false;
    row_known_ = false;
  }
  if (full) {
    rewrite_row_.fill(true);
  } else {
    ScrollMovedRows(text, out);
  }
  // The cells to write.
  std::array<bool, TextCellCount> pending{};
  int left = 0;
  for (int row = 0; row < TextRows; ++row) {
    const int row_offset = row * TextRowBytes;
    if (!rewrite_row_[row] &&
        std::memcmp(shown_.data() + row_offset, text + row_offset, TextRowBytes) == 0) {
      continue;
    }
    for (int column = 0; column < TextColumns; ++column) {
      const int cell = row * TextColumns + column;
      if (rewrite_row_[row] || !SameCell(shown_.data() + cell * 2, text + cell * 2)) {
        pending[cell] = true;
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
      for (int cell = 0; cell < TextCellCount && attribute < 0; ++cell) {
        if (pending[cell] && Look(text[cell * 2]) != 0x20 && text[cell * 2 + 1] == pen_attribute) {
          attribute = pen_attribute;
        }
      }
    }
    for (int cell = 0; cell < TextCellCount && attribute < 0; ++cell) {
      if (pending[cell] && Look(text[cell * 2]) != 0x20) attribute = text[cell * 2 + 1];
    }
    for (int cell = 0; cell < TextCellCount && attribute < 0; ++cell) {
      if (pending[cell]) attribute = text[cell * 2 + 1];
    }
    const auto belongs = [&](int cell) {
      if (last_pass) return true;
      const std::uint8_t a = text[cell * 2 + 1];
      if (Look(text[cell * 2]) == 0x20) return (a & 0xF0) == (attribute & 0xF0);
      return a == attribute;
    };
    for (int cell = 0; cell < TextCellCount; ++cell) {
      if (!pending[cell] || !belongs(cell)) continue;
      const int row = cell / TextColumns, column = cell % TextColumns;
      MoveTo(row, column, text, out);
      if (const int erased = EraseBlanks(row, column, text, out); erased > 0) {
        for (int c = cell; c < cell + erased; ++c) {
          if (pending[c]) --left;
          pending[c] = false;
          shown_[c * 2] = text[c * 2];
          shown_[c * 2 + 1] = text[c * 2 + 1];
        }
        cell += erased - 1;
        continue;
      }
      PutCell(text[cell * 2], text[cell * 2 + 1], out);
      pending[cell] = false;
      --left;
      shown_[cell * 2] = text[cell * 2];
      shown_[cell * 2 + 1] = text[cell * 2 + 1];
    }
  }
  std::memcpy(shown_.data(), text, shown_.size());
  valid_ = true;
}

void AppendBlackBackground(const OutputStyle& style, std::string& out) {
  out += "\x1b[";
  AppendColourParameters(0, true, style, out);
  out += 'm';
}

void WriteBlackSurround(int columns, int rows, int left, int top, int width, int height,
                        const OutputStyle& style, std::string& out) {
  out += terminal_sequence::kResetAttributes;
  AppendBlackBackground(style, out);
  out += terminal_sequence::kCursorHome;
  out += terminal_sequence::kClearScreen;
  if (style.erase_fills_background) return;
  // The clear gave the terminal's own background: paint the margins with
  // black blanks, row by row.
  for (int row = 0; row < rows; ++row) {
    const bool inside_rows = row >= top && row < top + height;
    const auto paint = [&](int from, int to) {
      if (to <= from) return;
      AppendPosition(row, from, out);
      out.append(static_cast<std::size_t>(to - from), ' ');
    };
    if (inside_rows) {
      paint(0, std::min(left, columns));
      paint(std::max(0, left + width), columns);
    } else {
      paint(0, columns);
    }
  }
}

void WriteSizeNotice(int columns, int rows, const OutputStyle& style, std::string& out) {
  out += terminal_sequence::kResetAttributes;
  out += terminal_sequence::kAsciiCharset;
  // Light grey on black, like the screen it stands for.
  out += "\x1b[";
  AppendColourParameters(7, false, style, out);
  out += ';';
  AppendColourParameters(0, true, style, out);
  out += 'm';
  out += terminal_sequence::kCursorHome;
  out += terminal_sequence::kClearScreen;
  if (columns <= 0 || rows <= 0) return;

  // The words of the notice, each kept on one line where it fits.
  std::string size;
  AppendNumber(columns, size);
  size += " x ";
  AppendNumber(rows, size);
  const std::string words[] = {"This", "screen", "needs", "a",        "terminal", "of",  "80 x 25;",
                               "this", "one",    "is",    size + ".", "",         "Esc", "leaves."};
  std::string line;
  int row = 0;
  const auto flush = [&] {
    if (row < rows && !line.empty()) {
      AppendPosition(row, 0, out);
      out.append(line, 0, static_cast<std::size_t>(columns));
    }
    ++row;
    line.clear();
  };
  for (const std::string& word : words) {
    if (word.empty()) {  // a line of its own from here
      flush();
      continue;
    }
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) {
      flush();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  flush();
}
