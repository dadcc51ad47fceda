// Checks of the cells a terminal emulator shows for the text screen, shared
// by the tests of the writers of the terminal front end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine/terminal/output_style.h"
#include "support/vterm_decoder.h"

namespace cell_check {

// The output styles every writer is tried in.
inline constexpr OutputStyle kStyles[] = {
    {.utf8 = true, .truecolour = true},
    {.utf8 = true, .truecolour = false},
    {.utf8 = false, .truecolour = true},
    {.utf8 = false, .truecolour = false},
    {.utf8 = true, .truecolour = false, .bright_means_bold = true},  // the Linux console
};

// The name of `style` in a test's messages.
std::string Name(const OutputStyle& style);

// Whether `got` shows character `character` with attribute `attribute`.
::testing::AssertionResult Shows(const DecodedCell& got, std::uint8_t character,
                                 std::uint8_t attribute, const OutputStyle& style);

}  // namespace cell_check
