#include "files/quoted_name.h"

#include <cstdint>

#include "text/cp437.h"

namespace files {
namespace {

bool IsBidiFormatting(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The length of the unit at the start of `text` (a character, or one byte
// that is not UTF-8) and whether it must be escaped.
std::size_t NextUnit(std::string_view text, bool& escaped) {
  char32_t c = 0;
  const std::size_t length = DecodeUtf8(text.data(), text.size(), c);
  if (length == 0) {
    escaped = true;
    return 1;
  }
  escaped = c < 0x20 || (c >= 0x7F && c < 0xA0) || IsBidiFormatting(c);
  return length;
}

// One byte as the shell's $'...' writes it: \a to \r by their letters,
// the rest in octal.
void AppendEscape(std::string& out, std::uint8_t byte) {
  constexpr char kLetters[] = "abtnvfr";  // bytes 7 to 13
  out += '\\';
  if (byte >= '\a' && byte <= '\r') {
    out += kLetters[byte - '\a'];
    return;
  }
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

bool SafeInDoubleQuotes(std::string_view name) {
  return name.find_first_of("$`\\\"!") == std::string_view::npos;
}

}  // namespace

bool NeedsEscaping(std::string_view name) {
  while (!name.empty()) {
    bool escaped = false;
    const std::size_t length = NextUnit(name, escaped);
    if (escaped) return true;
    name.remove_prefix(length);
  }
  return false;
}

std::string QuotedName(std::string_view name) {
  const bool escapes = NeedsEscaping(name);
  const bool has_quote = name.find('\'') != std::string_view::npos;
  // Built by appending: g++ 12's optimiser warns (-Wrestrict) about the
  // copies of "'" + std::string(name) + "'", although they are sound.
  const auto enclosed = [name](char quote) {
    std::string text(1, quote);
    text.append(name);
    text += quote;
    return text;
  };
  if (!escapes && !has_quote) return enclosed('\'');
  if (!escapes && SafeInDoubleQuotes(name)) return enclosed('"');
  // Single-quoted plain parts; each run of escaped bytes closes the quote,
  // stands as $'...' and opens it again.
  std::string out = "'";
  bool in_escape = false;
  while (!name.empty()) {
    bool escaped = false;
    const std::size_t length = NextUnit(name, escaped);
    if (escaped) {
      if (!in_escape) out += "'$'";
      for (std::size_t i = 0; i < length; ++i)
        AppendEscape(out, static_cast<std::uint8_t>(name[i]));
      in_escape = true;
    } else {
      if (in_escape) out += "''";
      in_escape = false;
      if (name[0] == '\'') {
        out += "'\\''";
      } else {
        out.append(name.data(), length);
      }
    }
    name.remove_prefix(length);
  }
  out += '\'';
  return out;
}

std::string ShownName(std::string_view name) {
  return NeedsEscaping(name) ? QuotedName(name) : std::string(name);
}

}  // namespace files
