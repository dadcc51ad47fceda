/*
 * Checks what GraphicsWriter emits for a 320-wide plane of palette indices, by decoding its bytes
 * instead of comparing long strings. Half-block output is played into a libvterm emulator and read
 * back cell by cell, Kitty payloads go through a base64 decoder, and sixel data through a small
 * strict decoder. A writer remembers what it last sent, so many tests first write a whole picture
 * as a baseline, then change a few pixels and examine only the difference. The output string is
 * cleared between writes so that counts and sizes cover a single call.
 */
#include "machine/terminal/graphics_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using Plane = std::vector<std::uint8_t>;

// Holds the whole 16-bit address range, not just the 64,000 displayed pixels, so a test may also
// set offsets up to 65535.
Plane BlackPlane() { return Plane(65536, 0); }

// The ranges are half-open: (0, 0, 4, 4) sets 16 pixels, exactly one terminal pixel at 80 x 25.
// Nothing is clipped, so an x beyond 320 would run on into the next row.
void Fill(Plane& plane, int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) plane[y * 320 + x] = colour;
  }
}

TerminalGraphics HalfBlocks(int columns, int rows, bool truecolour) {
  TerminalGraphics t;
  t.columns = columns;
  t.rows = rows;
  t.truecolour = truecolour;
  return t;
}

