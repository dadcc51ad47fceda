// The graphics intro shown before the title screen.
#pragma once

#include <cstdint>

// Runs the intro until Enter is pressed; returns in the colour text mode
// with that Enter taken from the keyboard buffer.
void RunIntro();
// Draws the banner with its top-left pixel at `offset` of the graphics plane.
void DrawBanner(std::uint16_t offset, std::uint8_t colour);
// The pause between the banner and the outline of a frame.
void ShortPause();
