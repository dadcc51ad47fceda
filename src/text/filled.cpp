// Messages with names and numbers in them, on the host and the web page
// alike.
#include "text/messages.h"

namespace text {

std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  const std::string_view* next = values.begin();
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] == '%' && at + 1 < pattern.size()) {
      if (pattern[at + 1] == 's') {
        if (next != values.end()) out += *next++;
        ++at;
        continue;
      }
      if (pattern[at + 1] == '%') {
        out += '%';
        ++at;
        continue;
      }
    }
    out += pattern[at];
  }
  return out;
}

}  // namespace text
