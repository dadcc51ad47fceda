#include "machine/terminal/graphics_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "machine/terminal/terminal_colours.h"
#include "support/vterm_decoder.h"

namespace {

using Plane = std::vector<std::uint8_t>;

Plane BlackPlane() { return Plane(65536, 0); }

void Fill(Plane& plane, int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) plane[y * 320 + x] = colour;
  }
}

TerminalGraphics HalfBlocks(int columns, int rows, bool truecolour, bool colours16 = false) {
  TerminalGraphics t;
  t.columns = columns;
  t.rows = rows;
  t.truecolour = truecolour;
  t.colours16 = colours16;
  return t;
}

int Count(const std::string& text, const std::string& what) {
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

Rgb RgbOf(const VTermColor& colour) {
  EXPECT_TRUE(VTERM_COLOR_IS_RGB(&colour));
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

TEST(PaletteTest, DefaultPaletteOfMode13h) {
  struct Case {
    int index;
    Rgb rgb;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},       {1, {0, 0, 170}},      {6, {170, 85, 0}},     {7, {170, 170, 170}},
      {8, {85, 85, 85}},    {14, {255, 255, 85}},  {15, {255, 255, 255}}, {16, {0, 0, 0}},
      {23, {97, 97, 97}},   {31, {255, 255, 255}}, {32, {0, 0, 255}},     {36, {255, 0, 255}},
      {40, {255, 0, 0}},    {44, {255, 255, 0}},   {48, {0, 255, 0}},     {52, {0, 255, 255}},
      {55, {0, 65, 255}},   {56, {125, 125, 255}}, {80, {182, 182, 255}}, {104, {0, 0, 113}},
      {128, {57, 57, 113}}, {152, {81, 81, 113}},  {176, {0, 0, 65}},     {200, {32, 32, 65}},
      {224, {45, 45, 65}},  {247, {45, 49, 65}},   {248, {0, 0, 0}},      {255, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultPaletteColour(c.index), c.rgb) << c.index;
}

TEST(PaletteTest, NearestXtermColoursComeFromTheCubeAndGreys) {
  EXPECT_EQ(NearestXtermColour(0), 16);    // black
  EXPECT_EQ(NearestXtermColour(15), 231);  // white
  EXPECT_EQ(NearestXtermColour(4), 124);   // (170, 0, 0) -> (175, 0, 0)
  EXPECT_EQ(NearestXtermColour(40), 196);  // pure red
  for (int i = 0; i < 256; ++i) EXPECT_GE(NearestXtermColour(i), 16) << i;
}

TEST(PaletteTest, NearestTextColoursKeepWhatIsNotBlackVisible) {
  for (int c = 0; c < 16; ++c) EXPECT_EQ(NearestTextColour(c), c);
  struct Case {
    int index, colour;
  };
  const Case cases[] = {
      {16, 0},   // the greys' black
      {17, 8},   // the darkest grey is not black
      {31, 15},  // the greys' white
      {40, 4},   // pure red: red, nearer than light red
      {44, 14},  // pure yellow
      {104, 1},  // the medium ring's blue
      {176, 1},  // the dark ring's blue, dim as it is
      {248, 0},  // the blacks at the end
  };
  for (const Case& c : cases) EXPECT_EQ(NearestTextColour(c.index), c.colour) << c.index;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(NearestTextColour(i) == 0, DefaultPaletteColour(i) == Rgb{}) << i;
  }
}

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
      {80, 25, 7, 0, 66, 49, 0, 25},
      {240, 70, 27, 0, 186, 139, 0, 70},
      {100, 25, 17, 0, 66, 49, 0, 25},
      {80, 40, 0, 5, 80, 60, 10, 30},
      {320, 100, 27, 0, 266, 199, 0, 100},
      // Sizes a caller may claim: the picture covers at most 480 x 135
      // cells, at the middle of the terminal.
      {0, 0, 0, 0, 0, 0, 0, 0},
      {1, 1, 0, 0, 1, 0, 1, 1},
      {80, 24, 8, 0, 64, 48, 0, 24},
      {480, 135, 60, 0, 360, 270, 0, 135},
      {481, 136, 60, 0, 360, 270, 0, 135},
      {400, 150, 20, 7, 360, 270, 14, 135},
      {4000, 4000, 1820, 1932, 360, 270, 3864, 135},
      {65535, 65535, 32587, 32700, 360, 270, 65400, 135},
      {65535, 1, 32766, 0, 2, 1, 0, 1},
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

// Whatever size a terminal claims, in cells and in pixels, the picture of
// every method lies inside it, centred, in at most 480 x 135 cells and a 4K
// screen's pixels, and a whole picture at that size costs what it costs at
// 480 x 135.
TEST(GraphicsWriterTest, PictureCostIsBoundedWhateverSizeTheTerminalClaims) {
  using Method = GraphicsWriter::Method;
  struct Size {
    int columns, rows;
  };
  const Size sizes[] = {{0, 0},     {1, 1},       {80, 24},       {480, 135},
                        {481, 136}, {4000, 4000}, {65535, 65535}, {65535, 1}};
  struct Cell {
    int width, height;
  };
  const Cell cells[] = {{0, 0}, {8, 16}, {256, 512}, {257, 16}, {65535, 65535}};
  for (const Method method : {Method::kKitty, Method::kSixel, Method::kHalfBlocks256}) {
    for (const Size size : sizes) {
      for (const Cell cell : cells) {
        TerminalGraphics t = HalfBlocks(size.columns, size.rows, false);
        t.cell_width_px = cell.width;
        t.cell_height_px = cell.height;
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(method) << " " << size.columns << "x" << size.rows
                     << " cell " << cell.width << "x" << cell.height);
        const auto p = GraphicsWriter::PlacementFor(method, t);
        EXPECT_LE(p.columns, GraphicsWriter::kMaxPictureColumns);
        EXPECT_LE(p.rows, GraphicsWriter::kMaxPictureRows);
        EXPECT_LE(static_cast<long>(p.width) * p.height, 3840L * 2160);
        EXPECT_GE(p.column, 0);
        EXPECT_GE(p.row, 0);
        if (size.columns >= 1 && size.rows >= 1) {
          EXPECT_LE(p.column + p.columns, size.columns);
          EXPECT_LE(p.row + p.rows, size.rows);
        }
        // Centred where the terminal is larger than the most a picture
        // covers (sixel without a cell size goes at the top left).
        const bool placed = method != Method::kSixel || (cell.width > 0 && cell.width <= 256);
        if (placed && size.columns > 480) {
          EXPECT_LE(std::abs(2 * p.column + p.columns - size.columns), 2 + 2 * 480 / 8);
        }
      }
    }
  }
  // A whole picture in half blocks at 65535 x 65535: the bytes of one at
  // 480 x 135 and its moves.
  Plane plane(65536, 0);
  for (int i = 0; i < 64000; i += 7) plane[i] = static_cast<std::uint8_t>(i % 255 + 1);
  std::string small, large;
  GraphicsWriter small_writer, large_writer;
  small_writer.Write(plane.data(), HalfBlocks(480, 135, true), small);
  large_writer.Write(plane.data(), HalfBlocks(65535, 65535, true), large);
  EXPECT_LT(large.size(), small.size() * 11 / 10);
}

