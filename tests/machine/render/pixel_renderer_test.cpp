// The renderer pixel for pixel, on screens the virtual PC presents through
// the scripted front end.
#include "machine/render/pixel_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/console_font.h"
#include "support/reader_harness.h"

namespace {

constexpr std::uint64_t kMs = ScriptedFrontEnd::kMillisecond;

// What the front end was last asked to present, drawn by the renderer.
struct Presented {
  explicit Presented(ReaderHarness& harness, BlinkPhase phase = {}) {
    harness.script().SetOnPresent([this, phase](const ScreenView& view) {
      RenderScreen(view, ConsoleFont(), phase, image);
      ++count;
    });
  }
  RgbImage image;
  int count = 0;
};

constexpr Rgb kRgb(std::uint32_t rgb) {
  return Rgb{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
             static_cast<std::uint8_t>(rgb)};
}

// Checks the 9 x 16 pixels of cell (row, column) against `code`'s glyph in
// the given colours; `ninth_repeats` says whether column 9 copies column 8.
void ExpectCell(const RgbImage& image, int row, int column, std::uint8_t code, Rgb fg, Rgb bg,
                bool ninth_repeats, bool ink = true) {
  const VgaFont::Glyph& glyph = ConsoleFont().GlyphOf(code);
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 9; ++x) {
      const bool bit = x < 8 ? (glyph[line] >> (7 - x) & 1) : ninth_repeats && (glyph[line] & 1);
      const Rgb want = ink && bit ? fg : bg;
      ASSERT_EQ(image.At(column * 9 + x, row * 16 + line), want)
          << "code " << int{code} << " line " << line << " x " << x;
    }
  }
}

void StoreCells() {
  TextMemory::StoreCell(TextMemory::OffsetOf(5, 10), Cell{0xC9, 0x1E});  // ╔ yellow on blue
  TextMemory::StoreCell(TextMemory::OffsetOf(5, 11), Cell{0xCD, 0x1E});  // ═
  TextMemory::StoreCell(TextMemory::OffsetOf(6, 10), Cell{0xB1, 0x4F});  // ▒ white on red
  TextMemory::StoreCell(TextMemory::OffsetOf(7, 10), Cell{0x8D, 0x70});  // ì black on grey
  TextMemory::StoreCell(TextMemory::OffsetOf(8, 10), Cell{0xDB, 0xAE});  // █ blinking
  TextMemory::StoreCell(TextMemory::OffsetOf(9, 10), Cell{'H', 0x8A});   // blinking H
  SetCursorPosition(0, 26, 0);
}

TEST(PixelRendererTest, TextCellsInExactColoursWithTheNinthColumn) {
  ReaderHarness harness(false);
  Presented presented(harness);
  harness.Run([] {
    StoreCells();
    ReadKeystroke();
  });
  ASSERT_GE(presented.count, 1);
  const RgbImage& image = presented.image;
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  const Rgb yellow = kRgb(0xFFFF55), blue = kRgb(0x0000AA), white = kRgb(0xFFFFFF),
            red = kRgb(0xAA0000), black = kRgb(0x000000), grey = kRgb(0xAAAAAA),
            green = kRgb(0x00AA00), bright_green = kRgb(0x55FF55);
  ExpectCell(image, 5, 10, 0xC9, yellow, blue, true);
  ExpectCell(image, 5, 11, 0xCD, yellow, blue, true);
  ExpectCell(image, 6, 10, 0xB1, white, red, false);
  ExpectCell(image, 7, 10, 0x8D, black, grey, false);
  // The double lines of ═ run on through its ninth column into the next
  // cell: a frame joins.
  int joined = 0;
  for (int line = 0; line < 16; ++line) {
    if (image.At(11 * 9 + 7, 5 * 16 + line) == yellow) {
      EXPECT_EQ(image.At(11 * 9 + 8, 5 * 16 + line), yellow) << line;
      ++joined;
    }
  }
  EXPECT_EQ(joined, 2);
  // The shade's eighth column has ink on some lines, its ninth none.
  bool eighth_ink = false;
  for (int line = 0; line < 16; ++line) {
    eighth_ink |= image.At(10 * 9 + 7, 6 * 16 + line) == white;
    EXPECT_EQ(image.At(10 * 9 + 8, 6 * 16 + line), red) << line;
  }
  EXPECT_TRUE(eighth_ink);
  // Blink bit set, characters visible: the background is bits 4-6 only.
  ExpectCell(image, 8, 10, 0xDB, yellow, green, true);
  ExpectCell(image, 9, 10, 'H', bright_green, black, false);
  // The cleared screen: blanks, grey on black.
  EXPECT_EQ(image.At(0, 0), black);
  EXPECT_EQ(image.At(719, 399), black);
}

