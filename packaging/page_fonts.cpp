// Names the console fonts the web page needs, of those it may carry:
//   page_fonts FONT...
// reads the fonts, best first, takes each code's glyph from them as the
// renderer does, and prints, one a line and in the order given, the fonts
// that draw at least one code.  A font every code finds a glyph in before
// it is not needed.  A code no font draws is named on standard error; the
// status is 1 when a font cannot be read.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/render/vga_font.h"

int main(int argc, char** argv) {
  std::vector<PsfFont> fonts;
  for (int i = 1; i < argc; ++i) {
    std::string error;
    std::optional<PsfFont> font = LoadPsfFile(argv[i], error);
    if (!font) {
      std::fprintf(stderr, "page_fonts: %s\n", error.c_str());
      return 1;
    }
    fonts.push_back(std::move(*font));
  }
  const VgaFont font = VgaFont::FromFonts(fonts);
  std::vector<bool> used(fonts.size(), false);
  for (int code = 1; code < 256; ++code) {
    const int source = font.SourceOf(static_cast<std::uint8_t>(code));
    if (source < 0) {
      std::fprintf(stderr, "page_fonts: no font draws code 0x%02X\n", code);
    } else {
      used[static_cast<std::size_t>(source)] = true;
    }
  }
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    if (used[i]) std::printf("%s\n", argv[i + 1]);
  }
  return 0;
}
