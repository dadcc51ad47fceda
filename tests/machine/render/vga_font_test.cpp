// The font loader on small PSF fixtures made here, and the glyphs the
// Debian console fonts give the 256 codes.
#include "machine/render/vga_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/console_font.h"
#include "text/cp437.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A glyph bitmap of 16 rows whose every row is `row`.
Bytes Solid(std::uint8_t row, int height = 16) { return Bytes(height, row); }

void AppendUtf8(Bytes& out, char32_t c) {
  char bytes[4];
  const int n = EncodeUtf8(c, bytes);
  out.insert(out.end(), bytes, bytes + n);
}

// A PSF1 font of 256 glyphs of height 16: glyph g has every row equal to g,
// and the table maps the characters given for each glyph (glyphs not named
// map nothing).  Glyph 0x41 also lists a sequence, which must be ignored.
Bytes Psf1(const std::vector<std::pair<int, std::vector<char32_t>>>& table) {
  Bytes out = {0x36, 0x04, 0x02, 16};
  for (int g = 0; g < 256; ++g) {
    const Bytes glyph = Solid(static_cast<std::uint8_t>(g));
    out.insert(out.end(), glyph.begin(), glyph.end());
  }
  for (int g = 0; g < 256; ++g) {
    const auto put16 = [&out](std::uint16_t v) {
      out.push_back(static_cast<std::uint8_t>(v));
      out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (const auto& [glyph, characters] : table) {
      if (glyph != g) continue;
      for (const char32_t c : characters) put16(static_cast<std::uint16_t>(c));
    }
    if (g == 0x41) {
      put16(0xFFFE);
      put16(0x0042);  // a sequence "B" + combining mark: not a plain mapping
      put16(0x0301);
    }
    put16(0xFFFF);
  }
  return out;
}

void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A PSF2 font of `count` 8 x 16 glyphs (glyph g all rows g + 1) with a UTF-8
// table: glyph g maps the characters in table[g].
Bytes Psf2(const std::vector<std::vector<char32_t>>& table, int count, int width = 8) {
  Bytes out = {0x72, 0xB5, 0x4A, 0x86};
  const int row_bytes = (width + 7) / 8;
  Put32(out, 0);               // version
  Put32(out, 32);              // header size
  Put32(out, 1);               // flags: has a table
  Put32(out, count);           // glyphs
  Put32(out, 16 * row_bytes);  // bytes per glyph
  Put32(out, 16);              // height
  Put32(out, width);           // width
  for (int g = 0; g < count; ++g) {
    for (int i = 0; i < 16 * row_bytes; ++i) out.push_back(static_cast<std::uint8_t>(g + 1));
  }
  for (int g = 0; g < count; ++g) {
    if (g < static_cast<int>(table.size())) {
      for (const char32_t c : table[g]) AppendUtf8(out, c);
    }
    if (g == 0) {
      out.push_back(0xFE);  // a sequence, ignored
      AppendUtf8(out, U'e');
      AppendUtf8(out, 0x0300);
    }
    out.push_back(0xFF);
  }
  return out;
}

Bytes Gzip(const Bytes& data) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&s, data.size()) + 64);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

std::optional<PsfFont> Parse(const Bytes& bytes, std::string& error) {
  return ParsePsf("fixture.psf", bytes, error);
}

TEST(PsfTest, ReadsVersionOneWithItsUnicodeTablePlainAndCompressed) {
  const Bytes psf = Psf1({{0x41, {U'A', 0x0391}}, {0x01, {0x263A}}, {0xCD, {0x2550}}});
  for (const Bytes& bytes : {psf, Gzip(psf)}) {
    std::string error;
    const std::optional<PsfFont> font = Parse(bytes, error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->version, 1);
    EXPECT_EQ(font->width, 8);
    EXPECT_EQ(font->height, 16);
    EXPECT_EQ(font->glyph_count, 256);
    EXPECT_EQ(font->GlyphOf(U'A'), 0x41);
    EXPECT_EQ(font->GlyphOf(0x0391), 0x41);
    EXPECT_EQ(font->GlyphOf(0x263A), 0x01);
    EXPECT_EQ(font->GlyphOf(0x2550), 0xCD);
    EXPECT_EQ(font->GlyphOf(U'B'), -1);  // only inside a sequence
    EXPECT_EQ(font->Row(0xCD, 7), 0xCD);
  }
}