TEST(PixelRendererTest, TheFramesTopRowAndTheLettersAreTheConsolesVgaFont) {
  // The main screen's frame, and below it the letters the other console
  // fonts draw otherwise than the PC, pixel for pixel the glyphs of the
  // VGA font at their codes (the ninth column repeating the eighth for the
  // line-drawing codes).
  ReaderHarness harness;
  Presented presented(harness);
  harness.RunReader();
  static constexpr std::uint8_t kLetters[] = {'0', 'M', 'T', 'V', 'W', 'X', 'Y',
                                              'Z', 'm', 'v', 'w', 'x', '|'};
  harness.Run([] {
    int column = 0;
    for (const std::uint8_t code : kLetters) {
      TextMemory::StoreCell(TextMemory::OffsetOf(3, 1 + column++), Cell{code, 0x0F});
    }
    ReadKeystroke();
  });
  ASSERT_GT(presented.count, 0);
  const PsfFont& vga = ConsoleFontFile(kVgaConsoleFont);
  const std::uint8_t* text = harness.pc().View().displayed_text();
  const auto expect_cell = [&](int row, int column) {
    const std::uint8_t code = text[TextMemory::OffsetOf(row, column)];
    const std::uint8_t attribute = text[TextMemory::OffsetOf(row, column) + 1];
    const VgaFont::Glyph glyph = RowsOf(vga, code);
    const bool ninth_repeats = code >= 0xC0 && code <= 0xDF;
    for (int line = 0; line < 16; ++line) {
      for (int x = 0; x < 9; ++x) {
        const bool bit = x < 8 ? (glyph[line] >> (7 - x) & 1) : ninth_repeats && (glyph[line] & 1);
        const Rgb want = TextColour(bit ? attribute & 0x0F : attribute >> 4 & 0x07);
        ASSERT_EQ(presented.image.At(column * 9 + x, row * 16 + line), want)
            << "code " << int{code} << " line " << line << " x " << x;
      }
    }
  };
  EXPECT_EQ(text[TextMemory::OffsetOf(2, 0)], 0xC9);
  for (int column = 0; column < TextColumns; ++column) expect_cell(2, column);
  for (std::size_t i = 0; i < std::size(kLetters); ++i) {
    EXPECT_EQ(text[TextMemory::OffsetOf(3, 1 + static_cast<int>(i))], kLetters[i]);
    expect_cell(3, 1 + static_cast<int>(i));
  }
  // A ═ of the frame: its two lines on scan lines 5 and 7, all nine
  // columns, as on the PC.
  EXPECT_EQ(text[TextMemory::OffsetOf(2, 40)], 0xCD);
  const Rgb frame = TextColour(text[TextMemory::OffsetOf(2, 40) + 1] & 0x0F);
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(presented.image.At(40 * 9 + x, 2 * 16 + line) == frame, line == 5 || line == 7)
          << "line " << line << " x " << x;
    }
  }
}

