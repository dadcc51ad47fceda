/*
 * Types a fixed run of keys into a fresh ReaderHarness for each case, runs the reader, and
 * compares the place BrailleCursorOf finds in the displayed text with the one in the table. A
 * second test skips the reader and passes in a text buffer built by hand.
 */
#include "machine/terminal/braille_cursor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/reader_harness.h"

namespace {

struct Case {
  const char* what;
  // Refers to its keys without owning them: they live as long as the array of cases, so a Case
  // copied out of it must not outlast it.
  std::initializer_list<NamedKey> keys;
  const char* typed;  // typed after the keys
  // Row before column: one Down in the list of category 2 takes it from {3, 17} to {4, 17}.
  std::optional<CellPlace> expected;
};

// The reader's own screens after keys, and where the cursor rests on each.
TEST(BrailleCursorTest, RestsOnWhatIsChosen) {
  const Case cases[] = {
      {"the title screen", {}, "", CellPlace{1, 0}},
      {"category 2 on the title screen", {NamedKey::kRight}, "", CellPlace{1, 14}},
      {"the list of category 2", {NamedKey::kRight, NamedKey::kEnter}, "", CellPlace{3, 17}},
      {"its second title",
       {NamedKey::kRight, NamedKey::kEnter, NamedKey::kDown},
       "",
       CellPlace{4, 17}},
      {"the list of category 5, its last title",
       {NamedKey::kRight, NamedKey::kRight, NamedKey::kRight, NamedKey::kRight, NamedKey::kEnter,
        NamedKey::kDown, NamedKey::kDown, NamedKey::kDown},
       "",
       CellPlace{6, 62}},
      {"an article",
       {NamedKey::kRight, NamedKey::kEnter, NamedKey::kDown, NamedKey::kEnter},
       "",
       CellPlace{3, 2}},
      {"a list open over an article",
       {NamedKey::kRight, NamedKey::kEnter, NamedKey::kEnter, NamedKey::kEnter},
       "",
       CellPlace{3, 17}},
      {"the hidden category's code being typed",
       {NamedKey::kRight, NamedKey::kRight, NamedKey::kRight, NamedKey::kRight, NamedKey::kRight,
        NamedKey::kEnter},
       "",
       CellPlace{1, 72}},
  };
  for (const Case& c : cases) {
    ReaderHarness harness;
    // Files and keys are handed over before RunReader.
    harness.WriteFile("F22.lc", "First line\r\nSecond line\r\n\xF5");
    harness.WriteFile("F21.lc", "Another\r\n\xF5");
    for (const NamedKey key : c.keys) harness.Type(key);
    harness.TypeText(c.typed);
    harness.RunReader();
    EXPECT_EQ(BrailleCursorOf(harness.pc().View().displayed_text()), c.expected) << c.what;
  }
}

TEST(BrailleCursorTest, NothingChosenRestsNowhere) {
  // Two bytes a cell, the attribute second: cell 1 has its attribute in blank[3]. With the same
  // attribute everywhere, no cell stands out as chosen.
  std::uint8_t blank[TextCellCount * 2] = {};
  for (int cell = 0; cell < TextCellCount; ++cell) blank[cell * 2 + 1] = 0x17;
  EXPECT_EQ(BrailleCursorOf(blank), std::nullopt);
}

}  // namespace
