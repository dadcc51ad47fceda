#include "tool/issue_text.h"

#include <algorithm>
#include <cstdio>

#include "machine/cp437.h"

namespace issue {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string Utf8Of(char32_t code_point) {
  char out[4];
  return std::string(out, static_cast<std::size_t>(EncodeUtf8(code_point, out)));
}

// Decodes one UTF-8 sequence at the start of `text`.  Returns its length, or
// 0 for a byte that does not begin a well-formed sequence (overlong forms,
// surrogates and values beyond U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  char32_t smallest;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code_point = value;
  return length;
}

// What to write instead of a character that code page 437 lacks, for the
// characters that editors put into texts most often.
const char* HintFor(char32_t code_point) {
  switch (code_point) {
    case 0x2018:
    case 0x2019:
    case 0x00B4:
      return "write ' instead";
    case 0x201C:
    case 0x201D:
      return "write \" instead";
    case 0x2013:
    case 0x2014:
      return "write - instead";
    case 0x2026:
      return "write ... instead";
    case 0x20AC:
      return "write EUR or L. instead";
    case 0x00C0:
      return "write A' instead";
    case 0x00C8:
      return "write E' or \u00C9 instead";
    case 0x00CC:
      return "write I' instead";
    case 0x00D2:
      return "write O' instead";
    case 0x00D9:
      return "write U' instead";
    case 0xFEFF:
      return "a byte order mark is allowed only at the very start";
  }
  if (code_point >= 0x0300 && code_point <= 0x036F) {
    return "a combining accent: write the accented letter as one character";
  }
  return nullptr;
}

std::string Describe(char32_t code_point) {
  std::string text = "U+" + Hex(static_cast<unsigned>(code_point), 4);
  if (code_point >= 0x20 && !(code_point >= 0x7F && code_point < 0xA0) &&
      !(code_point >= 0x0300 && code_point <= 0x036F)) {
    text += " '" + Utf8Of(code_point) + "'";
  }
  return text;
}

// Keeps the first kMaxProblemsShown problems and counts them all.
void Add(std::size_t& count, std::vector<Problem>& kept, int line, int column,
         std::string message) {
  if (kept.size() < kMaxProblemsShown) kept.push_back({line, column, std::move(message)});
  ++count;
}

}  // namespace