// The picture the writer should show at placement `p`: each pixel takes the
// colour most of its block's non-black pixels have, black where all are.
std::vector<std::uint8_t> ExpectedCanvas(const Plane& plane, const GraphicsWriter::Placement& p) {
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
Halves HalvesOf(const VTermScreenCell& cell) {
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

bool SameColour(const VTermColor& shown, std::uint8_t index, GraphicsWriter::Method method) {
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
::testing::AssertionResult ShowsPicture(const Emulator& term, const Plane& plane,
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
int CellsWritten(const std::string& out) {
  return Count(out, "\xE2\x96\x80") + Count(out, "\xE2\x96\x84") + Count(out, "\xE2\x96\x88") +
         Count(out, " ");
}

// The cells of the half-block picture of `plane` on `t` that show anything
// but black.
int NonBlackCells(const Plane& plane, const TerminalGraphics& t) {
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

// A picture of one-pixel lines like the intro's, decoded by a terminal
// emulator: each terminal pixel shows the colour most of its block's
// non-black pixels have, and the cells around the picture are black.
TEST(GraphicsWriterTest, HalfBlocksDecodeToTheScaledPicture) {
  Plane plane = BlackPlane();
  for (int i = 0; i < 200; ++i) plane[i * 320 + i] = static_cast<std::uint8_t>(32 + i % 200);
  Fill(plane, 50, 90, 244, 95, 15);
  Fill(plane, 0, 0, 4, 4, 40);
  Fill(plane, 0, 5, 4, 8, 9);
  plane[4 * 320 + 2] = 12;
  Fill(plane, 200, 150, 260, 190, 1);  // a filled area: blanks and full blocks
  for (const int colours : {24, 256, 16}) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{120, 50}, std::pair{90, 25}}) {
      SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows) + " in " +
                   std::to_string(colours));
      GraphicsWriter writer;
      std::string out;
      const TerminalGraphics t = HalfBlocks(columns, rows, colours == 24, colours == 16);
      writer.Write(plane.data(), t, out);
      Emulator term(rows, columns);
      term.Feed(out);
      ASSERT_TRUE(ShowsPicture(term, plane, t));
      // Changes go out as changed cells only and decode again.
      Fill(plane, 100, 100, 140, 120, 44);
      plane[10 * 320 + 300] = 14;
      out.clear();
      writer.Write(plane.data(), t, out);
      term.Feed(out);
      ASSERT_TRUE(ShowsPicture(term, plane, t));
      Fill(plane, 100, 100, 140, 120, 0);
      plane[10 * 320 + 300] = 0;
    }
  }
}

