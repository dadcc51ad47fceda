/*
 * Turns a screen state into RGB pixels at native size, then fits such a picture into an output of
 * another size at 4:3. RenderScreen sizes the image and hands it to the text or the graphics
 * painter, both of which write it straight through from the first pixel to the last. For scaling,
 * FourThreePlace chooses the rectangle, ScalingOf decides between nearest neighbour and sharp
 * drawing, and AxisTaps turns that into source pixels and weights for each column and row, which
 * ScaleToFourThree blends. ShrinkToFourThree shares only the placing and averages whole blocks
 * instead.
 */
#include "machine/render/pixel_renderer.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kFirstLineDrawingCode = 0xC0;
constexpr std::uint8_t kLastLineDrawingCode = 0xDF;
constexpr std::uint8_t kBlinkBit = 0x80;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kMonoNormal{0xAA, 0xAA, 0xAA};
constexpr Rgb kMonoBright{0xFF, 0xFF, 0xFF};
// Scan line of a monochrome cell that shows the underline attribute.
constexpr int kMonoUnderlineLine = 15;

struct CellColours {
  Rgb foreground;
  Rgb background;
  bool blinks;
  bool underline;
};

// Attribute 0x9E gives foreground 14, background 1 and blinking; 0x1E gives the same colours
// without it.
CellColours ColourCell(std::uint8_t attribute) {
  const bool blinks = (attribute & kBlinkBit) != 0;
  return CellColours{TextColour(attribute & 0x0F), TextColour((attribute >> 4) & 0x07), blinks,
                     false};
}

// The monochrome adapter's reading of an attribute.
CellColours MonoCell(std::uint8_t attribute) {
  const bool blinks = (attribute & kBlinkBit) != 0;
  const bool bright = (attribute & 0x08) != 0;
  const std::uint8_t fg = attribute & 0x07, bg = (attribute >> 4) & 0x07;
  // The two special pairs are tested first because they ignore the bright bit: 0x08 is still black
  // on black, and 0x78 still black on grey. Everything else is grey or white on black, whatever
  // its background bits, so 0x09 is bright and underlined.
  if (fg == 0 && bg == 0) return CellColours{kBlack, kBlack, blinks, false};
  if (fg == 0 && bg == 7) return CellColours{kBlack, kMonoNormal, blinks, false};
  return CellColours{bright ? kMonoBright : kMonoNormal, kBlack, blinks, fg == 1 && bg == 0};
}

// What one cell draws on each of its lines: its colours and glyph.
struct CellPaint {
  Rgb foreground;
  Rgb background;
  const VgaFont::Glyph* glyph;
  bool ink_shown;      // not a blinking foreground in its hidden phase
  bool ninth_repeats;  // a line-drawing code
  bool underline;      // monochrome underline
  bool cursor;         // the cursor's cell while the cursor shows
};

void RenderText(const ScreenView& screen, const VgaFont& font, BlinkPhase phase, RgbImage& out) {
  const bool mono = screen.video_mode == MonoTextMode;
  const std::uint8_t* text = screen.displayed_text();
  const bool cursor_shown =
      phase.cursor_visible && screen.cursor_row < TextRows && screen.cursor_column < TextColumns;
  static const VgaFont::Glyph kBlank{};
  // Colours and glyphs are worked out once for each row of text, then reused for its 16 scan
  // lines.
  CellPaint cells[TextColumns];
  std::uint8_t* dst = out.pixels.data();
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      const std::uint8_t code = text[row * TextRowBytes + column * 2];
      const std::uint8_t attribute = text[row * TextRowBytes + column * 2 + 1];
      const CellColours colours = mono ? MonoCell(attribute) : ColourCell(attribute);
      const bool ink_shown = !colours.blinks || phase.characters_visible;
      cells[column] =
          CellPaint{colours.foreground,
                    colours.background,
                    ink_shown ? &font.GlyphOf(code) : &kBlank,
                    ink_shown,
                    code >= kFirstLineDrawingCode && code <= kLastLineDrawingCode,
                    colours.underline && ink_shown,
                    cursor_shown && row == screen.cursor_row && column == screen.cursor_column};
    }
    for (int line = 0; line < kCellHeight; ++line) {
      const bool cursor_line = line >= kCursorFirstLine && line <= kCursorLastLine;
      for (const CellPaint& cell : cells) {
        // Nine bits, the ninth the rightmost.
        unsigned bits = static_cast<unsigned>((*cell.glyph)[line]) << 1;
        if (cell.ninth_repeats) bits |= (bits >> 1) & 1;
        // Underline and cursor fill all nine pixels with the foreground. The underline was already
        // dropped for a hidden blink phase, while the cursor is drawn even over hidden characters.
        if ((cell.underline && line == kMonoUnderlineLine) || (cell.cursor && cursor_line)) {
          bits = 0x1FF;
        }
        for (int bit = 8; bit >= 0; --bit) {
          const Rgb& c = (bits >> bit) & 1 ? cell.foreground : cell.background;
          dst[0] = c.r;
          dst[1] = c.g;
          dst[2] = c.b;
          dst += 3;
        }
      }
    }
  }
}