// Counting the three bytes of U+2580 gives the number of cells written, since that sequence cannot
// overlap itself.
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
  // Takes rows before columns, the reverse of HalfBlocks. UTF-8 has to be on before any input, or
  // the half-block character would not arrive as one character.
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    Feed("\x1b[?7l");  // autowrap off, as the front end sets it
  }
  // Freeing the terminal also frees the screen obtained from it. Copies are deleted because two
  // owners would free the same terminal twice.
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Row and column count from 0, while cursor sequences count from 1. The cell starts zeroed, so a
  // position outside the screen reads as an empty cell.
  VTermScreenCell CellAt(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

// VTermColor is a union, so the kind is checked before the RGB member is read. EXPECT is used
// because ASSERT cannot appear in a function that returns a value.
Rgb RgbOf(const VTermColor& colour) {
  EXPECT_TRUE(VTERM_COLOR_IS_RGB(&colour));
  return Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

int IndexOf(const VTermColor& colour) {
  EXPECT_TRUE(VTERM_COLOR_IS_INDEXED(&colour));
  return colour.indexed.idx;
}

// The expected components are six-bit levels scaled to eight bits as v * 255 / 63, rounded: 42
// gives 170, 16 gives 65 (from 64.8) and 14 gives 57 (from 56.7). Truncating, or shifting left by
// two, would miss several cases.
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

// Cube entries are 16 + 36r + 6g + b with levels 0, 95, 135, 175, 215 and 255. Red 170 is nearest
// to 175, level 3, hence 16 + 108 = 124; white is 16 + 180 + 30 + 5 = 231.
TEST(PaletteTest, NearestXtermColoursComeFromTheCubeAndGreys) {
  EXPECT_EQ(NearestXtermColour(0), 16);    // black
  EXPECT_EQ(NearestXtermColour(15), 231);  // white
  EXPECT_EQ(NearestXtermColour(4), 124);   // (170, 0, 0) -> (175, 0, 0)
  EXPECT_EQ(NearestXtermColour(40), 196);  // pure red
  // Entries 0 to 15 are left out because users commonly redefine them in their terminal theme.
  for (int i = 0; i < 256; ++i) EXPECT_GE(NearestXtermColour(i), 16) << i;
}

TEST(GraphicsWriterTest, MethodFollowsWhatTheTerminalOffers) {
  struct Case {
    bool kitty, sixel, truecolour, tmux;
    GraphicsWriter::Method method;
  };
  using M = GraphicsWriter::Method;
  // Kitty wins over sixel, and tmux rules out both. True colour matters only once half blocks are
  // chosen, as the last four rows show.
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
}

// Half blocks: a cell is one terminal pixel wide and two high.
TEST(GraphicsWriterTest, HalfBlockPlacementKeepsTheShapeAndCentres) {
  struct Case {
    int columns, rows;
    int column, row, width, height, top, cell_rows;
  };
  // The picture keeps the ratio 8:5. At 240 x 70 the 140 pixels of height allow a width of 224,
  // leaving 8 columns on each side. At 80 x 40 the width allows 50 of 80 pixels, so the top is 15:
  // an odd number, so the picture starts in the lower half of row 7 and touches 26 rows, not 25.
  const Case cases[] = {
      {80, 25, 0, 0, 80, 50, 0, 25},      {240, 70, 8, 0, 224, 140, 0, 70},
      {100, 25, 10, 0, 80, 50, 0, 25},    {80, 40, 0, 7, 80, 50, 15, 26},
      {320, 100, 0, 0, 320, 200, 0, 100}, {400, 100, 40, 0, 320, 200, 0, 100},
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

// A picture of one-pixel lines like the intro's, decoded by a terminal
// emulator: at 80 x 25 each terminal pixel stands for a 4 x 4 block, which
// shows the colour most of its non-black pixels have.
TEST(GraphicsWriterTest, HalfBlocksDecodeToTheScaledPicture) {
  Plane plane = BlackPlane();
  // Puts four different colours, one pixel each, into the diagonal blocks, which tests ties. Block
  // (10, 10) holds colours 72 to 75, and the lowest index, 72, must win.
  for (int i = 0; i < 200; ++i) plane[i * 320 + i] = static_cast<std::uint8_t>(32 + i % 200);
  Fill(plane, 50, 90, 244, 95, 15);
  Fill(plane, 0, 0, 4, 4, 40);
  // Block (0, 1) ends up with twelve 9s, one 12 and three black pixels that do not vote.
  Fill(plane, 0, 5, 4, 8, 9);  // three rows of the block below
  plane[4 * 320 + 2] = 12;     // outvoted by the 9s
  for (const bool truecolour : {true, false}) {
    GraphicsWriter writer;
    std::string out;
    writer.Write(plane.data(), HalfBlocks(80, 25, truecolour), out);
    Emulator term(25, 80);
    term.Feed(out);
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        std::uint8_t want[2];
        for (int half = 0; half < 2; ++half) {
          std::map<int, int> counts;
          for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
              // Row 1, half 1 is terminal pixel row 3, which covers plane rows 12 to 15.
              const int c = plane[((row * 2 + half) * 4 + y) * 320 + column * 4 + x];
              if (c != 0) ++counts[c];
            }
          }
          // A block without any coloured pixel stays 0, black. The map runs in ascending index
          // order and the comparison is strict, so the lowest index wins a tie.
          int best = 0, best_count = 0;
          for (const auto& [c, n] : counts) {
            if (n > best_count) best = c, best_count = n;
          }
          want[half] = static_cast<std::uint8_t>(best);
        }
        const VTermScreenCell cell = term.CellAt(row, column);
        // Black cells must carry the character too. Its upper half takes the foreground colour and
        // its lower half the background, hence want[0] against fg and want[1] against bg.
        ASSERT_EQ(cell.chars[0], 0x2580u) << row << "," << column;
        if (truecolour) {
          ASSERT_EQ(RgbOf(cell.fg), DefaultPaletteColour(want[0])) << row << "," << column;
          ASSERT_EQ(RgbOf(cell.bg), DefaultPaletteColour(want[1])) << row << "," << column;
        } else {
          ASSERT_EQ(IndexOf(cell.fg), NearestXtermColour(want[0])) << row << "," << column;
          ASSERT_EQ(IndexOf(cell.bg), NearestXtermColour(want[1])) << row << "," << column;
        }
      }
    }
    // The type field also carries flags for default colours, so it is masked before the
    // comparison.
    EXPECT_EQ(term.CellAt(0, 0).fg.type & VTERM_COLOR_TYPE_MASK,
              truecolour ? VTERM_COLOR_RGB : VTERM_COLOR_INDEXED);
  }
}

