// The small pieces every message about a text is made of: line-end bytes,
// numbers in hexadecimal, a character named by its code point, and the list
// of problems that keeps the first few and counts them all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/quoted_name.h"
#include "tool/issue_text.h"
#include "tool/utf8.h"

namespace issue {

inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kLf = 0x0A;

inline std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// A character as messages name it: U+00E8 'è', without the glyph for
// control characters and combining marks, which would not show, and for
// the characters a terminal acts on (a right-to-left override would turn
// the rest of the line around).
inline std::string Describe(char32_t code_point) {
  std::string text = "U+" + Hex(static_cast<unsigned>(code_point), 4);
  const std::string glyph = Utf8Of(code_point);
  if (code_point >= 0x20 && !files::NeedsEscaping(glyph) &&
      !(code_point >= 0x0300 && code_point <= 0x036F)) {
    text += " '" + glyph + "'";
  }
  return text;
}

// Keeps the first kMaxProblemsShown problems and counts them all.
inline void Add(std::size_t& count, std::vector<Problem>& kept, int line, int column,
                std::string message) {
  if (kept.size() < kMaxProblemsShown) kept.push_back({line, column, std::move(message)});
  ++count;
}

}  // namespace issue
