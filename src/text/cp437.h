// Code page 437, the character set of the PC's text screen and of the
// magazine's article files.
#pragma once

#include <cstddef>
#include <cstdint>

// The Unicode character of each code page 437 byte, with the graphic glyphs
// of the screen for 0x01-0x1F and 0x7F (the text screen shows a glyph for
// every byte).  0x00 maps to U+0000; 0xFF to the no-break space.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte for a Unicode character, or -1 when it has none.
// U+0000 to U+001F other than the graphic glyphs map to nothing.
int UnicodeToCp437(char32_t code_point);

// The UTF-8 bytes that show `byte` on a terminal: its glyph, with 0x00 and
// 0xFF shown as a space.  Writes 1 to 3 bytes to `out` and returns how many.
int Cp437GlyphUtf8(std::uint8_t byte, char out[4]);

// Appends the UTF-8 form of a code point to `out` (up to 4 bytes) and
// returns how many bytes it wrote.
int EncodeUtf8(char32_t code_point, char out[4]);

// Decodes one UTF-8 sequence at the start of the `size` bytes at `text`.
// Returns its length, or 0 where there is none (no bytes, or a byte that
// does not begin a well-formed sequence: overlong forms, surrogates and
// values beyond U+10FFFF included).
std::size_t DecodeUtf8(const char* text, std::size_t size, char32_t& code_point);
