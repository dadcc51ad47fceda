// The terminal's colours for the VGA's: the nearest of the xterm palette and
// of the 16 text colours.
#include "machine/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "machine/vga_palette.h"

namespace {

TEST(TerminalColoursTest, TextColoursIn256ColoursComeFromTheCube) {
  EXPECT_EQ(NearestXtermTextColour(0), 16);
  EXPECT_EQ(NearestXtermTextColour(15), 231);
  EXPECT_EQ(NearestXtermTextColour(1), 19);  // 0000AA -> 0000AF
  for (int c = 0; c < 16; ++c) EXPECT_GE(NearestXtermTextColour(static_cast<std::uint8_t>(c)), 16);
}

}  // namespace
