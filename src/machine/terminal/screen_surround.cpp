#include "machine/terminal/screen_surround.h"

#include <algorithm>

#include "machine/terminal/terminal_colours.h"
#include "machine/terminal/terminal_sequences.h"

namespace seq = terminal_sequence;

void WriteBlackSurround(int columns, int rows, int left, int top, int width, int height,
                        const OutputStyle& style, std::string& out) {
  out += seq::kResetAttributes;
  AppendBlackBackground(style, out);
  out += seq::kCursorHome;
  out += seq::kClearScreen;
  if (style.erase_fills_background) return;
  // The clear gave the terminal's own background: paint the margins with
  // black blanks, row by row.
  for (int row = 0; row < rows; ++row) {
    const bool inside_rows = row >= top && row < top + height;
    const auto paint = [&](int from, int to) {
      if (to <= from) return;
      seq::AppendCup(row, from, out);
      out.append(static_cast<std::size_t>(to - from), ' ');
    };
    if (inside_rows) {
      paint(0, std::min(left, columns));
      paint(std::max(0, left + width), columns);
    } else {
      paint(0, columns);
    }
  }
}

void WriteSizeNotice(int columns, int rows, const OutputStyle& style, std::string& out) {
  out += seq::kResetAttributes;
  out += seq::kAsciiCharset;
  // Light grey on black, like the screen it stands for.
  out += seq::kCsi;
  AppendColourParameters(7, false, style, out);
  out += ';';
  AppendColourParameters(0, true, style, out);
  out += seq::kSgrFinal;
  out += seq::kCursorHome;
  out += seq::kClearScreen;
  if (columns <= 0 || rows <= 0) return;

  // The words of the notice, each kept on one line where it fits.
  std::string size;
  seq::AppendNumber(columns, size);
  size += " x ";
  seq::AppendNumber(rows, size);
  const std::string words[] = {"This", "screen", "needs", "a",        "terminal", "of",  "80 x 25;",
                               "this", "one",    "is",    size + ".", "",         "Esc", "leaves."};
  std::string line;
  int row = 0;
  const auto flush = [&] {
    if (row < rows && !line.empty()) {
      seq::AppendCup(row, 0, out);
      out.append(line, 0, static_cast<std::size_t>(columns));
    }
    ++row;
    line.clear();
  };
  for (const std::string& word : words) {
    if (word.empty()) {  // a line of its own from here
      flush();
      continue;
    }
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) {
      flush();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  flush();
}
