// What a cell's code page 437 character is sent as: its glyph in UTF-8, or
// where the terminal gets no UTF-8 a readable stand-in (DEC line drawing for
// the box characters, plain ASCII for the rest).  No character ever reaches
// the terminal as a control code: 0x01-0x1F and 0x7F show as their graphic
// glyphs, 0x00 and 0xFF as blanks.
#pragma once

#include <cstdint>
#include <string_view>

// The UTF-8 glyph of a character.
std::string_view Utf8GlyphOf(std::uint8_t character);

// What stands for a cell's character where the terminal gets no UTF-8.
struct FallbackGlyph {
  char character;     // printable ASCII
  bool line_drawing;  // shown in the DEC line drawing character set
  bool solid;         // a full block: a blank in the foreground colour
};
FallbackGlyph FallbackGlyphOf(std::uint8_t character);