TEST(PsfTest, ReadsVersionTwoWithUtf8Table) {
  const Bytes psf = Psf2({{U'x'}, {0x00E9, 0x0395}, {0x2593}}, 3);
  for (const Bytes& bytes : {psf, Gzip(psf)}) {
    std::string error;
    const std::optional<PsfFont> font = Parse(bytes, error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->version, 2);
    EXPECT_EQ(font->glyph_count, 3);
    EXPECT_EQ(font->GlyphOf(U'x'), 0);
    EXPECT_EQ(font->GlyphOf(0x00E9), 1);
    EXPECT_EQ(font->GlyphOf(0x0395), 1);
    EXPECT_EQ(font->GlyphOf(0x2593), 2);
    EXPECT_EQ(font->GlyphOf(U'e'), -1);
    EXPECT_EQ(font->Row(2, 15), 3);
  }
}

TEST(PsfTest, BrokenFontsGiveOneLineNamingTheFile) {
  const Bytes psf1 = Psf1({{0x41, {U'A'}}});
  const Bytes psf2 = Psf2({{U'x'}}, 2);
  const Bytes gz = Gzip(psf1);
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"PSF1 header only", Bytes(psf1.begin(), psf1.begin() + 3)},
      {"PSF1 glyphs cut", Bytes(psf1.begin(), psf1.begin() + 1000)},
      {"PSF1 table cut", Bytes(psf1.begin(), psf1.end() - 3)},
      {"PSF2 header cut", Bytes(psf2.begin(), psf2.begin() + 20)},
      {"PSF2 glyphs cut", Bytes(psf2.begin(), psf2.begin() + 40)},
      {"PSF2 table cut", Bytes(psf2.begin(), psf2.end() - 1)},
      {"gzip cut", Bytes(gz.begin(), gz.begin() + gz.size() / 2)},
      {"wrong magic", Bytes{'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6}},
      {"wrong magic inside gzip", Gzip(Bytes(5000, 0x55))},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.bytes, error)) << c.what;
    EXPECT_NE(error.find("'fixture.psf'"), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
  }
  std::string error;
  Parse(Bytes{1, 2, 3, 4, 5}, error);
  EXPECT_NE(error.find("wrong magic"), std::string::npos) << error;
}

class FontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("lunacieca-font-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path Write(const std::string& name, const Bytes& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  fs::path folder_;
};