// Where two halves share colours with the cell before, the glyph that needs
// no new colours is used: fewer colour codes than upper half blocks alone.
TEST(GraphicsWriterTest, HalfBlocksChooseTheGlyphThatNeedsFewestColours) {
  Plane plane = BlackPlane();
  // Stripes of two colours in alternating order, and filled areas.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      plane[y * 320 + x] = static_cast<std::uint8_t>(((y / 4) + (x / 40)) % 2 ? 9 : 14);
    }
  }
  const TerminalGraphics t = HalfBlocks(80, 25, true);
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  Emulator term(25, 80);
  term.Feed(out);
  EXPECT_TRUE(ShowsPicture(term, plane, t));
  EXPECT_GT(Count(out, "\xE2\x96\x84") + Count(out, "\xE2\x96\x88") + Count(out, " "), 0);
  EXPECT_LT(Count(out, "\x1b["), 200);  // one colour change every few cells at most
}

// In the 16 colours every palette colour goes out as one of them, and only
// the bright colours of cells that hold two of them are backgrounds, so that
// the Linux console, which shows bright backgrounds dim, shows the rest
// right; a dim foreground after a bright one never stays bright there.
TEST(GraphicsWriterTest, HalfBlocksIn16ColoursSendOnlyThoseColours) {
  Plane plane = BlackPlane();
  // Every colour of the palette in bands and dots over each other and over
  // black, as the intro's outlines are.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if ((x / 5 + y / 3) % 3 != 0)
        plane[y * 320 + x] = static_cast<std::uint8_t>((x + y * 7) % 256);
    }
  }
  for (const bool utf8 : {true, false}) {
    TerminalGraphics t = HalfBlocks(80, 24, false, true);
    t.utf8 = utf8;
    t.bright_means_bold = true;  // the Linux console
    GraphicsWriter writer;
    std::string out;
    writer.Write(plane.data(), t, out);
    Fill(plane, 40, 40, 200, 120, 15);
    writer.Write(plane.data(), t, out);
    EXPECT_EQ(SgrOutsideTheSixteenColours(out), "") << utf8;
    if (!utf8) continue;
    Emulator term(24, 80);
    term.Feed(out);
    EXPECT_TRUE(ShowsPicture(term, plane, t));
    for (int row = 0; row < 24; ++row) {
      for (int column = 0; column < 80; ++column) {
        const VTermScreenCell cell = term.CellAt(row, column);
        // A full block shows no background.
        if (cell.chars[0] == 0 || cell.chars[0] == 0x2588 || !VTERM_COLOR_IS_INDEXED(&cell.bg)) {
          continue;
        }
        const bool bright_background = cell.bg.indexed.idx >= 8;
        const bool bright_foreground = VTERM_COLOR_IS_INDEXED(&cell.fg) && cell.fg.indexed.idx >= 8;
        const bool two_colours = cell.chars[0] == 0x2580 || cell.chars[0] == 0x2584;
        EXPECT_FALSE(bright_background && !(two_colours && bright_foreground))
            << row << "," << column << ": U+" << std::hex << cell.chars[0] << " on "
            << int{cell.bg.indexed.idx};
      }
    }
  }
}

