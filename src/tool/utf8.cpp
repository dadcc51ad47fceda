/*
 * Encodes one code point through a buffer of four bytes, the longest form UTF-8 has, and keeps as
 * many as EncodeUtf8 reports.
 */
#include "tool/utf8.h"

#include "text/cp437.h"

namespace issue {

std::string Utf8Of(char32_t code_point) {
  char out[4];
  return std::string(out, static_cast<std::size_t>(EncodeUtf8(code_point, out)));
}

}  // namespace issue
