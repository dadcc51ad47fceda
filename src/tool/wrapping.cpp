#include "tool/wrapping.h"

#include <algorithm>
#include <cstddef>

#include "tool/issue_text.h"

namespace issue {
std::string BytesOf(const Line& line) {
  std::string bytes;
  bytes.reserve(line.size());
  for (const Glyph& glyph : line) bytes.push_back(static_cast<char>(glyph.byte));
  return bytes;
}

std::vector<Line> Wrapped(Line line) {
  while (!line.empty() && line.back().byte == kBlank) line.pop_back();
  std::vector<Line> pieces;
  std::size_t indent = 0;
  while (indent < line.size() && line[indent].byte == kBlank) ++indent;
  const std::size_t kept = std::min<std::size_t>(indent, kMaxGlyphs - kMinWrapRoom);
  std::size_t start = 0;
  while (true) {
    const bool first = pieces.empty();
    const std::size_t room = first ? kMaxGlyphs : kMaxGlyphs - kept;
    Line piece;
    if (!first) piece.assign(kept, Glyph{kBlank, false, line[start].column});
    if (line.size() - start <= room) {
      piece.insert(piece.end(), line.begin() + static_cast<std::ptrdiff_t>(start), line.end());
      pieces.push_back(std::move(piece));
      return pieces;
    }
    // The first candidate is the blank right behind a full line; on the
    // first piece blanks of the indent do not count.
    const std::size_t lowest = first ? indent + 1 : start + 1;
    std::size_t end = start + room;
    std::size_t next = end;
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

}  // namespace issue