TEST_F(FontFileTest, LoadsFilesAndNamesTheOneThatFails) {
  const fs::path good = Write("good.psf.gz", Gzip(Psf1({{0x41, {U'A'}}})));
  const fs::path truncated = Write("cut.psf", Bytes{0x36, 0x04, 0x02});
  const fs::path wrong = Write("wrong.psf", Bytes(600, 0x20));
  const fs::path missing = folder_ / "missing.psf";
  const fs::path wide = Write("wide.psf", Psf2({{U'A'}}, 1, 9));
  std::string error;
  EXPECT_TRUE(LoadPsfFile(good, error)) << error;
  for (const fs::path& bad : {truncated, wrong, missing, wide}) {
    error.clear();
    if (bad != wide) {
      EXPECT_FALSE(LoadPsfFile(bad, error));
      EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    // The same through the font list: no font, the same kind of line.
    const fs::path files[] = {good, bad};
    error.clear();
    EXPECT_FALSE(VgaFont::Load(files, error, false));
    EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
  }
}

TEST(VgaFontTest, TakesEachCodeFromTheFirstFontThatTrulyHasIt) {
  // Font A draws ═ with its ─ glyph and has ▶ but not ►; font B has a true ═.
  std::string error;
  const std::optional<PsfFont> a =
      Parse(Psf1({{0xC4, {0x2500, 0x2550}}, {0x41, {U'A'}}, {0x10, {0x25B6}}}), error);
  const std::optional<PsfFont> b = ParsePsf("b", Psf2({{0x2550}, {U'A'}}, 2), error);
  ASSERT_TRUE(a && b) << error;
  const PsfFont fonts[] = {*a, *b};
  const VgaFont font = VgaFont::FromFonts(fonts);
  EXPECT_EQ(font.SourceOf(0xC4), 0);  // ─ from A
  EXPECT_EQ(font.GlyphOf(0xC4)[0], 0xC4);
  EXPECT_EQ(font.SourceOf(0xCD), 1);  // ═ from B, not A's single line
  EXPECT_EQ(font.GlyphOf(0xCD)[0], 1);
  EXPECT_EQ(font.SourceOf('A'), 0);   // A from the first font
  EXPECT_EQ(font.SourceOf(0x10), 0);  // ► drawn as ▶
  EXPECT_EQ(font.GlyphOf(0x10)[3], 0x10);
  EXPECT_FALSE(font.Resolved('Z'));  // neither font has it: blank
  EXPECT_EQ(font.GlyphOf('Z'), VgaFont::Glyph{});
  EXPECT_TRUE(font.Resolved(0x00));
  // A font of another size is passed over.
  const std::optional<PsfFont> wide = ParsePsf("wide", Psf2({{U'Z'}}, 1, 9), error);
  ASSERT_TRUE(wide) << error;
  const PsfFont with_wide[] = {*wide, *a};
  EXPECT_FALSE(VgaFont::FromFonts(with_wide).Resolved('Z'));
}

// --- the default fonts, from a folder of the test's own --------------------

constexpr const char kGreekFont[] = "FullGreek-VGA16.psf.gz";
constexpr const char kUniFont[] = "Uni2-VGA16.psf.gz";

// Console-font folders holding some of this machine's fonts.
class FontFolderTest : public FontFileTest {
 protected:
  // A folder of links to the fonts named.
  std::string Folder(const std::string& name, const std::vector<const char*>& fonts) {
    const fs::path folder = folder_ / name;
    fs::create_directories(folder);
    for (const char* font : fonts) fs::create_symlink(FindConsoleFont(font), folder / font);
    return folder.string();
  }
};

TEST_F(FontFolderTest, WithTheVgaFontEveryCodeIsItsGlyphAtThatPosition) {
  const std::string folder = Folder("vga", {kVgaConsoleFont});
  const char* folders[] = {folder.c_str()};
  std::string error;
  const std::optional<VgaFont> font = VgaFont::Load({}, error, true, folders);
  ASSERT_TRUE(font) << error;
  const PsfFont& vga = ConsoleFontFile(kVgaConsoleFont);
  ASSERT_EQ(vga.glyph_count, 256);
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(font->SourceOf(static_cast<std::uint8_t>(code)), 0) << code;
    EXPECT_EQ(font->GlyphOf(static_cast<std::uint8_t>(code)), RowsOf(vga, code)) << code;
  }
  // A font given first still comes first where it truly has a character.
  const fs::path mine = Write("mine.psf", Psf1({{0x41, {U'A'}}}));
  const fs::path files[] = {mine};
  const std::optional<VgaFont> with_mine = VgaFont::Load(files, error, true, folders);
  ASSERT_TRUE(with_mine) << error;
  EXPECT_EQ(with_mine->SourceOf('A'), 0);
  EXPECT_EQ(with_mine->GlyphOf('A')[0], 0x41);
  EXPECT_EQ(with_mine->SourceOf('B'), 1);
}

