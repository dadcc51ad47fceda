#include "tool/utf8.h"

#include "machine/cp437.h"

namespace issue {

std::string Utf8Of(char32_t code_point) {
  char out[4];
  return std::string(out, static_cast<std::size_t>(EncodeUtf8(code_point, out)));
}

std::size_t DecodeUtf8(std::string_view text, char32_t& code_point) {
  return ::DecodeUtf8(text.data(), text.size(), code_point);
}

}  // namespace issue