TEST(GraphicsWriterTest, HalfBlocksAt240x70LeaveBlackBarsBesideThePicture) {
  Plane plane = BlackPlane();
  Fill(plane, 0, 0, 320, 200, 1);  // all blue
  GraphicsWriter writer;
  std::string out;
  const TerminalGraphics t = HalfBlocks(240, 70, true);
  writer.Write(plane.data(), t, out);
  Emulator term(70, 240);
  term.Feed(out);
  EXPECT_TRUE(ShowsPicture(term, plane, t));
  const Rgb blue = DefaultPaletteColour(1);
  EXPECT_EQ(RgbOf(HalvesOf(term.CellAt(0, 27)).upper), blue);
  EXPECT_EQ(RgbOf(HalvesOf(term.CellAt(69, 212)).upper), blue);
  EXPECT_EQ(RgbOf(HalvesOf(term.CellAt(69, 212)).lower), Rgb{});  // 139 rows of pixels
  EXPECT_EQ(term.CellAt(35, 26).chars[0], 0u);  // left bar: untouched, cleared cells
  EXPECT_EQ(RgbOf(term.CellAt(35, 26).bg), Rgb{});
  EXPECT_EQ(term.CellAt(35, 213).chars[0], 0u);
  EXPECT_EQ(CellsWritten(out), 186 * 70);
}

