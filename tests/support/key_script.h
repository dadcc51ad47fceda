// Keys by letter, fixture articles, and a record of the reader's state at
// every wait for a key, for the menu and article tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "article/scramble.h"
#include "data/reader_state.h"
#include "support/golden.h"
#include "support/reader_harness.h"

// One letter a key: U Up, D Down, P PgUp, N PgDn, L Left, R Right, E Enter,
// X Esc, H Home, F F1, and any other character typed as itself.  Blanks in
// a script only space it out.
inline KeyEvent KeyOf(char letter) {
  switch (letter) {
    case 'U':
      return PressOf(NamedKey::kUp);
    case 'D':
      return PressOf(NamedKey::kDown);
    case 'P':
      return PressOf(NamedKey::kPageUp);
    case 'N':
      return PressOf(NamedKey::kPageDown);
    case 'L':
      return PressOf(NamedKey::kLeft);
    case 'R':
      return PressOf(NamedKey::kRight);
    case 'E':
      return PressOf(NamedKey::kEnter);
    case 'X':
      return PressOf(NamedKey::kEsc);
    case 'H':
      return PressOf(NamedKey::kHome);
    case 'F':
      return PressOf(NamedKey::kF1);
    default:
      return PressOfCharacter(static_cast<std::uint8_t>(letter));
  }
}

inline void TypeKeys(ReaderHarness& harness, const std::string& keys) {
  for (char letter : keys) {
    if (letter != ' ') harness.script().Type(KeyOf(letter));
  }
}

// The keys that open item `item` of category `category` from the title
// screen with category 1 highlighted.
inline std::string OpenKeys(int category, int item) {
  return std::string(static_cast<std::size_t>(category - 1), 'R') + "E" +
         std::string(static_cast<std::size_t>(item - 1), 'D') + "E";
}

inline const std::string kEndMarkText(1, '\xF5');

// Lines "<prefix><n>" for n from 0, each ended by CR LF.
inline std::string NumberedLines(int count, const std::string& prefix = "LINE ") {
  std::string text;
  for (int n = 0; n < count; ++n) text += prefix + std::to_string(n) + "\r\n";
  return text;
}

// The hidden article as stored: byte i of the file holds the text byte less
// ScrambleOffsets[i mod 10].
inline std::string Scrambled(const std::string& text) {
  std::string file = text;
  for (std::size_t i = 0; i < file.size(); ++i) {
    file[i] = static_cast<char>(static_cast<std::uint8_t>(file[i]) - ScrambleOffsets[i % 10]);
  }
  return file;
}

// What the reader shows and holds while it waits for a key.
struct WaitState {
  std::uint16_t scroll_line;
  std::uint8_t end_shown;
  std::uint8_t article_shown;
  std::uint8_t return_to_article;
  std::uint8_t category;
  std::uint8_t item;
  std::uint8_t item_count;
  int presentations;
  std::string screen;
};

// Types a script one key at a time and records the state at every wait:
// waits()[0] is the first wait of the main loop, waits()[k] the wait after
// the k-th key.
class KeyRecorder {
 public:
  KeyRecorder(ReaderHarness& harness, const std::string& keys) : harness_(harness) {
    for (char letter : keys) {
      if (letter != ' ') keys_.push_back(KeyOf(letter));
    }
    harness.script().SetKeySource([this]() -> std::optional<KeyEvent> {
      const ReaderStateRecord& state = ReaderState;
      waits_.push_back(WaitState{state.ScrollLine, state.EndShown, state.ArticleShown,
                                 state.ReturnToArticle, state.CurrentCategory, state.CurrentItem,
                                 state.ItemCount, harness_.script().presentations(),
                                 CurrentScreenText()});
      if (next_ == keys_.size()) return std::nullopt;
      return keys_[next_++];
    });
  }
  const std::vector<WaitState>& waits() const { return waits_; }
  const WaitState& last() const { return waits_.back(); }

 private:
  ReaderHarness& harness_;
  std::vector<KeyEvent> keys_;
  std::size_t next_ = 0;
  std::vector<WaitState> waits_;
};

// What row `row` of the reading window shows from column 2 to 78, without
// the blank cells at its end.
inline std::string Shown(int row) {
  std::string text = RowCharacters(row, 2, 78);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}
