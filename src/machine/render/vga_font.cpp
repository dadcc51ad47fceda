/*
 * Reads PSF console fonts and merges them into one table of 256 glyphs for code page 437.
 * LoadPsfFile passes a file's bytes to ParsePsf, which unpacks gzip data, picks a parser by magic
 * number and then sorts the Unicode table, an order that the binary search in GlyphOf depends on.
 * VgaFont::Load puts the caller's files before the default fonts, and FromFonts searches that list
 * in order for each code. The parsers report a short fault phrase, to which ParsePsf adds the
 * font's name.
 */
#include "machine/render/vga_font.h"

#include <algorithm>
#include <system_error>

#include "files/input_file.h"
#include "files/quoted_name.h"
#include "machine/render/gunzip.h"
#include "text/cp437.h"
#include "text/messages.h"

namespace {

constexpr std::uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeSequences = 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1StartSequence = 0xFFFE;

constexpr std::uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2StartSequence = 0xFE;
constexpr std::size_t kPsf2HeaderSize = 32;

// Fonts larger than this are not console fonts; the limit also bounds what
// a compressed file may unpack to.
constexpr std::size_t kMaxFontBytes = 4 << 20;
constexpr int kMaxGlyphs = 65536;

// Characters drawn with another character's glyph when no font has them.
struct Equivalent {
  char32_t character;
  char32_t stand_in;
};
constexpr Equivalent kEquivalents[] = {
    {0x25BA, 0x25B6},  // ► black right-pointing pointer: ▶
    {0x25C4, 0x25C0},  // ◄ black left-pointing pointer: ◀
    {0x00A0, 0x0020},  // no-break space: space
};

std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is widened before its shift, because a byte of 0x80 or more shifted left by 24
  // does not fit in an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool IsGzip(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// Decodes one UTF-8 character at `p` (before `end`); 0 bytes when invalid.
int DecodeUtf8(const std::uint8_t* p, const std::uint8_t* end, char32_t& out) {
  // Reads one byte before any check, so the caller must make sure that `p` lies before `end`.
  const std::uint8_t b = *p;
  int length;
  char32_t value;
  if (b < 0x80) {
    out = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    length = 2, value = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3, value = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4, value = b & 0x07;
  } else {
    return 0;
  }
  // The whole length is checked before any continuation byte is read, so a character cut off by
  // the end of the table counts as invalid.
  if (end - p < length) return 0;
  for (int i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: 0xE2 0x95 0x90 gives 0x2, then 0x95, then 0x2550,
    // which is ═.
    value = value << 6 | (p[i] & 0x3F);
  }
  out = value;
  return length;
}

// The sort must be stable. The parsers append pairs in glyph order, so equal characters stay in
// that order and the lowest glyph is the one kept: of (0x41, 5) and (0x41, 9) only glyph 5
// remains.
void SortTable(PsfFont& font) {
  std::stable_sort(font.unicode.begin(), font.unicode.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Keep the first glyph of each character.
  font.unicode.erase(std::unique(font.unicode.begin(), font.unicode.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     font.unicode.end());
}

bool ParsePsf1(std::span<const std::uint8_t> data, PsfFont& font, std::string& fault) {
  if (data.size() < 4) {
    fault = _("truncated header");
    return false;
  }
  const std::uint8_t mode = data[2];
  font.version = 1;
  font.width = 8;
  font.height = data[3];
  font.bytes_per_row = 1;
  font.glyph_count = mode & kPsf1Mode512 ? 512 : 256;
  if (font.height == 0) {
    fault = _("glyphs of height 0");
    return false;
  }
  const std::size_t glyph_bytes = static_cast<std::size_t>(font.glyph_count) * font.height;
  // With 256 glyphs of height 16 the bitmaps take 4096 bytes, so the file needs at least 4100.
  if (data.size() < 4 + glyph_bytes) {
    fault = _("truncated glyph data");
    return false;
  }
  font.bitmaps.assign(data.begin() + 4, data.begin() + 4 + glyph_bytes);
  // Either bit means that a table follows the bitmaps: for each glyph, a run of little-endian
  // 16-bit values ended by the separator.
  if (mode & (kPsf1ModeHasTable | kPsf1ModeSequences)) {
    std::size_t pos = 4 + glyph_bytes;
    for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
      bool in_sequence = false;
      for (;;) {
        if (pos + 2 > data.size()) {
          fault = _("truncated Unicode table");
          return false;
        }
        const std::uint16_t value = static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        if (value == kPsf1Separator) break;
        if (value == kPsf1StartSequence) {
          in_sequence = true;
          continue;
        }
        // Once a sequence starts, the rest of this glyph's entry is skipped: its values draw the
        // glyph only in combination, so mapping them singly would give a character the wrong
        // shape.
        if (!in_sequence) font.unicode.emplace_back(value, glyph);
      }
    }
  }
  return true;
}

bool ParsePsf2(std::span<const std::uint8_t> data, PsfFont& font, std::string& fault) {
  if (data.size() < kPsf2HeaderSize) {
    fault = _("truncated header");
    return false;
  }
  const std::uint8_t* p = data.data();
  const std::uint32_t header_size = Le32(p + 8);
  const std::uint32_t flags = Le32(p + 12);
  const std::uint32_t count = Le32(p + 16);
  const std::uint32_t glyph_size = Le32(p + 20);
  const std::uint32_t height = Le32(p + 24);
  const std::uint32_t width = Le32(p + 28);
  // The bitmaps start at `header_size`, so a header longer than 32 bytes is stepped over. The
  // upper bound keeps the subtraction from `data.size()` below from wrapping.
  if (header_size < kPsf2HeaderSize || header_size > data.size()) {
    fault = _("bad header size");
    return false;
  }
  // These bounds also keep the products below small: 8 bytes a row times 64 rows is at most 512
  // bytes a glyph, and 65536 such glyphs are 32 MiB.
  if (count == 0 || count > kMaxGlyphs || width == 0 || width > 64 || height == 0 || height > 64) {
    fault = _("implausible glyph count or size");
    return false;
  }
  // Rows are padded to whole bytes: a width of 8 takes one byte, a width of 9 takes two.
  const std::uint32_t row_bytes = (width + 7) / 8;
  if (glyph_size != row_bytes * height) {
    fault = _("glyph size does not match width and height");
    return false;
  }
  const std::size_t glyph_bytes = static_cast<std::size_t>(count) * glyph_size;
  if (data.size() - header_size < glyph_bytes) {
    fault = _("truncated glyph data");
    return false;
  }
  font.version = 2;
  font.width = static_cast<int>(width);
  font.height = static_cast<int>(height);
  font.bytes_per_row = static_cast<int>(row_bytes);
  font.glyph_count = static_cast<int>(count);
  font.bitmaps.assign(data.begin() + header_size, data.begin() + header_size + glyph_bytes);
  if (flags & kPsf2HasTable) {
    const std::uint8_t* q = data.data() + header_size + glyph_bytes;
    const std::uint8_t* end = data.data() + data.size();
    for (int glyph = 0; glyph < font.glyph_count; ++glyph) {
      bool in_sequence = false;
      for (;;) {
        if (q >= end) {
          fault = _("truncated Unicode table");
          return false;
        }
        // The bytes 0xFF and 0xFE never occur in UTF-8, so both markers can be tested for before
        // decoding.
        if (*q == kPsf2Separator) {
          ++q;
          break;
        }
        if (*q == kPsf2StartSequence) {
          in_sequence = true;
          ++q;
          continue;
        }
        char32_t character = 0;
        const int length = DecodeUtf8(q, end, character);
        if (length == 0) {
          fault = _("bad UTF-8 in Unicode table");
          return false;
        }
        q += length;
        if (!in_sequence) font.unicode.emplace_back(character, glyph);
      }
    }
  }
  return true;
}

// Whether glyph `glyph` of `font` is the glyph of a code page 437 character
// other than `character` too.
bool SharedWithOther(const PsfFont& font, int glyph, char32_t character) {
  // Callers pass a glyph of 0 or more, so a character the font lacks, for which GlyphOf gives -1,
  // never matches. Sharing counts both ways: where ─ and ═ map to one glyph, each of them is
  // shared.
  for (int code = 1; code < 256; ++code) {
    const char32_t other = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    if (other != character && font.GlyphOf(other) == glyph) return true;
  }
  return false;
}

}  // namespace

int PsfFont::GlyphOf(char32_t character) const {
  const auto it = std::lower_bound(unicode.begin(), unicode.end(), character,
                                   [](const auto& entry, char32_t c) { return entry.first < c; });
  // An absent character lands on the end or on the next larger entry, and both give -1. A font
  // without a Unicode table therefore has a glyph for no character and adds nothing in FromFonts.
  if (it == unicode.end() || it->first != character) return -1;
  return it->second;
}

std::optional<PsfFont> ParsePsf(std::string_view name, std::span<const std::uint8_t> bytes,
                                std::string& error) {
  // Must live as long as `data`, which views this buffer when the input is compressed.
  std::vector<std::uint8_t> unpacked;
  std::span<const std::uint8_t> data = bytes;
  std::string fault;
  const auto fail = [&]() -> std::optional<PsfFont> {
    error = text::Filled(_("font file %s: %s"), {files::QuotedName(name), fault});
    return std::nullopt;
  };
  if (bytes.size() > kMaxFontBytes) {
    fault = _("too large for a console font");
    return fail();
  }
  if (IsGzip(bytes)) {
    if (!Gunzip(bytes, kMaxFontBytes, unpacked, fault)) return fail();
    data = unpacked;
  }
  PsfFont font;
  font.name = name;
  bool ok;
  if (data.size() >= 2 && data[0] == kPsf1Magic[0] && data[1] == kPsf1Magic[1]) {
    ok = ParsePsf1(data, font, fault);
  } else if (data.size() >= 4 && std::equal(kPsf2Magic, kPsf2Magic + 4, data.begin())) {
    ok = ParsePsf2(data, font, fault);
  } else {
    fault = _("not a PSF font (wrong magic number)");
    ok = false;
  }
  if (!ok) return fail();
  // Has to run before the font is handed out, because GlyphOf searches by bisection.
  SortTable(font);
  return font;
}

std::optional<PsfFont> LoadPsfFile(const std::filesystem::path& path, std::string& error) {
  files::InputBytes file;
  std::string fault;
  if (!files::ReadInputFile(path, kMaxFontBytes + 1, file, fault)) {
    error = text::Filled(_("font file %s: %s"), {files::QuotedName(path.native()), fault});
    return std::nullopt;
  }
  // A file of exactly kMaxFontBytes is still accepted, here and in ParsePsf.
  if (file.size > kMaxFontBytes) {
    error = text::Filled(_("font file %s: %s"),
                         {files::QuotedName(path.native()), _("too large for a console font")});
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
  return ParsePsf(path.native(), std::span(bytes, file.bytes.size()), error);
}

std::filesystem::path FindConsoleFont(std::string_view name, std::span<const char* const> folders) {
  for (const char* folder : folders) {
    std::filesystem::path path = std::filesystem::path(folder) / name;
    // With an error code the test does not throw, so a folder that is missing or cannot be read
    // just counts as not having the font.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) return path;
  }
  return {};
}

VgaFont VgaFont::FromFonts(std::span<const PsfFont> fonts) {
  VgaFont result;
  // A source of -1 marks a code without a glyph. Code 0 gets 0 so that it counts as resolved,
  // although its glyph stays blank and no font drew it.
  result.source_.fill(-1);
  result.source_[0] = 0;
  const auto usable = [](const PsfFont& font) {
    return font.width == kGlyphWidth && font.height == kGlyphHeight;
  };
  // Font and glyph for a character, by steps 1 and 2.
  const auto find = [&](char32_t character, int& font_index, int& glyph) {
    // Pass 0 covers the whole list before pass 1 starts, so a later font with a glyph of its own
    // beats an earlier one that shares it. Pass 1 then accepts shared glyphs.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t f = 0; f < fonts.size(); ++f) {
        if (!usable(fonts[f])) continue;
        const int g = fonts[f].GlyphOf(character);
        // The parsers only produce glyph numbers below the count, but fonts can also come straight
        // from a caller, and Row does not check its index.
        if (g < 0 || g >= fonts[f].glyph_count) continue;
        if (pass == 0 && SharedWithOther(fonts[f], g, character)) continue;
        font_index = static_cast<int>(f);
        glyph = g;
        return true;
      }
    }
    return false;
  };
  for (int code = 1; code < 256; ++code) {
    const char32_t character = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    int font_index = -1, glyph = -1;
    bool found = find(character, font_index, glyph);
    // Runs only for a code that no font maps. Code 0x10 is U+25BA; if that is nowhere, U+25B6 goes
    // through the same two passes.
    for (const Equivalent& e : kEquivalents) {
      if (found) break;
      if (e.character == character) found = find(e.stand_in, font_index, glyph);
    }
    if (!found) continue;
    const PsfFont& font = fonts[font_index];
    for (int row = 0; row < kGlyphHeight; ++row) result.glyphs_[code][row] = font.Row(glyph, row);
    // This index counts the skipped fonts too, so it matches the caller's list.
    result.source_[code] = font_index;
  }
  return result;
}