// Only cells that changed are written, each where it belongs.
TEST(GraphicsWriterTest, HalfBlocksWriteOnlyChangedCells) {
  const TerminalGraphics t = HalfBlocks(80, 25, true);
  Plane plane = BlackPlane();
  Fill(plane, 100, 100, 140, 120, 44);
  GraphicsWriter writer;
  Emulator term(25, 80);
  std::string out;
  writer.Write(plane.data(), t, out);
  term.Feed(out);
  // The first picture on a terminal cleared black: its cells that are not
  // black.
  EXPECT_TRUE(ShowsPicture(term, plane, t));
  EXPECT_EQ(CellsWritten(out), NonBlackCells(plane, t));
  EXPECT_GT(NonBlackCells(plane, t), 0);

  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");  // nothing changed

  // A pixel that does not change the colour of its block writes nothing.
  plane[101 * 320 + 101] = 3;
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(CellsWritten(out), 0);

  // Two pixels far apart: two cells.
  plane[10 * 320 + 300] = 14;
  plane[199 * 320 + 0] = 13;
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(CellsWritten(out), 2);
  term.Feed(out);
  EXPECT_TRUE(ShowsPicture(term, plane, t));
  EXPECT_LT(out.size(), 100u);  // two cursor moves, two colour pairs, two cells

  // After Invalidate, or a new terminal size, all that is not black again,
  // on a terminal cleared black.
  writer.Invalidate();
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(CellsWritten(out), NonBlackCells(plane, t));
  Emulator again(25, 80);
  again.Feed("\x1b[41mleft over");
  again.Feed(out);
  EXPECT_TRUE(ShowsPicture(again, plane, t));
  out.clear();
  const TerminalGraphics larger = HalfBlocks(100, 30, true);
  writer.Write(plane.data(), larger, out);
  EXPECT_EQ(CellsWritten(out), NonBlackCells(plane, larger));
  Emulator resized(30, 100);
  resized.Feed(out);
  EXPECT_TRUE(ShowsPicture(resized, plane, larger));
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

// Without UTF-8 every byte is plain ASCII: blanks in the colour of the
// upper pixel, or of the lower one where the upper is black.
TEST(GraphicsWriterTest, HalfBlocksWithoutUtf8AreColouredBlanks) {
  Plane plane = BlackPlane();
  Fill(plane, 0, 0, 4, 4, 14);        // cell (0, 7): upper yellow
  Fill(plane, 0, 4, 4, 8, 9);         //              lower blue
  Fill(plane, 10, 4, 15, 8, 12);      // cell (0, 9): lower red only
  Fill(plane, 0, 196, 320, 200, 10);  // the last row: lower halves green
  TerminalGraphics t = HalfBlocks(80, 25, true);
  t.utf8 = false;
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
  Emulator term(25, 80);
  term.Feed(out);
  EXPECT_EQ(term.CellAt(0, 7).chars[0], static_cast<std::uint32_t>(' '));
  EXPECT_EQ(RgbOf(term.CellAt(0, 7).bg), DefaultPaletteColour(14));
  EXPECT_EQ(RgbOf(term.CellAt(0, 8).bg), DefaultPaletteColour(0));
  EXPECT_EQ(RgbOf(term.CellAt(0, 9).bg), DefaultPaletteColour(12));
  EXPECT_EQ(RgbOf(term.CellAt(24, 40).bg), DefaultPaletteColour(10));

  // A change writes the changed cell only.
  Fill(plane, 0, 0, 4, 4, 0);
  out.clear();
  writer.Write(plane.data(), t, out);
  term.Feed(out);
  EXPECT_EQ(RgbOf(term.CellAt(0, 7).bg), DefaultPaletteColour(9));
  EXPECT_LT(out.size(), 40u);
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

std::vector<std::uint8_t> Base64Decode(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+')
      v = 62;
    else if (ch == '/')
      v = 63;
    else if (ch == '=')
      break;
    else {
      ADD_FAILURE() << "not base64: " << static_cast<int>(ch);
      return {};
    }
    bits = bits << 6 | v;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return bytes;
}

// The transmissions of kitty graphics in `out`: each one's control keys
// (of its first chunk) and its payload, base64-decoded and unpacked.
struct KittyTransmission {
  std::string control;
  std::vector<std::uint8_t> pixels;
};

std::vector<KittyTransmission> DecodeKitty(const std::string& out) {
  std::vector<KittyTransmission> found;
  std::string payload;
  bool open = false;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
       at = out.find("\x1b_G", at + 1)) {
    const std::size_t semicolon = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    EXPECT_NE(end, std::string::npos);
    EXPECT_LT(semicolon, end);
    if (end == std::string::npos || semicolon > end) return found;
    const std::string control = out.substr(at + 3, semicolon - at - 3);
    const std::string chunk = out.substr(semicolon + 1, end - semicolon - 1);
    EXPECT_LE(chunk.size(), 4096u);
    if (!open) {
      found.push_back({control, {}});
      payload.clear();
    } else {
      EXPECT_TRUE(control == "m=1" || control == "m=0") << control;
    }
    payload += chunk;
    open = control.size() >= 3 && control.substr(control.size() - 3) == "m=1";
    if (open) {
      EXPECT_EQ(chunk.size() % 4, 0u);
    } else {
      const std::vector<std::uint8_t> packed = Base64Decode(payload);
      std::vector<std::uint8_t> pixels(320 * 200 * 4 + 1);
      uLongf size = pixels.size();
      EXPECT_EQ(uncompress(pixels.data(), &size, packed.data(), packed.size()), Z_OK);
      pixels.resize(size);
      found.back().pixels = std::move(pixels);
    }
  }
  EXPECT_FALSE(open) << "a transmission is not ended";
  return found;
}

// Kitty: APC sequences with control keys and chunks of at most 4096 base64
// characters, all but the last marked m=1; the first picture whole as
// zlib-packed 24-bit RGB, then only the rectangle that changed, as an edit.
TEST(GraphicsWriterTest, KittyImagesAreWellFormed) {
  TerminalGraphics t;
  t.kitty = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  plane[3 * 320 + 5] = 9;
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  // 800 x 500 pixels of cells: the 4:3 picture is 666 x 499 pixels, 67 x 25
  // cells from column 6.
  EXPECT_NE(out.find("\x1b[1;7H\x1b_G"), std::string::npos);
  {
    const auto sent = DecodeKitty(out);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].control.rfind("a=T,f=24,o=z,s=320,v=200,i=1,p=1,c=67,r=25,C=1,q=2,", 0), 0u)
        << sent[0].control;
    ASSERT_EQ(sent[0].pixels.size(), 320u * 200 * 3);
    const std::size_t pixel = (3 * 320 + 5) * 3;
    const auto& rgb = sent[0].pixels;
    EXPECT_EQ((Rgb{rgb[pixel], rgb[pixel + 1], rgb[pixel + 2]}), DefaultPaletteColour(9));
    EXPECT_LT(out.size(), 2000u);  // a black picture packs small
  }
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");

  plane[57 * 320 + 123] = 40;
  plane[60 * 320 + 125] = 41;
  out.clear();
  writer.Write(plane.data(), t, out);
  {
    const auto sent = DecodeKitty(out);
    ASSERT_EQ(sent.size(), 1u);
    // The changed pixels opaque, the others transparent.
    EXPECT_EQ(sent[0].control, "a=f,r=1,f=32,o=z,i=1,x=123,y=57,s=3,v=4,q=2,m=0");
    const auto& rgba = sent[0].pixels;
    ASSERT_EQ(rgba.size(), 3u * 4 * 4);
    EXPECT_EQ((Rgb{rgba[0], rgba[1], rgba[2]}), DefaultPaletteColour(40));
    EXPECT_EQ(rgba[3], 0xFF);
    for (int i = 1; i < 11; ++i) EXPECT_EQ(rgba[i * 4 + 3], 0) << i;
    const std::size_t last = (3 * 3 + 2) * 4;
    EXPECT_EQ((Rgb{rgba[last], rgba[last + 1], rgba[last + 2]}), DefaultPaletteColour(41));
    EXPECT_EQ(rgba[last + 3], 0xFF);
  }

  out.clear();
  writer.Clear(t, out);
  EXPECT_EQ(out, "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
  // Inside tmux the same terminal gets half blocks.
  t.inside_tmux = true;
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out.find("\x1b_G"), std::string::npos);
  EXPECT_EQ(CellsWritten(out), NonBlackCells(plane, t));
  EXPECT_GT(CellsWritten(out), 0);
}

