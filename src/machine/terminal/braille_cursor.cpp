#include "machine/terminal/braille_cursor.h"

#include "machine/machine.h"

namespace {

// The reader's screen, as it draws it.
constexpr int kMenuRow = 1;
constexpr std::uint8_t kChosenCategory = 0x1E;  // yellow on blue
constexpr int kHiddenCategoryColumn = 72;       // "!!!!!", the sixth label
constexpr int kListTop = 3;                     // a list's first title
constexpr int kListBottom = 6;                  // and its last, in the longest list
constexpr std::uint8_t kChosenTitle = 0x0E;     // yellow on black
constexpr std::uint8_t kListBorder = 0x04;      // red on black
constexpr std::uint8_t kListSide = 0xBA;        // ║
constexpr int kReadingTop = 3;                  // the reading window's first row
constexpr int kLineStart = 2;                   // where an article's lines begin
constexpr std::uint8_t kCleared = 0x07;         // a cleared cell's attribute

std::uint8_t CharacterAt(const std::uint8_t* text, int row, int column) {
  return text[(row * TextColumns + column) * 2];
}
std::uint8_t AttributeAt(const std::uint8_t* text, int row, int column) {
  return text[(row * TextColumns + column) * 2 + 1];
}

}  // namespace

std::optional<CellPlace> BrailleCursorOf(const std::uint8_t* text) {
  for (int row = kListTop; row <= kListBottom; ++row) {
    for (int column = 2; column < TextColumns; ++column) {
      if (AttributeAt(text, row, column) == kChosenTitle &&
          CharacterAt(text, row, column - 2) == kListSide &&
          AttributeAt(text, row, column - 2) == kListBorder) {
        return CellPlace{row, column};
      }
    }
  }
  std::optional<CellPlace> category;
  for (int column = 0; column < TextColumns; ++column) {
    if (AttributeAt(text, kMenuRow, column) == kChosenCategory) {
      category = CellPlace{kMenuRow, column};
      break;
    }
  }
  if (category && category->column == kHiddenCategoryColumn) return category;
  // The reading window's left edge is cleared in the article view; the
  // title picture has its credit there.
  const std::uint8_t edge = CharacterAt(text, kReadingTop, kLineStart - 1);
  if ((edge == 0 || edge == ' ') && AttributeAt(text, kReadingTop, kLineStart - 1) == kCleared) {
    return CellPlace{kReadingTop, kLineStart};
  }
  return category;
}
