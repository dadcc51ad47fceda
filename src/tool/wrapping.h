// Lines as the reader will show them, and the breaking of a line that is
// too long for the reading window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace issue {

// One character of a line as the reader will show it, with the line and
// column of the source character it comes from.  A character in error
// stands in as a placeholder, so that lengths and places stay those of the
// source.
struct Glyph {
  std::uint8_t byte;
  bool tab;
  int column;
  int line = 0;
};
using Line = std::vector<Glyph>;

// A line of the source, by its number, as the reader will show it.
struct SourceLine {
  int number = 0;
  Line glyphs;
};

inline constexpr std::uint8_t kBlank = ' ';

// The bytes of a line, as its shape is told from them.
std::string BytesOf(const Line& line);

// Breaks a line of more than kMaxGlyphs glyphs: at the last blank that
// leaves at most kMaxGlyphs glyphs before it, the line's own leading blanks
// aside, or where no blank does, right at the width.  The lines it goes on
// on start with `indent` blanks (by default the line's own leading blanks).
// Blanks at a break are dropped.
std::vector<Line> Wrapped(Line line, int indent = -1);

// The lines of a text with every paragraph of prose that has a line of more
// than kMaxGlyphs glyphs filled anew to that width, as fmt does; lines laid
// out by hand, and paragraphs whose lines all fit, stay as they are.
//
// A paragraph is a run of prose lines with the same indent, the first of
// which may be indented further (by at most kMaxParagraphIndent) or begin a
// list item, whose words the lines after it line up with.  It ends before a
// blank line, a line laid out by hand, a line that begins a list item, and
// after a line that ends short: where the next line's first word would have
// fitted within the text's width (its widest line of prose), the break was
// the writer's own.  A line longer than two reading windows belongs to no
// text laid out in lines and is a paragraph of its own.  The words of a
// line keep the blanks between them; lines join with one blank.  Each line
// made is numbered as the source line its last glyph comes from.
std::vector<SourceLine> Reflowed(const std::vector<SourceLine>& lines);

inline constexpr int kMaxParagraphIndent = 8;

}  // namespace issue
