#include "machine/pc/virtual_pc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "support/reader_harness.h"

namespace {

TEST(TextMemoryTest, StoresAnywhereInThe32KiBAndNowhereElse) {
  ReaderHarness harness(false);
  TextMemory::StoreCell(TextMemory::OffsetOf(24, 79), Cell{'A', 0x1E});
  TextMemory::StoreByte(4000, 'B');
  TextMemory::StoreByte(0x7FFF, 'C');
  TextMemory::StoreByte(0x8000, 'D');   // dropped
  TextMemory::StoreByte(0xFFFFF, 'E');  // dropped
  EXPECT_EQ(TextMemory::LoadByte(3998), 'A');
  EXPECT_EQ(TextMemory::LoadByte(4000), 'B');
  EXPECT_EQ(TextMemory::LoadByte(0x7FFF), 'C');
  EXPECT_EQ(TextMemory::LoadByte(0x8000), 0xFF);
  // The monochrome memory is a memory of its own.
  EXPECT_EQ(TextMemory::LoadByte(3998, TextSegment::kMono), 0x20);
  TextMemory::StoreByte(0, 'M', TextSegment::kMono);
  EXPECT_EQ(TextMemory::LoadByte(0, TextSegment::kMono), 'M');
  EXPECT_EQ(TextMemory::LoadByte(0), 0x20);
}

// Stores go to the PC of the innermost scope, and to the one outside it
// again once that scope ends; with none in place, a store says so.
TEST(TextMemoryTest, StoresGoToThePcInPlace) {
  ScriptedFrontEnd outer_front_end, inner_front_end;
  VirtualPc outer(outer_front_end), inner(inner_front_end);
  const std::uint32_t at = TextMemory::OffsetOf(3, 4);
  {
    MachineScope outer_scope(outer);
    TextMemory::StoreCell(at, Cell{'O', 0x1E});
    {
      MachineScope inner_scope(inner);
      TextMemory::StoreCell(at, Cell{'I', 0x4F});
      EXPECT_EQ(TextMemory::LoadCell(at).character, 'I');
    }
    EXPECT_EQ(TextMemory::LoadCell(at).character, 'O');
    TextMemory::StoreCell(at + 2, Cell{'P', 0x1E});
    EXPECT_EQ(outer.View().displayed_text()[at + 2], 'P');
    EXPECT_EQ(inner.View().displayed_text()[at + 2], 0x20);
  }
  EXPECT_DEATH(TextMemory::StoreCell(at, Cell{'X', 0x07}), "no machine in place");
}

// The memories come into the process as they are used; a program sees
// them as the PC's: blanks (0x20 on 0x07) wherever nothing was stored, a
// mode set blanking the whole memory of its mode.
TEST(TextMemoryTest, BlanksEverywhereTillStoredAndAgainAfterAModeSet) {
  ReaderHarness harness(false);
  struct Load {
    std::uint32_t offset;
    TextSegment segment;
  };
  const Load untouched[] = {{4000, TextSegment::kColour},   {0x5000, TextSegment::kColour},
                            {0x7FFE, TextSegment::kColour}, {0, TextSegment::kMono},
                            {0x4000, TextSegment::kMono},   {0x7FFE, TextSegment::kMono}};
  for (const Load& load : untouched) {
    EXPECT_EQ(TextMemory::LoadByte(load.offset, load.segment), 0x20) << load.offset;
    EXPECT_EQ(TextMemory::LoadByte(load.offset + 1, load.segment), 0x07) << load.offset;
  }
  // A store beyond the displayed part, then a mode set: blank again, and the
  // rest of that memory blank as before.
  TextMemory::StoreCell(0x6000, Cell{'X', 0x4F});
  TextMemory::StoreCell(0x6000, Cell{'Y', 0x1E}, TextSegment::kMono);
  TextMemory::StoreCell(TextMemory::OffsetOf(3, 2), Cell{'Z', 0x1E});
  EXPECT_EQ(TextMemory::LoadByte(0x6000), 'X');
  SetVideoMode(ColourTextMode);
  for (const std::uint32_t offset : {0x6000u, 0x6002u, 0x7FFEu, TextMemory::OffsetOf(3, 2)}) {
    EXPECT_EQ(TextMemory::LoadCell(offset).character, 0x20) << offset;
    EXPECT_EQ(TextMemory::LoadCell(offset).attribute, 0x07) << offset;
  }
  EXPECT_EQ(TextMemory::LoadByte(0x6000, TextSegment::kMono), 'Y');  // not its mode
  SetVideoMode(MonoTextMode);
  EXPECT_EQ(TextMemory::LoadByte(0x6000, TextSegment::kMono), 0x20);
  // A mode set that shows the monochrome memory shows it blank.
  EXPECT_EQ(TextMemory::LoadByte(0, TextSegment::kMono), 0x20);
}

TEST(GraphicsMemoryTest, EveryPageIsBlackAfterAModeSetWrittenOrNot) {
  ReaderHarness harness(false);
  SetVideoMode(GraphicsMode);
  for (std::uint32_t offset = 0; offset < 65536; offset += 4096 + 7) {
    GraphicsMemory::StorePixel(static_cast<std::uint16_t>(offset), 15);
  }
  SetVideoMode(ColourTextMode);
  SetVideoMode(GraphicsMode);
  for (std::uint32_t offset = 0; offset < 65536; ++offset) {
    if (GraphicsMemory::LoadPixel(static_cast<std::uint16_t>(offset)) != 0) {
      ADD_FAILURE() << "pixel " << offset << " not black";
      break;
    }
  }
}

TEST(GraphicsMemoryTest, ModeSetBlacksThePlaneAndOffsetsWrap) {
  ReaderHarness harness(false);
  SetVideoMode(GraphicsMode);
  EXPECT_EQ(GetVideoMode(), GraphicsMode);
  GraphicsMemory::StorePixel(static_cast<std::uint16_t>(65535 + 2), 9);
  EXPECT_EQ(GraphicsMemory::LoadPixel(1), 9);
  GraphicsMemory::StorePixel(64000, 7);
  EXPECT_EQ(GraphicsMemory::LoadPixel(64000), 7);
  SetVideoMode(GraphicsMode);
  EXPECT_EQ(GraphicsMemory::LoadPixel(1), 0);
  EXPECT_EQ(GraphicsMemory::LoadPixel(64000), 0);
}

TEST(KeyboardTest, BufferHoldsFifteenKeystrokesAndDropsTheRest) {
  ReaderHarness harness(false);
  for (int i = 0; i < 20; ++i) harness.script().At(1000, PressOfCharacter('a' + i));
  BusyWait(1, 1000);
  EXPECT_EQ(harness.pc().KeysBuffered(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(CharCodeOf(ReadKeystroke()), 'a' + i);
  EXPECT_EQ(harness.pc().KeysBuffered(), 0);
}

TEST(KeyboardTest, PortShowsThePressAndASynthesisedReleaseLater) {
  ReaderHarness harness(false);
  harness.script().At(1'000'000, PressOf(NamedKey::kEnter));
  EXPECT_EQ(ReadKeyboardPort(), 0x00);
  BusyWait(1, 20'000);  // 2 ms
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  BusyWait(100, 10'000);  // 100 ms after the press: still down
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  BusyWait(30, 10'000);  // 130 ms: released
  EXPECT_EQ(ReadKeyboardPort(), 0x9C);
  EXPECT_EQ(ReadKeystroke(), 0x1C0D);
}

TEST(KeyboardTest, ReportedReleasesAreNotSynthesised) {
  ReaderHarness harness(false);
  harness.script().SetReportsReleases(true);
  const KeyEvent enter = PressOf(NamedKey::kEnter);
  harness.script().At(1'000'000, enter);
  harness.script().At(500'000'000, ReleaseOf(enter));
  BusyWait(300, 10'000);  // 300 ms
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  BusyWait(300, 10'000);
  EXPECT_EQ(ReadKeyboardPort(), 0x9C);
}

// A release still to be made for a key whose release could not be reported
// does not overwrite a later reported press that is still held.
TEST(KeyboardTest, ReportedPressOutdatesAPendingSynthesisedRelease) {
  ReaderHarness harness(false);
  harness.script().At(1'000'000, PressOf(NamedKey::kEnter));
  BusyWait(1, 20'000);  // 2 ms: down, its release due at 121 ms
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
  harness.script().SetReportsReleases(true);
  harness.script().At(50'000'000, PressOf(NamedKey::kEnter));
  BusyWait(200, 10'000);  // 202 ms: the second press is still held
  EXPECT_EQ(ReadKeyboardPort(), 0x1C);
}

// A terminal that has not yet read what it was sent the first `refusals`
// times it is asked.
class SlowTerminal : public ScriptedFrontEnd {
 public:
  int refusals = 0;
  bool ReadyToPresent() override {
    if (refusals == 0) return true;
    --refusals;
    return false;
  }
};

TEST(PresentationTest, NothingBeforeTheFirstDrawingWhichIsShownAtOnce) {
  ScriptedFrontEnd front_end;
  VirtualPc pc(front_end);
  MachineScope scope(pc);
  std::vector<std::uint64_t> times;
  front_end.SetOnPresent([&](const ScreenView&) { times.push_back(front_end.Now()); });
  BusyWait(1, 100'000);  // 10 ms with nothing drawn
  EXPECT_TRUE(times.empty());
  SetVideoMode(GraphicsMode);
  GraphicsMemory::StorePixel(5, 15);
  const std::uint64_t drawn = front_end.Now();
  BusyWait(1, 10'000);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0], drawn);  // no wait for the frame interval
}

TEST(PresentationTest, SkippedWhileTheTerminalIsBehindAndMadeAFrameLater) {
  SlowTerminal front_end;
  front_end.refusals = 2;
  VirtualPc pc(front_end);
  MachineScope scope(pc);
  std::vector<std::uint64_t> times;
  front_end.SetOnPresent([&](const ScreenView&) { times.push_back(front_end.Now()); });
  const std::uint64_t start = front_end.Now();
  GraphicsMemory::StorePixel(5, 15);
  SetVideoMode(GraphicsMode);
  BusyWait(1, 1'000'000);  // 100 ms
  ASSERT_EQ(times.size(), 1u);
  EXPECT_GE(times[0], start + 2 * VirtualPc::kFrameIntervalNs);
  EXPECT_LT(times[0], start + 3 * VirtualPc::kFrameIntervalNs);
}

// A display whose presentations take `present_ns` of its own clock, with a
// frame of `interval_ns`; time passes only while the program waits.
class SlowDisplay : public FrontEnd {
 public:
  SlowDisplay(std::uint64_t interval_ns, std::uint64_t present_ns)
      : interval_ns_(interval_ns), present_ns_(present_ns) {}
  std::uint64_t Now() override { return now_; }
  void WaitForInput(VirtualPc&, std::optional<std::uint64_t> deadline, bool) override {
    if (!deadline) throw ScriptEnded{};
    now_ = std::max(now_, *deadline);
  }
  void Present(const ScreenView&) override {
    times.push_back(now_);
    now_ += present_ns_;
  }
  std::uint64_t FrameIntervalNs() override { return interval_ns_; }
  std::vector<std::uint64_t> times;

 private:
  std::uint64_t interval_ns_, present_ns_;
  std::uint64_t now_ = 0;
};

// While the program keeps the screen changing, the presentations come once
// a frame of the front end's, on a beat that the time each takes does not
// slow, and its busy waits end when they should.
TEST(PresentationTest, FollowTheFrontEndsFrameWhateverAPresentationTakes) {
  constexpr std::uint64_t kMs = 1'000'000;
  struct Case {
    std::uint64_t interval_ns, present_ns;
  };
  const Case cases[] = {
      {1'000'000'000 / 70, 3 * kMs}, {1'000'000'000 / 60, 5 * kMs}, {1'000'000'000 / 50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval_ns);
    SlowDisplay display(c.interval_ns, c.present_ns);
    VirtualPc pc(display);
    MachineScope scope(pc);
    SetVideoMode(GraphicsMode);
    // The intro's rhythm: a drawing, then a pause of 5 ms, for a second.
    std::uint64_t late = 0;
    for (int i = 0; i < 200; ++i) {
      GraphicsMemory::StorePixel(static_cast<std::uint16_t>(i), 15);
      const std::uint64_t start = display.Now();
      BusyWait(1000, 50);
      late = std::max(late, display.Now() - start - 5 * kMs);
    }
    ASSERT_GT(display.times.size(), 40u);
    for (std::size_t k = 1; k < display.times.size(); ++k) {
      ASSERT_EQ(display.times[k] - display.times[0], k * c.interval_ns) << "presentation " << k;
    }
    // A pause ends on time, or as soon as a presentation begun in it is made.
    EXPECT_LE(late, c.present_ns);
  }
}

TEST(BusyWaitTest, CountsTurnIntoVirtualTime) {
  ReaderHarness harness(false);
  const std::uint64_t start = harness.script().Now();
  BusyWait(60'000, 50);
  EXPECT_EQ(harness.script().Now() - start, 300'000'000u);
}

TEST(TimerTest, ByteVariesButRepeatsForTheSameSeed) {
  auto bytes = [] {
    ReaderHarness harness(false);
    std::string out;
    for (int i = 0; i < 64; ++i) {
      out += static_cast<char>(ReadTimerByte());
      BusyWait(1000, 50);
    }
    return out;
  };
  const std::string first = bytes();
  EXPECT_EQ(first, bytes());
  int lamps[4] = {};
  for (const char c : first) ++lamps[static_cast<std::uint8_t>(c) & 3];
  for (const int count : lamps) EXPECT_GT(count, 4);
}

TEST(FileTest, FindsNamesWithoutRegardToCaseAndOpensRegularFilesOnly) {
  ReaderHarness harness(false);
  harness.WriteFile("f32.LC", "lower");
  harness.WriteFile("F11.lc", "exact");
  harness.WriteFile("f11.LC", "variant");
  ::mkdir((harness.Directory() / "F21.lc").c_str(), 0755);
  ::mkfifo((harness.Directory() / "F22.lc").c_str(), 0644);

  std::uint8_t buffer[16] = {};
  FileHandle handle = OpenFile("F32.lc", FileAccess::kRead);
  ASSERT_NE(handle, NoFile);
  EXPECT_EQ(ReadFile(handle, 16, buffer), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "lower");
  CloseFile(handle);

  handle = OpenFile("F11.lc", FileAccess::kRead);
  EXPECT_EQ(ReadFile(handle, 3, buffer), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "exa");
  CloseFile(handle);
  // Of several variants, byte order decides: "F11.lc" < "f11.LC".
  handle = OpenFile("f11.lC", FileAccess::kRead);
  EXPECT_EQ(ReadFile(handle, 5, buffer), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "exact");
  CloseFile(handle);

  EXPECT_EQ(OpenFile("F21.lc", FileAccess::kRead), NoFile);  // a directory
  EXPECT_EQ(OpenFile("F22.lc", FileAccess::kRead), NoFile);  // a FIFO, without blocking
  EXPECT_EQ(OpenFile("F99.LC", FileAccess::kRead), NoFile);
  EXPECT_EQ(OpenFile("../F11.lc", FileAccess::kRead), NoFile);
  EXPECT_EQ(ReadFile(NoFile, 16, buffer), 0);
  CloseFile(NoFile);
}

TEST(ScriptTest, ProgramWaitingForNothingEndsTheRun) {
  ReaderHarness harness(false);
  harness.TypeText("x");
  const auto outcome = harness.Run([] {
    ReadKeystroke();
    ReadKeystroke();
  });
  EXPECT_FALSE(outcome.exited);
}

TEST(UsKeyboardTest, KeystrokesAsTheBiosGivesThem) {
  struct Case {
    KeyEvent event;
    std::uint8_t make;
    Keystroke keystroke;
  };
  // clang-format off
  const Case cases[] = {
      {PressOf(NamedKey::kEsc), 0x01, 0x011B},     {PressOf(NamedKey::kEnter), 0x1C, 0x1C0D},
      {PressOf(NamedKey::kUp), 0x48, 0x4800},      {PressOf(NamedKey::kPageDown), 0x51, 0x5100},
      {PressOf(NamedKey::kLeft), 0x4B, 0x4B00},    {PressOf(NamedKey::kF1), 0x3B, 0x3B00},
      {PressOf(NamedKey::kF10, kShift), 0x44, 0x5D00}, {PressOf(NamedKey::kF11), 0x57, 0},
      {PressOfCharacter('a'), 0x1E, 0x1E61},       {PressOfCharacter('A'), 0x1E, 0x1E41},
      {PressOfCharacter('1'), 0x02, 0x0231},       {PressOfCharacter('!'), 0x02, 0x0221},
      {PressOfCharacter(0x01), 0x1E, 0x1E01},      {PressOfCharacter('z', kAlt), 0x2C, 0x2C00},
      {PressOfCharacter(' '), 0x39, 0x3920},       {PressOfCharacter('?'), 0x35, 0x353F},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(c.event.make_code, c.make) << std::hex << c.keystroke;
    EXPECT_EQ(c.event.keystroke, c.keystroke) << std::hex << c.keystroke;
  }
}

}  // namespace
