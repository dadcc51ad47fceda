// A short line of text as a picture of its own, in the VGA font: what the
// window shows over the PC's picture for a moment (F12's "saved as"),
// never part of the PC's picture itself.
#pragma once

#include <string_view>

#include "machine/render/pixel_renderer.h"
#include "machine/render/vga_font.h"

// Draws `text` (code page 437 bytes) into `out`: one row of 9 x 16 cells,
// black on light grey as the PC's menus are, with half a cell of grey
// around.
void RenderNotice(std::string_view text, const VgaFont& font, RgbImage& out);