// Appends digit by digit rather than inserting commas into the digits: an
// insert into the string itself is what g++ 12's optimiser warns about
// (-Wrestrict) when it inlines the copy, although the copy is sound.
std::string Grouped(std::uintmax_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

namespace {

// Letters of the Latin-1 range and the mark each carries, from U+00C0: the
// plain forms for those code page 437 lacks, and the letters a combining
// mark may join into.  Marks: g grave, a acute, c circumflex, t tilde,
// d diaeresis, r ring, e cedilla, - none.
constexpr const char* kLatin1Plain[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "/", "o", "u", "u", "u", "u", "y", "th", "y"};
constexpr std::string_view kLatin1Marks =
    "gactdr-egacdgacd-tgactd--gacda--"
    "gactdr-egacdgacd-tgactd--gacda-d";

// The plain letters of U+0100 to U+017F.
constexpr const char* kLatinExtendedPlain[128] = {
    "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c",  "C", "c", "C", "c", "D", "d",  //
    "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e",  "E", "e", "G", "g", "G", "g",  //
    "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i",  "I", "i", "I", "i", "I", "i",  //
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L",  "l", "L", "l", "L", "l", "L",  //
    "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o",  //
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r",  "S", "s", "S", "s", "S", "s",  //
    "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u",  "U", "u", "U", "u", "U", "u",  //
    "U", "u", "U",  "u",  "W", "w", "Y", "y", "Y", "Z",  "z", "Z", "z", "Z", "z", "s"};

// Everything else that has a near plain form, in the order of the code points.
struct Plain {
  char32_t code_point;
  const char* text;
};
constexpr Plain kPlainForms[] = {
    {0x00A6, "|"},    {0x00A8, "\""}, {0x00A9, "(c)"}, {0x00AD, ""},     {0x00AE, "(R)"},
    {0x00AF, "-"},    {0x00B3, "3"},  {0x00B4, "'"},   {0x00B8, ","},    {0x00B9, "1"},
    {0x00BE, "3/4"},  {0x02B9, "'"},  {0x02BA, "\""},  {0x02BB, "'"},    {0x02BC, "'"},
    {0x02C6, "^"},    {0x02C8, "'"},  {0x02CB, "`"},   {0x02DC, "~"},    {0x2000, " "},
    {0x2001, " "},    {0x2002, " "},  {0x2003, " "},   {0x2004, " "},    {0x2005, " "},
    {0x2006, " "},    {0x2007, " "},  {0x2008, " "},   {0x2009, " "},    {0x200A, " "},
    {0x200B, ""},     {0x200C, ""},   {0x200D, ""},    {0x200E, ""},     {0x200F, ""},
    {0x2010, "-"},    {0x2011, "-"},  {0x2012, "-"},   {0x2013, "-"},    {0x2014, "-"},
    {0x2015, "-"},    {0x2016, "||"}, {0x2017, "_"},   {0x2018, "'"},    {0x2019, "'"},
    {0x201A, "'"},    {0x201B, "'"},  {0x201C, "\""},  {0x201D, "\""},   {0x201E, "\""},
    {0x201F, "\""},   {0x2020, "+"},  {0x2021, "+"},   {0x2024, "."},    {0x2025, ".."},
    {0x2026, "..."},  {0x2027, "-"},  {0x202F, " "},   {0x2030, "o/oo"}, {0x2032, "'"},
    {0x2033, "\""},   {0x2035, "`"},  {0x2039, "<"},   {0x203A, ">"},    {0x2043, "-"},
    {0x2044, "/"},    {0x205F, " "},  {0x2060, ""},    {0x20AC, "EUR"},  {0x2116, "No"},
    {0x2122, "(TM)"}, {0x2212, "-"},  {0x2215, "/"},   {0x2217, "*"},    {0x2223, "|"},
    {0x2236, ":"},    {0x223C, "~"},  {0x2605, "*"},   {0x2606, "*"},    {0xFB00, "ff"},
    {0xFB01, "fi"},   {0xFB02, "fl"}, {0xFB03, "ffi"}, {0xFB04, "ffl"},  {0xFEFF, ""},
};

// UnicodeToCp437 with a sorted table of the characters beyond ASCII, since
// a build asks for every character of every source.
int Cp437Of(char32_t code_point) {
  if (code_point < 0x7F) return UnicodeToCp437(code_point);
  struct Entry {
    char32_t code_point;
    int byte;
  };
  struct Table {
    Entry entries[256] = {};
    int size = 0;
    Table() {
      for (int byte = 1; byte < 256; ++byte) {
        if (Cp437ToUnicode(static_cast<std::uint8_t>(byte)) < 0x7F) continue;
        entries[size++] = {Cp437ToUnicode(static_cast<std::uint8_t>(byte)), byte};
      }
      std::stable_sort(entries, entries + size,
                       [](const Entry& a, const Entry& b) { return a.code_point < b.code_point; });
    }
  };
  static const Table table;
  const Entry* end = table.entries + table.size;
  const Entry* found = std::lower_bound(
      table.entries, end, code_point,
      [](const Entry& entry, char32_t wanted) { return entry.code_point < wanted; });
  return found != end && found->code_point == code_point ? found->byte : -1;
}

bool HasForm(char32_t code_point) {
  const int byte = Cp437Of(code_point);
  return byte >= 0 && byte != kCr && byte != EndMark;
}

// The byte a character stood for when UTF-8 was read as Latin-1 or as the
// Windows code page, or -1: the second half of a doubly encoded letter.
int MisreadByte(char32_t code_point) {
  if (code_point >= 0x80 && code_point <= 0xBF) return static_cast<int>(code_point);
  static constexpr char32_t kWindows[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) {
    if (kWindows[i] == code_point) return 0x80 + i;
  }
  return -1;
}

// A letter with the combining mark `mark` over it, in the Latin-1 range, or 0.
char32_t Composed(char letter, char32_t mark) {
  char code;
  switch (mark) {
    case 0x0300:
      code = 'g';
      break;
    case 0x0301:
      code = 'a';
      break;
    case 0x0302:
      code = 'c';
      break;
    case 0x0303:
      code = 't';
      break;
    case 0x0308:
      code = 'd';
      break;
    case 0x030A:
      code = 'r';
      break;
    case 0x0327:
      code = 'e';
      break;
    default:
      return 0;
  }
  for (int i = 0; i < 64; ++i) {
    if (kLatin1Marks[static_cast<std::size_t>(i)] == code && kLatin1Plain[i][0] == letter &&
        kLatin1Plain[i][1] == '\0') {
      return static_cast<char32_t>(0xC0 + i);
    }
  }
  return 0;
}

// One character of a line as the reader will show it, with the column of
// the source character it comes from.  A character in error stands in as a
// placeholder, so that lengths and places stay those of the source.
struct Glyph {
  std::uint8_t byte;
  bool tab;
  int column;
};
using Line = std::vector<Glyph>;

constexpr std::uint8_t kBlank = ' ';

bool IsLetterOrDigit(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || (byte >= 0x80 && byte <= 0x9A) ||
         (byte >= 0xA0 && byte <= 0xA5) || byte == 0xE1;
}

// A line that belongs to a drawing, never to be wrapped: it holds a
// box-drawing or block character, it is framed by | or + like a box or a
// table drawn in ASCII, or it has no letter and no digit at all.
bool IsDrawing(const Line& line) {
  bool letters = false;
  const Glyph* first = nullptr;
  const Glyph* last = nullptr;
  for (const Glyph& glyph : line) {
    if (glyph.byte >= 0xB0 && glyph.byte <= 0xDF) return true;
    if (glyph.byte == kBlank) continue;
    letters = letters || IsLetterOrDigit(glyph.byte);
    if (first == nullptr) first = &glyph;
    last = &glyph;
  }
  if (first == nullptr) return false;  // blanks only
  const auto frame = [](const Glyph* glyph) { return glyph->byte == '|' || glyph->byte == '+'; };
  if (first != last && frame(first) && frame(last)) return true;
  return !letters;
}

void Note(Change& change, int line, int column, std::string first = {}) {
  if (change.count++ == 0) {
    change.line = line;
    change.column = column;
    change.first = std::move(first);
  }
}

// Breaks a line of more than kMaxGlyphs glyphs: at the last blank that
// leaves at most kMaxGlyphs glyphs before it, the line's own leading blanks
// aside, or where no blank does, right at the width.  The lines it goes on
// on start with the line's leading blanks.  Blanks at a break are dropped.
std::vector<Line> Wrapped(Line line) {
  while (!line.empty() && line.back().byte == kBlank) line.pop_back();
  std::vector<Line> pieces;
  std::size_t indent = 0;
  while (indent < line.size() && line[indent].byte == kBlank) ++indent;
  const std::size_t kept = std::min<std::size_t>(indent, kMaxGlyphs - kMinWrapRoom);
  std::size_t start = 0;
  while (true) {
    const bool first = pieces.empty();
    const std::size_t room = first ? kMaxGlyphs : kMaxGlyphs - kept;
    Line piece;
    if (!first) piece.assign(kept, Glyph{kBlank, false, line[start].column});
    if (line.size() - start <= room) {
      piece.insert(piece.end(), line.begin() + static_cast<std::ptrdiff_t>(start), line.end());
      pieces.push_back(std::move(piece));
      return pieces;
    }
    // The first candidate is the blank right behind a full line; on the
    // first piece blanks of the indent do not count.
    const std::size_t lowest = first ? indent + 1 : start + 1;
    std::size_t end = start + room;
    std::size_t next = end;
    for (std::size_t at = start + room; at >= lowest && at > start; --at) {
      if (line[at].byte == kBlank) {
        end = at;
        while (end > start && line[end - 1].byte == kBlank) --end;
        next = at + 1;
        break;
      }
    }
    piece.insert(piece.end(), line.begin() + static_cast<std::ptrdiff_t>(start),
                 line.begin() + static_cast<std::ptrdiff_t>(end));
    pieces.push_back(std::move(piece));
    while (next < line.size() && line[next].byte == kBlank) ++next;
    if (next >= line.size()) return pieces;
    start = next;
  }
}

}  // namespace

const char* Transliteration(char32_t code_point) {
  if (Cp437Of(code_point) >= 0) return nullptr;
  if (code_point >= 0xC0 && code_point <= 0xFF) return kLatin1Plain[code_point - 0xC0];
  if (code_point >= 0x100 && code_point <= 0x17F) return kLatinExtendedPlain[code_point - 0x100];
  if (code_point >= 0x0300 && code_point <= 0x036F) return "";  // a combining mark alone
  if (code_point >= 0xFF01 && code_point <= 0xFF5E) {
    // Full-width forms of the ASCII characters.
    struct Ascii {
      char text[128][2] = {};
      constexpr Ascii() {
        for (int i = 0; i < 128; ++i) text[i][0] = static_cast<char>(i);
      }
    };
    static constexpr Ascii kAscii;
    return kAscii.text[code_point - 0xFF01 + 0x21];
  }
  const auto found = std::lower_bound(
      std::begin(kPlainForms), std::end(kPlainForms), code_point,
      [](const Plain& plain, char32_t wanted) { return plain.code_point < wanted; });
  if (found != std::end(kPlainForms) && found->code_point == code_point) return found->text;
  return nullptr;
}

Conversion ConvertSource(std::string_view utf8, const Adapting& adapting) {
  Conversion result;
  const auto error = [&](int line, int column, std::string message) {
    Add(result.error_count, result.errors, line, column, std::move(message));
  };
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);

  int limit_line = 0;
  int limit_column = 0;
  const auto put = [&](std::uint8_t byte, int line, int column) {
    // The end mark has to fit into the bytes the reader loads: the text byte
    // that would stand in the last of them is the first one too many.
    if (result.bytes.size() == kTextLimit - 1) limit_line = line, limit_column = column;
    result.bytes.push_back(static_cast<char>(byte));
  };

  struct Decoded {
    char32_t code_point;  // 0xFFFFFFFF: a byte that begins no UTF-8 sequence
    std::uint8_t byte;
  };
  constexpr char32_t kInvalid = 0xFFFFFFFF;
  std::vector<Decoded> characters;
  Line glyphs;
  Line expanded;

  int line = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    ++line;
    std::size_t line_end = utf8.find('\n', pos);
    if (line_end == std::string_view::npos) line_end = utf8.size();
    std::string_view text = utf8.substr(pos, line_end - pos);
    pos = line_end + 1;
    if (line_end < utf8.size() && !text.empty() && text.back() == '\r') text.remove_suffix(1);

    characters.clear();
    for (std::size_t at = 0; at < text.size();) {
      char32_t code_point = 0;
      const std::size_t length = DecodeUtf8(text.substr(at), code_point);
      if (length == 0) {
        characters.push_back({kInvalid, static_cast<std::uint8_t>(text[at])});
        ++at;
      } else {
        characters.push_back({code_point, 0});
        at += length;
      }
    }

    // Each source character becomes glyphs, or an error and a placeholder.
    glyphs.clear();
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const int column = static_cast<int>(i) + 1;
      const char32_t code_point = characters[i].code_point;
      const auto glyph = [&](std::uint8_t byte) { glyphs.push_back({byte, false, column}); };
      const auto failed = [&](std::string message) {
        error(line, column, std::move(message));
        glyph('?');
      };
      if (code_point == kInvalid) {
        failed("invalid UTF-8: byte 0x" + Hex(characters[i].byte, 2) +
               " (is the source saved as UTF-8?)");
        continue;
      }
      if (code_point == '\r') {
        failed("carriage return without a line feed: end lines with LF or CR LF");
        continue;
      }
      if (code_point == '\t') {
        if (adapting.tab_size > 0) {
          glyphs.push_back({kBlank, true, column});
          continue;
        }
        failed("tab: the reader expands no tabs (it shows the byte as a glyph); write spaces");
        continue;
      }
      if (code_point < 0x20 || code_point == 0x7F) {
        failed("control character U+" + Hex(static_cast<unsigned>(code_point), 4) +
               ": the reader would show its byte as a glyph");
        continue;
      }
      const int byte = Cp437Of(code_point);
      if (byte == kCr) {
        failed("character " + Describe(code_point) +
               " is byte 0x0D in code page 437, which the reader takes as a line end");
        continue;
      }
      if (byte == EndMark) {
        failed("character " + Describe(code_point) +
               " is byte 0xF5 in code page 437, the end mark, which ends the text");
        continue;
      }
      if (byte >= 0) {
        glyph(static_cast<std::uint8_t>(byte));
        continue;
      }
      if (adapting.transliterate) {
        // A letter encoded twice, such as è read as Latin-1 and encoded
        // again into the two characters Ã¨, is decoded once more.
        if ((code_point == 0xC2 || code_point == 0xC3) && i + 1 < characters.size()) {
          const int second = MisreadByte(characters[i + 1].code_point);
          const char32_t letter =
              second < 0 ? 0 : ((code_point & 0x1F) << 6) | (static_cast<char32_t>(second) & 0x3F);
          const char* plain = letter == 0 ? nullptr : Transliteration(letter);
          if (letter != 0 && (HasForm(letter) || plain != nullptr)) {
            std::string was = Utf8Of(code_point) + Utf8Of(characters[i + 1].code_point);
            std::string now = HasForm(letter) ? Utf8Of(letter) : std::string(plain);
            Note(result.transliterated, line, column, was + " as " + now);
            if (HasForm(letter)) {
              glyph(static_cast<std::uint8_t>(Cp437Of(letter)));
            } else {
              for (const char* c = plain; *c != '\0'; ++c) glyph(static_cast<std::uint8_t>(*c));
            }
            ++i;
            continue;
          }
        }
        // A combining mark joins the letter before it where code page 437
        // has the two as one letter, and is dropped otherwise.
        if (code_point >= 0x0300 && code_point <= 0x036F) {
          const char32_t letter = glyphs.empty() || glyphs.back().tab
                                      ? 0
                                      : Composed(static_cast<char>(glyphs.back().byte), code_point);
          if (letter != 0 && HasForm(letter)) {
            glyphs.back().byte = static_cast<std::uint8_t>(Cp437Of(letter));
            Note(result.transliterated, line, column, "a combining accent joined to its letter");
          } else {
            Note(result.transliterated, line, column, "a combining accent dropped");
          }
          continue;
        }
        if (const char* plain = Transliteration(code_point)) {
          // What the first change was is worth its words only once.
          Note(result.transliterated, line, column,
               result.transliterated.count > 0
                   ? std::string()
                   : Describe(code_point) +
                         (*plain == '\0' ? " dropped" : std::string(" as ") + plain));
          for (const char* c = plain; *c != '\0'; ++c) glyph(static_cast<std::uint8_t>(*c));
          continue;
        }
      }
      std::string message = "character " + Describe(code_point) + " has no code page 437 form";
      if (const char* hint = HintFor(code_point)) message += std::string(": ") + hint;
      failed(message);
    }

    // Tabs become blanks up to the next stop, counted in glyphs as shown.
    Line* shown = &glyphs;
    if (adapting.tab_size > 0) {
      expanded.clear();
      for (const Glyph& glyph : glyphs) {
        if (!glyph.tab) {
          expanded.push_back(glyph);
          continue;
        }
        Note(result.tabs_expanded, line, glyph.column);
        const std::size_t stop = static_cast<std::size_t>(adapting.tab_size);
        const std::size_t blanks = stop - expanded.size() % stop;
        expanded.insert(expanded.end(), blanks, Glyph{kBlank, false, glyph.column});
      }
      shown = &expanded;
    }

    std::vector<Line> pieces;
    if (shown->size() > static_cast<std::size_t>(kMaxGlyphs)) {
      const int column = (*shown)[kMaxGlyphs].column;
      if (adapting.wrap && !IsDrawing(*shown)) {
        Note(result.lines_wrapped, line, column);
        pieces = Wrapped(*shown);
      } else {
        error(line, column,
              "line has " + std::to_string(shown->size()) +
                  " characters; the reading window shows " + std::to_string(kMaxGlyphs));
      }
    }
    if (pieces.empty()) pieces.push_back(*shown);
    for (const Line& piece : pieces) {
      for (const Glyph& glyph : piece) put(glyph.byte, line, glyph.column);
      const int after = piece.empty() ? 1 : piece.back().column + 1;
      put(kCr, line, after);
      put(kLf, line, after);
    }
  }
  put(EndMark, line + 1, 1);

  if (result.bytes.size() > kTextLimit) {
    error(limit_line, limit_column,
          "the text is " + Grouped(result.bytes.size()) +
              (result.lines_wrapped.count > 0 ? " bytes after wrapping," : " bytes") +
              " with its line ends and end mark, " + Grouped(result.bytes.size() - kTextLimit) +
              " bytes over the reader's limit of " + Grouped(kTextLimit) +
              " bytes, which it reaches here");
  }
  if (!result.errors.empty()) result.bytes.clear();
  return result;
}