TEST(GraphicsWriterTest, HalfBlocksAt240x70LeaveBlackBarsBesideThePicture) {
  Plane plane = BlackPlane();
  Fill(plane, 0, 0, 320, 200, 1);  // all blue
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), HalfBlocks(240, 70, true), out);
  Emulator term(70, 240);
  term.Feed(out);
  const Rgb blue = DefaultPaletteColour(1);
  // The picture spans columns 8 to 231, so these two checks hit its first column and its last
  // column in the bottom row.
  EXPECT_EQ(RgbOf(term.CellAt(0, 8).fg), blue);
  EXPECT_EQ(RgbOf(term.CellAt(69, 231).bg), blue);
  EXPECT_EQ(term.CellAt(35, 7).chars[0], 0u);  // left bar: untouched, cleared cells
  EXPECT_EQ(term.CellAt(35, 232).chars[0], 0u);
  EXPECT_EQ(Count(out, "\xE2\x96\x80"), 224 * 70);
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
  // The first write sends all 80 x 25 cells, black ones included, because nothing is known yet
  // about the terminal.
  EXPECT_EQ(Count(out, "\xE2\x96\x80"), 2000);

  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");  // nothing changed

  // A pixel that does not change the colour of its block writes nothing.
  plane[101 * 320 + 101] = 3;
  // The block at (25, 25) now has fifteen 44s against a single 3, so its majority colour is
  // unchanged.
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(Count(out, "\xE2\x96\x80"), 0);

  // Two pixels far apart: two cells, upper half of one, lower of the other.
  plane[10 * 320 + 300] = 14;  // block (75, 2): cell (1, 75), upper half
  plane[199 * 320 + 0] = 13;   // block (0, 49): cell (24, 0), lower half
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(Count(out, "\xE2\x96\x80"), 2);
  // Only the difference is fed to the same emulator, so a misplaced cell would show up against the
  // picture already there.
  term.Feed(out);
  EXPECT_EQ(RgbOf(term.CellAt(1, 75).fg), DefaultPaletteColour(14));
  EXPECT_EQ(RgbOf(term.CellAt(1, 75).bg), DefaultPaletteColour(0));
  EXPECT_EQ(RgbOf(term.CellAt(24, 0).bg), DefaultPaletteColour(13));
  EXPECT_EQ(RgbOf(term.CellAt(25 - 1, 1).bg), DefaultPaletteColour(0));
  EXPECT_LT(out.size(), 100u);  // two cursor moves, two colour pairs, two cells

  // After Invalidate, or a new terminal size, everything again.
  writer.Invalidate();
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(Count(out, "\xE2\x96\x80"), 2000);
  // A new size forces a full redraw without Invalidate. The 60 pixels of height allow a width of
  // 96, so 96 of the 100 columns are written.
  out.clear();
  writer.Write(plane.data(), HalfBlocks(100, 30, true), out);
  EXPECT_EQ(Count(out, "\xE2\x96\x80"), 96 * 30);
}

// Without UTF-8 every byte is plain ASCII: blanks in the colour of the
// upper pixel, or of the lower one where the upper is black.
TEST(GraphicsWriterTest, HalfBlocksWithoutUtf8AreColouredBlanks) {
  Plane plane = BlackPlane();
  Fill(plane, 0, 0, 4, 4, 14);        // cell (0, 0): upper yellow
  Fill(plane, 0, 4, 4, 8, 9);         //              lower blue
  Fill(plane, 8, 4, 12, 8, 12);       // cell (0, 2): lower red only
  Fill(plane, 0, 196, 320, 200, 10);  // the last row: lower halves green
  TerminalGraphics t = HalfBlocks(80, 25, true);
  t.utf8 = false;
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  // The cast matters where char is signed: bytes from 0x80 up would be negative and pass the test.
  for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
  Emulator term(25, 80);
  term.Feed(out);
  EXPECT_EQ(term.CellAt(0, 0).chars[0], static_cast<std::uint32_t>(' '));
  EXPECT_EQ(RgbOf(term.CellAt(0, 0).bg), DefaultPaletteColour(14));
  EXPECT_EQ(RgbOf(term.CellAt(0, 1).bg), DefaultPaletteColour(0));
  EXPECT_EQ(RgbOf(term.CellAt(0, 2).bg), DefaultPaletteColour(12));
  EXPECT_EQ(RgbOf(term.CellAt(24, 40).bg), DefaultPaletteColour(10));

  // A change writes the changed cell only.
  Fill(plane, 0, 0, 4, 4, 0);
  // With its upper half now black, cell (0, 0) must fall back to the lower half's blue, although
  // that half did not change.
  out.clear();
  writer.Write(plane.data(), t, out);
  term.Feed(out);
  EXPECT_EQ(RgbOf(term.CellAt(0, 0).bg), DefaultPaletteColour(9));
  EXPECT_LT(out.size(), 40u);
}