TEST(PixelRendererTest, BlinkPhaseHidesOnlyBlinkingForegrounds) {
  ReaderHarness harness(false);
  const BlinkPhase hidden{false, true};
  Presented presented(harness, hidden);
  harness.Run([] {
    StoreCells();
    ReadKeystroke();
  });
  const RgbImage& image = presented.image;
  ExpectCell(image, 8, 10, 0xDB, kRgb(0xFFFF55), kRgb(0x00AA00), true, false);
  ExpectCell(image, 9, 10, 'H', kRgb(0x55FF55), kRgb(0x000000), false, false);
  ExpectCell(image, 5, 10, 0xC9, kRgb(0xFFFF55), kRgb(0x0000AA), true);
  // The phase follows the clock: visible first, hidden in the second half.
  EXPECT_TRUE(BlinkPhaseAt(0).characters_visible);
  EXPECT_TRUE(BlinkPhaseAt(200 * kMs).characters_visible);
  EXPECT_FALSE(BlinkPhaseAt(300 * kMs).characters_visible);
  EXPECT_TRUE(BlinkPhaseAt(540 * kMs).characters_visible);
  EXPECT_TRUE(BlinkPhaseAt(100 * kMs).cursor_visible);
  EXPECT_FALSE(BlinkPhaseAt(150 * kMs).cursor_visible);
}

TEST(PixelRendererTest, CursorIsAnUnderlineOnlyOnTheScreenRows) {
  ReaderHarness harness(false);
  RgbImage shown, hidden, parked;
  harness.script().SetOnPresent([&](const ScreenView& view) {
    RenderScreen(view, ConsoleFont(), BlinkPhase{true, true}, shown);
    RenderScreen(view, ConsoleFont(), BlinkPhase{true, false}, hidden);
  });
  harness.Run([] {
    TextMemory::StoreCell(TextMemory::OffsetOf(3, 4), Cell{' ', 0x1C});
    SetCursorPosition(0, 3, 4);
    ReadKeystroke();
  });
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 720; ++x) {
      // Scan lines 13 and 14 of the cell, as the BIOS sets mode 3's cursor.
      const bool underline = x >= 36 && x < 45 && y >= 3 * 16 + 13 && y <= 3 * 16 + 14;
      ASSERT_EQ(shown.At(x, y), underline ? kRgb(0xFF5555) : hidden.At(x, y)) << x << "," << y;
    }
  }
  // Parked below the rows, the cursor shows nowhere.
  ScreenView view = harness.pc().View();
  view.cursor_row = 26;
  RenderScreen(view, ConsoleFont(), BlinkPhase{true, true}, parked);
  RenderScreen(view, ConsoleFont(), BlinkPhase{true, false}, hidden);
  EXPECT_EQ(parked.pixels, hidden.pixels);
}

TEST(PixelRendererTest, IntroFramesThroughTheDefaultPalette) {
  ReaderHarness harness(false);
  harness.script().SetTimeLimit(60 * kMs);
  Presented presented(harness);
  harness.RunReader();
  ASSERT_GE(presented.count, 2);
  const ScreenView view = harness.pc().View();
  ASSERT_EQ(view.video_mode, GraphicsMode);
  RgbImage image;
  RenderScreen(view, ConsoleFont(), BlinkPhase{}, image);
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  int lit = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const std::uint8_t index = view.graphics[y * 320 + x];
      ASSERT_EQ(image.At(x, y), kDefaultPalette[index]) << x << "," << y;
      lit += index != 0;
    }
  }
  EXPECT_GT(lit, 100);
  // A few colours of the palette the VGA loads, as exact values.
  EXPECT_EQ(DefaultPaletteColour(15), kRgb(0xFFFFFF));
  EXPECT_EQ(DefaultPaletteColour(6), kRgb(0xAA5500));
  EXPECT_EQ(DefaultPaletteColour(32), kRgb(0x0000FF));
  EXPECT_EQ(DefaultPaletteColour(248), kRgb(0x000000));
}

