// Where the (hidden) cursor rests after a presentation, for a braille
// display or a screen reader's review, which follow the terminal's cursor:
// on what is chosen.  The reader parks its own cursor below the screen, so
// the place is read off the text screen as the reader draws it:
//   - in an open list of titles, the chosen title (yellow on black, its
//     box's red double border two cells to its left);
//   - with the hidden category highlighted, its label on the menu bar,
//     where its code is typed;
//   - in an article (the reading window cleared, no title picture), the
//     window's first line;
//   - else the highlighted category on the menu bar.
#pragma once

#include <cstdint>
#include <optional>

struct CellPlace {
  int row = 0;
  int column = 0;
  friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

// The place on `text`, the 80 x 25 text screen's cells (character and
// attribute bytes); none where nothing is chosen (no highlight at all).
std::optional<CellPlace> BrailleCursorOf(const std::uint8_t* text);