std::optional<VgaFont> VgaFont::Load(std::span<const std::filesystem::path> files,
                                     std::string& error, bool with_defaults,
                                     std::span<const char* const> folders) {
  std::vector<PsfFont> fonts;
  for (const std::filesystem::path& file : files) {
    std::optional<PsfFont> font = LoadPsfFile(file, error);
    if (!font) return std::nullopt;
    // FromFonts would pass over a font of another size without a word; a file the caller asked for
    // is refused instead.
    if (font->width != kGlyphWidth || font->height != kGlyphHeight) {
      error = text::Filled(_("font file %s: glyphs of %s x %s pixels, not 8 x 16"),
                           {::files::QuotedName(file.native()), std::to_string(font->width),
                            std::to_string(font->height)});
      return std::nullopt;
    }
    fonts.push_back(std::move(*font));
  }
  // On this path blank codes are no error, so a caller that cares has to look at UnresolvedCount.
  if (!with_defaults) return FromFonts(fonts);
  std::string missing;
  for (const ConsoleFontFile& file : kDefaultFonts) {
    const std::filesystem::path path = FindConsoleFont(file.name, folders);
    if (path.empty()) {
      if (!missing.empty()) missing += ", ";
      missing += text::Filled(_("%s (Debian package %s)"), {file.name, file.package});
      // A missing default font is only noted here, since the other fonts may still cover every
      // code. One that is found but broken ends the load below.
      continue;
    }
    std::optional<PsfFont> font = LoadPsfFile(path, error);
    if (!font) return std::nullopt;
    fonts.push_back(std::move(*font));
  }
  VgaFont result = FromFonts(fonts);
  // Both conditions are needed: missing fonts do not matter while every code has a glyph, and
  // blank codes are accepted when no default font was missing.
  if (!missing.empty() && result.UnresolvedCount() > 0) {
    // The empty list is dealt with first because the other branches read `folders[0]`.
    if (folders.empty()) {
      error = text::Filled(_("console fonts not found in no folder: %s"), {missing});
    } else if (folders.size() == 1) {
      error = text::Filled(_("console fonts not found in %s: %s"), {folders[0], missing});
    } else {
      error = text::Filled(_("console fonts not found in %s or the other console-font folders: %s"),
                           {folders[0], missing});
    }
    return std::nullopt;
  }
  return result;
}

int VgaFont::UnresolvedCount() const {
  return static_cast<int>(std::count(source_.begin(), source_.end(), -1));
}
