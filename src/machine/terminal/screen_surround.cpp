#include "machine/terminal/screen_surround.h"

#include <algorithm>
#include <vector>

#include "machine/terminal/terminal_colours.h"
#include "machine/terminal/terminal_sequences.h"
#include "text/messages.h"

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

void NoteTmuxAnswer(std::string_view answer, NoticePlace& place) {
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) {
    answer.remove_suffix(1);
  }
  std::string_view fields[3];
  for (std::string_view& field : fields) {
    const std::size_t bar = std::min(answer.find('|'), answer.size());
    field = answer.substr(0, bar);
    answer.remove_prefix(std::min(bar + 1, answer.size()));
  }
  const auto number = [](std::string_view text) {
    int value = 0;
    if (text.empty() || text.size() > 3) return -1;
    for (const char c : text) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  if (fields[0] == "on") {
    place.tmux_status_rows = 1;
  } else if (fields[0] == "off") {
    place.tmux_status_rows = 0;
  } else if (const int rows = number(fields[0]); rows > 0) {
    place.tmux_status_rows = rows;
  }
  if (const int panes = number(fields[1]); panes > 0) place.tmux_panes = panes;
  place.tmux_zoomed = fields[2] == "1";
}

void WriteSizeNotice(int columns, int rows, const NoticePlace& place, const OutputStyle& style,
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
  if (!style.erase_fills_background) {
    // The clear gave the terminal's own background: black blanks instead,
    // from the top left where the notice stands, within the cells a 4K
    // screen shows whatever size the terminal claims.
    const int paint_columns = std::min(columns, kMaxPaintedColumns);
    for (int row = 0; row < std::min(rows, kMaxPaintedRows); ++row) {
      seq::AppendCup(row, 0, out);
      out.append(static_cast<std::size_t>(paint_columns), ' ');
    }
  }

  // The notice's paragraphs, wrapped at the blanks to the terminal's width;
  // a '~' is a blank that keeps its two words on one line.  What it needs,
  // then the ways there that can help where the program runs.  In the
  // user's language where the terminal takes UTF-8, else in English, which
  // is ASCII.
  const bool narrow = columns < TextColumns, short_ = rows < kShortestView;
  // TRANSLATORS: these three fill "Make the terminal %s" and its like.
  const std::string larger = narrow && short_ ? text::OnScreenOr(style.utf8, "larger")
                             : narrow         ? text::OnScreenOr(style.utf8, "wider")
                                              : text::OnScreenOr(style.utf8, "taller");
  std::string size;
  seq::AppendNumber(columns, size);
  size += "~x~";
  seq::AppendNumber(rows, size);
  std::string way;
  switch (place.terminal) {
    case NoticePlace::Terminal::kXterm:
      way = text::Filled(
          text::OnScreenOr(
              style.utf8,
              "Make the terminal %s, or leave with Esc and type \"resize~-s~25~80\", which xterm "
              "follows."),
          {larger});
      break;
    case NoticePlace::Terminal::kKitty:
      // A window, not a terminal: its own sentences, whose words may agree
      // with it otherwise.
      way = narrow && short_
                ? text::OnScreenOr(style.utf8,
                                   "Make the window larger, or kitty's font smaller with "
                                   "Ctrl+Shift+minus (Ctrl+Shift+Backspace gives it back).")
            : narrow ? text::OnScreenOr(style.utf8,
                                        "Make the window wider, or kitty's font smaller with "
                                        "Ctrl+Shift+minus (Ctrl+Shift+Backspace gives it back).")
                     : text::OnScreenOr(style.utf8,
                                        "Make the window taller, or kitty's font smaller with "
                                        "Ctrl+Shift+minus (Ctrl+Shift+Backspace gives it back).");
      break;
    case NoticePlace::Terminal::kTmux: {
      // tmux fits its window into its smallest client: a larger terminal
      // around tmux always helps; a zoomed pane, where the window has
      // others; the status line's rows, where they are all that is missing.
      std::vector<std::string> ways = {text::Filled(
          text::OnScreenOr(style.utf8, "make the terminal tmux runs in %s"), {larger})};
      if (place.tmux_panes > 1 && !place.tmux_zoomed) {
        ways.push_back(
            text::OnScreenOr(style.utf8, "zoom this pane to the whole window with Ctrl+B~z"));
      }
      if (place.tmux_status_rows > 0 && !narrow && rows + place.tmux_status_rows >= kShortestView) {
        ways.push_back(
            place.tmux_status_rows == 1
                ? text::OnScreenOr(style.utf8,
                                   "give back the row of tmux's status line: \"set~status~off\" "
                                   "at its prompt (Ctrl+B~:)")
                : text::OnScreenOr(style.utf8,
                                   "give back the rows of tmux's status line: \"set~status~off\" "
                                   "at its prompt (Ctrl+B~:)"));
      }
      // TRANSLATORS: the ways to a larger screen inside tmux, one, two or
      // three of them, each a clause that begins in lower case.
      way = ways.size() == 1 ? text::Filled(text::OnScreenOr(style.utf8, "%s."), {ways[0]})
            : ways.size() == 2
                ? text::Filled(text::OnScreenOr(style.utf8, "%s, or %s."), {ways[0], ways[1]})
                : text::Filled(text::OnScreenOr(style.utf8, "%s, %s, or %s."),
                               {ways[0], ways[1], ways[2]});
      if (!way.empty() && way[0] >= 'a' && way[0] <= 'z')
        way[0] = static_cast<char>(way[0] - 'a' + 'A');
      break;
    }
    case NoticePlace::Terminal::kOther:
      way = text::Filled(text::OnScreenOr(style.utf8, "Make the terminal %s, or its font smaller."),
                         {larger});
      break;
  }
  const std::string paragraphs[] = {
      text::Filled(text::OnScreenOr(
                       style.utf8,
                       "This screen needs a terminal of 80~x~25 (80~x~24 shows all but its bottom "
                       "border); this one is %s."),
                   {size}),
      "",
      way,
      "",
      text::OnScreenOr(style.utf8, "Esc leaves."),
  };
  int row = 0;
  // Widths and cuts count characters, which a UTF-8 translation may take
  // more than one byte for.
  const auto width = [](const std::string& line) {
    return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
  };
  const auto put = [&](std::string line) {
    if (row < rows && !line.empty()) {
      std::replace(line.begin(), line.end(), '~', ' ');
      seq::AppendCup(row, 0, out);
      std::size_t end = 0;
      for (int shown = 0; end < line.size(); ++end) {
        if ((static_cast<unsigned char>(line[end]) & 0xC0) != 0x80 && shown++ == columns) break;
      }
      out.append(line, 0, end);
    }
    ++row;
  };
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
      const std::size_t end = std::min(paragraph.find(' ', at), paragraph.size());
      const std::string word = paragraph.substr(at, end - at);
      if (!line.empty() && width(line) + 1 + width(word) > static_cast<std::size_t>(columns)) {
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
