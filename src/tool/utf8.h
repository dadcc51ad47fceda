// UTF-8, the encoding of the sources an issue is built from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace issue {

// The UTF-8 form of a code point.
std::string Utf8Of(char32_t code_point);

// Decodes one UTF-8 sequence at the start of `text`.  Returns its length, or
// 0 for a byte that does not begin a well-formed sequence (overlong forms,
// surrogates and values beyond U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, char32_t& code_point);

}  // namespace issue