TEST_F(FontFolderTest, WithoutTheVgaFontTheOtherTwoDrawEveryCode) {
  // A machine without console-data: each code from the first of the two
  // that truly has it, as before the VGA font was looked for.
  const std::string folder = Folder("two", {kGreekFont, kUniFont});
  const char* folders[] = {folder.c_str()};
  std::string error;
  const std::optional<VgaFont> font = VgaFont::Load({}, error, true, folders);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->UnresolvedCount(), 0);
  const PsfFont fallbacks[] = {ConsoleFontFile(kGreekFont), ConsoleFontFile(kUniFont)};
  const VgaFont expected = VgaFont::FromFonts(fallbacks);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(font->GlyphOf(static_cast<std::uint8_t>(code)),
              expected.GlyphOf(static_cast<std::uint8_t>(code)))
        << code;
  }
  // Its ═ is its own, not the VGA font's.
  EXPECT_EQ(font->GlyphOf(0xCD),
            RowsOf(ConsoleFontFile(kGreekFont), ConsoleFontFile(kGreekFont).GlyphOf(0x2550)));
  EXPECT_NE(font->GlyphOf(0xCD), RowsOf(ConsoleFontFile(kVgaConsoleFont), 0xCD));
}

TEST_F(FontFolderTest, FontsMissingThatLeaveCodesBlankAreNamedWithTheirPackages) {
  struct Case {
    const char* what;
    std::vector<const char*> present;
    std::vector<const char*> named;      // in the message
    std::vector<const char*> not_named;  // not in it
  };
  const Case cases[] = {
      {"no console fonts",
       {},
       {kVgaConsoleFont, "console-data", kGreekFont, kUniFont, "console-setup-linux"},
       {}},
      {"one of the two",
       {kUniFont},
       {kVgaConsoleFont, "console-data", kGreekFont, "console-setup-linux"},
       {kUniFont}},
  };
  for (const Case& c : cases) {
    const std::string folder = Folder("case" + std::to_string(&c - cases), c.present);
    const char* folders[] = {folder.c_str()};
    std::string error;
    EXPECT_FALSE(VgaFont::Load({}, error, true, folders)) << c.what;
    EXPECT_NE(error.find(folder), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    for (const char* name : c.named)
      EXPECT_NE(error.find(name), std::string::npos) << c.what << ": " << error;
    for (const char* name : c.not_named)
      EXPECT_EQ(error.find(name), std::string::npos) << c.what << ": " << error;
  }
  // A font of the user's own that draws every code needs none of them.
  std::vector<std::pair<int, std::vector<char32_t>>> table;
  for (int code = 1; code < 256; ++code)
    table.push_back({code, {Cp437ToUnicode(static_cast<std::uint8_t>(code))}});
  const fs::path complete = Write("complete.psf", Psf1(table));
  const fs::path files[] = {complete};
  const std::string empty = Folder("empty", {});
  const char* folders[] = {empty.c_str()};
  std::string error;
  EXPECT_TRUE(VgaFont::Load(files, error, true, folders)) << error;
}

// --- the Debian console fonts -------------------------------------------

class ConsoleFontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    font_ = VgaFont::Load({}, error);
    error_ = error;
  }
  void SetUp() override { ASSERT_TRUE(font_) << error_; }
  static int Runs(std::uint8_t row) {
    int runs = 0;
    for (int bit = 7; bit >= 0; --bit) {
      if ((row >> bit & 1) && (bit == 7 || !(row >> (bit + 1) & 1))) ++runs;
    }
    return runs;
  }
  // The rows in which pixel column `column` (0 leftmost) is set.
  static std::vector<int> RowsWithColumn(const VgaFont::Glyph& g, int column) {
    std::vector<int> rows;
    for (int r = 0; r < 16; ++r) {
      if (g[r] >> (7 - column) & 1) rows.push_back(r);
    }
    return rows;
  }
  static std::optional<VgaFont> font_;
  static std::string error_;
};
std::optional<VgaFont> ConsoleFontTest::font_;
std::string ConsoleFontTest::error_;

TEST_F(ConsoleFontTest, EveryCodeResolves) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_TRUE(font_->Resolved(static_cast<std::uint8_t>(code))) << "code " << code;
  }
  EXPECT_EQ(font_->UnresolvedCount(), 0);
  EXPECT_EQ(font_->GlyphOf(0x00), VgaFont::Glyph{});
  EXPECT_EQ(font_->GlyphOf(0xFF), font_->GlyphOf(' '));
  // Every graphic glyph of 0x01-0x1F has ink and differs from the others.
  for (int code = 1; code < 0x20; ++code) {
    EXPECT_NE(font_->GlyphOf(static_cast<std::uint8_t>(code)), VgaFont::Glyph{}) << code;
    for (int other = 1; other < code; ++other) {
      EXPECT_NE(font_->GlyphOf(static_cast<std::uint8_t>(code)),
                font_->GlyphOf(static_cast<std::uint8_t>(other)))
          << code << " " << other;
    }
  }
}

