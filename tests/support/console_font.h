// The console fonts the renderer finds on this machine, loaded once for all
// the tests that draw with them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/render/vga_font.h"

// The standard fonts; a test fails (and draws with a blank font) when they
// cannot be loaded.
inline const VgaFont& ConsoleFont() {
  static const std::optional<VgaFont> font = [] {
    std::string error;
    std::optional<VgaFont> loaded = VgaFont::Load({}, error);
    if (!loaded) ADD_FAILURE() << error;
    return loaded;
  }();
  static const VgaFont blank;
  return font ? *font : blank;
}
