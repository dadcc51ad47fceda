/*
 * Runs ParsePictureSize over a table of good and bad texts, checking both its verdict and the two
 * numbers it hands back.
 */
#include "program/picture_size.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureSizeTest, NumbersThatDoNotFitAreRefusedNotWrapped) {
  const struct {
    const char* text;
    int width, height;  // 0: refused
  } kCases[] = {
      {"1280x960", 1280, 960},
      {"1X1", 1, 1},
      {"16384x16384", 16384, 16384},
      {"0720x0400", 720, 400},
      {"4294967297x1", 0, 0},
      {"4294968016x4294967696", 0, 0},
      {"-4294966576x400", 0, 0},
      {"99999999999999999999x400", 0, 0},
      {"-1x400", 0, 0},
      {"0x400", 0, 0},
      {"16385x400", 0, 0},
      {"+400x400", 0, 0},
      {" 400x400", 0, 0},
      {"400x 400", 0, 0},
      {"400x400x", 0, 0},
      {"400x", 0, 0},
      {"x400", 0, 0},
      {"400", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Start at -1, which no accepted size can give, so a refused text must leave both outputs
    // untouched: 4294967297x1, for example, would be 1x1 if cut to 32 bits.
    int width = -1, height = -1;
    EXPECT_EQ(ParsePictureSize(c.text, width, height), c.width > 0);
    EXPECT_EQ(width, c.width > 0 ? c.width : -1);
    EXPECT_EQ(height, c.width > 0 ? c.height : -1);
  }
}

}  // namespace
