// The graphics writer's choice of method, its placement of the picture
// and its search for what changed.
#include "machine/terminal/graphics_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/terminal/graphics_check.h"

namespace {

using graphics_check::BlackPlane;
using graphics_check::CellsWritten;
using graphics_check::Emulator;
using graphics_check::HalfBlocks;
using graphics_check::Plane;
using graphics_check::ShowsPicture;

TEST(GraphicsWriterTest, MethodFollowsWhatTheTerminalOffers) {
  struct Case {
    bool kitty, sixel, truecolour, tmux;
    GraphicsWriter::Method method;
  };
  using M = GraphicsWriter::Method;
  const Case cases[] = {
      {true, true, true, false, M::kKitty},
      {false, true, true, false, M::kSixel},
      {true, true, true, true, M::kHalfBlocksTrueColour},
      {false, true, false, true, M::kHalfBlocks256},
      {false, false, true, false, M::kHalfBlocksTrueColour},
      {false, false, false, false, M::kHalfBlocks256},
  };
  for (const Case& c : cases) {
    TerminalGraphics t;
    t.kitty = c.kitty;
    t.sixel = c.sixel;
    t.truecolour = c.truecolour;
    t.inside_tmux = c.tmux;
    EXPECT_EQ(GraphicsWriter::MethodFor(t), c.method);
  }
  // The 16 colours: pictures where the terminal offers them, unless the
  // user chose the 16 colours.
  TerminalGraphics t;
  t.colours16 = true;
  EXPECT_EQ(GraphicsWriter::MethodFor(t), M::kHalfBlocks16);
  t.sixel = true;
  EXPECT_EQ(GraphicsWriter::MethodFor(t), M::kSixel);
  t.images = false;
  EXPECT_EQ(GraphicsWriter::MethodFor(t), M::kHalfBlocks16);
}

// Half blocks: a cell is one terminal pixel wide and two high.
TEST(GraphicsWriterTest, HalfBlockPlacementKeepsTheShapeAndCentres) {
  struct Case {
    int columns, rows;
    int column, row, width, height, top, cell_rows;
  };
  const Case cases[] = {
      // 4:3: the width is 4/3 of the height in half-block pixels.
      {80, 25, 7, 0, 66, 49, 0, 25},       {240, 70, 27, 0, 186, 139, 0, 70},
      {100, 25, 17, 0, 66, 49, 0, 25},     {80, 40, 0, 5, 80, 60, 10, 30},
      {320, 100, 27, 0, 266, 199, 0, 100}, {400, 150, 0, 0, 400, 300, 0, 150},
  };
  for (const Case& c : cases) {
    const auto p = GraphicsWriter::PlacementFor(GraphicsWriter::Method::kHalfBlocks256,
                                                HalfBlocks(c.columns, c.rows, false));
    EXPECT_EQ(p.column, c.column) << c.columns << "x" << c.rows;
    EXPECT_EQ(p.row, c.row) << c.columns << "x" << c.rows;
    EXPECT_EQ(p.width, c.width) << c.columns << "x" << c.rows;
    EXPECT_EQ(p.height, c.height) << c.columns << "x" << c.rows;
    EXPECT_EQ(p.top, c.top) << c.columns << "x" << c.rows;
    EXPECT_EQ(p.rows, c.cell_rows) << c.columns << "x" << c.rows;
  }
}

// The writer keeps no copy of the plane, only a hash of each row: a change
// of any single pixel is found wherever it lies in its row, one after the
// other.
TEST(GraphicsWriterTest, EverySinglePixelChangeIsFound) {
  // 320 x 240 half-block pixels: every pixel of the plane shows.
  const TerminalGraphics t = HalfBlocks(320, 120, true);
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  Emulator term(120, 320);
  std::string out;
  writer.Write(plane.data(), t, out);
  term.Feed(out);
  std::uint8_t colour = 1;
  for (const int y : {0, 1, 99, 198, 199}) {
    for (const int x : {0, 7, 8, 159, 312, 319}) {
      plane[y * 320 + x] = colour;
      colour = static_cast<std::uint8_t>(colour % 15 + 1);
      out.clear();
      writer.Write(plane.data(), t, out);
      EXPECT_GT(CellsWritten(out), 0) << x << "," << y;
      term.Feed(out);
      ASSERT_TRUE(ShowsPicture(term, plane, t)) << x << "," << y;
    }
  }
}

// Pixels at offsets 64,000 and above are not displayed.
TEST(GraphicsWriterTest, OffsetsBeyondTheScreenShowNothing) {
  const TerminalGraphics t = HalfBlocks(80, 25, false);
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  plane[64000] = 15;
  plane[65535] = 15;
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");
}

}  // namespace
