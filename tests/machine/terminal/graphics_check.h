// What the tests of the graphics writer share: planes to draw on, a
// terminal emulator to play its output into, and what a half-block picture
// should show.
#pragma once

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/terminal_colours.h"

namespace graphics_check {

using Plane = std::vector<std::uint8_t>;

inline Plane BlackPlane() { return Plane(65536, 0); }

inline void Fill(Plane& plane, int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) plane[y * 320 + x] = colour;
  }
}

inline TerminalGraphics HalfBlocks(int columns, int rows, bool truecolour, bool colours16 = false) {
  TerminalGraphics t;
  t.columns = columns;
  t.rows = rows;
  t.truecolour = truecolour;
  t.colours16 = colours16;
  return t;
}

inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// A terminal emulator that the writer's output is played into.
class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    Feed("\x1b[?7l");  // autowrap off, as the front end sets it
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

inline Rgb RgbOf(const VTermColor& colour) {
  EXPECT_TRUE(VTERM_COLOR_IS_RGB(&colour));
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

// The picture the writer should show at placement `p`: each pixel takes the
// colour most of its block's non-black pixels have, black where all are.
inline std::vector<std::uint8_t> ExpectedCanvas(const Plane& plane,
                                                const GraphicsWriter::Placement& p) {
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(p.width) * p.height);
  for (int ty = 0; ty < p.height; ++ty) {
    const int y0 = ty * 200 / p.height, y1 = std::max(y0 + 1, (ty + 1) * 200 / p.height);
    for (int tx = 0; tx < p.width; ++tx) {
      const int x0 = tx * 320 / p.width, x1 = std::max(x0 + 1, (tx + 1) * 320 / p.width);
      std::map<int, int> counts;
      int best = 0, best_count = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const int c = plane[y * 320 + x];
          if (c != 0 && ++counts[c] > best_count) best = c, best_count = counts[c];
        }
      }
      canvas[static_cast<std::size_t>(ty) * p.width + tx] = static_cast<std::uint8_t>(best);
    }
  }
  return canvas;
}

// The upper and lower colours a half-block cell shows: U+2580, U+2584,
// U+2588 or a blank (or a cell nothing was written to: its background).
struct Halves {
  VTermColor upper, lower;
};
inline Halves HalvesOf(const VTermScreenCell& cell) {
  switch (cell.chars[0]) {
    case 0x2580:
      return {cell.fg, cell.bg};
    case 0x2584:
      return {cell.bg, cell.fg};
    case 0x2588:
      return {cell.fg, cell.fg};
    default:
      EXPECT_TRUE(cell.chars[0] == 0 || cell.chars[0] == ' ') << cell.chars[0];
      return {cell.bg, cell.bg};
  }
}

inline bool SameColour(const VTermColor& shown, std::uint8_t index, GraphicsWriter::Method method) {
  if (method == GraphicsWriter::Method::kHalfBlocksTrueColour) {
    return VTERM_COLOR_IS_RGB(&shown) &&
           Rgb{shown.rgb.red, shown.rgb.green, shown.rgb.blue} == DefaultPaletteColour(index);
  }
  if (method == GraphicsWriter::Method::kHalfBlocks16) {
    // The terminal's 16 colours in their own order: bright ones from 8.
    const std::uint8_t colour = NearestTextColour(index);
    return VTERM_COLOR_IS_INDEXED(&shown) &&
           shown.indexed.idx == kVgaToAnsi[colour & 7] + (colour & 8);
  }
  return VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx == NearestXtermColour(index);
}

// Whether the emulator shows `plane` as the writer should on `t`: the
// picture in its place, black around it.
inline ::testing::AssertionResult ShowsPicture(const Emulator& term, const Plane& plane,
                                               const TerminalGraphics& t) {
  const auto method = GraphicsWriter::MethodFor(t);
  const auto p = GraphicsWriter::PlacementFor(method, t);
  const std::vector<std::uint8_t> canvas = ExpectedCanvas(plane, p);
  for (int row = 0; row < t.rows; ++row) {
    for (int column = 0; column < t.columns; ++column) {
      std::uint8_t want[2] = {0, 0};
      for (int half = 0; half < 2; ++half) {
        const int y = row * 2 + half - p.top, x = column - p.column;
        if (y >= 0 && y < p.height && x >= 0 && x < p.width) {
          want[half] = canvas[static_cast<std::size_t>(y) * p.width + x];
        }
      }
      const Halves shown = HalvesOf(term.CellAt(row, column));
      if (!SameColour(shown.upper, want[0], method) || !SameColour(shown.lower, want[1], method)) {
        return ::testing::AssertionFailure() << "cell " << row << "," << column << " should show "
                                             << int{want[0]} << "/" << int{want[1]};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The cells a half-block write painted.
inline int CellsWritten(const std::string& out) {
  return Count(out, "\xE2\x96\x80") + Count(out, "\xE2\x96\x84") + Count(out, "\xE2\x96\x88") +
         Count(out, " ");
}

// The cells of the half-block picture of `plane` on `t` that show anything
// but black.
inline int NonBlackCells(const Plane& plane, const TerminalGraphics& t) {
  const auto method = t.truecolour ? GraphicsWriter::Method::kHalfBlocksTrueColour
                                   : GraphicsWriter::Method::kHalfBlocks256;
  const auto p = GraphicsWriter::PlacementFor(method, t);
  const std::vector<std::uint8_t> canvas = ExpectedCanvas(plane, p);
  int cells = 0;
  for (int row = 0; row < t.rows; ++row) {
    for (int column = p.column; column < p.column + p.width; ++column) {
      bool shown = false;
      for (int half = 0; half < 2; ++half) {
        const int y = row * 2 + half - p.top;
        if (y >= 0 && y < p.height) {
          shown = shown || canvas[static_cast<std::size_t>(y) * p.width + column - p.column] != 0;
        }
      }
      cells += shown ? 1 : 0;
    }
  }
  return cells;
}

}  // namespace graphics_check
