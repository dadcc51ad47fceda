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

inline void Put(std::uint8_t*& p, Rgb c) {
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p += 3;
}

void RenderText(const ScreenView& screen, const VgaFont& font, BlinkPhase phase, RgbImage& out) {
  const bool mono = screen.video_mode == MonoTextMode;
  const std::uint8_t* text = screen.displayed_text();
  const bool cursor_shown =
      phase.cursor_visible && screen.cursor_row < TextRows && screen.cursor_column < TextColumns;
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      const std::uint8_t code = text[row * TextRowBytes + column * 2];
      const std::uint8_t attribute = text[row * TextRowBytes + column * 2 + 1];
      const CellColours colours = mono ? MonoCell(attribute) : ColourCell(attribute);
      const bool ink_shown = !colours.blinks || phase.characters_visible;
      const bool ninth_repeats = code >= kFirstLineDrawingCode && code <= kLastLineDrawingCode;
      const bool cursor_here =
          cursor_shown && row == screen.cursor_row && column == screen.cursor_column;
      const VgaFont::Glyph& glyph = font.GlyphOf(code);
      for (int line = 0; line < kCellHeight; ++line) {
        std::uint8_t bits = ink_shown ? glyph[line] : 0;
        bool ninth = ninth_repeats && (bits & 1) != 0;
        if ((colours.underline && ink_shown && line == kMonoUnderlineLine) ||
            (cursor_here && line >= kCursorFirstLine && line <= kCursorLastLine)) {
          bits = 0xFF;
          ninth = true;
        }
        std::uint8_t* p =
            &out.pixels[((static_cast<std::size_t>(row) * kCellHeight + line) * kTextPictureWidth +
                         static_cast<std::size_t>(column) * kCellWidth) *
                        3];
        for (int bit = 7; bit >= 0; --bit) {
          Put(p, (bits >> bit) & 1 ? colours.foreground : colours.background);
        }
        Put(p, ninth ? colours.foreground : colours.background);
      }
    }
  }
}

void RenderGraphics(const ScreenView& screen, RgbImage& out) {
  std::uint8_t* p = out.pixels.data();
  for (int i = 0; i < GraphicsWidth * GraphicsHeight; ++i) {
    Put(p, kDefaultPalette[screen.graphics[i]]);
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

PicturePlace FourThreePlace(int native_width, int native_height, int width, int height) {
  const int base_width = FourThreeWidth(native_width, native_height);
  const int base_height = FourThreeHeight(native_width, native_height);
  PicturePlace place;
  const int steps = std::min(width / base_width, height / base_height);
  if (steps >= 1) {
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

void ScaleToFourThree(const RgbImage& native, int width, int height, RgbImage& out) {
  if (out.width != width || out.height != height) {
    out.Resize(width, height);
  } else {
    std::fill(out.pixels.begin(), out.pixels.end(), 0);
  }
  const PicturePlace place = FourThreePlace(native.width, native.height, width, height);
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