void Scramble(std::string& bytes, const Offsets& offsets) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) - offsets[i % 10]);
  }
}

void Unscramble(std::string& bytes, const Offsets& offsets) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) + offsets[i % 10]);
  }
}

std::string ReaderBuffer(std::string_view file_bytes, bool hidden) {
  std::string buffer(file_bytes.substr(0, kTextLimit));
  buffer.resize(kTextLimit, '\0');
  if (hidden) Unscramble(buffer);
  return buffer;
}

ShownText ShowText(std::string_view file_bytes, bool hidden) {
  const std::size_t length = std::min(file_bytes.size(), kTextLimit);
  std::string text(file_bytes.substr(0, length));
  if (hidden) Unscramble(text);
  ShownText shown;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == EndMark) {
      shown.end_found = true;
      break;
    }
    if (byte == kCr) {
      shown.utf8 += '\n';
      ++i;  // the line end's second byte, not looked at
      continue;
    }
    shown.utf8 += byte == 0x00 ? std::string(" ") : Utf8Of(Cp437ToUnicode(byte));
  }
  return shown;
}

namespace {

// The reader's walk through the first `length` bytes of a loaded buffer,
// with the problems it meets.  A line end's second byte is judged only where
// it comes from the file.
void Walk(const std::string& buffer, std::size_t length, std::uintmax_t file_size,
          CheckResult& result, bool& end_found) {
  const auto problem = [&](int line, std::string message) {
    Add(result.problem_count, result.problems, line, 0, std::move(message));
  };
  int line = 1;
  int glyphs = 0;
  end_found = false;
  const auto long_line = [&] {
    if (glyphs > kMaxGlyphs) {
      problem(line, "line has " + std::to_string(glyphs) + " glyphs; the reading window shows " +
                        std::to_string(kMaxGlyphs));
    }
  };
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(buffer[i]);
    if (byte == EndMark) {
      long_line();
      end_found = true;
      return;
    }
    if (byte != kCr) {
      ++glyphs;
      continue;
    }
    long_line();
    ++i;
    if (i < length && i < file_size) {
      const auto second = static_cast<std::uint8_t>(buffer[i]);
      if (second == kCr) {
        problem(line,
                "CR right after a CR: the second is taken as part of the first one's "
                "line end and ends no line");
      } else if (second == EndMark) {
        problem(line,
                "end mark right after a CR: it is taken as part of the line end and "
                "does not end the text");
      } else if (second != kLf) {
        problem(line, "CR followed by byte 0x" + Hex(second, 2) +
                          " instead of LF: that byte is taken as part of the line end and "
                          "not shown");
      }
    }
    ++line;
    glyphs = 0;
  }
  long_line();
}

}  // namespace

