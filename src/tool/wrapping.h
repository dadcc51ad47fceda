// Lines as the reader will show them, and the breaking of a line that is
// too long for the reading window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace issue {

// One character of a line as the reader will show it, with the column of
// the source character it comes from.  A character in error stands in as a
// placeholder, so that lengths and places stay those of the source.
struct Glyph {
  std::uint8_t byte;
  bool tab;
  int column;
};
using Line = std::vector<Glyph>;

inline constexpr std::uint8_t kBlank = ' ';

// The bytes of a line, as its shape is told from them.
std::string BytesOf(const Line& line);

// Breaks a line of more than kMaxGlyphs glyphs: at the last blank that
// leaves at most kMaxGlyphs glyphs before it, the line's own leading blanks
// aside, or where no blank does, right at the width.  The lines it goes on
// on start with the line's leading blanks.  Blanks at a break are dropped.
std::vector<Line> Wrapped(Line line);

}  // namespace issue
