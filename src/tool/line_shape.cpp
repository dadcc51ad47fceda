#include "tool/line_shape.h"

#include <cstdint>

namespace issue {
namespace {

constexpr char kBlank = ' ';

// Justified prose spreads its words by two or three blanks at most.
constexpr std::size_t kColumnGap = 4;

bool IsLetterOrDigit(std::uint8_t byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || (byte >= 0x80 && byte <= 0x9A) ||
         (byte >= 0xA0 && byte <= 0xA5) || byte == 0xE1;
}

bool IsBoxOrBlock(std::uint8_t byte) { return byte >= 0xB0 && byte <= 0xDF; }

bool ReadsAsCode(std::string_view words) {
  for (const std::string_view start : {"//", "/*", "#include", "#define"}) {
    if (words.substr(0, start.size()) == start) return true;
  }
  const char last = words.back();
  if (last == '{' || last == '}') return true;
  return last == ';' && words.find_first_of("()[]=") != std::string_view::npos;
}

}  // namespace

LineShape ShapeOf(std::string_view line) {
  const std::size_t first = line.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return LineShape::kBlank;
  const std::size_t last = line.find_last_not_of(kBlank);
  const std::string_view words = line.substr(first, last - first + 1);

  bool letters = false;
  std::size_t blanks = 0;
  for (const char c : words) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (IsBoxOrBlock(byte)) return LineShape::kLaidOut;
    blanks = c == kBlank ? blanks + 1 : 0;
    if (blanks == kColumnGap) return LineShape::kLaidOut;
    letters = letters || IsLetterOrDigit(byte);
  }
  if (!letters) return LineShape::kLaidOut;
  const auto frame = [](char c) { return c == '|' || c == '+'; };
  if (words.size() > 1 && frame(words.front()) && frame(words.back())) return LineShape::kLaidOut;
  if (ReadsAsCode(words)) return LineShape::kLaidOut;
  return LineShape::kProse;
}

std::size_t ListItemText(std::string_view line) {
  std::size_t at = line.find_first_not_of(kBlank);
  if (at == std::string_view::npos) return 0;
  const char mark = line[at];
  if (mark == '-' || mark == '*') {
    ++at;
  } else if (mark >= '0' && mark <= '9') {
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at >= line.size() || (line[at] != '.' && line[at] != ')')) return 0;
    ++at;
  } else if ((mark >= 'a' && mark <= 'z') || (mark >= 'A' && mark <= 'Z')) {
    ++at;
    if (at >= line.size() || line[at] != ')') return 0;
    ++at;
  } else {
    return 0;
  }
  if (at >= line.size() || line[at] != kBlank) return 0;
  while (at < line.size() && line[at] == kBlank) ++at;
  if (at >= line.size()) return 0;
  return at;
}

}  // namespace issue
