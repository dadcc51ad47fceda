// Whole screens as text, compared with golden files.
//
// A screen is written as three grids of 80 x 25: the glyphs (code page 437
// shown in UTF-8, 0x00 as a space), then the foreground and the background
// colour of each cell as one hexadecimal digit each (the background digit
// includes the blink bit, so it is the attribute's high nibble).  Set
// LUNACIECA_UPDATE_GOLDEN=1 to write the files anew, then review the diff.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/machine.h"

// The screen of a text memory (4000 bytes) in the golden format.
std::string ScreenText(const std::uint8_t* text_memory);
// The colour text memory of the current machine in the golden format.
std::string CurrentScreenText();

// Compares the current colour text screen with tests/<name>.screen.
::testing::AssertionResult MatchesGolden(const std::string& name);

// The cells of one row from `first` to `last` column as a string of
// characters, and of attributes.
std::string RowCharacters(int row, int first = 0, int last = TextColumns - 1);
std::string RowAttributes(int row, int first = 0, int last = TextColumns - 1);
Cell CellAt(int row, int column);
