// The terminal's colours for the VGA's: the nearest of the xterm palette and
// of the 16 text colours.
#include "machine/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/vga_palette.h"

namespace {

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

TEST(TerminalColoursTest, TextColoursIn256ColoursComeFromTheCube) {
  EXPECT_EQ(NearestXtermTextColour(0), 16);
  EXPECT_EQ(NearestXtermTextColour(15), 231);
  EXPECT_EQ(NearestXtermTextColour(1), 19);  // 0000AA -> 0000AF
  for (int c = 0; c < 16; ++c) EXPECT_GE(NearestXtermTextColour(static_cast<std::uint8_t>(c)), 16);
}

}  // namespace
