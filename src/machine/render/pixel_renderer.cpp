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
  if (out.width != width || out.height != height) out.Resize(width, height);
  if (IsGraphicsMode(screen.video_mode)) {
    RenderGraphics(screen, out);
  } else {
    RenderText(screen, font, phase, out);
  }
}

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
  if (width <= 0 || height <= 0 || base_width <= 0) return place;
  const int steps = std::min(width / base_width, height / base_height);
  if (rule == ScaleRule::kWholeSteps && steps >= 1) {
    place.width = base_width * steps;
    place.height = base_height * steps;
  } else if (width * 3 <= height * 4) {
    place.width = width;
    place.height = width * 3 / 4;
  } else {
    place.height = height;
    place.width = height * 4 / 3;
  }
  place.x = (width - place.width) / 2;
  place.y = (height - place.height) / 2;
  return place;
}

void ScaleToFourThree(const RgbImage& native, int width, int height, RgbImage& out,
                      ScaleRule rule) {
  if (out.width != width || out.height != height) {
    out.Resize(width, height);
  } else {
    std::fill(out.pixels.begin(), out.pixels.end(), 0);
  }
  const PicturePlace place = FourThreePlace(native.width, native.height, width, height, rule);
  if (place.width <= 0 || place.height <= 0) return;
  // The source column of each output column, worked out once.
  std::vector<int> source_x(static_cast<std::size_t>(place.width));
  for (int x = 0; x < place.width; ++x) {
    source_x[x] = static_cast<int>(static_cast<long long>(x) * native.width / place.width);
  }
  for (int y = 0; y < place.height; ++y) {
    const int sy = static_cast<int>(static_cast<long long>(y) * native.height / place.height);
    const std::uint8_t* src = &native.pixels[static_cast<std::size_t>(sy) * native.width * 3];
    std::uint8_t* dst =
        &out.pixels[((static_cast<std::size_t>(place.y) + y) * width + place.x) * 3];
    if (y > 0 &&
        sy == static_cast<int>(static_cast<long long>(y - 1) * native.height / place.height)) {
      // The same source row as the line before: copy that line.
      std::copy(dst - static_cast<std::size_t>(width) * 3,
                dst - static_cast<std::size_t>(width) * 3 + place.width * 3, dst);
      continue;
    }
    for (int x = 0; x < place.width; ++x) {
      const std::uint8_t* s = src + source_x[x] * 3;
      dst[0] = s[0];
      dst[1] = s[1];
      dst[2] = s[2];
      dst += 3;
    }
  }
}

void ShrinkToFourThree(const RgbImage& native, int width, int height, RgbImage& out) {
  out.Resize(width, height);
  const PicturePlace place =
      FourThreePlace(native.width, native.height, width, height, ScaleRule::kFill);
  if (place.width <= 0 || place.height <= 0) return;
  // Each output pixel covers native columns [x0, x1) and rows [y0, y1),
  // at least one of each.
  for (int y = 0; y < place.height; ++y) {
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
      for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
}
