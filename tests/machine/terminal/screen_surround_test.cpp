// The notice of a terminal too small for the screen, read back by a
// terminal emulator, and its ways to a larger terminal by where it runs.
#include "machine/terminal/screen_surround.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "machine/terminal/cell_check.h"
#include "support/vterm_decoder.h"

namespace {

using cell_check::kStyles;
using cell_check::Shows;

TEST(ScreenSurroundTest, SizeNoticeFitsTheSmallTerminal) {
  using T = NoticePlace::Terminal;
  const NoticePlace xterm{T::kXterm};
  struct Case {
    int columns, rows;
    NoticePlace place;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {70,
       20,
       xterm,
       {"This screen needs a terminal of 80 x 25 (80 x 24 shows all but its",
        "bottom border); this one is 70 x 20.", "",
        "Make the terminal larger, or leave with Esc and type",
        "\"resize -s 25 80\", which xterm follows.", "", "Esc leaves."}},
      {79,
       40,
       xterm,
       {"This screen needs a terminal of 80 x 25 (80 x 24 shows all but its bottom",
        "border); this one is 79 x 40.", "",
        "Make the terminal wider, or leave with Esc and type \"resize -s 25 80\", which",
        "xterm follows.", "", "Esc leaves."}},
      {24,
       10,
       xterm,
       {"This screen needs a", "terminal of 80 x 25", "(80 x 24 shows all but",
        "its bottom border); this", "one is 24 x 10.", "", "Make the terminal",
        "larger, or leave with", "Esc and type", "\"resize -s 25 80\", which"}},
      {12, 2, xterm, {"This screen", "needs a"}},
  };
  // The line that says how to get a larger terminal, by where the program
  // runs: what cannot help is not offered.
  const struct {
    int columns, rows;
    NoticePlace place;
    std::string way;
  } ways[] = {
      {71,
       20,
       {T::kKitty},
       "Make the window larger, or kitty's font smaller with Ctrl+Shift+minus "
       "(Ctrl+Shift+Backspace gives it back)."},
      {70, 24, {T::kOther}, "Make the terminal wider, or its font smaller."},
      // tmux with its status line, one row short: the row is given back.
      {80,
       23,
       {T::kTmux, 1, 1, false},
       "Make the terminal tmux runs in taller, or give back the row of tmux's status line: "
       "\"set status off\" at its prompt (Ctrl+B :)."},
      // Columns missing: the status line is no help.
      {70, 23, {T::kTmux, 1, 1, false}, "Make the terminal tmux runs in larger."},
      {70, 30, {T::kTmux, 1, 1, false}, "Make the terminal tmux runs in wider."},
      // The status line off, or more rows missing than it has.
      {80, 23, {T::kTmux, 0, 1, false}, "Make the terminal tmux runs in taller."},
      {80, 20, {T::kTmux, 1, 1, false}, "Make the terminal tmux runs in taller."},
      {80,
       22,
       {T::kTmux, 2, 1, false},
       "Make the terminal tmux runs in taller, or give back the rows of tmux's status line: "
       "\"set status off\" at its prompt (Ctrl+B :)."},
      // tmux that did not say.
      {80, 23, {T::kTmux}, "Make the terminal tmux runs in taller."},
      // A pane beside others may be zoomed, unless it is already.
      {40,
       23,
       {T::kTmux, 0, 2, false},
       "Make the terminal tmux runs in larger, or zoom this pane to the whole window with "
       "Ctrl+B z."},
      {40, 23, {T::kTmux, 0, 2, true}, "Make the terminal tmux runs in larger."},
      {80,
       23,
       {T::kTmux, 1, 3, false},
       "Make the terminal tmux runs in taller, zoom this pane to the whole window with Ctrl+B "
       "z, or give back the row of tmux's status line: \"set status off\" at its prompt "
       "(Ctrl+B :)."},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    std::string out;
    WriteSizeNotice(w.columns, w.rows, w.place, kStyles[0], out);
    VtermDecoder terminal(w.columns, w.rows);
    terminal.Feed(out);
    // The second paragraph, its lines joined.
    std::string text;
    int paragraph = 0;
    for (int row = 0; row < w.rows && paragraph < 2; ++row) {
      std::string line = terminal.RowText(row);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (line.empty()) {
        ++paragraph;
      } else if (paragraph == 1) {
        text += (text.empty() ? "" : " ") + line;
      }
    }
    EXPECT_EQ(text, w.way);
  }
  // What tmux answers to the notice's question.
  const struct {
    const char* answer;
    int status_rows, panes;
    bool zoomed;
  } answers[] = {
      {"on|1|0\n", 1, 1, false}, {"off|3|1\n", 0, 3, true},    {"2|2|0\n", 2, 2, false},
      {"\n", -1, 1, false},      {"what|x|y\n", -1, 1, false},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer);
    NoticePlace place{T::kTmux};
    NoteTmuxAnswer(a.answer, place);
    EXPECT_EQ(place.tmux_status_rows, a.status_rows);
    EXPECT_EQ(place.tmux_panes, a.panes);
    EXPECT_EQ(place.tmux_zoomed, a.zoomed);
  }
  for (const Case& c : cases) {
    for (const OutputStyle& style : kStyles) {
      std::string out;
      WriteSizeNotice(c.columns, c.rows, c.place, style, out);
      EXPECT_EQ(StrayControlIn(out, style.utf8), "");
      VtermDecoder terminal(c.columns, c.rows, style.utf8);
      if (!style.erase_fills_background) terminal.FillErasesWithDefault();
      terminal.Feed("\x1b[31;42mold picture");
      terminal.Feed(out);
      std::string want;
      for (int row = 0; row < c.rows; ++row) {
        std::string line = row < static_cast<int>(c.lines.size()) ? c.lines[row] : "";
        line.resize(static_cast<std::size_t>(c.columns), ' ');
        want += (row ? "\n" : "") + line;
      }
      EXPECT_EQ(terminal.Text(), want) << c.columns << " x " << c.rows;
      // The whole terminal in explicit colours, light grey on black, also
      // where erases give the terminal's own colours.
      for (int row = 0; row < c.rows; ++row) {
        const std::size_t length = row < static_cast<int>(c.lines.size()) ? c.lines[row].size() : 0;
        if (length < static_cast<std::size_t>(c.columns)) {
          EXPECT_TRUE(Shows(terminal.CellAt(row, c.columns - 1), ' ', 0x07, style)) << row;
        }
      }
    }
  }
}

