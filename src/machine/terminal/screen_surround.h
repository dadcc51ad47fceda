// What the terminal shows around the screen and in its place: black
// margins where the terminal is larger than 80 x 25, and a notice where it
// is too small to show the screen at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/machine.h"
#include "machine/terminal/output_style.h"

// Where erasing does not fill with the current background, the margins are
// painted with blanks in at most this many cells around the middle (a 4K
// screen's in cells of 8 x 16 pixels), whatever size the terminal claims.
inline constexpr int kMaxPaintedColumns = 480;
inline constexpr int kMaxPaintedRows = 135;

// Appends what makes every cell of a `columns` x `rows` terminal black
// outside the rectangle of `width` x `height` cells at (`left`, `top`) and
// leaves the inside erased (where erasing does not fill with the background,
// only within kMaxPaintedColumns x kMaxPaintedRows at the middle); the
// cursor is not known afterwards.
void WriteBlackSurround(int columns, int rows, int left, int top, int width, int height,
                        const OutputStyle& style, std::string& out);

// The fewest rows that show the screen: all of it but its last row, the
// frame's bottom border.
inline constexpr int kShortestView = TextRows - 1;

// Where the program runs, as far as the size notice's way to a larger
// terminal goes.
struct NoticePlace {
  enum class Terminal : std::uint8_t {
    kOther,  // a terminal whose window or font may be changed
    kXterm,  // xterm, which resize -s resizes
    kKitty,  // kitty, whose font size keys give more cells
    kTmux,   // a pane of tmux
  };
  Terminal terminal = Terminal::kOther;
  // Inside tmux, what tmux said: the rows of the status line of this
  // pane's session (0: off; -1: tmux did not say), the panes of its window
  // and whether this one is zoomed to the whole window.
  int tmux_status_rows = -1;
  int tmux_panes = 1;
  bool tmux_zoomed = false;
};

// The tmux format that asks for the facts above, and the facts in its
// answer ("on|2|0" and the like); facts it does not give stay unknown.
inline constexpr char kTmuxNoticeFormat[] = "#{status}|#{window_panes}|#{window_zoomed_flag}";
void NoteTmuxAnswer(std::string_view answer, NoticePlace& place);

// Appends what shows, on a terminal of `columns` x `rows` that is too small
// for the screen, a short notice: the size it needs (80 x 25, or 80 x 24
// without the bottom border), the ways to get it that can help where the
// program runs, and that Esc leaves.  Clears the terminal first; the
// caller invalidates its writers.
void WriteSizeNotice(int columns, int rows, const NoticePlace& place, const OutputStyle& style,
                     std::string& out);
