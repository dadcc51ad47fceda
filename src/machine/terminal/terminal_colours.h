// Colours on a terminal: the VGA's colours as the nearest colours of the
// xterm 256-colour palette, as the 16 standard colours, and the SGR
// parameters that set a text colour in each output style.
//
// The 256-colour palette's colours 16-255 (a 6 x 6 x 6 cube and 24 greys)
// are fixed by the terminal, whatever its theme, so the nearest of them
// keeps the screen's colours on any theme; colours 0-15 are the theme's own
// and are used only where the terminal has no more than 16.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/terminal/output_style.h"
#include "machine/vga_palette.h"

// Colour `index` (16-255) of the xterm 256-colour palette.
constexpr Rgb XtermColour(int index) {
  constexpr std::uint8_t kCube[6] = {0, 95, 135, 175, 215, 255};
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return Rgb{v, v, v};
  }
  const int i = index - 16;
  return Rgb{kCube[i / 36], kCube[i / 6 % 6], kCube[i % 6]};
}

// The xterm 256-colour index (16-255) nearest to colour `index` of the
// default mode-13h palette.  Its first 16 colours are the text colours, so
// NearestXtermColour(c) is also the nearest to text colour c.
std::uint8_t NearestXtermColour(std::uint8_t index);

// The xterm 256-colour index nearest to text colour `colour` (0-15).
inline std::uint8_t NearestXtermTextColour(std::uint8_t colour) {
  return NearestXtermColour(colour & 0x0F);
}

// The standard terminal colour (0-7: black, red, green, yellow, blue,
// magenta, cyan, white) of a VGA colour's low three bits.
inline constexpr std::array<std::uint8_t, 8> kVgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The text colour (0-15) nearest to colour `index` of the default mode-13h
// palette, for a terminal with no more than the 16 colours.  Black stands
// only for black: a dark colour becomes the nearest colour that is not, so
// that a line the PC shows dimly on black is not lost on a terminal.
std::uint8_t NearestTextColour(std::uint8_t index);

// On the Linux console a bright foreground of the 16 colours (SGR 90-97)
// also sets bold, which a dim one (SGR 30-37) leaves on, so that the dim
// colour shows bright.  Where a dim foreground follows a bright one, normal
// intensity (SGR 22) comes first; other terminals, where nothing here is
// bold, take it as a no-op.  `from` and `to` are text colours; any other
// value stands for a colour not known, after which intensity is normal.
constexpr bool DimmingNeedsNormalIntensity(int from, int to) {
  return from >= 8 && from < 16 && to >= 0 && to < 8;
}
inline constexpr char kNormalIntensity[] = "22";

// Appends the SGR parameters (without CSI and `m`) that set the foreground,
// or the background when `background`, to an exact colour (24-bit) or to
// colour `index` of the 256-colour palette.
void AppendRgbParameters(Rgb rgb, bool background, std::string& out);
void AppendXtermParameters(std::uint8_t index, bool background, std::string& out);

// Appends the SGR parameters (without CSI and `m`) that set text colour
// `colour` (0-15) as one of the 16 standard colours (bright ones as SGR
// 90-97 and 100-107, never as bold), the foreground or the background.
void AppendStandardColourParameters(std::uint8_t colour, bool background, std::string& out);

// Appends the SGR parameters (without CSI and `m`) that set foreground
// colour `colour` (0-15), or background colour when `background`.
void AppendColourParameters(std::uint8_t colour, bool background, const OutputStyle& style,
                            std::string& out);

// Appends the SGR sequence that sets black, the screen's colour 0, as the
// background (what lies around the screen on a larger terminal).
void AppendBlackBackground(const OutputStyle& style, std::string& out);
