// SHA-256, as the web page's service worker checks the files it keeps.
#pragma once

#include <string>
#include <string_view>

namespace issue {

// The hash of `bytes` in lower-case hexadecimal, 64 digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace issue