// Pixels at offsets 64,000 and above are not displayed.
TEST(GraphicsWriterTest, OffsetsBeyondTheScreenShowNothing) {
  const TerminalGraphics t = HalfBlocks(80, 25, false);
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::string out;
  // Sets the baseline; without it the later write would send the full picture and could not be
  // empty.
  writer.Write(plane.data(), t, out);
  plane[64000] = 15;
  plane[65535] = 15;
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");
}

// Each character adds six bits, and a byte is taken from the top whenever eight or more are
// waiting. For "TW", 19 and 22 give 1238 in 12 bits; shifting right by 4 yields 77, 'M'. Older
// bits fall away in the cast. Bad input records a failure and returns nothing, so the caller's
// size check fails as well.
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

// Kitty: APC sequences with control keys and chunks of at most 4096 base64
// characters, all but the last marked m=1; the picture as 24-bit RGB.
TEST(GraphicsWriterTest, KittyImagesAreWellFormed) {
  TerminalGraphics t;
  t.kitty = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");

  plane[57 * 320 + 123] = 40;
  out.clear();
  writer.Write(plane.data(), t, out);
  // 800 x 500 pixels of cells: the picture fills them.
  ASSERT_EQ(out.rfind("\x1b[1;1H", 0), 0u);
  // Walks the sequences one by one. The picture is 192,000 bytes, or 256,000 base64 characters, so
  // it needs at least 63 chunks.
  std::size_t at = out.find("\x1b_G");
  ASSERT_NE(at, std::string::npos);
  std::string payload;
  bool first = true, ended = false;
  while (at != std::string::npos) {
    ASSERT_FALSE(ended);
    const std::size_t semicolon = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    ASSERT_LT(semicolon, end);
    const std::string control = out.substr(at + 3, semicolon - at - 3);
    if (first) {
      // The fixed image and placement numbers let a new picture replace the old one, and q=2 keeps
      // the terminal from sending replies into the program's input. The trailing comma leaves room
      // for the m key.
      EXPECT_EQ(control.rfind("a=T,f=24,s=320,v=200,i=1,p=1,c=80,r=25,C=1,q=2,", 0), 0u) << control;
    } else {
      EXPECT_TRUE(control == "m=1" || control == "m=0") << control;
    }
    // The m key comes last in the control data, so its final character tells whether more chunks
    // follow.
    ended = control.back() == '0';
    const std::string chunk = out.substr(semicolon + 1, end - semicolon - 1);
    EXPECT_LE(chunk.size(), 4096u);
    if (!ended) {
      // Whole groups of four characters let each chunk be decoded on its own.
      EXPECT_EQ(chunk.size() % 4, 0u);
    }
    payload += chunk;
    first = false;
    at = out.find("\x1b_G", end);
    if (at == std::string::npos) {
      // The two bytes of the terminator must be the last output: nothing may follow the image.
      EXPECT_EQ(end + 2, out.size());
    }
  }
  EXPECT_TRUE(ended);
  const std::vector<std::uint8_t> rgb = Base64Decode(payload);
  ASSERT_EQ(rgb.size(), 320u * 200 * 3);
  const std::size_t pixel = (57 * 320 + 123) * 3;
  EXPECT_EQ((Rgb{rgb[pixel], rgb[pixel + 1], rgb[pixel + 2]}), DefaultPaletteColour(40));
  // The next pixel must still be black, which catches a picture shifted or smeared by a pixel.
  EXPECT_EQ((Rgb{rgb[pixel + 3], rgb[pixel + 4], rgb[pixel + 5]}), Rgb{});

  out.clear();
  writer.Clear(t, out);
  EXPECT_EQ(out, "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
  // Inside tmux the same terminal gets half blocks.
  t.inside_tmux = true;
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out.find("\x1b_G"), std::string::npos);
  // The plane is the same as before, yet after Clear and the change of method all cells are due
  // again.
  EXPECT_EQ(Count(out, "\xE2\x96\x80"), 2000);
}

