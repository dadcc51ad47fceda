// The font loader on arbitrary bytes (plain and as gzip data): it either
// gives a font whose every glyph and table entry lies inside what it read,
// or one line of error; it never reads out of bounds.  Whatever it gives
// also builds a VGA font.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "machine/render/vga_font.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const std::optional<PsfFont> font = ParsePsf("input", std::span(data, size), error);
  if (!font) {
    Check(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  Check(font->width > 0 && font->height > 0 && font->glyph_count > 0);
  Check(font->bitmaps.size() ==
        static_cast<std::size_t>(font->glyph_count) * font->height * font->bytes_per_row);
  for (const auto& [character, glyph] : font->unicode) {
    Check(glyph >= 0 && glyph < font->glyph_count);
    Check(font->GlyphOf(character) == glyph);
  }
  const PsfFont fonts[] = {*font};
  const VgaFont vga = VgaFont::FromFonts(fonts);
  Check(vga.Resolved(0));
  return 0;
}
