// The pull-down list of a category and its key loop.
#pragma once

#include <cstdint>

#include "data/reader_state.h"

// Categories with a list of titles; the hidden category after them has none.
inline constexpr int ListCategories = 5;
inline constexpr std::uint8_t HiddenCategory = 6;

// The titles of categories 1 to 5.  A list is its items in order, each ended
// by a carriage return, and a NUL right after the last one.
extern const char* const ItemLists[ListCategories];
// The inner width of each box: an item has at most width - 1 characters.
extern const std::uint8_t PulldownWidths[ListCategories];

// Runs the pull-down of CurrentCategory until it is closed, an article is
// opened or, for the hidden category, the code entry returns.  Hands back the
// keystroke that broke the hidden category's code, or none.
HandedBackKey RunPulldown();
