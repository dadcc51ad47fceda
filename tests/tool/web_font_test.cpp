// The web font of the exported pages: a TrueType font whose glyphs are the
// squares of the VGA's pixels, packed as WOFF; and SHA-256, by which the
// web page's service worker keeps its files.
#include "tool/web_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>

#include "tool/sha256.h"

namespace {

std::uint32_t Read16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 8 |
         static_cast<std::uint8_t>(bytes[at + 1]);
}
std::uint32_t Read32(const std::string& bytes, std::size_t at) {
  return Read16(bytes, at) << 16 | Read16(bytes, at + 2);
}

// The tables of a TrueType font by tag.
std::map<std::string, std::string> Tables(const std::string& font) {
  std::map<std::string, std::string> tables;
  for (std::uint32_t i = 0; i < Read16(font, 4); ++i) {
    const std::size_t record = 12 + 16 * i;
    tables[font.substr(record, 4)] =
        font.substr(Read32(font, record + 8), Read32(font, record + 12));
  }
  return tables;
}

// Glyphs with a known shape: code 'A' a square of 2 x 2 pixels at the top
// left, code 0xDB (the full block) every pixel, the rest blank.
issue::GlyphRows Shapes() {
  issue::GlyphRows rows{};
  rows['A'][0] = rows['A'][1] = 0xC0;
  rows[0xDB].fill(0xFF);
  return rows;
}

TEST(WebFontTest, IsAWholeTrueTypeFontWithThePixelsAsSquares) {
  const std::string font = issue::MakeTrueType(Shapes(), {"Test", "mine", "MIT"});
  const std::map<std::string, std::string> tables = Tables(font);
  for (const char* tag :
       {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"}) {
    EXPECT_EQ(tables.count(tag), 1u) << tag;
  }
  // The whole font sums to the magic number once the head's adjustment is in.
  std::uint32_t sum = 0;
  std::string padded = font;
  while (padded.size() % 4 != 0) padded += '\0';
  for (std::size_t i = 0; i < padded.size(); i += 4) sum += Read32(padded, i);
  EXPECT_EQ(sum, 0xB1B0AFBAu);
  EXPECT_EQ(Read16(tables.at("maxp"), 4), 257u);  // the missing glyph and 256 codes
  EXPECT_EQ(Read16(tables.at("head"), 18), 1024u);

  // 'A' is glyph 0x42: one contour, the square from (0, 640) to (128, 768).
  const std::string& loca = tables.at("loca");
  const std::string& glyf = tables.at("glyf");
  const std::string a =
      glyf.substr(Read32(loca, 4 * 0x42), Read32(loca, 4 * 0x43) - Read32(loca, 4 * 0x42));
  ASSERT_GE(a.size(), 10u);
  EXPECT_EQ(Read16(a, 0), 1u);
  EXPECT_EQ(Read16(a, 2), 0u);
  EXPECT_EQ(Read16(a, 4), 640u);
  EXPECT_EQ(Read16(a, 6), 128u);
  EXPECT_EQ(Read16(a, 8), 768u);
  // The full block is one rectangle of the whole cell, 12 pixels up and 4 down.
  const std::string block =
      glyf.substr(Read32(loca, 4 * 0xDC), Read32(loca, 4 * 0xDD) - Read32(loca, 4 * 0xDC));
  EXPECT_EQ(Read16(block, 0), 1u);
  EXPECT_EQ(static_cast<std::int16_t>(Read16(block, 4)), -256);
  EXPECT_EQ(Read16(block, 8), 768u);
  // A blank glyph has no outline.
  EXPECT_EQ(Read32(loca, 4 * 0x21), Read32(loca, 4 * 0x22));
}

TEST(WebFontTest, WoffHoldsTheSameTables) {
  const std::string font = issue::MakeTrueType(Shapes(), {"Test", "mine", "MIT"});
  const std::string woff = issue::MakeWoff(font);
  ASSERT_EQ(woff.substr(0, 4), "wOFF");
  EXPECT_EQ(Read32(woff, 8), woff.size());
  EXPECT_EQ(Read32(woff, 16), font.size());
  const std::map<std::string, std::string> tables = Tables(font);
  ASSERT_EQ(Read16(woff, 12), tables.size());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::size_t entry = 44 + 20 * i;
    const std::string tag = woff.substr(entry, 4);
    const std::uint32_t packed = Read32(woff, entry + 8);
    const std::uint32_t size = Read32(woff, entry + 12);
    std::string table(size, '\0');
    if (packed == size) {
      table = woff.substr(Read32(woff, entry + 4), size);
    } else {
      uLongf length = size;
      ASSERT_EQ(
          uncompress(reinterpret_cast<Bytef*>(table.data()), &length,
                     reinterpret_cast<const Bytef*>(woff.data() + Read32(woff, entry + 4)), packed),
          Z_OK);
    }
    EXPECT_EQ(table, tables.at(tag)) << tag;
  }
}

}  // namespace

namespace {

TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(issue::Sha256Hex(""),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(issue::Sha256Hex("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(issue::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(issue::Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