// A small sixel decoder: the colour registers and the pixels an image sets.
struct SixelImage {
  int width = 0, height = 0;
  // Components are percentages from 0 to 100, as sixel defines them, not 0 to 255.
  std::map<int, Rgb> registers;
  std::map<std::pair<int, int>, int> pixels;  // (x, y) -> register
  bool well_formed = false;
};

// Strict on purpose: any deviation returns early with well_formed still false. It becomes true
// only when the terminator is reached and nothing follows it.
SixelImage DecodeSixel(const std::string& dcs) {
  SixelImage image;
  std::size_t i = 0;
  const auto number = [&]() {
    int v = 0;
    while (i < dcs.size() && dcs[i] >= '0' && dcs[i] <= '9') v = v * 10 + (dcs[i++] - '0');
    return v;
  };
  if (dcs.rfind("\x1bP0;1;0q\"1;1;", 0) != 0) return image;
  // Skips the 13-byte header just matched, up to the width.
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
      // A number followed by a semicolon defines a register, with 2 standing for RGB; a bare
      // number selects one. Defining does not select here, so pixel data before a selection is
      // rejected.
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
      // Returns to the left edge of the same six-row band, so that another colour can add its
      // pixels there.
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
      // The character less 63 is a column of six bits, lowest bit on top: '@' sets only the top
      // pixel, '~' all six.
      if (sixel < 63 || sixel > 126 || colour < 0) return image;
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((sixel - 63) >> bit & 1) {
            // An image 20 pixels high ends in a band starting at row 18, where only the two lowest
            // bits may be set.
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

// Sixel: after the first picture a one-pixel change sends one cell row's
// band, every pixel of it set once.
TEST(GraphicsWriterTest, SixelSendsTheChangedBandWellFormed) {
  TerminalGraphics t;
  t.sixel = true;
  t.cell_width_px = 10;
  t.cell_height_px = 20;
  Plane plane = BlackPlane();
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), t, out);
  // 800 x 480 pixels above the last row: the picture is 768 x 480 at
  // column 1 of row 0.
  const auto p = GraphicsWriter::PlacementFor(GraphicsWriter::Method::kSixel, t);
  // The height of 480 allows a width of 768. The 32 pixels left over put 16 on each side, which is
  // one whole 10-pixel column.
  EXPECT_EQ(p.width, 768);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.column, 1);
  EXPECT_EQ(p.row, 0);
  {
    const SixelImage whole = DecodeSixel(out.substr(out.find("\x1bP")));
    EXPECT_TRUE(whole.well_formed);
    EXPECT_EQ(whole.pixels.size(), 768u * 480);
  }

  // Pixel (100, 50) becomes terminal pixels x 240..242, y 120..122: cell
  // row 6.
  plane[50 * 320 + 100] = 44;
  out.clear();
  writer.Write(plane.data(), t, out);
  ASSERT_EQ(out.rfind("\x1b[7;2H\x1bP", 0), 0u) << out.substr(0, 20);
  const SixelImage band = DecodeSixel(out.substr(out.find("\x1bP")));
  ASSERT_TRUE(band.well_formed);
  EXPECT_EQ(band.width, 768);
  EXPECT_EQ(band.height, 20);
  EXPECT_EQ(band.pixels.size(), 768u * 20);
  const Rgb yellow{100, 100, 0};
  for (const auto& [xy, reg] : band.pixels) {
    // The scale is 2.4, so plane column 100 covers terminal pixels 240 to 242. The band starts at
    // terminal row 120, so rows 120 to 122 become 0 to 2 here.
    const bool lit = xy.first >= 240 && xy.first < 243 && xy.second < 3;
    ASSERT_EQ(band.registers.at(reg), lit ? yellow : Rgb{}) << xy.first << "," << xy.second;
  }
  out.clear();
  writer.Write(plane.data(), t, out);
  EXPECT_EQ(out, "");
}

}  // namespace