TEST(PixelRendererTest, MonochromeAttributesAsTheMonochromeAdapterShowsThem) {
  ReaderHarness harness(false);
  Presented presented(harness);
  harness.Run([] {
    SetVideoMode(MonoTextMode);
    const Cell cells[] = {{0xDB, 0x07}, {0xDB, 0x0F}, {0xDB, 0x70}, {'_', 0x01}, {0xDB, 0x00}};
    for (int i = 0; i < 5; ++i) {
      TextMemory::StoreCell(TextMemory::OffsetOf(2, i), cells[i], TextSegment::kMono);
    }
    ReadKeystroke();
  });
  const RgbImage& image = presented.image;
  const Rgb grey = kRgb(0xAAAAAA), white = kRgb(0xFFFFFF), black = kRgb(0);
  ExpectCell(image, 2, 0, 0xDB, grey, black, true);
  ExpectCell(image, 2, 1, 0xDB, white, black, true);
  ExpectCell(image, 2, 2, 0xDB, black, grey, true);
  ExpectCell(image, 2, 4, 0xDB, black, black, true);
  // Underline: the last line of the cell, all nine columns.
  for (int x = 0; x < 9; ++x) EXPECT_EQ(image.At(3 * 9 + x, 2 * 16 + 15), grey) << x;
}

// A native picture whose every pixel has its own colour, to see where each
// lands when scaled.
RgbImage Numbered(int width, int height) {
  RgbImage image;
  image.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      // Red grows to the right and green downwards; blue tells neighbours
      // apart.
      p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
      p[2] = static_cast<std::uint8_t>(x * 7 + y * 13);
    }
  }
  return image;
}

TEST(PixelRendererTest, WherePicturesGoAndHowTheyAreScaled) {
  constexpr ScaleRule kWhole = ScaleRule::kWholeSteps, kFill = ScaleRule::kFill;
  struct Case {
    int native_width, native_height, width, height;
    ScaleRule rule;
    PicturePlace place;
    bool sharp;
    int prescale_x, prescale_y;
  };
  const Case cases[] = {
      // A 1000 x 750 window, a 1280 x 1024 and a 1366 x 768 screen: filled,
      // sharp, where whole steps leave the text at one step.
      {720, 400, 1000, 750, kFill, {0, 0, 1000, 750}, true, 2, 2},
      {720, 400, 1000, 750, kWhole, {140, 105, 720, 540}, false, 1, 1},
      {720, 400, 1280, 1024, kFill, {0, 32, 1280, 960}, true, 2, 3},
      {720, 400, 1280, 1024, kWhole, {280, 242, 720, 540}, false, 1, 1},
      {720, 400, 1366, 768, kFill, {171, 0, 1024, 768}, true, 2, 2},
      // A whole step nine tenths as wide as the space, or wider, is kept.
      {720, 400, 800, 600, kFill, {40, 30, 720, 540}, false, 1, 1},
      {720, 400, 1920, 1080, kFill, {240, 0, 1440, 1080}, false, 1, 1},
      {720, 400, 1920, 1440, kFill, {0, 0, 1920, 1440}, true, 3, 4},
      // Less than a step: the space, reduced sharp, by either rule.
      {720, 400, 640, 480, kWhole, {0, 0, 640, 480}, true, 1, 2},
      {720, 400, 360, 270, kFill, {0, 0, 360, 270}, true, 1, 1},
      {720, 400, 800, 400, kFill, {133, 0, 533, 400}, true, 1, 1},
      // The intro, whose step is 320 x 240.
      {320, 200, 1280, 960, kFill, {0, 0, 1280, 960}, false, 1, 1},
      {320, 200, 800, 600, kFill, {0, 0, 800, 600}, true, 3, 3},
      {320, 200, 800, 600, kWhole, {80, 60, 640, 480}, false, 1, 1},
      {320, 200, 1000, 600, kFill, {100, 0, 800, 600}, true, 3, 3},
      {320, 200, 300, 300, kFill, {0, 37, 300, 225}, true, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.native_width) + " in " + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + (c.rule == kWhole ? " whole" : " fill"));
    EXPECT_EQ(FourThreePlace(c.native_width, c.native_height, c.width, c.height, c.rule), c.place);
    const PictureScaling scaling =
        ScalingOf(c.native_width, c.native_height, c.width, c.height, c.rule);
    EXPECT_EQ(scaling.place, c.place);
    EXPECT_EQ(scaling.sharp, c.sharp);
    EXPECT_EQ(scaling.prescale_x, c.prescale_x);
    EXPECT_EQ(scaling.prescale_y, c.prescale_y);
    // Black around the picture; inside it every pixel comes from the
    // native pixels around its centre (the fixed point's rounding aside):
    // the one under it for a whole step, every column as wide as the
    // others; for a sharp scale a value between those of the four around
    // it.
    const RgbImage native = Numbered(c.native_width, c.native_height);
    RgbImage out;
    ScaleToFourThree(native, c.width, c.height, out, c.rule);
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    const PicturePlace& p = c.place;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const Rgb got = out.At(x, y);
        if (x < p.x || x >= p.x + p.width || y < p.y || y >= p.y + p.height) {
          ASSERT_EQ(got, Rgb{}) << x << "," << y;
          continue;
        }
        const double sx = (x - p.x + 0.5) * c.native_width / p.width;
        const double sy = (y - p.y + 0.5) * c.native_height / p.height;
        if (!c.sharp) {
          const int column = (x - p.x) * c.native_width / p.width;
          ASSERT_TRUE(got == native.At(column, static_cast<int>(sy - 0.01)) ||
                      got == native.At(column, static_cast<int>(sy + 0.01)))
              << x << "," << y;
          continue;
        }
        const auto clamp = [](double v, int n) {
          return std::clamp(static_cast<int>(v), 0, n - 1);
        };
        const int x0 = clamp(sx - 0.51, c.native_width), x1 = clamp(sx + 0.51, c.native_width);
        const int y0 = clamp(sy - 0.51, c.native_height), y1 = clamp(sy + 0.51, c.native_height);
        const Rgb a = native.At(x0, y0), d = native.At(x1, y1);
        ASSERT_TRUE(got.r >= a.r && got.r <= d.r && got.g >= a.g && got.g <= d.g) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(FourThreeWidth(720, 400), 720);
  EXPECT_EQ(FourThreeHeight(720, 400), 540);
  EXPECT_EQ(FourThreeWidth(320, 200), 320);
  EXPECT_EQ(FourThreeHeight(320, 200), 240);
}

