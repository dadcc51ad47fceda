// Helpers for the hidden section's tests: a routine that runs the code
// entry and keeps what it hands back, a player that answers the memory game
// from the sequence it has just shown, and a view of the lamps on screen.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "article/scramble.h"
#include "data/reader_state.h"
#include "hidden/hidden.h"
#include "screen/screen.h"
#include "support/key_script.h"
#include "support/reader_harness.h"

inline constexpr const char* kCode = "QUARZO";

// The code entry over the title screen of the hidden category, as the
// pull-down enters it.
struct CodeEntryRun {
  static inline HandedBackKey handed{};
  static inline bool returned = false;

  static void Routine() {
    returned = false;
    handed = HandedBackKey{true, 0xFFFF};
    handed = EnterSecretCode();
    returned = true;
  }
};

inline void ShowHiddenCategoryTitleScreen() {
  ReaderState.CurrentCategory = 6;
  ShowTitlePicture();
  DrawBars();
  DrawFrame();
}

// Answers the game when it waits for a key: digit i of the current round is
// taken from GameSequence, unless `answer` gives another key for it.  When
// the program waits for a key outside a round (the game won or lost), the
// keys given to Then() are typed, in order.
class GamePlayer {
 public:
  using Override = std::optional<KeyEvent> (*)(int round_length, int entry, std::uint8_t expected);

  explicit GamePlayer(ScriptedFrontEnd& script, Override answer = nullptr) : answer_(answer) {
    script.SetKeySource([this, &script]() -> std::optional<KeyEvent> {
      const ReaderStateRecord& state = ReaderState;
      const int round = state.GameIndex;
      if (state.GameOk == 1 && (round != round_ || finished_)) {
        round_ = round;  // a new round, or a new game after a lost one
        entry_ = 0;
        finished_ = false;
      }
      if (state.GameOk != 1 || round_ == 0 || entry_ >= round_) {
        finished_ = state.GameOk != 1;
        if (then_.empty()) return std::nullopt;
        const KeyEvent next = then_.front();
        then_.pop_front();
        return next;
      }
      const std::uint8_t expected = state.GameSequence[entry_];
      ++asked_;
      ask_times_.push_back(script.Now());
      ask_presentations_.push_back(script.presentations());
      rounds_asked_.push_back(round_);
      const int entry = entry_++;
      if (answer_ != nullptr) return answer_(round_, entry, expected);
      return PressOfCharacter(static_cast<std::uint8_t>('0' + expected));
    });
  }
  GamePlayer(const GamePlayer&) = delete;
  GamePlayer& operator=(const GamePlayer&) = delete;

  void Then(const KeyEvent& key) { then_.push_back(key); }
  void Then(NamedKey key) { then_.push_back(PressOf(key)); }
  void ThenText(const std::string& text) {
    for (const char c : text) then_.push_back(PressOfCharacter(static_cast<std::uint8_t>(c)));
  }

  int asked() const { return asked_; }
  // When each answer was asked for, and the length of its round.
  const std::vector<std::uint64_t>& ask_times() const { return ask_times_; }
  const std::vector<int>& rounds_asked() const { return rounds_asked_; }
  // How many presentations the front end had made when each was asked for.
  const std::vector<int>& ask_presentations() const { return ask_presentations_; }

 private:
  Override answer_;
  int round_ = -1;
  int entry_ = 0;
  bool finished_ = false;
  int asked_ = 0;
  std::vector<std::uint64_t> ask_times_;
  std::vector<int> rounds_asked_;
  std::vector<int> ask_presentations_;
  std::deque<KeyEvent> then_;
};

// The lamps lit on a screen, as a bit per lamp (bit 0 for lamp 1), read
// from the attribute of each box's top-left cell; -1 when no lamps show.
inline int LitLampsOn(const std::uint8_t* text) {
  int lit = 0;
  for (int lamp = 0; lamp < LampCount; ++lamp) {
    const std::uint32_t offset = TextMemory::OffsetOf(Lamps[lamp].row, Lamps[lamp].column);
    if (text[offset] != 0xC9) return -1;
    if (text[offset + 1] == LampLitAttr) lit |= 1 << lamp;
  }
  return lit;
}
