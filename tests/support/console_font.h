// The console fonts the renderer finds on this machine, loaded once for all
// the tests that draw with them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

// The console's VGA font, whose glyphs the renderer draws.
inline constexpr const char kVgaConsoleFont[] = "default8x16.psf.gz";

// The console font file `name` of this machine as it is, read once: what
// tests compare the renderer's glyphs with.  A test fails (and gets a font
// of no glyphs) when it cannot be read.
inline const PsfFont& ConsoleFontFile(const char* name) {
  static std::map<std::string, PsfFont> loaded;
  if (const auto it = loaded.find(name); it != loaded.end()) return it->second;
  std::string error = "not found in the console-font folders";
  const std::filesystem::path path = FindConsoleFont(name);
  std::optional<PsfFont> font = path.empty() ? std::nullopt : LoadPsfFile(path, error);
  if (!font) ADD_FAILURE() << name << ": " << error;
  return loaded.emplace(name, font ? std::move(*font) : PsfFont{}).first->second;
}

// The rows of glyph `glyph` of `font` (blank where it has no such glyph).
inline VgaFont::Glyph RowsOf(const PsfFont& font, int glyph) {
  VgaFont::Glyph rows{};
  if (glyph < 0 || glyph >= font.glyph_count || font.width != VgaFont::kGlyphWidth ||
      font.height != VgaFont::kGlyphHeight) {
    return rows;
  }
  for (int r = 0; r < VgaFont::kGlyphHeight; ++r) rows[r] = font.Row(glyph, r);
  return rows;
}
