/*
 * Draws the notice pixel by pixel, looking up for each the glyph bit that falls on it, or paper in
 * the border.
 */
#include "machine/render/notice_picture.h"

namespace {

constexpr int kBorderX = kCellWidth / 2;
constexpr int kBorderY = kCellHeight / 2;
constexpr Rgb kInk = TextColour(0x0);    // black
constexpr Rgb kPaper = TextColour(0x7);  // light grey

}  // namespace

void RenderNotice(std::string_view text, const VgaFont& font, RgbImage& out) {
  out.Resize(static_cast<int>(text.size()) * kCellWidth + 2 * kBorderX, kCellHeight + 2 * kBorderY);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const int column = x - kBorderX, line = y - kBorderY;
      bool ink = false;
      // The sign tests come first, since the border gives negative columns and lines that must not
      // index the text or the glyph. The ninth column of a cell, remainder 8, stays paper for
      // every code.
      if (column >= 0 && line >= 0 && line < kCellHeight &&
          column < static_cast<int>(text.size()) * kCellWidth && column % kCellWidth < 8) {
        const VgaFont::Glyph& glyph =
            font.GlyphOf(static_cast<std::uint8_t>(text[column / kCellWidth]));
        ink = (glyph[line] >> (7 - column % kCellWidth) & 1) != 0;
      }
      const Rgb& c = ink ? kInk : kPaper;
      std::uint8_t* p = &out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
}