// The kitty output of a run of changing pictures, decoded and applied as a
// terminal would (the whole picture, then edits blended in by their alpha),
// shows each picture exactly.
TEST(GraphicsWriterTest, KittyOutputDecodesBackToThePlane) {
  TerminalGraphics t;
  t.kitty = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::vector<std::uint8_t> shown(320 * 200 * 3, 0);
  for (int step = 0; step < 40; ++step) {
    // An outline-like ring and a few scattered pixels each step.
    const auto colour = static_cast<std::uint8_t>(32 + step * 5);
    for (int x = 100 - step; x <= 220 + step; ++x) {
      plane[(60 - step) * 320 + x] = colour;
      plane[(140 + step) * 320 + x] = colour;
    }
    plane[(step * 37 % 200) * 320 + step * 71 % 320] = static_cast<std::uint8_t>(step);
    std::string out;
    writer.Write(plane.data(), t, out);
    for (const KittyTransmission& sent : DecodeKitty(out)) {
      const auto key = [&](const char* name) {
        const std::string k = std::string(",") + name + "=";
        const std::size_t at = ("," + sent.control).find(k);
        return at == std::string::npos ? -1 : std::atoi(sent.control.c_str() + at + k.size() - 1);
      };
      if (sent.control.rfind("a=T", 0) == 0) {
        ASSERT_EQ(sent.pixels.size(), shown.size());
        shown = sent.pixels;
        continue;
      }
      ASSERT_EQ(sent.control.rfind("a=f,r=1,f=32,", 0), 0u) << sent.control;
      const int x0 = key("x"), y0 = key("y"), w = key("s"), h = key("v");
      ASSERT_EQ(sent.pixels.size(), static_cast<std::size_t>(w * h * 4));
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const std::uint8_t* p = &sent.pixels[(y * w + x) * 4];
          if (p[3] == 0) continue;
          ASSERT_EQ(p[3], 0xFF);
          std::copy(p, p + 3, &shown[((y0 + y) * 320 + x0 + x) * 3]);
        }
      }
    }
    for (int i = 0; i < 320 * 200; ++i) {
      ASSERT_EQ((Rgb{shown[i * 3], shown[i * 3 + 1], shown[i * 3 + 2]}),
                DefaultPaletteColour(plane[i]))
          << "pixel " << i << " at step " << step;
    }
  }
}

// A small sixel decoder: the colour registers and the pixels an image sets.
struct SixelImage {
  int width = 0, height = 0;
  std::map<int, Rgb> registers;
  std::map<std::pair<int, int>, int> pixels;  // (x, y) -> register
  bool well_formed = false;
};

