/*
 * Builds a TrueType font in memory from bitmap glyphs and repacks it as WOFF. MakeTrueType turns
 * each code's rows into outlines with MakeGlyph, lays them end to end with their offsets beside
 * them, fills the other tables and joins all behind a directory of tags, checksums and offsets.
 * The checksum of the whole font goes in last, since it covers the rest. MakeWoff reads that
 * directory back and compresses table by table, so it needs a finished font. Tables are strings
 * that grow by Put16 and Put32, so the order of the calls is the layout of the file.
 */
#include "tool/web_font.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "text/cp437.h"
#include "text/messages.h"

namespace issue {
namespace {

constexpr int kUnit = 64;  // font units a pixel
constexpr int kUnitsPerEm = 16 * kUnit;
// Ascent and descent add up to the em, 768 + 256 = 1024, so lines set without extra leading meet
// and box drawing joins from row to row.
constexpr int kAscent = 12 * kUnit;
constexpr int kDescent = 4 * kUnit;
constexpr int kAdvance = 8 * kUnit;

// High byte first, as TrueType and WOFF want it. Just the low 16 bits are kept, so a negative
// value comes out in two's complement: -256 is written as FF 00.
void Put16(std::string& out, int value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, static_cast<int>(value >> 16));
  Put16(out, static_cast<int>(value & 0xFFFF));
}
void Pad4(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

// Adds the table up as big-endian 32-bit words, letting the sum wrap as the format defines it. The
// padding goes onto a copy, so the caller still sees the table's true length.
std::uint32_t CheckSum(const std::string& table) {
  std::string padded = table;
  Pad4(padded);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < padded.size(); i += 4) {
    sum += static_cast<std::uint32_t>(static_cast<std::uint8_t>(padded[i])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(padded[i + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(padded[i + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(padded[i + 3]));
  }
  return sum;
}

// A glyph's pixels as rectangles: the runs of each row, a run that goes on
// unchanged in the rows below taken with them.
struct Rectangle {
  int left, top, right, bottom;  // pixels; right and bottom exclusive
};
// Goes down the rows with the rectangles that reach the current row in `open`. A run with the same
// left and right edge extends its rectangle; otherwise the rectangle is finished and the run
// starts another. Rows 0x18, 0x18, 0x3C give {3, 0, 5, 2} and then {2, 2, 6, 3}. The rectangles
// never overlap, and blank rows give none.
std::vector<Rectangle> Rectangles(const std::array<std::uint8_t, 16>& rows) {
  std::vector<Rectangle> rectangles;
  std::vector<Rectangle> open;
  // One step past the last row: row 16 has no runs, so it closes what is still open at the bottom
  // of the glyph.
  for (int row = 0; row <= 16; ++row) {
    std::vector<std::pair<int, int>> runs;
    if (row < 16) {
      for (int x = 0; x < 8;) {
        if ((rows[row] & (0x80 >> x)) == 0) {
          ++x;
          continue;
        }
        int end = x;
        while (end < 8 && (rows[row] & (0x80 >> end)) != 0) ++end;
        runs.emplace_back(x, end);
        x = end;
      }
    }
    std::vector<Rectangle> still;
    for (const Rectangle& rectangle : open) {
      const auto same =
          std::find(runs.begin(), runs.end(), std::make_pair(rectangle.left, rectangle.right));
      if (same != runs.end()) {
        still.push_back({rectangle.left, rectangle.top, rectangle.right, row + 1});
        // Taken out, so that the runs left after the loop are the ones that start new rectangles.
        runs.erase(same);
      } else {
        rectangles.push_back(rectangle);
      }
    }
    for (const auto& [left, right] : runs) still.push_back({left, row, right, row + 1});
    open = std::move(still);
  }
  return rectangles;
}

struct Glyph {
  // Its emptiness is what marks a glyph as blank further on, for the bounds and for the side
  // bearing.
  std::string data;  // the glyf entry; empty for a blank glyph
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  int points = 0, contours = 0;
};

// Writes a simple glyph with one contour of four points for each rectangle. The order of the parts
// is fixed by the format: contour count, bounds, last point of each contour, instruction length,
// flags, all x deltas, then all y deltas.
Glyph MakeGlyph(const std::array<std::uint8_t, 16>& rows) {
  Glyph glyph;
  const std::vector<Rectangle> rectangles = Rectangles(rows);
  // A blank glyph has no data at all; two equal offsets in loca then say that it has no outline.
  if (rectangles.empty()) return glyph;
  glyph.contours = static_cast<int>(rectangles.size());
  glyph.points = glyph.contours * 4;
  std::vector<std::pair<int, int>> points;
  // Beyond any coordinate a glyph can have, so the first rectangle replaces all four bounds.
  glyph.x_min = glyph.y_min = 1 << 20;
  glyph.x_max = glyph.y_max = -(1 << 20);
  for (const Rectangle& r : rectangles) {
    const int left = r.left * kUnit;
    const int right = r.right * kUnit;
    // Rows count downwards and font coordinates upwards from the baseline, so the y axis is turned
    // over: the top of row 0 is at 768, the baseline is the top of row 12, and the bottom of row
    // 15 is at -256.
    const int top = kAscent - r.top * kUnit;
    const int bottom = kAscent - r.bottom * kUnit;
    // Clockwise, as TrueType draws filled outlines.
    points.insert(points.end(), {{left, bottom}, {left, top}, {right, top}, {right, bottom}});
    glyph.x_min = std::min(glyph.x_min, left);
    glyph.x_max = std::max(glyph.x_max, right);
    glyph.y_min = std::min(glyph.y_min, bottom);
    glyph.y_max = std::max(glyph.y_max, top);
  }
  std::string& out = glyph.data;
  Put16(out, glyph.contours);
  Put16(out, glyph.x_min);
  Put16(out, glyph.y_min);
  Put16(out, glyph.x_max);
  Put16(out, glyph.y_max);
  // The number of each contour's last point: 3, 7, 11 and so on.
  for (int c = 0; c < glyph.contours; ++c) Put16(out, c * 4 + 3);
  Put16(out, 0);                                         // no instructions
  for (int p = 0; p < glyph.points; ++p) out += '\x01';  // on the outline, 16-bit deltas
  int last = 0;
  // Each coordinate is the distance from the point before, across contours too, and the first
  // counts from 0. The rectangle {3, 0, 5, 2} has its x at 192, 192, 320, 320 and so writes 192,
  // 0, 128, 0.
  for (const auto& [x, y] : points) Put16(out, x - last), last = x;
  last = 0;
  for (const auto& [x, y] : points) Put16(out, y - last), last = y;
  // Keeps the next glyph's offset in loca a multiple of four.
  Pad4(out);
  return glyph;
}

// Builds the name table: a 6-byte header, a 12-byte record for each string, then the strings. The
// map hands them out by rising id, the order the format asks of the records. Id 6 is the
// PostScript name, which may hold no spaces, so the family must have none.
std::string NameTable(const FontNames& names) {
  const std::map<int, std::string> strings = {
      {0, names.copyright}, {1, names.family},  {2, "Regular"},    {3, names.family + " Regular"},
      {4, names.family},    {5, "Version 1.0"}, {6, names.family}, {13, names.licence},
  };
  std::string records;
  std::string storage;
  for (const auto& [id, text] : strings) {
    std::string utf16;
    for (std::size_t at = 0; at < text.size();) {
      char32_t code_point = 0;
      const std::size_t length = DecodeUtf8(text.data() + at, text.size() - at, code_point);
      // A character up to 0xFFFF is a single UTF-16 unit, so Put16 can write it directly; larger
      // ones would need a surrogate pair and are refused, as is text that does not decode.
      if (length == 0 || code_point > 0xFFFF)
        throw std::runtime_error(_("a font name outside the BMP"));
      at += length;
      Put16(utf16, static_cast<int>(code_point));
    }
    Put16(records, 3);       // Windows
    Put16(records, 1);       // Unicode BMP
    Put16(records, 0x0409);  // English
    Put16(records, id);
    // Length and offset count bytes, not characters. The offset is taken before the string is
    // appended and runs from the start of the storage.
    Put16(records, static_cast<int>(utf16.size()));
    Put16(records, static_cast<int>(storage.size()));
    storage += utf16;
  }
  std::string table;
  Put16(table, 0);
  Put16(table, static_cast<int>(strings.size()));
  // Where the storage starts: with these eight strings, 6 + 96 = 102.
  Put16(table, 6 + static_cast<int>(records.size()));
  return table + records + storage;
}

}  // namespace

// Makes the ten tables and then the file around them. Everything that depends on a glyph's number
// (loca, hmtx and the character map) relies on the order in which the glyphs are pushed here.
std::string MakeTrueType(const GlyphRows& rows, const FontNames& names) {
  // Glyph 0 is the missing glyph; code c is glyph c + 1 (code 0 blank).
  std::vector<Glyph> glyphs(1);
  for (int code = 0; code < 256; ++code) glyphs.push_back(MakeGlyph(rows[code]));
  const int count = static_cast<int>(glyphs.size());

  std::string glyf;
  std::string loca;
  int max_points = 0, max_contours = 0;
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  for (const Glyph& glyph : glyphs) {
    // The offset goes in before the data, and one more after the loop, since a glyph's length is
    // the next offset less its own: 257 glyphs need 258 offsets.
    Put32(loca, static_cast<std::uint32_t>(glyf.size()));
    glyf += glyph.data;
    max_points = std::max(max_points, glyph.points);
    max_contours = std::max(max_contours, glyph.contours);
    if (!glyph.data.empty()) {
      x_min = std::min(x_min, glyph.x_min);
      y_min = std::min(y_min, glyph.y_min);
      x_max = std::max(x_max, glyph.x_max);
      y_max = std::max(y_max, glyph.y_max);
    }
  }
  Put32(loca, static_cast<std::uint32_t>(glyf.size()));

  // Sorted by tag, as the directory must be. References into a std::map stay valid while other
  // tables are added, so head, hhea and the others can be held and filled in turn.
  std::map<std::string, std::string> tables;
  std::string& head = tables["head"];
  Put32(head, 0x00010000);
  Put32(head, 0x00010000);  // revision 1.0
  // At byte 8 of the table. It must stay 0 until the checksums are taken, both the table's own and
  // that of the whole font.
  Put32(head, 0);           // checksum adjustment, set below
  Put32(head, 0x5F0F3CF5);
  Put16(head, 0x000B);  // baseline at 0, left side bearing at 0, whole pixels
  Put16(head, kUnitsPerEm);
  for (int i = 0; i < 4; ++i) Put32(head, 0);  // created, modified
  Put16(head, x_min);
  Put16(head, y_min);
  Put16(head, x_max);
  Put16(head, y_max);
  Put16(head, 0);  // regular
  Put16(head, 8);  // smallest readable size
  Put16(head, 2);
  Put16(head, 1);  // long offsets in loca
  Put16(head, 0);

  std::string& hhea = tables["hhea"];
  Put32(hhea, 0x00010000);
  Put16(hhea, kAscent);
  Put16(hhea, -kDescent);
  Put16(hhea, 0);
  Put16(hhea, kAdvance);
  Put16(hhea, 0);                 // least left side bearing
  Put16(hhea, kAdvance - x_max);  // least right side bearing
  Put16(hhea, x_max);
  Put16(hhea, 1);  // upright caret
  Put16(hhea, 0);
  Put16(hhea, 0);
  for (int i = 0; i < 4; ++i) Put16(hhea, 0);
  Put16(hhea, 0);
  // As many metric pairs as glyphs, so hmtx has to hold one for each, even though all the widths
  // are equal.
  Put16(hhea, count);

  std::string& maxp = tables["maxp"];
  Put32(maxp, 0x00010000);
  Put16(maxp, count);
  Put16(maxp, max_points);
  Put16(maxp, max_contours);
  Put16(maxp, 0);
  Put16(maxp, 0);
  Put16(maxp, 2);
  // No instructions and no composite glyphs, so the remaining limits are 0.
  for (int i = 0; i < 8; ++i) Put16(maxp, 0);

  std::string& hmtx = tables["hmtx"];
  for (const Glyph& glyph : glyphs) {
    Put16(hmtx, kAdvance);
    // The left side bearing equals the glyph's smallest x, which keeps the outline where its
    // pixels were instead of shifting it to the edge of the cell.
    Put16(hmtx, glyph.data.empty() ? 0 : glyph.x_min);
  }

  // The characters: each code's Unicode character, the space for 0x20 and
  // the no-break space for 0xFF among them.
  std::map<char32_t, int> characters;
  for (int code = 1; code < 256; ++code) {
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    // emplace leaves an existing entry alone, so a character that several codes show goes to the
    // lowest of them. Characters past 0xFFFF do not fit the 16-bit map written below.
    if (character != 0 && character <= 0xFFFF) characters.emplace(character, code + 1);
  }
  std::string segments_end, segments_start, deltas, offsets;
  // Each character is a segment of its own, since neighbours in Unicode seldom have neighbouring
  // codes. Segments must rise by character, and the map's order sees to that.
  for (const auto& [character, glyph] : characters) {
    Put16(segments_end, static_cast<int>(character));
    Put16(segments_start, static_cast<int>(character));
    // A reader adds the delta to the character modulo 65,536. 'A' is code 65 and glyph 66, so its
    // delta is 1; U+00E9 is code 0x82 and glyph 131, so 131 - 233 = -102 is stored as 0xFF9A.
    Put16(deltas, (glyph - static_cast<int>(character)) & 0xFFFF);
    Put16(offsets, 0);
  }
  // The format requires a last segment at 0xFFFF; its delta of 1 wraps that character round to
  // glyph 0, the missing glyph.
  Put16(segments_end, 0xFFFF);
  Put16(segments_start, 0xFFFF);
  Put16(deltas, 1);
  Put16(offsets, 0);
  const int segments = static_cast<int>(characters.size()) + 1;
  // Ends as twice the largest power of two that does not exceed the segment count, with its
  // exponent in `selector`. For 200 segments these are 256 and 7, and the remainder written below
  // is 400 - 256 = 144.
  int search_range = 2;
  int selector = 0;
  while (search_range * 2 <= segments * 2) search_range *= 2, ++selector;
  std::string subtable;
  Put16(subtable, 4);
  // Seven 16-bit fields and the zero word between end and start codes make 16 bytes; each segment
  // adds four 16-bit values.
  Put16(subtable, 16 + segments * 8);
  Put16(subtable, 0);
  Put16(subtable, segments * 2);
  Put16(subtable, search_range);
  Put16(subtable, selector);
  Put16(subtable, segments * 2 - search_range);
  subtable += segments_end;
  Put16(subtable, 0);
  subtable += segments_start + deltas + offsets;
  std::string& cmap = tables["cmap"];
  Put16(cmap, 0);
  Put16(cmap, 1);
  Put16(cmap, 3);  // Windows, Unicode BMP
  Put16(cmap, 1);
  // The subtable begins after the 4-byte header and the one 8-byte record.
  Put32(cmap, 12);
  cmap += subtable;

  std::string& os2 = tables["OS/2"];
  Put16(os2, 4);
  Put16(os2, kAdvance);  // average width
  Put16(os2, 400);       // regular
  Put16(os2, 5);         // normal width
  Put16(os2, 0);         // may be embedded
  for (const int value : {kUnit * 5, kUnit * 6, 0, kUnit * 2, kUnit * 5, kUnit * 6, 0, kUnit * 6}) {
    Put16(os2, value);  // subscript and superscript sizes and offsets
  }
  Put16(os2, kUnit);                                               // strikeout size
  Put16(os2, kUnit * 4);                                           // and place
  Put16(os2, 0);                                                   // no class
  const std::uint8_t panose[10] = {2, 0, 5, 9, 0, 0, 0, 0, 0, 0};  // text, monospaced
  for (const std::uint8_t value : panose) os2 += static_cast<char>(value);
  Put32(os2, 0x00000003);  // Basic Latin, Latin-1
  Put32(os2, 0);
  Put32(os2, 0);
  Put32(os2, 0);
  os2 += "LCIE";
  Put16(os2, 0x0040);  // regular
  // First and last key of the sorted map, so `characters` must not be empty here.
  Put16(os2, static_cast<int>(characters.begin()->first));
  Put16(os2, static_cast<int>(std::prev(characters.end())->first));
  Put16(os2, kAscent);
  Put16(os2, -kDescent);
  Put16(os2, 0);
  Put16(os2, kAscent);
  // Positive, unlike the descent two fields earlier: this field measures downwards from the
  // baseline.
  Put16(os2, kDescent);
  Put32(os2, 0x00000001);  // Latin 1
  Put32(os2, 0x80000000);  // US, code page 437
  Put16(os2, kUnit * 7);   // x height
  Put16(os2, kUnit * 10);  // capital height
  Put16(os2, 0);
  Put16(os2, 0x20);
  Put16(os2, 1);

  std::string& post = tables["post"];
  // Version 3.0 carries no glyph names, so nothing follows the fixed fields.
  Put32(post, 0x00030000);
  Put32(post, 0);
  Put16(post, -kUnit * 2);
  Put16(post, kUnit);
  Put32(post, 1);  // monospaced
  for (int i = 0; i < 4; ++i) Put32(post, 0);

  tables["glyf"] = glyf;
  tables["loca"] = loca;
  tables["name"] = NameTable(names);

  const int table_count = static_cast<int>(tables.size());
  // The same kind of search fields as in the character map, for entries of 16 bytes: ten tables
  // give a range of 8 and a selector of 3, written as 128, 3 and 32.
  int range = 1, selector2 = 0;
  while (range * 2 <= table_count) range *= 2, ++selector2;
  std::string font;
  Put32(font, 0x00010000);
  Put16(font, table_count);
  Put16(font, range * 16);
  Put16(font, selector2);
  Put16(font, table_count * 16 - range * 16);
  // Data starts behind the 12-byte header and the directory, at 172 for ten tables. Offsets in the
  // directory count from the start of the file.
  std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(table_count);
  std::string data;
  std::size_t head_offset = 0;
  for (const auto& [tag, table] : tables) {  // in the order of their tags
    font += tag;
    Put32(font, CheckSum(table));
    Put32(font, offset + static_cast<std::uint32_t>(data.size()));
    // The true length without the padding added below: head is 54 bytes long and takes up 56.
    Put32(font, static_cast<std::uint32_t>(table.size()));
    if (tag == "head") head_offset = offset + data.size();
    data += table;
    Pad4(data);
  }
  font += data;
  // Taken with the field in head still 0. Once the difference is stored there, the words of the
  // whole file add up to 0xB1B0AFBA, which is how a reader checks it. The directory keeps the
  // checksum that head had with the 0.
  const std::uint32_t adjustment = 0xB1B0AFBAu - CheckSum(font);
  for (int i = 0; i < 4; ++i) {
    font[head_offset + 8 + i] = static_cast<char>((adjustment >> (24 - 8 * i)) & 0xFF);
  }
  return font;
}

// Walks the directory MakeTrueType wrote and gives each table a 20-byte entry in place of the
// 16-byte one. The two readers do not check bounds, so the argument must be a complete font.
std::string MakeWoff(const std::string& font) {
  const auto read16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(font[at])) << 8 |
           static_cast<std::uint8_t>(font[at + 1]);
  };
  const auto read32 = [&](std::size_t at) { return read16(at) << 16 | read16(at + 2); };
  const int count = static_cast<int>(read16(4));
  std::string directory;
  std::string data;
  // Behind the 44-byte header and the directory: 244 for ten tables.
  const std::uint32_t start = 44 + 20 * static_cast<std::uint32_t>(count);
  for (int i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    const std::string table = font.substr(read32(record + 8), read32(record + 12));
    // Goes into compress2 as the room available and comes back as the size used, hence the resize
    // afterwards.
    uLongf packed_size = compressBound(table.size());
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(table.data()), table.size(), 9) != Z_OK) {
      throw std::runtime_error(_("zlib could not pack the font"));
    }
    packed.resize(packed_size);
    // Equal packed and original lengths tell a reader that the table is not compressed, so one
    // that zlib cannot shrink must be stored raw.
    if (packed.size() >= table.size()) packed = table;  // stored as it is
    directory += font.substr(record, 4);
    Put32(directory, start + static_cast<std::uint32_t>(data.size()));
    Put32(directory, static_cast<std::uint32_t>(packed.size()));
    Put32(directory, static_cast<std::uint32_t>(table.size()));
    // The checksum of the unpacked table, copied from the font's own directory.
    Put32(directory, read32(record + 4));
    data += packed;
    Pad4(data);
  }
  std::string woff = "wOFF";
  Put32(woff, 0x00010000);
  Put32(woff, start + static_cast<std::uint32_t>(data.size()));
  Put16(woff, count);
  Put16(woff, 0);
  // The size of the font after unpacking, padding included; MakeTrueType pads each table, so the
  // string's length is that size.
  Put32(woff, static_cast<std::uint32_t>(font.size()));
  Put16(woff, 1);
  Put16(woff, 0);
  for (int i = 0; i < 5; ++i) Put32(woff, 0);  // no metadata, no private data
  return woff + directory + data;
}

}  // namespace issue
