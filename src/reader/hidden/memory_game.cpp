#include "article/article.h"
#include "hidden/hidden.h"
#include "screen/screen.h"

namespace {

constexpr std::uint32_t PauseOuter = 60000;
constexpr std::uint32_t PauseInner = 50;

// Every round fits the sequence table.
constexpr bool RoundsFitTheSequence() {
  for (const std::uint8_t length : RoundLengths) {
    if (length > sizeof ReaderState.GameSequence) return false;
  }
  return true;
}
static_assert(RoundsFitTheSequence(), "a round has more lamps than GameSequence holds");

// One round: a fresh sequence shown, then repeated.  True when repeated
// without fault.
bool PlayRound(std::uint8_t length) {
  ShowSequence(length);
  ReadSequence(length);
  return ReaderState.GameOk == 1;
}

}  // namespace

void PlayMemoryGame() {
  ReaderState.ArticleShown = 0;
  for (const std::uint8_t length : RoundLengths) {
    if (!PlayRound(length)) {
      // Lost: back to the title screen, in silence.
      ClearTextArea();
      ShowTitlePicture();
      DrawBars();
      DrawFrame();
      return;
    }
  }
  OpenSecretArticle();
}

// Each lamp of the sequence is picked from the running timer, lit for one
// pause and dark for one pause.  The same lamp may come several times.
void ShowSequence(std::uint8_t length) {
  ReaderStateRecord& state = ReaderState;
  state.GameOk = 1;
  state.GameIndex = 0;
  for (std::uint8_t step = 0; step < length; ++step) {
    const auto lamp = static_cast<std::uint8_t>((ReadTimerByte() & 3) + 1);
    state.LitLamp = lamp;
    state.GameSequence[state.GameIndex] = lamp;
    DrawLamps();
    Pause();
    state.LitLamp = 0;
    DrawLamps();
    Pause();
    ++state.GameIndex;
  }
}

// Each answer is shown like a lamp of the sequence (the lamp its digit
// names, if any, lit for one pause, then all dark for one pause) and only
// then compared, so a wrong key is displayed before the round ends.  Keys
// typed meanwhile wait in the keyboard buffer.
void ReadSequence(std::uint8_t length) {
  ReaderStateRecord& state = ReaderState;
  for (std::uint8_t entry = 0; entry < length; ++entry) {
    const std::uint8_t expected = state.GameSequence[entry];
    const auto digit = static_cast<std::uint8_t>(CharCodeOf(ReadKeystroke()) - CharDigitZero);
    state.LitLamp = digit;
    DrawLamps();
    Pause();
    state.LitLamp = 0;
    DrawLamps();
    Pause();
    if (digit != expected) {
      state.GameOk = 0;
      return;
    }
  }
}

void DrawLamps() {
  for (int lamp = 1; lamp <= LampCount; ++lamp) {
    const LampPlace& place = Lamps[lamp - 1];
    const std::uint8_t attribute = ReaderState.LitLamp == lamp ? LampLitAttr : LampDarkAttr;
    DrawLampBox(place.row, place.column, attribute);
    PutCell(place.digit_row, place.digit_column, Cell{place.digit, attribute});
  }
}

void DrawLampBox(int row, int column, std::uint8_t attribute) {
  const int right = column + LampBoxWidth - 1;
  const int bottom = row + LampBoxHeight - 1;
  DrawDoubleBox(row, column, bottom, right, attribute);
}

void Pause() { BusyWait(PauseOuter, PauseInner); }
