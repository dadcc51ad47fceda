#include "intro/intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "data/banner_pattern.h"
#include "data/reader_state.h"
#include "support/reader_harness.h"

namespace {

constexpr std::uint64_t kMs = ScriptedFrontEnd::kMillisecond;
constexpr int kPlaneSize = 65536;

// The plane offset of pixel (x, y), for coordinates that may lie off the
// screen: the address is y * 320 + x taken modulo 65,536.
std::uint16_t WrappedOffset(int x, int y) {
  int offset = (y * 320 + x) % kPlaneSize;
  if (offset < 0) offset += kPlaneSize;
  return static_cast<std::uint16_t>(offset);
}

// The outline of size n worked out from its corners: start at the right
// point, then walk each side in n equal steps to the next corner.
std::vector<std::uint16_t> OutlineFromCorners(int n) {
  const int corners[7][2] = {{160 + n, 100},     {160, 100 - n},     {160 - n, 100 - n},
                             {160 - 2 * n, 100}, {160 - n, 100 + n}, {160 + n, 100 + n},
                             {160 + n, 100}};
  std::vector<std::uint16_t> offsets{WrappedOffset(corners[0][0], corners[0][1])};
  for (int side = 0; side < 6; ++side) {
    const int x0 = corners[side][0], y0 = corners[side][1];
    const int dx = corners[side + 1][0] - x0, dy = corners[side + 1][1] - y0;
    for (int k = 1; k <= n; ++k) offsets.push_back(WrappedOffset(x0 + dx * k / n, y0 + dy * k / n));
  }
  return offsets;
}

std::vector<std::uint16_t> Traced(std::uint16_t n) {
  std::vector<std::uint16_t> offsets;
  TraceOutline(n, [&offsets](std::uint16_t p) { offsets.push_back(p); });
  return offsets;
}

TEST(IntroOutlineTest, SizeTwoWritesItsThirteenPixelsInOrder) {
  const int pixels[13][2] = {{162, 100}, {161, 99},  {160, 98},  {159, 98},  {158, 98},
                             {157, 99},  {156, 100}, {157, 101}, {158, 102}, {160, 102},
                             {162, 102}, {162, 101}, {162, 100}};
  std::vector<std::uint16_t> expected;
  for (const auto& xy : pixels) expected.push_back(static_cast<std::uint16_t>(xy[1] * 320 + xy[0]));
  EXPECT_EQ(Traced(2), expected);
}

// Past the left edge (from 81), the bottom (from 100), the top (from 101)
// and the right edge (from 160) the offsets wrap as 16-bit addresses do.
TEST(IntroOutlineTest, LargerSizesWrapAcrossTheEdges) {
  for (const int n : {3, 80, 81, 99, 100, 101, 159, 160, 161, 250, 400}) {
    const std::vector<std::uint16_t> traced = Traced(static_cast<std::uint16_t>(n));
    EXPECT_EQ(traced.size(), 6u * n + 1) << n;
    EXPECT_EQ(traced, OutlineFromCorners(n)) << n;
  }
  // A few offsets worked out by hand.
  const auto contains = [](const std::vector<std::uint16_t>& v, int offset) {
    return std::find(v.begin(), v.end(), offset) != v.end();
  };
  // n = 81: the left point (-2, 100) shows at the right end of row 99.
  EXPECT_TRUE(contains(Traced(81), 99 * 320 + 318));
  // n = 100: the bottom edge is row 200, the first offsets not displayed.
  const std::vector<std::uint16_t> n100 = Traced(100);
  for (int i = 4 * 100 + 1; i <= 5 * 100; ++i) EXPECT_GE(n100[i], 64000) << i;
  // n = 101: the top edge's right end (160, -1) lies below offset 0, its
  // next pixel one further down.
  EXPECT_EQ(Traced(101)[101], 65536 - 320 + 160);
  EXPECT_EQ(Traced(101)[102], 65536 - 320 + 159);
}

TEST(IntroOutlineTest, DrawOutlineSetsExactlyItsPixels) {
  for (const int n : {2, 101, 170}) {
    ReaderHarness harness(false);
    SetVideoMode(GraphicsMode);
    DrawOutline(static_cast<std::uint16_t>(n), 9);
    const std::vector<std::uint16_t> expected = OutlineFromCorners(n);
    const std::set<std::uint16_t> lit(expected.begin(), expected.end());
    int wrong = 0;
    for (int offset = 0; offset < kPlaneSize; ++offset) {
      const std::uint8_t want = lit.count(static_cast<std::uint16_t>(offset)) ? 9 : 0;
      if (GraphicsMemory::LoadPixel(static_cast<std::uint16_t>(offset)) != want) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << n;
  }
}

// Colour 0 is a colour like any other: it blacks out what it crosses.
TEST(IntroOutlineTest, ColourZeroBlacksOutOlderOutlines) {
  ReaderHarness harness(false);
  SetVideoMode(GraphicsMode);
  DrawOutline(2, 40);
  DrawOutline(2, 0);
  for (const std::uint16_t p : Traced(2)) EXPECT_EQ(GraphicsMemory::LoadPixel(p), 0);
}

// Each 'O' cell becomes two pixels in the colour; blank cells leave the
// pixels as they were.
TEST(IntroBannerTest, OCellsBecomePixelPairsAndBlanksLeaveThePlane) {
  ReaderHarness harness(false);
  SetVideoMode(GraphicsMode);
  for (int offset = 0; offset < kPlaneSize; ++offset) {
    GraphicsMemory::StorePixel(static_cast<std::uint16_t>(offset), 3);
  }
  DrawBanner(BannerOffset, 15);
  int ink = 0;
  for (int offset = 0; offset < kPlaneSize; ++offset) {
    const int x = offset % 320, y = offset / 320;
    std::uint8_t want = 3;
    if (y >= 90 && y < 95 && x >= 50 && x < 50 + 2 * BannerCells) {
      const char cell = BannerPattern[(y - 90) * BannerRowStride + (x - 50) / 2];
      if (cell == 'O') want = 15, ++ink;
    }
    ASSERT_EQ(GraphicsMemory::LoadPixel(static_cast<std::uint16_t>(offset)), want)
        << "(" << x << ", " << y << ")";
  }
  // The banner covers x 50..243: both end columns carry ink.
  EXPECT_GT(ink, 300);
  bool left = false, right = false;
  for (int y = 90; y < 95; ++y) {
    left |= GraphicsMemory::LoadPixel(static_cast<std::uint16_t>(y * 320 + 50)) == 15;
    right |= GraphicsMemory::LoadPixel(static_cast<std::uint16_t>(y * 320 + 243)) == 15;
  }
  EXPECT_TRUE(left && right);
}

TEST(IntroBannerTest, OffsetsWrapAtTheEndOfThePlane) {
  ReaderHarness harness(false);
  SetVideoMode(GraphicsMode);
  DrawBanner(65500, 7);
  // The first row's first cell is ink; cell 18 (the 37th pixel) wraps to 0.
  ASSERT_EQ(BannerPattern[0], 'O');
  EXPECT_EQ(GraphicsMemory::LoadPixel(65500), 7);
  EXPECT_EQ(GraphicsMemory::LoadPixel(0), BannerPattern[18] == 'O' ? 7 : 0);
  EXPECT_EQ(GraphicsMemory::LoadPixel(65500 + 320 - 65536),
            BannerPattern[BannerRowStride] == 'O' ? 7 : 0);
}

// What one run of the intro left behind.
struct IntroRun {
  std::optional<std::uint64_t> first_graphics_ns;  // first presentation in mode 13h
  int keys_left = 0;
  std::optional<Keystroke> first_key_left;
};

IntroRun RunIntroOn(ReaderHarness& harness) {
  IntroRun run;
  harness.script().SetOnPresent([&](const ScreenView& view) {
    if (view.video_mode == GraphicsMode && !run.first_graphics_ns) {
      run.first_graphics_ns = harness.script().Now();
    }
  });
  harness.Run(RunIntro);
  run.keys_left = harness.pc().KeysBuffered();
  if (run.keys_left > 0) run.first_key_left = harness.pc().ReadKeystroke();
  return run;
}

// The first frame: the banner and the outline of size 2, nothing else.
TEST(IntroRunTest, EnterDuringTheFirstFrameLeavesBannerAndOneOutline) {
  ReaderHarness harness(false);
  harness.script().At(1 * kMs, PressOf(NamedKey::kEnter));
  const IntroRun run = RunIntroOn(harness);
  EXPECT_EQ(GetVideoMode(), ColourTextMode);
  EXPECT_EQ(ReaderState.IntroSize, 2);
  EXPECT_EQ(run.keys_left, 0);  // the Enter that ended it is taken

  const std::vector<std::uint16_t> outline = Traced(2);
  const std::uint8_t colour = GraphicsMemory::LoadPixel(outline[0]);
  std::set<std::uint16_t> lit(outline.begin(), outline.end());
  for (int offset = 0; offset < kPlaneSize; ++offset) {
    const int x = offset % 320, y = offset / 320;
    std::uint8_t want = lit.count(static_cast<std::uint16_t>(offset)) ? colour : 0;
    if (y >= 90 && y < 95 && x >= 50 && x < 244 &&
        BannerPattern[(y - 90) * BannerRowStride + (x - 50) / 2] == 'O') {
      want = 15;
    }
    ASSERT_EQ(GraphicsMemory::LoadPixel(static_cast<std::uint16_t>(offset)), want)
        << "(" << x << ", " << y << ")";
  }
}

// Every frame draws the banner again over the older outlines, draws a new
// outline one larger in the colour of a timer byte, and erases nothing.
TEST(IntroRunTest, OutlinesGrowByOneAndStayWhileTheBannerIsRedrawn) {
  ReaderHarness harness(false);
  harness.script().At(700 * kMs, PressOf(NamedKey::kEnter));
  harness.Run(RunIntro);
  const std::uint16_t last = ReaderState.IntroSize;
  ASSERT_GT(last, 105);  // the outlines have crossed the top and bottom edges
  // The newest outline lies on top of everything.
  const std::vector<std::uint16_t> newest = Traced(last);
  const std::uint8_t colour = GraphicsMemory::LoadPixel(newest[0]);
  for (const std::uint16_t p : newest) ASSERT_EQ(GraphicsMemory::LoadPixel(p), colour);
  // Each older outline still shows where no later one and no banner crossed
  // it: its start pixel (n to the right of the centre) is touched by no
  // other outline up to size 159.
  std::set<std::uint8_t> colours;
  for (int n = 2; n < last && n < 150; ++n) {
    colours.insert(GraphicsMemory::LoadPixel(static_cast<std::uint16_t>(32160 + n)));
  }
  EXPECT_GT(colours.size(), 40u);  // a new timer byte every frame
  // The banner's ink is white again: the outlines that crossed it were drawn
  // over by the next frame's banner, but for the newest one.
  std::set<std::uint16_t> newest_set(newest.begin(), newest.end());
  for (int r = 0; r < BannerRows; ++r) {
    for (int c = 0; c < BannerCells; ++c) {
      if (BannerPattern[r * BannerRowStride + c] != 'O') continue;
      const auto p = static_cast<std::uint16_t>(BannerOffset + r * 320 + 2 * c);
      if (newest_set.count(p)) continue;
      ASSERT_EQ(GraphicsMemory::LoadPixel(p), 15) << r << " " << c;
    }
  }
}

// The held Enter of starting the program: its keystroke went to the shell,
// so the press reaches the port only.
KeyEvent HeldEnter() {
  KeyEvent held = PressOf(NamedKey::kEnter);
  held.keystroke = 0;
  return held;
}

TEST(IntroEndTest, EnterHeldAtStartIsWaitedOut) {
  for (const bool reports_releases : {true, false}) {
    ReaderHarness harness(false);
    harness.script().SetReportsReleases(reports_releases);
    harness.script().At(0, HeldEnter());
    // Released at 300 ms, or 120 ms after the press where the machine makes
    // the release itself.
    const std::uint64_t release = reports_releases ? 300 * kMs : 120 * kMs;
    if (reports_releases) harness.script().At(release, ReleaseOf(PressOf(NamedKey::kEnter)));
    harness.script().At(500 * kMs, PressOf(NamedKey::kEnter));
    if (reports_releases) harness.script().At(600 * kMs, ReleaseOf(PressOf(NamedKey::kEnter)));
    const IntroRun run = RunIntroOn(harness);
    ASSERT_TRUE(run.first_graphics_ns) << reports_releases;
    EXPECT_GE(*run.first_graphics_ns, release) << reports_releases;
    EXPECT_LT(*run.first_graphics_ns, release + 2 * kMs) << reports_releases;
    EXPECT_GT(ReaderState.IntroSize, 30) << reports_releases;  // it ended at 500 ms
    EXPECT_EQ(run.keys_left, 0) << reports_releases;
  }
}

// An Enter pressed and released between two end tests does not end the
// intro; its keystroke stays, the later Enter ends it, the earlier one is
// taken and the later one is left for the main loop.  A key other than Enter
// pressed first is the one taken instead, and so are Ctrl+A keystrokes.
TEST(IntroEndTest, KeystrokesBeforeTheEndingEnter) {
  struct Case {
    const char* name;
    bool reports_releases;
    std::vector<std::pair<std::uint64_t, KeyEvent>> events;
    std::uint64_t ending;  // when the Enter that ends the intro is pressed
    int keys_left;
    Keystroke key_left;
  };
  const KeyEvent enter = PressOf(NamedKey::kEnter);
  const KeyEvent x = PressOfCharacter('x');
  const KeyEvent ctrl_a = PressOfCharacter(0x01);
  const Case cases[] = {
      {"enter alone", false, {{20 * kMs, enter}}, 20 * kMs, 0, 0},
      {"enter alone, releases",
       true,
       {{20 * kMs, enter}, {80 * kMs, ReleaseOf(enter)}},
       20 * kMs,
       0,
       0},
      // Pressed and released within 0.4 us, between two reads of the port:
      // the scripted machine's clock moves in whole microseconds here.
      {"quick enter",
       true,
       {{100 * kMs + 500, enter},
        {100 * kMs + 900, ReleaseOf(enter)},
        {300 * kMs, enter},
        {400 * kMs, ReleaseOf(enter)}},
       300 * kMs,
       1,
       0x1C0D},
      {"x first",
       true,
       {{50 * kMs, x}, {60 * kMs, ReleaseOf(x)}, {100 * kMs, enter}},
       100 * kMs,
       1,
       0x1C0D},
      {"x first, no releases", false, {{50 * kMs, x}, {300 * kMs, enter}}, 300 * kMs, 1, 0x1C0D},
      {"ctrl+a first", false, {{50 * kMs, ctrl_a}, {300 * kMs, enter}}, 300 * kMs, 0, 0},
      {"x, ctrl+a",
       false,
       {{50 * kMs, x}, {250 * kMs, ctrl_a}, {500 * kMs, enter}},
       500 * kMs,
       2,
       0x1E01},
  };
  for (const Case& c : cases) {
    ReaderHarness harness(false);
    harness.script().SetReportsReleases(c.reports_releases);
    for (const auto& [time, event] : c.events) harness.script().At(time, event);
    const IntroRun run = RunIntroOn(harness);
    EXPECT_EQ(GetVideoMode(), ColourTextMode) << c.name;
    EXPECT_EQ(run.keys_left, c.keys_left) << c.name;
    if (c.keys_left > 0) {
      EXPECT_EQ(run.first_key_left, c.key_left) << c.name;
    }
    // It ended at the Enter meant to end it, at about 5 ms a frame.
    EXPECT_NEAR(ReaderState.IntroSize, 1 + c.ending / (5 * kMs), 3) << c.name;
  }
}

// Through the whole program: the title screen follows the intro, and the
// Enter that ended the intro does not reach the main loop.
TEST(IntroEndTest, TheMainLoopStartsInTextModeWithAnEmptyBuffer) {
  ReaderHarness harness;  // its Enter at 20 ms ends the intro
  const auto outcome = harness.RunReader();
  EXPECT_FALSE(outcome.exited);
  EXPECT_EQ(GetVideoMode(), ColourTextMode);
  EXPECT_EQ(harness.pc().KeysBuffered(), 0);
  EXPECT_EQ(ReaderState.IntroSize, 5);
}

}  // namespace

namespace {

// The outlines grow about 200 times a virtual second (a 5 ms pause a
// frame), while the machine presents the picture at most 60 times.
TEST(IntroRunTest, FramesOutpaceThePresentationsWhichStayNearSixtyASecond) {
  ReaderHarness harness(false);
  harness.script().At(1000 * kMs, PressOf(NamedKey::kEnter));
  int graphics = 0;
  harness.script().SetOnPresent([&](const ScreenView& view) {
    if (view.video_mode == GraphicsMode) ++graphics;
  });
  harness.Run(RunIntro);
  EXPECT_NEAR(ReaderState.IntroSize, 200, 3);
  EXPECT_GE(graphics, 58);
  EXPECT_LE(graphics, 61);
}

}  // namespace