// How many lines of `image`'s column `x` (from `from`, for `count` lines)
// each row of stripes covers: stripes of black and white rows, where a line
// between two is grey in proportion.  The first and the last stripe are
// left out (the edges are drawn in the first and last row alone).
std::vector<double> StripeHeights(const RgbImage& image, int x, int from, int count) {
  std::vector<double> heights(1, 0.0);
  bool white = image.At(x, from).r == 255;
  for (int y = from; y < from + count; ++y) {
    const std::uint8_t v = image.At(x, y).r;
    if (v == (white ? 255 : 0)) {
      heights.back() += 1;
      continue;
    }
    // Into the next stripe, this line shared between the two.
    const double share = white ? v / 255.0 : 1 - v / 255.0;
    heights.back() += share;
    heights.push_back(1 - share);
    white = !white;
    if (v == (white ? 255 : 0)) heights.back() = 1;
  }
  return std::vector<double>(heights.begin() + 1, heights.end() - 1);
}

TEST(PixelRendererTest, SharpScalingKeepsEveryRowAndColumnAsHighAndWideAsTheOthers) {
  // Black and white rows of the text picture, sharp at three sizes: every
  // row as high as the others, where nearest neighbour makes some a whole
  // line higher than the others.  What a row covers of the line it shares
  // with the next is its bilinear weight, which differs from the line's
  // area by up to half of what the reduction takes away (1 - reduction) at
  // each of its two edges; and the weights are rounded to 128ths.  The same
  // for columns.
  for (const bool rows : {true, false}) {
    RgbImage native;
    native.Resize(720, 400);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 720; ++x) {
        const bool white = rows ? y % 2 : x % 2;
        for (int c = 0; c < 3; ++c)
          native.pixels[(static_cast<std::size_t>(y) * 720 + x) * 3 + c] = white ? 255 : 0;
      }
    }
    for (const auto& [width, height] :
         {std::pair{1000, 750}, std::pair{1400, 1050}, std::pair{1280, 960}}) {
      SCOPED_TRACE(std::to_string(width) + (rows ? " rows" : " columns"));
      const PictureScaling scaling = ScalingOf(720, 400, width, height);
      ASSERT_TRUE(scaling.sharp);
      const double reduction =
          rows ? height / (400.0 * scaling.prescale_y) : width / (720.0 * scaling.prescale_x);
      RgbImage out;
      ScaleToFourThree(native, width, height, out);
      RgbImage turned;  // columns as rows
      if (!rows) {
        turned.Resize(height, width);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const Rgb p = out.At(x, y);
            std::uint8_t* q = &turned.pixels[(static_cast<std::size_t>(x) * height + y) * 3];
            q[0] = p.r, q[1] = p.g, q[2] = p.b;
          }
        }
      }
      const RgbImage& lines = rows ? out : turned;
      const double expected = rows ? height / 400.0 : width / 720.0;
      const std::vector<double> heights = StripeHeights(lines, lines.width / 2, 0, lines.height);
      ASSERT_EQ(heights.size(), rows ? 398u : 718u);
      for (std::size_t i = 0; i < heights.size(); ++i) {
        ASSERT_NEAR(heights[i], expected, 1 - reduction + 0.03) << "stripe " << i + 1;
      }
    }
  }
}

