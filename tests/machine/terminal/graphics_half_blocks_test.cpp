// The graphics screen in half blocks, read back by a terminal emulator.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/terminal/graphics_check.h"
#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/terminal_colours.h"
#include "support/vterm_decoder.h"

namespace {

using graphics_check::BlackPlane;
using graphics_check::CellsWritten;
using graphics_check::Count;
using graphics_check::Emulator;
using graphics_check::Fill;
using graphics_check::HalfBlocks;
using graphics_check::HalvesOf;
using graphics_check::NonBlackCells;
using graphics_check::Plane;
using graphics_check::RgbOf;
using graphics_check::ShowsPicture;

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

// Where erasing gives the terminal's own background (GNU screen, white in a
// default xterm), the margins beside the picture and its black pixels are
// still black: the clear writes black into every cell.
TEST(GraphicsWriterTest, MarginsAreWrittenBlackWhereErasesFillWithTheDefault) {
  Plane plane = BlackPlane();
  Fill(plane, 100, 50, 220, 150, 14);  // a yellow square in the middle
  for (const bool fills : {true, false}) {
    for (const auto& [truecolour, colours16] :
         {std::pair{true, false}, std::pair{false, false}, std::pair{false, true}}) {
      SCOPED_TRACE(std::string(fills ? "erases fill" : "erases give the default") +
                   (truecolour  ? ", 24-bit"
                    : colours16 ? ", 16 colours"
                                : ", 256 colours"));
      TerminalGraphics t = HalfBlocks(100, 30, truecolour, colours16);
      t.erase_fills_background = fills;
      GraphicsWriter writer;
      std::string out;
      writer.Write(plane.data(), t, out);
      VtermDecoder term(100, 30);
      term.FillErasesWithDefault();
      term.Feed("\x1b[?7l");
      term.Feed(out);
      int white = 0;
      for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 100; ++column) {
          const DecodedCell cell = term.CellAt(row, column);
          if (cell.background_default) ++white;
        }
      }
      // Only the cells under the yellow square's halves may be yellow and
      // black; none may show the terminal's own background.
      EXPECT_EQ(white > 0, fills) << white << " cells of the default background";
    }
  }
}

}  // namespace
