// The PC's screen as a picture: what the VGA with its default settings
// sends to the monitor, as RGB pixels.
//
// Text modes (3 and 7) are 80 x 25 cells of 9 x 16 pixels, 720 x 400.  The
// glyphs are 8 pixels wide; the ninth column repeats the eighth for the
// line-drawing codes 0xC0-0xDF, so that frames join, and is background for
// every other code.  Attribute bit 7 blinks the foreground (the background
// takes bits 4-6 alone).  The cursor is an underline in scan lines 13-14 of
// its cell, where the BIOS puts it when it sets the text mode, in the
// cell's foreground colour, drawn only while it lies on the 25 rows.  In mode 7 the attribute is
// read as on a monochrome adapter: black, normal and bright grey, reverse video and underline.
//
// Mode 13h is the 320 x 200 plane through the default 256-colour palette.
//
// Blink is an input (BlinkPhase), so that one screen state always gives
// the same picture.
//
// Aspect.  The monitor shows both 720 x 400 and 320 x 200 as a 4:3
// picture, so its pixels are taller than wide.  ScaleToFourThree puts the
// native picture into an output of any size at 4:3, centred on black, at
// the place a ScaleRule gives (scale_rule.h): a whole step by nearest
// neighbour, any other size sharp (see PictureScaling).  Its arithmetic is
// that of SDL's software renderer, which draws the window the same way, so
// that the window and --picture of the same size agree pixel for pixel:
// positions in 16.16 fixed point sampled at pixel centres, and bilinear
// weights in 128ths, the four products summed before one rounding down.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/pc/virtual_pc.h"
#include "machine/render/scale_rule.h"
#include "machine/render/vga_font.h"
#include "machine/vga_palette.h"

// An RGB picture, 3 bytes a pixel, rows from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  void Resize(int w, int h) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * h * 3, 0);
  }
  Rgb At(int x, int y) const {
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }
};

// Which half of their blink cycles blinking characters and the cursor are
// in: visible or not.
struct BlinkPhase {
  bool characters_visible = true;
  bool cursor_visible = true;
};

inline constexpr int kTextPictureWidth = 720;   // 80 cells of 9 pixels
inline constexpr int kTextPictureHeight = 400;  // 25 cells of 16 pixels
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;
// One blink cycle of blinking characters (about 1.9 a second) and of the
// cursor (twice as fast), visible in the first half of each.
inline constexpr std::uint64_t kCharacterBlinkCycleNs = 533'333'333;
inline constexpr std::uint64_t kCursorBlinkCycleNs = kCharacterBlinkCycleNs / 2;

// The phase at time `ns` of a clock that starts with both visible.
BlinkPhase BlinkPhaseAt(std::uint64_t ns);

// Whether `mode` is shown as the 320 x 200 graphics picture.
constexpr bool IsGraphicsMode(std::uint8_t mode) { return mode == GraphicsMode; }

// Width and height of the native picture of `mode`: 720 x 400 or 320 x 200.
int NativeWidth(std::uint8_t mode);
int NativeHeight(std::uint8_t mode);

// Draws `screen` at its native size into `out` (resized as needed).
void RenderScreen(const ScreenView& screen, const VgaFont& font, BlinkPhase phase, RgbImage& out);

// Where a 4:3 picture goes in an output of `width` x `height`, centred, by
// `rule` (scale_rule.h).
struct PicturePlace {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PicturePlace&, const PicturePlace&) = default;
};
PicturePlace FourThreePlace(int native_width, int native_height, int width, int height,
                            ScaleRule rule = ScaleRule::kFill);

// The smallest 4:3 size that loses no pixel of a native picture: 720 x 540
// for 720 x 400, 320 x 240 for 320 x 200.
int FourThreeWidth(int native_width, int native_height);
int FourThreeHeight(int native_width, int native_height);

// How the native picture is drawn into its place.  A whole step is drawn
// by nearest neighbour: every column equally wide.  Any other size is drawn
// sharp: by nearest neighbour to the whole multiple of the native size just
// larger than the place (each native pixel `prescale_x` wide and
// `prescale_y` high), then reduced to the place bilinearly; so every native
// row keeps the same height and every column the same width, and only where
// two meet is an output pixel a blend of both.
struct PictureScaling {
  PicturePlace place;
  bool sharp = false;
  int prescale_x = 1, prescale_y = 1;  // 1 unless sharp
};
PictureScaling ScalingOf(int native_width, int native_height, int width, int height,
                         ScaleRule rule = ScaleRule::kFill);

// Draws `native` into `out`, `width` x `height`, as ScalingOf says, black
// around it.
void ScaleToFourThree(const RgbImage& native, int width, int height, RgbImage& out,
                      ScaleRule rule = ScaleRule::kFill);

// Scales `native` into `out`, `width` x `height`, at FourThreePlace (centred,
// black around it), each output pixel the average of the native pixels it
// covers.  For pictures smaller than the screen, such as an icon, where
// nearest neighbour would drop lines.
void ShrinkToFourThree(const RgbImage& native, int width, int height, RgbImage& out,
                       ScaleRule rule = ScaleRule::kFill);