TEST(PixelRendererTest, ShrinkingAveragesThePixelsEachCovers) {
  // 320 x 200 columns alternately black and white: halved, each pixel
  // covers one of each and is their mean; around the 4:3 picture, black.
  RgbImage native;
  native.Resize(320, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 1; x < 320; x += 2) {
      std::uint8_t* p = &native.pixels[(static_cast<std::size_t>(y) * 320 + x) * 3];
      p[0] = p[1] = p[2] = 255;
    }
  }
  RgbImage out;
  ShrinkToFourThree(native, 160, 160, out);
  ASSERT_EQ(out.width, 160);
  ASSERT_EQ(out.height, 160);
  for (int y = 0; y < 160; ++y) {
    const bool inside = y >= 20 && y < 140;  // 160 x 120 centred
    for (int x = 0; x < 160; ++x) {
      ASSERT_EQ(out.At(x, y), inside ? kRgb(0x808080) : kRgb(0)) << x << "," << y;
    }
  }
}

TEST(PixelRendererTest, ScalesARenderedTitleScreenAndIntroFrame) {
  // The reader's own screens through the scaler, at a whole step and at a
  // sharp scale each: the whole step repeats the native pixels, every
  // column as wide as the others.
  for (const bool intro : {false, true}) {
    ReaderHarness harness(!intro);
    if (intro) harness.script().SetTimeLimit(40 * kMs);
    harness.RunReader();
    RgbImage native;
    RenderScreen(harness.pc().View(), ConsoleFont(), BlinkPhase{}, native);
    ASSERT_EQ(native.width, intro ? 320 : 720);
    const int whole_width = intro ? 1280 : 1440;
    for (const int width : {whole_width, intro ? 1100 : 1000}) {
      const int height = width * 3 / 4;
      RgbImage out;
      ScaleToFourThree(native, width, height, out);
      const PictureScaling scaling = ScalingOf(native.width, native.height, width, height);
      const PicturePlace& p = scaling.place;
      EXPECT_EQ(p.width * 3, p.height * 4);
      EXPECT_EQ(scaling.sharp, width != whole_width) << width;
      if (scaling.sharp) continue;
      const int step = p.width / native.width;
      for (int y = 0; y < p.height; ++y) {
        // The native row under the line's centre, to the fixed point's
        // rounding.
        const double centre = (y + 0.5) * native.height / p.height;
        const int row = native.At(0, static_cast<int>(centre - 0.01)) == out.At(p.x, p.y + y)
                            ? static_cast<int>(centre - 0.01)
                            : static_cast<int>(centre + 0.01);
        for (int x = 0; x < p.width; ++x) {
          ASSERT_EQ(out.At(p.x + x, p.y + y), native.At(x / step, row))
              << intro << " " << width << " " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
