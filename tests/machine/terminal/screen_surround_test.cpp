// The notice of a terminal too small for the screen, read back by a
// terminal emulator.
#include "machine/terminal/screen_surround.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/terminal/cell_check.h"
#include "support/vterm_decoder.h"

namespace {

using cell_check::kStyles;
using cell_check::Shows;

TEST(ScreenSurroundTest, SizeNoticeFitsTheSmallTerminal) {
  struct Case {
    int columns, rows;
    bool inside_tmux;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {70,
       20,
       false,
       {"This screen needs a terminal of 80 x 25 (80 x 24 shows all but its",
        "bottom border); this one is 70 x 20.", "",
        "Make the terminal larger, or in xterm leave with Esc and type", "\"resize -s 25 80\".", "",
        "Esc leaves."}},
      {80,
       23,
       true,
       {"This screen needs a terminal of 80 x 25 (80 x 24 shows all but its bottom",
        "border); this one is 80 x 23.", "",
        "Make the terminal taller, or give back the row of tmux's status line:",
        "\"set status off\" at its prompt (Ctrl+B :).", "", "Esc leaves."}},
      {79,
       40,
       false,
       {"This screen needs a terminal of 80 x 25 (80 x 24 shows all but its bottom",
        "border); this one is 79 x 40.", "",
        "Make the terminal wider, or in xterm leave with Esc and type \"resize -s 25 "
        "80\".",
        "", "Esc leaves."}},
      {24,
       10,
       false,
       {"This screen needs a", "terminal of 80 x 25", "(80 x 24 shows all but",
        "its bottom border); this", "one is 24 x 10.", "", "Make the terminal",
        "larger, or in xterm", "leave with Esc and type", "\"resize -s 25 80\"."}},
      {12, 2, false, {"This screen", "needs a"}},
  };
  for (const Case& c : cases) {
    for (const OutputStyle& style : kStyles) {
      std::string out;
      WriteSizeNotice(c.columns, c.rows, c.inside_tmux, style, out);
      EXPECT_EQ(StrayControlIn(out, style.utf8), "");
      VtermDecoder terminal(c.columns, c.rows, style.utf8);
      terminal.Feed("\x1b[31;42mold picture");
      terminal.Feed(out);
      std::string want;
      for (int row = 0; row < c.rows; ++row) {
        std::string line = row < static_cast<int>(c.lines.size()) ? c.lines[row] : "";
        line.resize(static_cast<std::size_t>(c.columns), ' ');
        want += (row ? "\n" : "") + line;
      }
      EXPECT_EQ(terminal.Text(), want) << c.columns << " x " << c.rows;
      // The whole terminal in explicit colours, light grey on black.
      EXPECT_TRUE(Shows(terminal.CellAt(c.rows - 1, c.columns - 1), ' ', 0x07, style));
    }
  }
}

}  // namespace
