// The graphics screen as sixel images, decoded as a terminal would.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "machine/terminal/graphics_check.h"
#include "machine/terminal/graphics_writer.h"

namespace {

using graphics_check::BlackPlane;
using graphics_check::Fill;
using graphics_check::Plane;

// A small sixel decoder: the colour registers and the pixels an image sets.
struct SixelImage {
  int width = 0, height = 0;
  std::map<int, Rgb> registers;
  std::map<std::pair<int, int>, int> pixels;  // (x, y) -> register
  bool well_formed = false;
};

SixelImage DecodeSixel(const std::string& dcs) {
  SixelImage image;
  std::size_t i = 0;
  const auto number = [&]() {
    int v = 0;
    while (i < dcs.size() && dcs[i] >= '0' && dcs[i] <= '9') v = v * 10 + (dcs[i++] - '0');
    return v;
  };
  if (dcs.rfind("\x1bP0;1;0q\"1;1;", 0) != 0) return image;
  i = 13;
  image.width = number();
  if (dcs[i++] != ';') return image;
  image.height = number();
  int x = 0, band = 0, colour = -1;
  while (i < dcs.size()) {
    const char c = dcs[i];
    if (c == '\x1b') {
      image.well_formed = dcs.substr(i) == "\x1b\\";
      return image;
    }
    ++i;
    if (c == '#') {
      const int reg = number();
      if (i < dcs.size() && dcs[i] == ';') {
        ++i;
        if (number() != 2) return image;
        Rgb rgb;
        ++i;
        rgb.r = static_cast<std::uint8_t>(number());
        ++i;
        rgb.g = static_cast<std::uint8_t>(number());
        ++i;
        rgb.b = static_cast<std::uint8_t>(number());
        image.registers[reg] = rgb;
      } else {
        if (!image.registers.count(reg)) return image;
        colour = reg;
      }
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      band += 6;
    } else {
      int repeat = 1;
      char sixel = c;
      if (c == '!') {
        repeat = number();
        sixel = dcs[i++];
      }
      if (sixel < 63 || sixel > 126 || colour < 0) return image;
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((sixel - 63) >> bit & 1) {
            if (x >= image.width || band + bit >= image.height) return image;
            if (image.pixels.count({x, band + bit})) return image;  // set twice
            image.pixels[{x, band + bit}] = colour;
          }
        }
      }
    }
  }
  return image;
}

// That the sixel image in `out` is well formed, `width` x `height`, sets
// `pixels` pixels, each once, and each in the colour `colour_at` gives.
template <typename ColourAt>
void ExpectSixel(const std::string& out, int width, int height, std::size_t pixels,
                 ColourAt colour_at) {
  const SixelImage image = DecodeSixel(out.substr(out.find("\x1bP")));
  ASSERT_TRUE(image.well_formed);
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.pixels.size(), pixels);
  for (const auto& [xy, reg] : image.pixels) {
    ASSERT_EQ(image.registers.at(reg), colour_at(xy.first, xy.second))
        << xy.first << "," << xy.second;
  }
}

// Sixel: the first picture, on a terminal cleared black, sets only its
// pixels that are not black, in the cell rows that hold them; after it a
// one-pixel change sends one cell row's band, every pixel of it set once.
TEST(GraphicsWriterTest, SixelSendsTheChangedBandWellFormed) {
  TerminalGraphics t;
  t.sixel = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  // 800 x 480 pixels above the last row: the 4:3 picture is 640 x 480 at
  // column 8 of row 0.  Sixel display mode is saved and reset, so that the
  // picture goes where the cursor is.
  const auto p = GraphicsWriter::PlacementFor(GraphicsWriter::Method::kSixel, t);
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.column, 8);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(out, "\x1b[?80s\x1b[?80l\x1b[0;48;5;16m\x1b[2J");  // all black: the clear

  // A blue block at x 10..29, y 120..129: terminal pixels x 20..59, y
  // 288..311, in cell rows 14 and 15.
  Fill(plane, 10, 120, 30, 130, 1);
  writer.Invalidate();
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_LT(out.find("\x1b[?80l"), out.find("\x1bP"));
  ASSERT_NE(out.find("\x1b[15;9H\x1bP"), std::string::npos) << out.substr(0, 60);
  ExpectSixel(out, 640, 40, 40u * 24, [](int x, int y) {
    EXPECT_TRUE(x >= 20 && x < 60 && y >= 8 && y < 32);
    return Rgb{0, 0, 67};
  });
  Fill(plane, 10, 120, 30, 130, 0);
  out.clear();
  writer.Write(plane.data(), t, out);

  // Pixel (100, 50) becomes terminal pixels x 200..201, y 120..122: cell
  // row 6.
  plane[50 * 320 + 100] = 44;
  out.clear();
  writer.Write(plane.data(), t, out);
  ASSERT_EQ(out.rfind("\x1b[7;9H\x1bP", 0), 0u) << out.substr(0, 20);
  ExpectSixel(out, 640, 20, 640u * 20, [](int x, int y) {
    const bool lit = x >= 200 && x < 202 && y < 3;
    return lit ? Rgb{100, 100, 0} : Rgb{};
  });
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");
  // When the picture leaves, the display mode comes back as it was.
  out.clear();
  writer.Clear(t, out);
  EXPECT_EQ(out, "\x1b[?80r");
}

}  // namespace