void RenderGraphics(const ScreenView& screen, RgbImage& out) {
  const std::uint8_t* src = screen.graphics;
  std::uint8_t* dst = out.pixels.data();
  for (int i = 0; i < GraphicsWidth * GraphicsHeight; ++i) {
    const Rgb& c = kDefaultPalette[src[i]];
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst += 3;
  }
}

}  // namespace

// At 300,000,000 ns characters are past the half cycle of 266,666,666 ns and hidden, while the
// cursor is 33,333,334 ns into its second cycle and visible.
BlinkPhase BlinkPhaseAt(std::uint64_t ns) {
  return BlinkPhase{ns % kCharacterBlinkCycleNs < kCharacterBlinkCycleNs / 2,
                    ns % kCursorBlinkCycleNs < kCursorBlinkCycleNs / 2};
}

int NativeWidth(std::uint8_t mode) {
  return IsGraphicsMode(mode) ? GraphicsWidth : kTextPictureWidth;
}

int NativeHeight(std::uint8_t mode) {
  return IsGraphicsMode(mode) ? GraphicsHeight : kTextPictureHeight;
}

void RenderScreen(const ScreenView& screen, const VgaFont& font, BlinkPhase phase, RgbImage& out) {
  const int width = NativeWidth(screen.video_mode), height = NativeHeight(screen.video_mode);
  // No clearing is needed when the size is unchanged, as the painters overwrite every pixel.
  if (out.width != width || out.height != height) out.Resize(width, height);
  if (IsGraphicsMode(screen.video_mode)) {
    RenderGraphics(screen, out);
  } else {
    RenderText(screen, font, phase, out);
  }
}

// The width that the height asks for is rounded up: 400 rows need 1602 / 3 = 534 columns, so the
// native 720 wins, and FourThreeHeight makes 540 of it.
int FourThreeWidth(int native_width, int native_height) {
  // Wide enough for every column, and tall enough for every row.
  return std::max(native_width, (native_height * 4 + 2) / 3);
}

int FourThreeHeight(int native_width, int native_height) {
  return FourThreeWidth(native_width, native_height) * 3 / 4;
}

PicturePlace FourThreePlace(int native_width, int native_height, int width, int height,
                            ScaleRule rule) {
  const int base_width = FourThreeWidth(native_width, native_height);
  const int base_height = FourThreeHeight(native_width, native_height);
  PicturePlace place;
  // An empty place is the answer for an empty output; the scalers test for it and draw nothing. It
  // also keeps a zero base width out of the division below.
  if (width <= 0 || height <= 0 || base_width <= 0) return place;
  // The largest 4:3 rectangle that fits.
  if (width * 3 <= height * 4) {
    place.width = width;
    place.height = width * 3 / 4;
  } else {
    place.height = height;
    place.width = height * 4 / 3;
  }
  // Whole steps of the base size that fit both ways; 0 when the output is smaller than the base,
  // and then the fitted rectangle stays under either rule.
  const int steps = std::min(width / base_width, height / base_height);
  // Without kWholeSteps, a whole step is taken only if it reaches nine tenths of the fitted width.
  // For 720 x 400 in 1280 x 960 one step is 720 wide, short of 1152, so the picture fills 1280 x
  // 960; kWholeSteps would give 720 x 540 at (280, 210).
  const bool whole = rule == ScaleRule::kWholeSteps || base_width * steps * 10 >= place.width * 9;
  if (steps >= 1 && whole) {
    place.width = base_width * steps;
    place.height = base_height * steps;
  }
  place.x = (width - place.width) / 2;
  place.y = (height - place.height) / 2;
  return place;
}

