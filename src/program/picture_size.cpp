#include "program/picture_size.h"

#include <charconv>
#include <cstring>

namespace {

constexpr int kLargestSide = 16384;

// Reads the decimal digits of [text, end) as a side of 1 to kLargestSide;
// false for anything else: a sign, no digits, a number out of range.
bool ParseSide(const char* text, const char* end, int& side) {
  if (text == end || *text < '0' || *text > '9') return false;
  int value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || value < 1 || value > kLargestSide) return false;
  side = value;
  return true;
}

}  // namespace

bool ParsePictureSize(const char* text, int& width, int& height) {
  const char* end = text + std::strlen(text);
  const char* x = std::strpbrk(text, "xX");
  if (x == nullptr) return false;
  int w = 0, h = 0;
  if (!ParseSide(text, x, w) || !ParseSide(x + 1, end, h)) return false;
  width = w;
  height = h;
  return true;
}
