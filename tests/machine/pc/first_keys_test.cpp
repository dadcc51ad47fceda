#include "machine/pc/first_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/pc/key_names.h"
#include "machine/pc/machine_scope.h"
#include "machine/pc/place.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/virtual_pc.h"
#include "shell/main_loop.h"
#include "support/reader_harness.h"

namespace {

// A front end of the real-time kind, on a clock of its own that moves only
// to the deadlines the program waits for: it types nothing but its first
// keys, as the terminal, the window and the page do when given a place.
class FirstKeysFrontEnd final : public FrontEnd {
 public:
  FirstKeysFrontEnd(std::span<const KeyEvent> keys, bool releases)
      : keys_(keys), releases_(releases) {}

  std::uint64_t Now() override { return now_; }
  void WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                    bool for_keystroke) override {
    if (keys_.Deliver(pc, now_, for_keystroke, releases_)) return;
    deadline = keys_.Deadline(deadline);
    if (!deadline) throw ScriptEnded{};  // no key will ever come
    now_ = std::max(now_, *deadline);
  }
  void Present(const ScreenView&) override {}
  bool ReportsReleases() const override { return releases_; }
  void ElapseWork() override { now_ += 10'000; }

  bool pending() const { return keys_.pending(); }

 private:
  FirstKeys keys_;
  bool releases_;
  std::uint64_t now_ = 0;
};

std::vector<KeyEvent> KeysOf(const Place& place) {
  std::vector<KeyEvent> keys;
  for (const std::string_view name :
       PlaceKeys(place, MostScrollingDowns(LUNACIECA_SAMPLE_ISSUE, place))) {
    keys.push_back(*ParseKeyName(name));
  }
  return keys;
}

std::vector<std::uint8_t> TextAfterFirstKeys(const Place& place, bool releases) {
  ResetReader();
  const std::vector<KeyEvent> keys = KeysOf(place);
  FirstKeysFrontEnd front_end(keys, releases);
  VirtualPc pc(front_end);
  MachineScope scope(pc);
  pc.SetDirectory(LUNACIECA_SAMPLE_ISSUE);
  try {
    MainLoop();
  } catch (const ScriptEnded&) {
  }
  EXPECT_FALSE(front_end.pending());
  const std::uint8_t* text = pc.View().colour_text;
  return {text, text + TextMemory::DisplayedBytes};
}

std::vector<std::uint8_t> TextAfterTyping(const Place& place) {
  ReaderHarness harness;  // presses the intro's Enter itself
  harness.pc().SetDirectory(LUNACIECA_SAMPLE_ISSUE);
  const std::vector<KeyEvent> keys = KeysOf(place);
  for (std::size_t k = 1; k < keys.size(); ++k) harness.script().Type(keys[k]);
  harness.RunReader();
  const std::uint8_t* text = harness.pc().View().colour_text;
  return {text, text + TextMemory::DisplayedBytes};
}

TEST(FirstKeysTest, TheFirstKeysReachThePlaceTheTypedKeysReach) {
  // Far more keys than the keyboard buffer holds: each waits for the
  // program to ask for it.
  for (const Place place : {Place{3, 2, 120}, Place{4, 1, 200}, Place{5, 4, 1}, Place{1, 1, 3}}) {
    const std::vector<std::uint8_t> typed = TextAfterTyping(place);
    for (const bool releases : {false, true}) {
      EXPECT_EQ(TextAfterFirstKeys(place, releases), typed)
          << PlaceText(place) << (releases ? " with releases" : "");
    }
  }
}

TEST(FirstKeysTest, TheIntrosEnterComesAKeyIntervalAfterTheFirstWait) {
  const KeyEvent enter = *ParseKeyName("Enter");
  FirstKeys keys(std::span<const KeyEvent>(&enter, 1));
  EXPECT_TRUE(keys.pending());
  EXPECT_EQ(keys.Deadline(std::nullopt), std::nullopt);  // not started yet
  ScriptedFrontEnd unused;
  VirtualPc pc(unused);
  EXPECT_FALSE(keys.Deliver(pc, 1'000, false, true));
  EXPECT_EQ(keys.Deadline(std::nullopt), 1'000 + kKeyIntervalNs);
  EXPECT_EQ(keys.Deadline(5'000), 5'000u);
  EXPECT_FALSE(keys.Deliver(pc, kKeyIntervalNs, false, true));
  EXPECT_TRUE(keys.Deliver(pc, 1'000 + kKeyIntervalNs, false, true));
  // Its release half an interval later, where the front end reports them.
  EXPECT_EQ(keys.Deadline(std::nullopt), 1'000 + kKeyIntervalNs + kKeyHoldNs);
  EXPECT_FALSE(keys.Deliver(pc, 1'000 + kKeyIntervalNs + 1, false, true));
  EXPECT_TRUE(keys.Deliver(pc, 1'000 + kKeyIntervalNs + kKeyHoldNs, false, true));
  EXPECT_FALSE(keys.pending());
  EXPECT_EQ(keys.Deadline(std::nullopt), std::nullopt);
}

}  // namespace
