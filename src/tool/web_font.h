// A web font (WOFF 1.0 around a TrueType font) of the VGA's 8 x 16
// character shapes, for the exported pages and books: each code page 437
// code's glyph drawn as squares of its pixels, mapped from the code's
// Unicode character, so that text art joins up as on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace issue {

// The rows of each code's glyph, bit 7 the leftmost pixel.
using GlyphRows = std::array<std::array<std::uint8_t, 16>, 256>;

struct FontNames {
  std::string family;     // "LunaCiecaVGA"
  std::string copyright;  // a line: where the shapes come from
  std::string licence;    // the licence's name and where its text is
};

// The TrueType font: an em of 16 pixels (1,024 units), 12 above the
// baseline and 4 below, every glyph 8 pixels wide.
std::string MakeTrueType(const GlyphRows& glyphs, const FontNames& names);

// The same font packed as WOFF 1.0, each table compressed with zlib.
std::string MakeWoff(const std::string& true_type);

}  // namespace issue
