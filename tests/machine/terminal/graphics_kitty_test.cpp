// The graphics screen as kitty graphics, decoded as a terminal would.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/terminal/graphics_check.h"
#include "machine/terminal/graphics_writer.h"

namespace {

using graphics_check::BlackPlane;
using graphics_check::CellsWritten;
using graphics_check::NonBlackCells;
using graphics_check::Plane;

std::vector<std::uint8_t> Base64Decode(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+')
      v = 62;
    else if (ch == '/')
      v = 63;
    else if (ch == '=')
      break;
    else {
      ADD_FAILURE() << "not base64: " << static_cast<int>(ch);
      return {};
    }
    bits = bits << 6 | v;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// The transmissions of kitty graphics in `out`: each one's control keys
// (of its first chunk) and its payload, base64-decoded and unpacked.
struct KittyTransmission {
  std::string control;
  std::vector<std::uint8_t> pixels;
};

std::vector<KittyTransmission> DecodeKitty(const std::string& out) {
  std::vector<KittyTransmission> found;
  std::string payload;
  bool open = false;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
       at = out.find("\x1b_G", at + 1)) {
    const std::size_t semicolon = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    EXPECT_NE(end, std::string::npos);
    EXPECT_LT(semicolon, end);
    if (end == std::string::npos || semicolon > end) return found;
    const std::string control = out.substr(at + 3, semicolon - at - 3);
    const std::string chunk = out.substr(semicolon + 1, end - semicolon - 1);
    EXPECT_LE(chunk.size(), 4096u);
    if (!open) {
      found.push_back({control, {}});
      payload.clear();
    } else {
      EXPECT_TRUE(control == "m=1" || control == "m=0") << control;
    }
    payload += chunk;
    open = control.size() >= 3 && control.substr(control.size() - 3) == "m=1";
    if (open) {
      EXPECT_EQ(chunk.size() % 4, 0u);
    } else {
      const std::vector<std::uint8_t> packed = Base64Decode(payload);
      std::vector<std::uint8_t> pixels(320 * 200 * 4 + 1);
      uLongf size = pixels.size();
      EXPECT_EQ(uncompress(pixels.data(), &size, packed.data(), packed.size()), Z_OK);
      pixels.resize(size);
      found.back().pixels = std::move(pixels);
    }
  }
  EXPECT_FALSE(open) << "a transmission is not ended";
  return found;
}

// Kitty: APC sequences with control keys and chunks of at most 4096 base64
// characters, all but the last marked m=1; the first picture whole as
// zlib-packed 24-bit RGB, then only the rectangle that changed, as an edit.
TEST(GraphicsWriterTest, KittyImagesAreWellFormed) {
  TerminalGraphics t;
  t.kitty = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  plane[3 * 320 + 5] = 9;
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  // 800 x 500 pixels of cells: the 4:3 picture is 666 x 499 pixels, 67 x 25
  // cells from column 6.
  EXPECT_NE(out.find("\x1b[1;7H\x1b_G"), std::string::npos);
  {
    const auto sent = DecodeKitty(out);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].control.rfind("a=T,f=24,o=z,s=320,v=200,i=1,p=1,c=67,r=25,C=1,q=2,", 0), 0u)
        << sent[0].control;
    ASSERT_EQ(sent[0].pixels.size(), 320u * 200 * 3);
    const std::size_t pixel = (3 * 320 + 5) * 3;
    const auto& rgb = sent[0].pixels;
    EXPECT_EQ((Rgb{rgb[pixel], rgb[pixel + 1], rgb[pixel + 2]}), DefaultPaletteColour(9));
    EXPECT_LT(out.size(), 2000u);  // a black picture packs small
  }
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");

  plane[57 * 320 + 123] = 40;
  plane[60 * 320 + 125] = 41;
  out.clear();
  writer.Write(plane.data(), t, out);
  {
    const auto sent = DecodeKitty(out);
    ASSERT_EQ(sent.size(), 1u);
    // The changed pixels opaque, the others transparent.
    EXPECT_EQ(sent[0].control, "a=f,r=1,f=32,o=z,i=1,x=123,y=57,s=3,v=4,q=2,m=0");
    const auto& rgba = sent[0].pixels;
    ASSERT_EQ(rgba.size(), 3u * 4 * 4);
    EXPECT_EQ((Rgb{rgba[0], rgba[1], rgba[2]}), DefaultPaletteColour(40));
    EXPECT_EQ(rgba[3], 0xFF);
    for (int i = 1; i < 11; ++i) EXPECT_EQ(rgba[i * 4 + 3], 0) << i;
    const std::size_t last = (3 * 3 + 2) * 4;
    EXPECT_EQ((Rgb{rgba[last], rgba[last + 1], rgba[last + 2]}), DefaultPaletteColour(41));
    EXPECT_EQ(rgba[last + 3], 0xFF);
  }

  out.clear();
  writer.Clear(t, out);
  EXPECT_EQ(out, "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
  // Inside tmux the same terminal gets half blocks.
  t.inside_tmux = true;
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out.find("\x1b_G"), std::string::npos);
  EXPECT_EQ(CellsWritten(out), NonBlackCells(plane, t));
  EXPECT_GT(CellsWritten(out), 0);
}

// The kitty output of a run of changing pictures, decoded and applied as a
// terminal would (the whole picture, then edits blended in by their alpha),
// shows each picture exactly.
TEST(GraphicsWriterTest, KittyOutputDecodesBackToThePlane) {
  TerminalGraphics t;
  t.kitty = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::vector<std::uint8_t> shown(320 * 200 * 3, 0);
  for (int step = 0; step < 40; ++step) {
    // An outline-like ring and a few scattered pixels each step.
    const auto colour = static_cast<std::uint8_t>(32 + step * 5);
    for (int x = 100 - step; x <= 220 + step; ++x) {
      plane[(60 - step) * 320 + x] = colour;
      plane[(140 + step) * 320 + x] = colour;
    }
    plane[(step * 37 % 200) * 320 + step * 71 % 320] = static_cast<std::uint8_t>(step);
    std::string out;
    writer.Write(plane.data(), t, out);
    for (const KittyTransmission& sent : DecodeKitty(out)) {
      const auto key = [&](const char* name) {
        const std::string k = std::string(",") + name + "=";
        const std::size_t at = ("," + sent.control).find(k);
        return at == std::string::npos ? -1 : std::atoi(sent.control.c_str() + at + k.size() - 1);
      };
      if (sent.control.rfind("a=T", 0) == 0) {
        ASSERT_EQ(sent.pixels.size(), shown.size());
        shown = sent.pixels;
        continue;
      }
      ASSERT_EQ(sent.control.rfind("a=f,r=1,f=32,", 0), 0u) << sent.control;
      const int x0 = key("x"), y0 = key("y"), w = key("s"), h = key("v");
      ASSERT_EQ(sent.pixels.size(), static_cast<std::size_t>(w * h * 4));
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const std::uint8_t* p = &sent.pixels[(y * w + x) * 4];
          if (p[3] == 0) continue;
          ASSERT_EQ(p[3], 0xFF);
          std::copy(p, p + 3, &shown[((y0 + y) * 320 + x0 + x) * 3]);
        }
      }
    }
    for (int i = 0; i < 320 * 200; ++i) {
      ASSERT_EQ((Rgb{shown[i * 3], shown[i * 3 + 1], shown[i * 3 + 2]}),
                DefaultPaletteColour(plane[i]))
          << "pixel " << i << " at step " << step;
    }
  }
}

}  // namespace
