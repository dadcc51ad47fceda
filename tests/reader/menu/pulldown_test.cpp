#include "menu/pulldown.h"

#include <gtest/gtest.h>

#include <string>

#include "data/reader_state.h"
#include "data/title_picture.h"
#include "screen/screen.h"
#include "support/golden.h"
#include "support/key_script.h"
#include "support/reader_harness.h"

namespace {

constexpr std::uint8_t kBoxAttr = 0x04;

// The title picture's cell that the title screen shows at (row, column).
Cell PictureCellOnScreen(int row, int column) {
  return TitlePicture.cells[(row - TextAreaTopRow) * TextColumns + column];
}

// Cells of one box row as the characters and attributes it must hold.
void ExpectCells(int row, int first, const std::string& characters, const std::string& attributes) {
  ASSERT_EQ(characters.size(), attributes.size());
  const int last = first + static_cast<int>(characters.size()) - 1;
  EXPECT_EQ(RowCharacters(row, first, last), characters) << "row " << row;
  EXPECT_EQ(RowAttributes(row, first, last), attributes) << "row " << row;
}

// The example of category 3 with item 2 selected, cell for cell, over the
// text of an article: the box covers it, the rest of the page stays.
TEST(PulldownTest, PhreakingWithItemTwoSelected) {
  ReaderHarness harness;
  std::string article;
  for (int line = 0; line < 25; ++line) {
    article += "Riga " + std::to_string(line) + ": " +
               std::string(60, static_cast<char>('a' + line)) + "\r\n";
  }
  harness.WriteFile("F11.lc", article + kEndMarkText);
  TypeKeys(harness, "EE RRED");
  harness.RunReader();
  EXPECT_EQ(ReaderState.ItemCount, 2);
  EXPECT_EQ(ReaderState.CurrentItem, 2);

  const std::string bar(23, '\xCD');
  ExpectCells(2, 30, "\xC9" + bar + "\xBB", std::string(25, '\x04'));
  ExpectCells(3, 30, "\xBA BEIGE BOX IN ITALIA   \xBA",
              std::string("\x04\x00", 2) + std::string(19, '\x07') + std::string(3, '\0') + "\x04");
  ExpectCells(4, 30, "\xBA FREQUENZE SFIZIOSE    \xBA",
              std::string("\x04\x00", 2) + std::string(18, '\x0E') + std::string(4, '\0') + "\x04");
  ExpectCells(5, 30, "\xC8" + bar + "\xBC", std::string(25, '\x04'));
  // The frame goes on around the box: its top border at both sides, and
  // the reading window under the box's bottom border.
  EXPECT_EQ(CellAt(2, 29).character, DoubleHorizontal);
  EXPECT_EQ(CellAt(2, 55).character, DoubleHorizontal);
  EXPECT_EQ(RowCharacters(6, 28, 32), "ddddd");
  EXPECT_TRUE(MatchesGolden("reader/menu/golden/phreaking_item2"));
}

struct BoxCase {
  int category;
  int left;
  int width;
  int bottom_row;
  std::vector<std::string> items;
};

const BoxCase kBoxes[] = {
    {1, 0, 23, 7, {"INTR0", "LA ZONA SEGRETA", "POSTA", "SALUTI"}},
    {2,
     15,
     28,
     7,
     {"BACKDOOR IN UNIX", "GUIDA ALL'IRCWAR", "MANTENERE UN SITO ILLEGALE",
      "DIFFERENZE TRA SHELL"}},
    {3, 30, 23, 5, {"BEIGE BOX IN ITALIA", "FREQUENZE SFIZIOSE"}},
    {4,
     45,
     28,
     7,
     {"AMPLIFICATORI OPERAZIONALI", "ALFA e OMEGA", "BREVE STORIA DI UNIX", "IL VINO + DIVINO"}},
    {5, 60, 16, 7, {"ABSOLUTE", "29BYTES VIRUS", "VIRUS DI BOOT", "FERROVENTO"}},
};

// Every box with every one of its items selected in turn: borders, items,
// the blanks after them, and the highlight on the characters alone.
TEST(PulldownTest, BoxOfEveryCategoryWithEverySelection) {
  for (const BoxCase& box : kBoxes) {
    for (int selected = 1; selected <= static_cast<int>(box.items.size()); ++selected) {
      SCOPED_TRACE("category " + std::to_string(box.category) + " item " +
                   std::to_string(selected));
      ReaderHarness harness;
      TypeKeys(harness, OpenKeys(box.category, selected)
                            .substr(0, static_cast<std::size_t>(box.category + selected - 1)));
      harness.RunReader();
      ASSERT_EQ(ReaderState.CurrentItem, selected);
      EXPECT_EQ(ReaderState.ItemCount, box.items.size());

      const int right = box.left + box.width + 1;
      const std::string edge(static_cast<std::size_t>(box.width), '\xCD');
      const std::string edge_attr(static_cast<std::size_t>(box.width + 2), '\x04');
      ExpectCells(2, box.left, "\xC9" + edge + "\xBB", edge_attr);
      ExpectCells(box.bottom_row, box.left, "\xC8" + edge + "\xBC", edge_attr);
      for (std::size_t k = 0; k < box.items.size(); ++k) {
        const std::string& item = box.items[k];
        const std::size_t blanks = static_cast<std::size_t>(box.width) - item.size() - 1;
        const char attr = static_cast<int>(k) + 1 == selected ? '\x0E' : '\x07';
        ExpectCells(3 + static_cast<int>(k), box.left,
                    "\xBA " + item + std::string(blanks, ' ') + "\xBA",
                    "\x04" + std::string(1, '\0') + std::string(item.size(), attr) +
                        std::string(blanks, '\0') + "\x04");
      }
      EXPECT_LE(right, 77);
      // Nothing of the box lies right of its border or under its bottom:
      // the title picture shows there.
      if (right < 79) {
        EXPECT_EQ(CellAt(3, right + 1).attribute, PictureCellOnScreen(3, right + 1).attribute);
      }
      EXPECT_EQ(CellAt(box.bottom_row + 1, box.left + 1).character,
                PictureCellOnScreen(box.bottom_row + 1, box.left + 1).character);
    }
  }
}

// The two longest titles leave exactly one blank before the right border;
// the shortest of category 1 leaves 17.
TEST(PulldownTest, BlanksAfterTheLongestAndShortestItems) {
  struct Case {
    std::string keys;
    int row;
    int left;
    std::string title;
    int blanks;
  };
  const Case cases[] = {{"REDD", 5, 15, "MANTENERE UN SITO ILLEGALE", 1},
                        {"RRRE", 3, 45, "AMPLIFICATORI OPERAZIONALI", 1},
                        {"E", 3, 0, "INTR0", 17}};
  for (const Case& c : cases) {
    ReaderHarness harness;
    TypeKeys(harness, c.keys);
    harness.RunReader();
    const int first = c.left + 2;
    const int end = first + static_cast<int>(c.title.size());
    EXPECT_EQ(RowCharacters(c.row, first, end - 1), c.title);
    EXPECT_EQ(RowCharacters(c.row, end, end + c.blanks - 1), std::string(c.blanks, ' '));
    EXPECT_EQ(RowAttributes(c.row, end, end + c.blanks - 1), std::string(c.blanks, '\0'));
    EXPECT_EQ(CellAt(c.row, end + c.blanks).character, DoubleVertical);
    EXPECT_EQ(CellAt(c.row, end + c.blanks).attribute, kBoxAttr);
  }
}

// Down on the last item and Up on the first are ignored without a redraw,
// and the list still takes keys afterwards.
TEST(PulldownTest, MovesPastEitherEndRedrawNothing) {
  struct Case {
    const char* keys;          // from the title screen
    std::vector<int> ignored;  // numbers of the ignored keys, from 1
    int item;                  // selected at the end
  };
  const Case cases[] = {{"E UUU D", {2, 3, 4}, 2},
                        {"E DDD DD U", {5, 6}, 3},
                        {"RRE D DD U", {5, 6}, 1},
                        {"RRRRE DDDD UUUUU D", {9, 13, 14}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ReaderHarness harness;
    KeyRecorder recorder(harness, c.keys);
    harness.RunReader();
    const auto& waits = recorder.waits();
    for (int k : c.ignored) {
      ASSERT_LT(static_cast<std::size_t>(k), waits.size());
      EXPECT_EQ(waits[k].presentations, waits[k - 1].presentations) << "key " << k;
      EXPECT_EQ(waits[k].screen, waits[k - 1].screen) << "key " << k;
      EXPECT_EQ(waits[k].item, waits[k - 1].item) << "key " << k;
    }
    // A move that is made draws again: one presentation.
    for (std::size_t k = 1; k < waits.size(); ++k) {
      if (waits[k].item != waits[k - 1].item) {
        EXPECT_EQ(waits[k].presentations, waits[k - 1].presentations + 1) << "key " << k;
      }
    }
    EXPECT_EQ(recorder.last().item, c.item);
  }
}

// Keys other than the six of the box (PgUp, PgDn, letters, F1, Home, Tab,
// digits) are ignored while a list is open; the list goes on taking keys.
TEST(PulldownTest, OtherKeysAreIgnoredInABox) {
  ReaderHarness harness;
  KeyRecorder recorder(harness, "RED PNaF H 5\tz D");
  harness.RunReader();
  const auto& waits = recorder.waits();
  ASSERT_EQ(waits.size(), 13u);
  for (std::size_t k = 4; k < 12; ++k) {
    EXPECT_EQ(waits[k].screen, waits[3].screen) << "key " << k;
    EXPECT_EQ(waits[k].presentations, waits[3].presentations) << "key " << k;
    EXPECT_EQ(waits[k].item, 2);
  }
  EXPECT_EQ(recorder.last().item, 3);
  EXPECT_EQ(ReaderState.CurrentCategory, 2);
  EXPECT_EQ(ReaderState.ArticleShown, 0);
  EXPECT_EQ(ReaderState.ScrollLine, 0);
}

// Esc, Left and Right close a list opened on the title screen alike: the
// title screen comes back, the highlight stays, the program goes on.
TEST(PulldownTest, EscLeftAndRightCloseWithoutMovingTheHighlight) {
  ReaderHarness reference;
  TypeKeys(reference, "RR");
  reference.RunReader();
  const std::string title_screen = CurrentScreenText();

  for (const char* close : {"X", "L", "R"}) {
    SCOPED_TRACE(close);
    ReaderHarness harness;
    KeyRecorder recorder(harness, std::string("RRED") + close);
    const auto outcome = harness.RunReader();
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(ReaderState.CurrentCategory, 3);
    EXPECT_EQ(ReaderState.CurrentItem, 2);
    EXPECT_EQ(ReaderState.ArticleShown, 0);
    EXPECT_EQ(ReaderState.ReturnToArticle, 0);
    EXPECT_EQ(recorder.last().screen, title_screen);
  }

  // The highlight moves with the next Left on the main screen, and the
  // next opening starts again from item 1.
  ReaderHarness harness;
  TypeKeys(harness, "RRED L L E");
  harness.RunReader();
  EXPECT_EQ(ReaderState.CurrentCategory, 2);
  EXPECT_EQ(ReaderState.CurrentItem, 1);
  EXPECT_EQ(CellAt(3, 17).attribute, 0x0E);
}

// The close path clears the whole screen before it repaints: the box and
// anything under it go.
TEST(PulldownTest, CloseRepaintsTheWholeScreen) {
  ReaderHarness harness;
  TypeKeys(harness, "EX");
  harness.RunReader();
  EXPECT_TRUE(MatchesGolden("reader/shell/golden/start"));
}

// Category 1's box takes the frame's left border on rows 2 to 7.
TEST(PulldownTest, FirstBoxReplacesTheLeftBorder) {
  ReaderHarness harness;
  TypeKeys(harness, "E");
  harness.RunReader();
  EXPECT_EQ(RowCharacters(2, 0, 0), "\xC9");
  for (int row = 3; row <= 6; ++row) EXPECT_EQ(CellAt(row, 0).character, DoubleVertical);
  EXPECT_EQ(RowCharacters(7, 0, 0), "\xC8");
  for (int row = 2; row <= 7; ++row) EXPECT_EQ(CellAt(row, 0).attribute, kBoxAttr) << row;
  EXPECT_EQ(CellAt(8, 0).attribute, FrameAttr);
}

// The hidden category draws no box: the frame is drawn again and the code
// entry takes over; with no key handed back the title screen stays.
TEST(PulldownTest, HiddenCategoryDrawsNoBox) {
  ReaderHarness reference;
  TypeKeys(reference, "RRRRR");
  reference.RunReader();
  const std::string title_screen = CurrentScreenText();

  ReaderHarness harness;
  TypeKeys(harness, "RRRRRE");
  const auto outcome = harness.RunReader();
  EXPECT_FALSE(outcome.exited);
  EXPECT_EQ(CurrentScreenText(), title_screen);
  EXPECT_EQ(ReaderState.CurrentCategory, 6);
  EXPECT_EQ(ReaderState.ItemCount, 255);
}

}  // namespace