PictureScaling ScalingOf(int native_width, int native_height, int width, int height,
                         ScaleRule rule) {
  PictureScaling scaling;
  scaling.place = FourThreePlace(native_width, native_height, width, height, rule);
  const PicturePlace& place = scaling.place;
  const int base_width = FourThreeWidth(native_width, native_height);
  const int base_height = FourThreeHeight(native_width, native_height);
  const int steps = base_width > 0 ? place.width / base_width : 0;
  // Sharp is decided from the finished place, not from the rule, so a whole step is recognised
  // however it was chosen.
  scaling.sharp =
      place.width > 0 && place.height > 0 &&
      !(steps >= 1 && place.width == base_width * steps && place.height == base_height * steps);
  if (scaling.sharp) {
    // Rounded up, so that the prescaled picture is never smaller than the place. 720 x 400 into
    // 1280 x 960 gives 2 and 3, a picture of 1440 x 1200 to be reduced.
    scaling.prescale_x = (place.width + native_width - 1) / native_width;
    scaling.prescale_y = (place.height + native_height - 1) / native_height;
  }
  return scaling;
}

namespace {

// An output pixel's two source pixels along one axis and the weight of the
// second, in 128ths.
struct Tap {
  int first, second, weight;
};
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

// Nearest neighbour from `from` pixels to `to`: the source pixel of output
// pixel `i`, its centre's position in 16.16 fixed point, the step rounded
// down.
int NearestSource(int i, int from, int to) {
  // From 200 to 240 the step is 54613: outputs 2 and 3 land at 136532 and 191145, and both read
  // source 2. As the step is rounded down, the last output stays below `from`.
  const std::uint64_t step = (static_cast<std::uint64_t>(from) << 16) / to;
  return static_cast<int>((step / 2 + i * step) >> 16);
}

// Bilinear from `from` pixels to `to`: output pixel i's centre at
// (i + 1/2) * from / to - 1/2 in 16.16 fixed point (the step rounded down,
// its half rounded to nearest), weighing the two pixels around it; before
// the first pixel's centre, the first pixel, and from the last pair on, the
// last pixel.
void LinearTaps(int from, int to, std::vector<Tap>& taps) {
  const std::int64_t step = static_cast<std::int64_t>((static_cast<std::uint32_t>(from) << 16) /
                                                      static_cast<std::uint32_t>(to));
  // Half a step, rounded, less half a source pixel. From 1440 to 1280 the step is 73728 and the
  // start 4096: output 0 takes pixel 0 with a weight of 8 for pixel 1, and output 1, at 77824,
  // takes pixel 1 with 24 for pixel 2.
  std::int64_t position = ((step * 0x8000 + 0x8000) >> 16) - 0x8000;
  taps.resize(static_cast<std::size_t>(to));
  for (Tap& tap : taps) {
    const int index = static_cast<int>(static_cast<std::uint32_t>(position) >> 16);
    // The sign is tested before the index, since a negative position read as unsigned gives a huge
    // index that would pass for the far end.
    if (position < 0) {
      tap = Tap{0, 0, 0};
    } else if (index > from - 2) {
      tap = Tap{from - 1, from - 1, 0};
    } else {
      tap = Tap{index, index + 1,
                static_cast<int>((static_cast<std::uint32_t>(position) >> (16 - kWeightBits)) &
                                 (kWeightOne - 1))};
    }
    position += step;
  }
}

// The taps of one axis: `native` pixels into `place`, prescaled `prescale`
// times by nearest neighbour first when `sharp`.
void AxisTaps(int native, int place, bool sharp, int prescale, std::vector<Tap>& taps) {
  if (!sharp) {
    taps.resize(static_cast<std::size_t>(place));
    for (int i = 0; i < place; ++i) {
      const int source = NearestSource(i, native, place);
      taps[i] = Tap{source, source, 0};
    }
    return;
  }
  const int prescaled = native * prescale;
  LinearTaps(prescaled, place, taps);
  // The prescaled picture is never built: its pixel numbers are mapped back to native ones. With
  // 720 columns doubled, prescaled column 5 is native column 2. Two taps inside the same native
  // pixel become equal, so the blend leaves its colour unchanged.
  for (Tap& tap : taps) {
    tap.first = NearestSource(tap.first, native, prescaled);
    tap.second = NearestSource(tap.second, native, prescaled);
  }
}

}  // namespace