// Under an Italian locale the notice is Italian where the terminal takes
// UTF-8, and English (plain ASCII) where it does not; its lines are cut to
// the width by characters, not bytes.
// A caller may claim any size: the notice's black blanks stay within the
// cells of a 4K screen, as the margins around the text screen do.
TEST(ScreenSurroundTest, SizeNoticeIsBoundedByWhatATerminalClaims) {
  const NoticePlace xterm{NoticePlace::Terminal::kXterm};
  constexpr std::size_t kPainted = std::size_t{kMaxPaintedColumns} * kMaxPaintedRows;
  const struct {
    int columns, rows;
  } sizes[] = {{42, 65535}, {79, 65535}, {65535, 20}, {65535, 23}};
  for (const auto& size : sizes) {
    for (OutputStyle style : kStyles) {
      style.erase_fills_background = false;
      std::string out;
      WriteSizeNotice(size.columns, size.rows, xterm, style, out);
      EXPECT_LE(out.size(), kPainted + 16 * 1024) << size.columns << " x " << size.rows;
    }
  }
}

TEST(ScreenSurroundTest, TheNoticeSpeaksTheUsersLanguageWhereTheTerminalTakesUtf8) {
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    ::unsetenv(name);
  }
  ::setenv("LANG", "it_IT.UTF-8", 1);
  const NoticePlace xterm{NoticePlace::Terminal::kXterm};
  for (const OutputStyle& style : kStyles) {
    std::string out;
    WriteSizeNotice(70, 20, xterm, style, out);
    VtermDecoder terminal(70, 20, style.utf8);
    terminal.Feed(out);
    const std::string text = terminal.Text();
    if (style.utf8) {
      EXPECT_NE(text.find("Questo schermo vuole un terminale di 80 x 25"), std::string::npos)
          << text;
      EXPECT_NE(text.find("Rendi il terminale più grande"), std::string::npos) << text;
      EXPECT_NE(text.find("Esc esce."), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find("This screen needs a terminal of 80 x 25"), std::string::npos) << text;
    }
  }
  // A line of 18 characters, 19 bytes with the two of "ù", is not cut at
  // a 19-column terminal.
  std::string out;
  WriteSizeNotice(19, 20, xterm, kStyles[0], out);
  VtermDecoder narrow(19, 20, true);
  narrow.Feed(out);
  EXPECT_NE(narrow.Text().find("\npiù grande, o esci \n"), std::string::npos) << narrow.Text();
  for (const Saved& s : saved) {
    if (s.value) {
      ::setenv(s.name.c_str(), s.value->c_str(), 1);
    } else {
      ::unsetenv(s.name.c_str());
    }
  }
}

}  // namespace
