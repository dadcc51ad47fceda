// The graphics intro shown before the title screen: the magazine's name as a
// small white banner and a six-sided outline that grows by one pixel every
// frame, each time in a new colour, until Enter is pressed.
#pragma once

#include <cstdint>

// Runs the intro until Enter is pressed; returns in the colour text mode
// with that Enter taken from the keyboard buffer.
void RunIntro();
// Draws the banner with its top-left pixel at `offset` of the graphics plane.
void DrawBanner(std::uint16_t offset, std::uint8_t colour);
// The pause between the banner and the outline of a frame.
void ShortPause();
// Draws the outline of size `size` in `colour`.
void DrawOutline(std::uint16_t size, std::uint8_t colour);

// Where the banner and the outline sit on the graphics plane.
inline constexpr std::uint16_t BannerOffset = 28850;   // pixel (50, 90)
inline constexpr std::uint16_t OutlineAnchor = 32160;  // pixel (160, 100)

// Hands `plot` the plane offsets of the outline of size `size`, one for each
// pixel write, in drawing order: a start pixel n to the right of the anchor,
// then six runs of n steps each around the six sides.  The offset wraps
// modulo 65,536 as the 16-bit address it is on the PC, so an outline larger
// than the screen carries on into the rows above and below.
template <typename Plot>
constexpr void TraceOutline(std::uint16_t size, Plot&& plot) {
  // Up-left, left, down-left, down-right, right by two, up.
  constexpr int RunSteps[6] = {-321, -1, 319, 321, 2, -320};
  std::uint16_t p = static_cast<std::uint16_t>(OutlineAnchor + size);
  plot(p);
  for (const int step : RunSteps) {
    for (std::uint16_t i = 0; i < size; ++i) {
      p = static_cast<std::uint16_t>(p + step);
      plot(p);
    }
  }
}
