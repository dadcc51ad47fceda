/*
 * Breaks glyph lines in two layers: Wrapped cuts one line into pieces, while Reflowed finds the
 * source lines that make up a paragraph, joins them into one long line and hands that to Wrapped.
 * Reflowed first passes over the whole text for shapes, list items and width, because telling
 * where a paragraph ends takes the width of all of it. Glyphs keep their source line and column
 * through joining and cutting, and refilled lines are numbered from them, so Glyph::line must be
 * filled in beforehand.
 */
#include "tool/wrapping.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "tool/issue_text.h"
#include "tool/line_shape.h"

namespace issue {
// One byte per glyph, so an offset found in the bytes, such as the one from ListItemText, also
// serves as an index into the line.
std::string BytesOf(const Line& line) {
  std::string bytes;
  bytes.reserve(line.size());
  for (const Glyph& glyph : line) bytes.push_back(static_cast<char>(glyph.byte));
  return bytes;
}

// The result has at least one piece: a line of blanks alone is stripped to nothing and gives a
// single empty piece.
std::vector<Line> Wrapped(Line line, int continued) {
  while (!line.empty() && line.back().byte == kBlank) line.pop_back();
  std::vector<Line> pieces;
  std::size_t indent = 0;
  while (indent < line.size() && line[indent].byte == kBlank) ++indent;
  // Capped so that a deep indent still leaves kMinWrapRoom glyphs for text on each continued line.
  // A `continued` of 0 means no indent; only a negative one falls back on the line's own.
  const std::size_t kept = std::min<std::size_t>(
      continued < 0 ? indent : static_cast<std::size_t>(continued), kMaxGlyphs - kMinWrapRoom);
  std::size_t start = 0;
  while (true) {
    const bool first = pieces.empty();
    const std::size_t room = first ? kMaxGlyphs : kMaxGlyphs - kept;
    Line piece;
    // The padding has no source of its own and takes the place of the first glyph after it.
    if (!first) piece.assign(kept, Glyph{kBlank, false, line[start].column, line[start].line});
    if (line.size() - start <= room) {
      piece.insert(piece.end(), line.begin() + static_cast<std::ptrdiff_t>(start), line.end());
      pieces.push_back(std::move(piece));
      return pieces;
    }
    // The first candidate is the blank right behind a full line; on the
    // first piece blanks of the indent do not count.
    const std::size_t lowest = first ? indent + 1 : start + 1;
    // Stands when no blank is found: the word is cut at the width and nothing is dropped.
    std::size_t end = start + room;
    std::size_t next = end;
    // With a room of 10, "aaaa bbbbb cc" breaks at index 10 and fills the piece, while "aaaa
    // bbbbbb cc" has a letter there and goes back to the blank at 4.
    for (std::size_t at = start + room; at >= lowest && at > start; --at) {
      if (line[at].byte == kBlank) {
        end = at;
        while (end > start && line[end - 1].byte == kBlank) --end;
        next = at + 1;
        break;
      }
    }
    piece.insert(piece.end(), line.begin() + static_cast<std::ptrdiff_t>(start),
                 line.begin() + static_cast<std::ptrdiff_t>(end));
    pieces.push_back(std::move(piece));
    while (next < line.size() && line[next].byte == kBlank) ++next;
    if (next >= line.size()) return pieces;
    start = next;
  }
}

namespace {

std::size_t LeadingBlanks(const Line& line) {
  std::size_t blanks = 0;
  while (blanks < line.size() && line[blanks].byte == kBlank) ++blanks;
  return blanks;
}

// The glyphs up to the last one that is not a blank.
std::size_t ShownLength(const Line& line) {
  std::size_t length = line.size();
  while (length > 0 && line[length - 1].byte == kBlank) --length;
  return length;
}

std::size_t FirstWordLength(const Line& line) {
  std::size_t at = LeadingBlanks(line);
  const std::size_t start = at;
  while (at < line.size() && line[at].byte != kBlank) ++at;
  return at - start;
}

// Longer lines stay out of the width: a single one would raise it so far that ordinary lines all
// seemed to end short, and none would be joined.
constexpr std::size_t kLongestLaidOutLine = 2 * kMaxGlyphs;

}  // namespace

std::vector<SourceLine> Reflowed(const std::vector<SourceLine>& lines) {
  std::vector<LineShape> shapes;
  std::vector<std::size_t> items;  // where a list item's words begin, or 0
  shapes.reserve(lines.size());
  items.reserve(lines.size());
  std::size_t width = 0;
  for (const SourceLine& line : lines) {
    const std::string bytes = BytesOf(line.glyphs);
    shapes.push_back(ShapeOf(bytes));
    items.push_back(shapes.back() == LineShape::kProse ? ListItemText(bytes) : 0);
    const std::size_t length = ShownLength(line.glyphs);
    if (shapes.back() == LineShape::kProse && length <= kLongestLaidOutLine) {
      width = std::max(width, length);
    }
  }

  std::vector<SourceLine> result;
  std::size_t at = 0;
  while (at < lines.size()) {
    // Nothing but blanks to wrap, so an empty line keeps the number.
    if (shapes[at] == LineShape::kBlank && lines[at].glyphs.size() > kMaxGlyphs) {
      result.push_back({lines[at++].number, {}});
      continue;
    }
    if (shapes[at] != LineShape::kProse) {
      result.push_back(lines[at++]);
      continue;
    }
    // The paragraph that begins here: lines [at, end).
    const std::size_t first_indent = LeadingBlanks(lines[at].glyphs);
    std::optional<std::size_t> indent;  // of the lines after the first
    if (items[at] > 0) indent = items[at];
    bool too_long = lines[at].glyphs.size() > static_cast<std::size_t>(kMaxGlyphs);
    std::size_t end = at + 1;
    while (end < lines.size() && shapes[end] == LineShape::kProse && items[end] == 0) {
      const Line& before = lines[end - 1].glyphs;
      const Line& next = lines[end].glyphs;
      const std::size_t before_length = ShownLength(before);
      if (before_length > kLongestLaidOutLine || ShownLength(next) > kLongestLaidOutLine) break;
      // With a width of 60 and 50 glyphs before, a first word of 9 would have fitted (50 + 1 + 9)
      // and ends the paragraph; one of 10 would not, so the lines join.
      if (before_length + 1 + FirstWordLength(next) <= width) break;  // ended short
      const std::size_t next_indent = LeadingBlanks(next);
      // The second line settles the indent unless a list item already has, and later lines must
      // match it exactly. The comparison with first_indent comes before the subtraction, which is
      // unsigned and would wrap around.
      if (indent.has_value()) {
        if (next_indent != *indent) break;
      } else if (next_indent > first_indent ||
                 first_indent - next_indent > static_cast<std::size_t>(kMaxParagraphIndent)) {
        break;
      } else {
        indent = next_indent;
      }
      too_long = too_long || next.size() > static_cast<std::size_t>(kMaxGlyphs);
      ++end;
    }
    if (!too_long) {
      result.insert(result.end(), lines.begin() + static_cast<std::ptrdiff_t>(at),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
      at = end;
      continue;
    }
    // One line of the whole paragraph, filled anew.
    Line joined(
        lines[at].glyphs.begin(),
        lines[at].glyphs.begin() + static_cast<std::ptrdiff_t>(ShownLength(lines[at].glyphs)));
    for (std::size_t i = at + 1; i < end; ++i) {
      const Line& next = lines[i].glyphs;
      // Refers into joined, so it is not to be used once the push_back has made the vector grow.
      const Glyph& last = joined.back();
      joined.push_back(Glyph{kBlank, false, last.column + 1, last.line});
      joined.insert(joined.end(), next.begin() + static_cast<std::ptrdiff_t>(LeadingBlanks(next)),
                    next.begin() + static_cast<std::ptrdiff_t>(ShownLength(next)));
    }
    const int continued = static_cast<int>(indent.value_or(first_indent));
    for (Line& piece : Wrapped(std::move(joined), continued)) {
      // Read before the piece is moved from; an empty piece has no last glyph to ask.
      const int number = piece.empty() ? lines[end - 1].number : piece.back().line;
      result.push_back({number, std::move(piece)});
    }
    at = end;
  }
  return result;
}

}  // namespace issue
