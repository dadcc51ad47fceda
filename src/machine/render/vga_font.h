// The VGA's 8 x 16 character shapes for the 256 codes of code page 437,
// taken at run time from console fonts in PSF format.
//
// A PSF file (version 1 or 2, plain or gzip-compressed) holds glyph bitmaps
// and, in most fonts, a Unicode table that says which characters each glyph
// draws.  The console's VGA font draws all of code page 437 as the VGA
// does, but a machine may lack it, and most other console fonts do not: one
// maps the double-line pieces onto its single-line glyphs, another lacks
// the accented letters.  So every code is looked up in an ordered list of
// fonts, and takes its glyph from the first font that truly has the
// character:
//
//  1. the first font in which the character's glyph is its own, not the
//     glyph of another code page 437 character as well (a font that draws
//     ═ with the glyph of ─ has no true ═);
//  2. else the first font that maps the character at all;
//  3. else the same two steps for a few equivalent characters (▶ for ►);
//  4. else the code stays blank and counts as unresolved.
//
// Code 0x00 is always blank, as on the VGA.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One font file as read: glyph bitmaps and the characters each glyph draws.
struct PsfFont {
  std::string name;  // where it came from, for messages
  int version = 0;   // 1 or 2
  int width = 0;
  int height = 0;
  int glyph_count = 0;
  int bytes_per_row = 0;
  std::vector<std::uint8_t> bitmaps;  // glyph_count * height * bytes_per_row
  // (character, glyph) pairs of the Unicode table, sorted by character; the
  // first glyph listed for a character wins.
  std::vector<std::pair<char32_t, int>> unicode;

  // The glyph that draws `character`, or -1.
  int GlyphOf(char32_t character) const;
  // Row `row` of glyph `glyph` as 8 pixels, bit 7 the leftmost.
  std::uint8_t Row(int glyph, int row) const {
    return bitmaps[(static_cast<std::size_t>(glyph) * height + row) * bytes_per_row];
  }
};

// Reads a font from the bytes of a PSF file, gzip-compressed or not.
// `name` names it in messages.  On failure returns nothing and sets `error`
// to one line that names the font and the fault.
std::optional<PsfFont> ParsePsf(std::string_view name, std::span<const std::uint8_t> bytes,
                                std::string& error);
// Reads a font file.  On failure (missing, unreadable, broken) returns
// nothing and sets `error` to one line naming the file.
std::optional<PsfFont> LoadPsfFile(const std::filesystem::path& path, std::string& error);

// A console font the renderer looks for when none is given, and the Debian
// package that has it.
struct ConsoleFontFile {
  const char* name;
  const char* package;
};
// The fonts looked for when none is given, best first.  The first is the
// console's VGA font, in code page 437 order: it draws all 256 codes.  The
// other two are for a machine without it: between them they draw every
// code, and neither does alone.  Those found are all read; one missing is
// passed over while the others still give every code a glyph.
inline constexpr std::array<ConsoleFontFile, 3> kDefaultFonts = {{
    {"default8x16.psf.gz", "console-data"},
    {"FullGreek-VGA16.psf.gz", "console-setup-linux"},
    {"Uni2-VGA16.psf.gz", "console-setup-linux"},
}};
// The folders the default fonts are looked for in, in order.
inline constexpr std::array<const char*, 4> kConsoleFontFolders = {
    "/usr/share/consolefonts", "/usr/share/kbd/consolefonts", "/usr/lib/kbd/consolefonts",
    "/lib/kbd/consolefonts"};

// The full path of a default font `name` in the first of `folders` that
// has it, or an empty path.
std::filesystem::path FindConsoleFont(std::string_view name,
                                      std::span<const char* const> folders = kConsoleFontFolders);

class VgaFont {
 public:
  static constexpr int kGlyphWidth = 8;
  static constexpr int kGlyphHeight = 16;
  using Glyph = std::array<std::uint8_t, kGlyphHeight>;  // rows, bit 7 leftmost

  // Every code blank.
  VgaFont() = default;

  // Takes each code's glyph from `fonts`, best first (see the top of this
  // file).  Fonts that are not 8 x 16 are skipped.
  static VgaFont FromFonts(std::span<const PsfFont> fonts);

  // Loads `files` in order, then the default fonts found in `folders`
  // (unless `with_defaults` is false), and builds the font.  On any missing
  // or broken one of `files`, or one that is not 8 x 16, on a broken default
  // font, and when default fonts are missing and a code is left without a
  // glyph, returns nothing and sets `error` to one line naming the file(s).
  static std::optional<VgaFont> Load(std::span<const std::filesystem::path> files,
                                     std::string& error, bool with_defaults = true,
                                     std::span<const char* const> folders = kConsoleFontFolders);

  const Glyph& GlyphOf(std::uint8_t code) const { return glyphs_[code]; }
  // Whether a font drew code `code` (0x00 counts as resolved).
  bool Resolved(std::uint8_t code) const { return source_[code] >= 0; }
  // Index in the font list of the font that drew `code`, -1 if none.
  int SourceOf(std::uint8_t code) const { return source_[code]; }
  int UnresolvedCount() const;

 private:
  std::array<Glyph, 256> glyphs_{};
  std::array<int, 256> source_{};
};
