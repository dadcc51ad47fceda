// The title picture: the credit line and the magazine's name in big shaded
// block letters, as 25 rows of 80 cells laid out like the text memory.
#pragma once

#include "machine/machine.h"

// The picture's cells, row after row from the top, each a character byte and
// an attribute byte: 4000 bytes, the layout of the text memory.
struct TitlePictureCells {
  Cell cells[TextCellCount];
};

extern const TitlePictureCells TitlePicture;

inline constexpr std::uint8_t PictureBackgroundChar = 0xB0;  // light shade
inline constexpr std::uint8_t PictureBackgroundAttr = 0x09;  // light blue on black
inline constexpr std::uint8_t PictureLetterChar = 0xB1;      // medium shade
inline constexpr std::uint8_t PictureYellowAttr = 0x0E;      // the letters' main colour
inline constexpr std::uint8_t PictureRedAttr = 0x0C;         // the letters' shading
inline constexpr std::uint8_t PictureMagentaAttr = 0x05;     // the highlight on the L
inline constexpr std::uint8_t PictureCreditAttr = 0x19;      // light blue on blue