void ScaleToFourThree(const RgbImage& native, int width, int height, RgbImage& out,
                      ScaleRule rule) {
  if (out.width != width || out.height != height) {
    out.Resize(width, height);
  } else {
    // A reused image still holds the last picture, which would show around the new one if the
    // place has moved or shrunk.
    std::fill(out.pixels.begin(), out.pixels.end(), 0);
  }
  const PictureScaling scaling = ScalingOf(native.width, native.height, width, height, rule);
  const PicturePlace& place = scaling.place;
  if (place.width <= 0 || place.height <= 0) return;
  std::vector<Tap> columns, rows;
  AxisTaps(native.width, place.width, scaling.sharp, scaling.prescale_x, columns);
  AxisTaps(native.height, place.height, scaling.sharp, scaling.prescale_y, rows);
  const std::size_t row_bytes = static_cast<std::size_t>(native.width) * 3;
  const std::size_t out_row_bytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < place.height; ++y) {
    const Tap& row = rows[y];
    std::uint8_t* dst = &out.pixels[(static_cast<std::size_t>(place.y) + y) * out_row_bytes +
                                    static_cast<std::size_t>(place.x) * 3];
    // Equal taps give an equal line, and the line above is already finished in `out`, so copying
    // it saves the blending. Enlarged pictures have many such lines.
    if (y > 0 && row.first == rows[y - 1].first && row.second == rows[y - 1].second &&
        row.weight == rows[y - 1].weight) {
      // The same rows and weights as the line before: copy that line.
      std::copy(dst - out_row_bytes, dst - out_row_bytes + place.width * 3, dst);
      continue;
    }
    const std::uint8_t* top = &native.pixels[row.first * row_bytes];
    const std::uint8_t* bottom = &native.pixels[row.second * row_bytes];
    // Each pair of weights adds up to 128, so the four products carry a total weight of 16384,
    // which the shift by 14 bits takes out again. With zero weights the source byte comes through
    // exactly.
    const unsigned wy = static_cast<unsigned>(row.weight), wy0 = kWeightOne - wy;
    for (const Tap& column : columns) {
      const unsigned wx = static_cast<unsigned>(column.weight), wx0 = kWeightOne - wx;
      const std::uint8_t* a = top + column.first * 3;
      const std::uint8_t* b = top + column.second * 3;
      const std::uint8_t* c = bottom + column.first * 3;
      const std::uint8_t* d = bottom + column.second * 3;
      for (int channel = 0; channel < 3; ++channel) {
        const unsigned left = a[channel] * wy0 + c[channel] * wy;
        const unsigned right = b[channel] * wy0 + d[channel] * wy;
        dst[channel] = static_cast<std::uint8_t>((left * wx0 + right * wx) >> (2 * kWeightBits));
      }
      dst += 3;
    }
  }
}

void ShrinkToFourThree(const RgbImage& native, int width, int height, RgbImage& out,
                       ScaleRule rule) {
  out.Resize(width, height);
  const PicturePlace place = FourThreePlace(native.width, native.height, width, height, rule);
  if (place.width <= 0 || place.height <= 0) return;
  // Each output pixel covers native columns [x0, x1) and rows [y0, y1),
  // at least one of each.
  for (int y = 0; y < place.height; ++y) {
    // Neighbouring ranges meet without gap or overlap when shrinking: 400 rows into 36 give rows 0
    // to 10, then 11 to 21. When enlarging, a range can come out empty, and the minimum of one
    // keeps `count` from being zero.
    const int y0 = static_cast<int>(static_cast<long long>(y) * native.height / place.height);
    const int y1 = std::max(
        y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * native.height / place.height));
    for (int x = 0; x < place.width; ++x) {
      const int x0 = static_cast<int>(static_cast<long long>(x) * native.width / place.width);
      const int x1 = std::max(
          x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * native.width / place.width));
      unsigned long sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const std::uint8_t* p =
            &native.pixels[(static_cast<std::size_t>(sy) * native.width + x0) * 3];
        for (int sx = x0; sx < x1; ++sx, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const unsigned long count = static_cast<unsigned long>(y1 - y0) * (x1 - x0);
      std::uint8_t* d =
          &out.pixels[((static_cast<std::size_t>(place.y) + y) * width + place.x + x) * 3];
      // Adding half the count rounds the average to the nearest value instead of down.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
}
