// The colours of the VGA with its default settings: the 16 colours of the
// text modes and the 256-colour palette the BIOS loads for mode 13h.
#pragma once

#include <array>
#include <cstdint>

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 16 colours of the VGA text palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kVgaTextPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Text colour `index` (0-15) as Rgb.
constexpr Rgb TextColour(std::uint8_t index) {
  const std::uint32_t rgb = kVgaTextPalette[index & 15];
  return Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
             static_cast<std::uint8_t>(rgb)};
}

namespace vga_palette_detail {

// The default palette of mode 13h, built as the VGA BIOS builds it, in 6-bit
// DAC values: the 16 colours of the text modes, a ramp of 16 greys, then
// nine rings of 24 colours (three brightnesses, each at high, medium and low
// saturation) that walk the hues from blue over magenta, red, yellow, green
// and cyan back to blue, and 8 blacks.

struct Dac {
  std::uint8_t r, g, b;
};

inline constexpr Dac kTextColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

inline constexpr std::uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                            28, 32, 36, 40, 45, 50, 56, 63};

// The five levels each ring mixes its colours from: the lowest, three steps
// between and the highest.
inline constexpr std::uint8_t kRingLevels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // bright
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // medium
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // dark
};

// Colour i (0..23) of a ring: six legs of four steps, each moving one
// component between the lowest and the highest level.
constexpr Dac RingColour(const std::uint8_t (&level)[5], int i) {
  const int leg = i / 4, step = i % 4;
  const std::uint8_t lo = level[0], hi = level[4];
  const std::uint8_t up = level[step], down = level[4 - step];
  switch (leg) {
    case 0:
      return {up, lo, hi};  // blue to magenta: red rises
    case 1:
      return {hi, lo, down};  // magenta to red: blue falls
    case 2:
      return {hi, up, lo};  // red to yellow: green rises
    case 3:
      return {down, hi, lo};  // yellow to green: red falls
    case 4:
      return {lo, hi, up};  // green to cyan: blue rises
    default:
      return {lo, down, hi};  // cyan to blue: green falls
  }
}

constexpr std::uint8_t Scale6To8(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

constexpr std::array<Rgb, 256> BuildPalette() {
  std::array<Rgb, 256> palette{};
  const auto put = [&palette](int index, Dac dac) {
    palette[index] = Rgb{Scale6To8(dac.r), Scale6To8(dac.g), Scale6To8(dac.b)};
  };
  for (int i = 0; i < 16; ++i) put(i, kTextColours[i]);
  for (int i = 0; i < 16; ++i) put(16 + i, Dac{kGreys[i], kGreys[i], kGreys[i]});
  for (int ring = 0; ring < 9; ++ring) {
    for (int i = 0; i < 24; ++i) put(32 + ring * 24 + i, RingColour(kRingLevels[ring], i));
  }
  for (int i = 248; i < 256; ++i) put(i, Dac{0, 0, 0});
  return palette;
}

}  // namespace vga_palette_detail

// The palette the VGA loads for mode 13h, its 6-bit values scaled to 8 bits.
inline constexpr std::array<Rgb, 256> kDefaultPalette = vga_palette_detail::BuildPalette();

// The colour of `index` in the default mode-13h palette.
constexpr Rgb DefaultPaletteColour(std::uint8_t index) { return kDefaultPalette[index]; }

// The first 16 palette colours are the text colours.
static_assert(DefaultPaletteColour(6) == TextColour(6));
static_assert(DefaultPaletteColour(15) == TextColour(15));