TEST_F(ConsoleFontTest, TheLettersAreTheConsolesVgaFont) {
  // The frame's double lines and the letters where the other console fonts
  // draw otherwise than the PC, each the VGA font's glyph at its code.
  const PsfFont& vga = ConsoleFontFile(kVgaConsoleFont);
  constexpr std::uint8_t kCodes[] = {0xCD, 0xC9, 0xBB, 0xC8, 0xBC, 0xBA, '0', 'M', 'T', 'V',
                                     'W',  'X',  'Y',  'Z',  'm',  'v',  'w', 'x', '|'};
  for (const std::uint8_t code : kCodes) {
    EXPECT_EQ(font_->GlyphOf(code), RowsOf(vga, code)) << "code " << int{code};
  }
  // ═ on glyph rows 5 and 7, as the PC draws it.
  VgaFont::Glyph double_line{};
  double_line[5] = double_line[7] = 0xFF;
  EXPECT_EQ(font_->GlyphOf(0xCD), double_line);
}

TEST_F(ConsoleFontTest, DoubleLinePiecesHaveTwoLines) {
  // ═: two separate full-width lines.
  const VgaFont::Glyph& horizontal = font_->GlyphOf(0xCD);
  const std::vector<int> rows = RowsWithColumn(horizontal, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_GT(rows[1] - rows[0], 1);
  for (const int r : rows) EXPECT_EQ(horizontal[r], 0xFF);
  // ║: two separate strokes in every row.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(Runs(font_->GlyphOf(0xBA)[r]), 2) << r;
  // The corners and joints: two arms where they leave the cell.
  for (const std::uint8_t code : {0xC9, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9, 0xCB, 0xCA, 0xCE}) {
    const VgaFont::Glyph& g = font_->GlyphOf(code);
    const bool up = g[0] != 0, down = g[15] != 0;
    const bool left = !RowsWithColumn(g, 0).empty(), right = !RowsWithColumn(g, 7).empty();
    if (up) {
      EXPECT_EQ(Runs(g[0]), 2) << int{code};
    }
    if (down) {
      EXPECT_EQ(Runs(g[15]), 2) << int{code};
    }
    if (left) {
      EXPECT_EQ(RowsWithColumn(g, 0).size(), 2u) << int{code};
    }
    if (right) {
      EXPECT_EQ(RowsWithColumn(g, 7).size(), 2u) << int{code};
    }
    EXPECT_TRUE((up || down) && (left || right)) << int{code};
    EXPECT_NE(g, font_->GlyphOf(0xC4)) << int{code};
  }
}

TEST_F(ConsoleFontTest, AccentedLettersCarryTheirAccents) {
  struct Case {
    std::uint8_t accented, plain;
  };
  // ì ò è à ù é over i o e a u e: below the accent the letter itself.
  for (const Case c : {Case{0x8D, 'i'}, Case{0x95, 'o'}, Case{0x8A, 'e'}, Case{0x85, 'a'},
                       Case{0x97, 'u'}, Case{0x82, 'e'}}) {
    const VgaFont::Glyph& accented = font_->GlyphOf(c.accented);
    const VgaFont::Glyph& plain = font_->GlyphOf(c.plain);
    EXPECT_NE(accented, plain) << int{c.accented};
    for (int r = 5; r < 16; ++r)
      EXPECT_EQ(accented[r], plain[r]) << int{c.accented} << " row " << r;
    bool accent = false;
    for (int r = 0; r < 4; ++r) accent |= accented[r] != 0;
    EXPECT_TRUE(accent) << int{c.accented};
  }
  // ì's accent leans left at the top (a grave), unlike the dot of i.
  EXPECT_NE(font_->GlyphOf(0x8D)[2], font_->GlyphOf('i')[2]);
}

}  // namespace