SixelImage DecodeSixel(const std::string& dcs) {
  SixelImage image;
  std::size_t i = 0;
  const auto number = [&]() {
    int v = 0;
    while (i < dcs.size() && dcs[i] >= '0' && dcs[i] <= '9') v = v * 10 + (dcs[i++] - '0');
    return v;
  };
  if (dcs.rfind("\x1bP0;1;0q\"1;1;", 0) != 0) return image;
  i = 13;
  image.width = number();
  if (dcs[i++] != ';') return image;
  image.height = number();
  int x = 0, band = 0, colour = -1;
  while (i < dcs.size()) {
    const char c = dcs[i];
    if (c == '\x1b') {
      image.well_formed = dcs.substr(i) == "\x1b\\";
      return image;
    }
    ++i;
    if (c == '#') {
      const int reg = number();
      if (i < dcs.size() && dcs[i] == ';') {
        ++i;
        if (number() != 2) return image;
        Rgb rgb;
        ++i;
        rgb.r = static_cast<std::uint8_t>(number());
        ++i;
        rgb.g = static_cast<std::uint8_t>(number());
        ++i;
        rgb.b = static_cast<std::uint8_t>(number());
        image.registers[reg] = rgb;
      } else {
        if (!image.registers.count(reg)) return image;
        colour = reg;
      }
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      band += 6;
    } else {
      int repeat = 1;
      char sixel = c;
      if (c == '!') {
        repeat = number();
        sixel = dcs[i++];
      }
      if (sixel < 63 || sixel > 126 || colour < 0) return image;
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((sixel - 63) >> bit & 1) {
            if (x >= image.width || band + bit >= image.height) return image;
            if (image.pixels.count({x, band + bit})) return image;  // set twice
            image.pixels[{x, band + bit}] = colour;
          }
        }
      }
    }
  }
  return image;
}

// That the sixel image in `out` is well formed, `width` x `height`, sets
// `pixels` pixels, each once, and each in the colour `colour_at` gives.
template <typename ColourAt>
void ExpectSixel(const std::string& out, int width, int height, std::size_t pixels,
                 ColourAt colour_at) {
  const SixelImage image = DecodeSixel(out.substr(out.find("\x1bP")));
  ASSERT_TRUE(image.well_formed);
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
  EXPECT_EQ(image.pixels.size(), pixels);
  for (const auto& [xy, reg] : image.pixels) {
    ASSERT_EQ(image.registers.at(reg), colour_at(xy.first, xy.second))
        << xy.first << "," << xy.second;
  }
}

// Sixel: the first picture, on a terminal cleared black, sets only its
// pixels that are not black, in the cell rows that hold them; after it a
// one-pixel change sends one cell row's band, every pixel of it set once.
TEST(GraphicsWriterTest, SixelSendsTheChangedBandWellFormed) {
  TerminalGraphics t;
  t.sixel = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  // 800 x 480 pixels above the last row: the 4:3 picture is 640 x 480 at
  // column 8 of row 0.  Sixel display mode is saved and reset, so that the
  // picture goes where the cursor is.
  const auto p = GraphicsWriter::PlacementFor(GraphicsWriter::Method::kSixel, t);
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.column, 8);
  EXPECT_EQ(p.row, 0);
  EXPECT_EQ(out, "\x1b[?80s\x1b[?80l\x1b[0;48;5;16m\x1b[2J");  // all black: the clear

  // A blue block at x 10..29, y 120..129: terminal pixels x 20..59, y
  // 288..311, in cell rows 14 and 15.
  Fill(plane, 10, 120, 30, 130, 1);
  writer.Invalidate();
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_LT(out.find("\x1b[?80l"), out.find("\x1bP"));
  ASSERT_NE(out.find("\x1b[15;9H\x1bP"), std::string::npos) << out.substr(0, 60);
  ExpectSixel(out, 640, 40, 40u * 24, [](int x, int y) {
    EXPECT_TRUE(x >= 20 && x < 60 && y >= 8 && y < 32);
    return Rgb{0, 0, 67};
  });
  Fill(plane, 10, 120, 30, 130, 0);
  out.clear();
  writer.Write(plane.data(), t, out);

  // Pixel (100, 50) becomes terminal pixels x 200..201, y 120..122: cell
  // row 6.
  plane[50 * 320 + 100] = 44;
  out.clear();
  writer.Write(plane.data(), t, out);
  ASSERT_EQ(out.rfind("\x1b[7;9H\x1bP", 0), 0u) << out.substr(0, 20);
  ExpectSixel(out, 640, 20, 640u * 20, [](int x, int y) {
    const bool lit = x >= 200 && x < 202 && y < 3;
    return lit ? Rgb{100, 100, 0} : Rgb{};
  });
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");
  // When the picture leaves, the display mode comes back as it was.
  out.clear();
  writer.Clear(t, out);
  EXPECT_EQ(out, "\x1b[?80r");
}

}  // namespace
