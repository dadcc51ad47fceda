// How the hidden article is stored: byte i of its file holds
// (text byte - ScrambleOffsets[i mod 10]) mod 256.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t ScrambleOffsets[10] = {0x4C, 0x17, 0xA3, 0x5E, 0x09,
                                                     0xD2, 0x71, 0x3B, 0xE8, 0x26};
