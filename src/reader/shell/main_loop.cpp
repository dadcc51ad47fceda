#include "shell/main_loop.h"

#include "article/article.h"
#include "data/reader_state.h"
#include "intro/intro.h"
#include "machine/machine.h"
#include "menu/pulldown.h"
#include "screen/screen.h"

namespace {

void ShowTitleScreen() {
  ShowTitlePicture();
  DrawBars();
  DrawFrame();
}

// Dispatches one keystroke of the main screen.  Enter opens the pull-down;
// the key it may hand back (one that broke the hidden category's code) then
// meets the scroll and highlight keys only, never Esc or Enter.
void DispatchKey(Keystroke keystroke) {
  ReaderStateRecord& state = ReaderState;
  HandedBackKey key = HandBack(keystroke);
  const std::uint8_t first_scan = ScanCodeOf(keystroke);

  if (first_scan == ScanEsc) {
    ClearScreen();
    ExitProgram(0);
  }
  if (first_scan == ScanEnter) {
    if (state.ArticleShown == 1) {
      state.ReturnToArticle = 1;
      state.ArticleShown = 0;
    }
    state.CurrentItem = 1;
    DrawBars();
    key = RunPulldown();
  }
  if (!key.present) return;

  const std::uint8_t scan = ScanCodeOf(key.key);
  switch (scan) {
    case ScanPageDown:
    case ScanPageUp:
    case ScanDown:
    case ScanUp:
      ScrollByKey(scan);
      break;
    case ScanLeft:
      if (state.CurrentCategory != 1) {
        --state.CurrentCategory;
        DrawBars();
      }
      break;
    case ScanRight:
      if (state.CurrentCategory != state.CategoryCount) {
        ++state.CurrentCategory;
        DrawBars();
      }
      break;
    default:
      break;
  }
}

}  // namespace

void MainLoop() {
  RunIntro();
  ClearScreen();
  ShowTitleScreen();

  for (;;) {
    if (ReaderState.ArticleShown != 1) ShowTitleScreen();
    DispatchKey(ReadKeystroke());
  }
}
