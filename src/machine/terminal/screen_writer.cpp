#include "machine/terminal/screen_writer.h"

#include <strings.h>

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
  AppendPosition(row, column, out);
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

void ScreenWriter::Write(const std::uint8_t* text, std::string& out) {
  const bool full = !valid_;
  if (full) {
    out += terminal_sequence::kResetAttributes;
    out += terminal_sequence::kAsciiCharset;
    pen_ = Pen{};
    line_drawing_ = false;
    cursor_known_ = false;
  }
  for (int row = 0; row < TextRows; ++row) {
    const int row_offset = row * TextRowBytes;
    if (!full && std::memcmp(shown_.data() + row_offset, text + row_offset, TextRowBytes) == 0) {
      continue;
    }
    for (int column = 0; column < TextColumns; ++column) {
      const int offset = (row * TextColumns + column) * 2;
      if (!full && Look(shown_[offset]) == Look(text[offset]) &&
          shown_[offset + 1] == text[offset + 1]) {
        continue;
      }
      MoveTo(row, column, text, out);
      PutCell(text[offset], text[offset + 1], out);
    }
  }
  std::memcpy(shown_.data(), text, shown_.size());
  valid_ = true;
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
  const std::string words[] = {"This",     "screen", "needs", "a",  "terminal", "of",
                               "80 x 25;", "this",   "one",   "is", size + "."};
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
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) {
      flush();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  flush();
}
