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
  // black blanks, row by row, as far as kMaxPaintedColumns x kMaxPaintedRows
  // around the middle; what lies beyond stays as the clear left it.
  const int paint_columns = std::min(columns, kMaxPaintedColumns);
  const int paint_rows = std::min(rows, kMaxPaintedRows);
  const int first_column = (columns - paint_columns) / 2, first_row = (rows - paint_rows) / 2;
  for (int row = first_row; row < first_row + paint_rows; ++row) {
    const bool inside_rows = row >= top && row < top + height;
    const auto paint = [&](int from, int to) {
      if (to <= from) return;
      seq::AppendCup(row, from, out);
      out.append(static_cast<std::size_t>(to - from), ' ');
    };
    const int end_column = first_column + paint_columns;
    if (inside_rows) {
      paint(first_column, std::min(left, end_column));
      paint(std::max(first_column, left + width), end_column);
    } else {
      paint(first_column, end_column);
    }
  }
}

void WriteSizeNotice(int columns, int rows, bool inside_tmux, const OutputStyle& style,
                     std::string& out) {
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

  // The notice's paragraphs, wrapped at the blanks to the terminal's width;
  // a '~' is a blank that keeps its two words on one line.  What it needs,
  // then how to get there: outside tmux xterm's resize, inside it the row
  // of tmux's status line given back.
  const bool narrow = columns < TextColumns, short_ = rows < kShortestView;
  const std::string larger = narrow && short_ ? "larger" : narrow ? "wider" : "taller";
  std::string size;
  seq::AppendNumber(columns, size);
  size += "~x~";
  seq::AppendNumber(rows, size);
  const std::string paragraphs[] = {
      "This screen needs a terminal of 80~x~25 (80~x~24 shows all but its bottom border); "
      "this one is " +
          size + ".",
      "",
      "Make the terminal " + larger +
          (inside_tmux ? ", or give back the row of tmux's status line: \"set~status~off\" at "
                         "its prompt (Ctrl+B~:)."
                       : ", or in xterm leave with Esc and type \"resize~-s~25~80\"."),
      "",
      "Esc leaves.",
  };
  int row = 0;
  const auto put = [&](std::string line) {
    if (row < rows && !line.empty()) {
      std::replace(line.begin(), line.end(), '~', ' ');
      seq::AppendCup(row, 0, out);
      out.append(line, 0, static_cast<std::size_t>(columns));
    }
    ++row;
  };
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
      const std::size_t end = std::min(paragraph.find(' ', at), paragraph.size());
      const std::string word = paragraph.substr(at, end - at);
      if (!line.empty() && line.size() + 1 + word.size() > static_cast<std::size_t>(columns)) {
        put(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
      at = end + 1;
    }
    put(line);
  }
}
