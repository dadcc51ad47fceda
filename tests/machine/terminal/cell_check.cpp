/*
 * Judges one cell read back from a terminal emulator against the character and attribute it was
 * written from. Shows first works out the expected character and colours for the output style,
 * then compares character, width, attributes and colours, and reports the first mismatch with the
 * cell's two bytes.
 */
#include "machine/terminal/cell_check.h"

#include <cstdio>

#include "machine/terminal/cell_glyphs.h"
#include "machine/terminal/terminal_colours.h"
#include "text/cp437.h"

namespace cell_check {

std::string Name(const OutputStyle& style) {
  return std::string(style.utf8 ? "UTF-8" : "ASCII") +
         (style.truecolour ? " 24-bit" : " 16-colour") +
         (style.bright_means_bold ? " (Linux console)" : "");
}

}  // namespace cell_check

namespace {

// The Unicode character libvterm shows for a DEC line drawing byte.
char32_t DecLineDrawing(char c) {
  // Indexed from 0x60: 'q' is 0x71, so entry 17, U+2500. Bytes outside 0x60 to 0x7E stand for
  // themselves.
  static constexpr char32_t kTable[] = {
      0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,  // ` a-g
      0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,  // h-o
      0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,  // p-w
      0x2502, 0x2A7D, 0x2A7E, 0x03C0, 0x2260, 0x00A3, 0x00B7,          // x-~
  };
  return c >= 0x60 && c <= 0x7E ? kTable[c - 0x60] : static_cast<char32_t>(c);
}

}  // namespace

namespace cell_check {

// Whether `got` shows character `character` with attribute `attribute`.
::testing::AssertionResult Shows(const DecodedCell& got, std::uint8_t character,
                                 std::uint8_t attribute, const OutputStyle& style) {
  char32_t want;
  // Attribute 0x9E gives foreground 14 and background 1; its top bit is blink, checked further
  // down, and so is masked out of the background.
  std::uint8_t foreground = attribute & 0x0F;
  std::uint8_t background = (attribute >> 4) & 0x07;
  if (style.utf8) {
    want = character == 0x00 || character == 0xFF ? U' ' : Cp437ToUnicode(character);
  } else {
    const FallbackGlyph glyph = FallbackGlyphOf(character);
    want = glyph.line_drawing ? DecLineDrawing(glyph.character)
                              : static_cast<char32_t>(glyph.character);
    // A solid glyph fills its cell with the foreground colour, so this is the one case where the
    // expected background can exceed 7.
    if (glyph.solid) background = foreground;
  }
  // A cell nothing was written to holds 0 and counts as a space.
  const char32_t shown = got.character == 0 ? U' ' : got.character;
  auto fail = [&](const std::string& what) {
    char text[96];
    std::snprintf(text, sizeof text, "cell %02X/%02X: %s (shows U+%04X)", character, attribute,
                  what.c_str(), static_cast<unsigned>(shown));
    return ::testing::AssertionFailure() << text;
  };
  if (shown != want) return fail("wrong character");
  if (got.width != 1) return fail("not one column wide");
  // A blank shows no foreground: only its background and blink count.
  const bool blank = want == U' ' && !(!style.utf8 && FallbackGlyphOf(character).solid);
  // Tested before the colour values, so a default colour fails even if it would look right.
  if ((!blank && got.foreground_default) || got.background_default) {
    return fail("default colour");
  }
  // No style is exempt, not even one with bright_means_bold.
  if (got.bold || got.reverse || got.underline) return fail("bold, reverse or underline");
  if (got.blink != ((attribute & 0x80) != 0)) return fail("wrong blink");
  if (style.truecolour) {
    if (!blank && (got.foreground_indexed || got.foreground_rgb != kVgaTextPalette[foreground])) {
      return fail("wrong foreground RGB");
    }
    if (got.background_indexed || got.background_rgb != kVgaTextPalette[background]) {
      return fail("wrong background RGB");
    }
  } else {
    // Only the low three bits are reordered; brightness stays in bit 3, so VGA 9 becomes
    // kVgaToAnsi[1] + 8.
    const auto index = [&style](std::uint8_t vga) {
      if (style.xterm256) return NearestXtermTextColour(vga);
      return static_cast<std::uint8_t>(kVgaToAnsi[vga & 7] + (vga & 8));
    };
    if (!blank && (!got.foreground_indexed || got.foreground_index != index(foreground))) {
      return fail("wrong foreground colour");
    }
    if (!got.background_indexed || got.background_index != index(background)) {
      return fail("wrong background colour");
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace cell_check
