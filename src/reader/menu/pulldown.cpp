// The pull-down list: a box of titles hanging from the frame's top row at
// column (category - 1) * 15, with its own key loop.
//
// The box is drawn from the list text itself: every row is begun by counting
// it into ItemCount (from 255, so that the count ends at the number of items)
// and storing the left border and one blank; an item then fills the row up
// to the right border and its CR begins the next row; when the byte after a
// CR is the NUL, the row just begun becomes the bottom border.  A move of the
// selection draws the frame and the whole box again.
#include "menu/pulldown.h"

#include "article/article.h"
#include "hidden/hidden.h"
#include "machine/machine.h"
#include "screen/screen.h"

constexpr const char* ItemLists[ListCategories] = {
    "INTR0\rLA ZONA SEGRETA\rPOSTA\rSALUTI\r",
    "BACKDOOR IN UNIX\rGUIDA ALL'IRCWAR\rMANTENERE UN SITO ILLEGALE\rDIFFERENZE TRA SHELL\r",
    "BEIGE BOX IN ITALIA\rFREQUENZE SFIZIOSE\r",
    "AMPLIFICATORI OPERAZIONALI\rALFA e OMEGA\rBREVE STORIA DI UNIX\rIL VINO + DIVINO\r",
    "ABSOLUTE\r29BYTES VIRUS\rVIRUS DI BOOT\rFERROVENTO\r",
};

constexpr std::uint8_t PulldownWidths[ListCategories] = {23, 28, 23, 28, 16};

namespace {

constexpr std::uint8_t BoxAttr = RedOnBlack;
constexpr std::uint8_t ItemAttr = LightGreyOnBlack;
constexpr std::uint8_t SelectedItemAttr = YellowOnBlack;
constexpr std::uint8_t BoxBlankAttr = BlackOnBlack;
constexpr std::uint8_t BoxBlank = 0x20;
constexpr int BoxColumnStep = 15;
constexpr int RightmostBoxColumn = 77;
constexpr int LowestBoxBottomRow = 7;

// The lists and widths keep the box inside the screen and every item
// inside its box; the drawing rests on that.
constexpr int ItemsOf(const char* list) {
  int items = 0;
  for (; *list != '\0'; ++list) items += *list == '\r';
  return items;
}
constexpr bool ListsFitTheirBoxes() {
  for (int index = 0; index < ListCategories; ++index) {
    const char* list = ItemLists[index];
    const int width = PulldownWidths[index];
    if (*list == '\0' || index * BoxColumnStep + width + 1 > RightmostBoxColumn) return false;
    if (FrameTopRow + ItemsOf(list) + 1 > LowestBoxBottomRow) return false;
    int length = 0;
    for (; *list != '\0'; ++list) {
      if (*list == '\r') {
        length = 0;
      } else if (++length > width - 1) {
        return false;
      }
    }
    if (list[-1] != '\r') return false;
  }
  return true;
}
static_assert(ListsFitTheirBoxes());

void Put(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  PutCell(row, column, Cell{character, attribute});
}

// Draws the box of a category of 1 to 5 with CurrentItem highlighted and
// counts its items into ItemCount.
void DrawBox(int index) {
  ReaderStateRecord& state = ReaderState;
  const int left = index * BoxColumnStep;
  const int width = PulldownWidths[index];
  const char* text = ItemLists[index];

  // Border rows: corner, W horizontal bars, corner.
  DrawDoubleEdge(FrameTopRow, left, left + width + 1, DoubleTopLeft, DoubleTopRight, BoxAttr);
  int row = FrameTopRow;
  for (;;) {
    ++row;
    ++state.ItemCount;
    Put(row, left, DoubleVertical, BoxAttr);
    Put(row, left + 1, BoxBlank, BoxBlankAttr);
    if (*text == '\0') break;

    const int item = row - FrameTopRow;
    const std::uint8_t attribute = item == state.CurrentItem ? SelectedItemAttr : ItemAttr;
    int column = left + 2;
    for (; *text != '\r'; ++text) Put(row, column++, static_cast<std::uint8_t>(*text), attribute);
    ++text;  // the item's CR ends the row
    for (; column <= left + width; ++column) Put(row, column, BoxBlank, BoxBlankAttr);
    Put(row, left + width + 1, DoubleVertical, BoxAttr);
  }
  DrawDoubleEdge(row, left, left + width + 1, DoubleBottomLeft, DoubleBottomRight, BoxAttr);
}

// Esc, Left and Right: repaint the screen, and bring back the article that
// was on screen when the list was opened, at its old line.
void ClosePulldown() {
  ReaderStateRecord& state = ReaderState;
  ClearScreen();
  DrawBars();
  DrawFrame();
  if (state.ReturnToArticle == 1) {
    state.ReturnToArticle = 0;
    state.ArticleShown = 1;
    RenderArticle();
  }
}

}  // namespace

HandedBackKey RunPulldown() {
  ReaderStateRecord& state = ReaderState;
  for (;;) {
    DrawFrame();
    state.ItemCount = 255;
    const std::uint8_t category = state.CurrentCategory;
    if (category == HiddenCategory) return EnterSecretCode();
    // The main loop keeps the highlight on 1 to 6.
    if (category < 1 || category > ListCategories) return NoKey;
    DrawBox(category - 1);

    // Wait for a key that closes the list, opens an item or moves the
    // selection; a move that would leave the list is ignored, unredrawn.
    for (;;) {
      const std::uint8_t scan = ScanCodeOf(ReadKeystroke());
      if (scan == ScanEsc || scan == ScanLeft || scan == ScanRight) {
        ClosePulldown();
        return NoKey;
      }
      if (scan == ScanEnter) {
        OpenArticle();
        return NoKey;
      }
      if (scan == ScanDown && state.CurrentItem != state.ItemCount) {
        ++state.CurrentItem;
        break;
      }
      if (scan == ScanUp && state.CurrentItem != 1) {
        --state.CurrentItem;
        break;
      }
    }
  }
}