// Behind a file's own bytes the reader's buffer holds zeros, or for the
// hidden article the offset table added to them: never a line end nor the
// end mark.  So the reader's walk through the whole buffer finds the end
// within the file's own bytes or not at all, and meets no line end after
// them; walking those bytes alone tells everything a check reports.
constexpr bool OffsetsEndNothing() {
  for (const std::uint8_t offset : ScrambleOffsets) {
    if (offset == kCr || offset == EndMark) return false;
  }
  return true;
}
static_assert(OffsetsEndNothing());

CheckResult CheckArticle(std::string_view file_bytes, std::uintmax_t file_size, bool hidden) {
  CheckResult result;
  std::string text(file_bytes.substr(0, kTextLimit));
  if (hidden) Unscramble(text);
  bool end_found = false;
  Walk(text, text.size(), file_size, result, end_found);
  if (end_found) return result;

  const std::string limit = Grouped(kTextLimit);
  if (hidden) {
    // Without its end mark the unscrambled bytes are noise: their lines say
    // nothing, so the one problem is reported alone.
    std::string message = "does not unscramble to a text with its end mark";
    result = {};
    CheckResult plain;
    bool plain_end = false;
    const std::string_view own = file_bytes.substr(0, kTextLimit);
    Walk(std::string(own), own.size(), file_size, plain, plain_end);
    if (file_size == 0) {
      message += " (the file is empty)";
    } else if (plain_end && plain.problem_count == 0) {
      message += " (it reads as a plain text: it was not scrambled)";
    } else if (file_size > kTextLimit) {
      message += " within the first " + limit + " bytes (the file has " + Grouped(file_size) +
                 "; the reader loads only the first " + limit + ")";
    } else {
      message += " (scrambled with other offsets, or not an article)";
    }
    Add(result.problem_count, result.problems, 0, 0, message);
    return result;
  }
  // Without an end mark the reader runs on over the whole buffer; the lines
  // worth reporting are those of the file's own bytes, walked above.
  std::string message;
  if (file_size == 0) {
    message = "empty file: no end mark";
  } else if (file_size > kTextLimit) {
    message = "no end mark within the first " + limit + " bytes (the file has " +
              Grouped(file_size) + "; the reader loads only the first " + limit + ")";
  } else {
    message = "no end mark (0xF5): the text does not end";
  }
  // The missing end mark is the first thing to know about such a file.
  result.problems.insert(result.problems.begin(), Problem{0, 0, message});
  if (result.problems.size() > kMaxProblemsShown) result.problems.pop_back();
  ++result.problem_count;
  return result;
}

}  // namespace issue
