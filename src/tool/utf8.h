// UTF-8, the encoding of the sources an issue is built from (decoding is
// DecodeUtf8 of text/cp437.h).
#pragma once

#include <cstddef>
#include <string>

namespace issue {

// The UTF-8 form of a code point.
std::string Utf8Of(char32_t code_point);

}  // namespace issue
