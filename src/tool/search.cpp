#include "tool/search.h"

#include "files/quoted_name.h"
#include "text/cp437.h"
#include "text/messages.h"
#include "tool/issue_folder.h"
#include "tool/transliteration.h"

namespace issue {
namespace {

// The plain lower-case letter of each letter with a mark in code page 437,
// from 0x80; 0 where the byte is no such letter.
constexpr char kPlainLetter[0x26] = {
    'c', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'a', 'a',  // 80-8F
    'e', 0,   0,   'o', 'o', 'o', 'u', 'u', 'y', 'o', 'u', 0,   0,   0,   0,   0,    // 90-9F
    'a', 'i', 'o', 'u', 'n', 'n',                                                    // A0-A5
};

// The lower case of the upper-case letters with marks.
std::uint8_t LowerMarked(std::uint8_t byte) {
  switch (byte) {
    case 0x80:
      return 0x87;  // Ç ç
    case 0x8E:
      return 0x84;  // Ä ä
    case 0x8F:
      return 0x86;  // Å å
    case 0x90:
      return 0x82;  // É é
    case 0x92:
      return 0x91;  // Æ æ
    case 0x99:
      return 0x94;  // Ö ö
    case 0x9A:
      return 0x81;  // Ü ü
    case 0xA5:
      return 0xA4;  // Ñ ñ
    default:
      return byte;
  }
}

}  // namespace

std::uint8_t FoldByte(std::uint8_t byte, const SearchOptions& options) {
  if (options.fold_case && byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte + 32);
  if (options.fold_accents && byte >= 0x80 && byte < 0x80 + sizeof kPlainLetter &&
      kPlainLetter[byte - 0x80] != 0) {
    const char plain = kPlainLetter[byte - 0x80];
    if (options.fold_case) return static_cast<std::uint8_t>(plain);
    // An upper-case letter keeps its case without its mark.
    const bool upper = LowerMarked(byte) != byte;
    return static_cast<std::uint8_t>(upper ? plain - 32 : plain);
  }
  if (options.fold_case) return LowerMarked(byte);
  return byte;
}

Matcher::Matcher(std::string_view utf8_pattern, const SearchOptions& options) : options_(options) {
  // In a regular expression the ASCII characters are its syntax (\S, [A-Z],
  // [[:alpha:]]) and keep their case; case is then ignored by the
  // expression itself.
  std::string cp437;
  for (std::size_t at = 0; at < utf8_pattern.size();) {
    char32_t code_point = 0;
    const std::size_t length =
        DecodeUtf8(utf8_pattern.data() + at, utf8_pattern.size() - at, code_point);
    if (length == 0) throw ToolError(_("the pattern is not UTF-8"));
    at += length;
    std::string bytes;
    if (const int byte = Cp437Of(code_point); byte >= 0) {
      bytes = std::string(1, static_cast<char>(byte));
    } else if (const char* plain = options.fold_accents ? Transliteration(code_point) : nullptr) {
      bytes = plain;
    } else {
      impossible_ = true;
      continue;
    }
    for (const char c : bytes) {
      const auto byte = static_cast<std::uint8_t>(c);
      cp437 += static_cast<char>(options.regexp && byte < 0x80 ? byte : FoldByte(byte, options));
    }
  }
  if (options.regexp && !impossible_) {
    auto flags = std::regex::ECMAScript;
    if (options.fold_case) flags |= std::regex::icase;
    try {
      regex_.emplace(cp437, flags);
    } catch (const std::regex_error& error) {
      throw ToolError(text::Filled(_("the regular expression %s does not parse: %s"),
                                   {files::QuotedName(std::string(utf8_pattern)), error.what()}));
    }
  }
  pattern_ = std::move(cp437);
}

std::vector<Matcher::Match> Matcher::Find(std::string_view glyphs) const {
  std::vector<Match> matches;
  if (impossible_) return matches;
  std::string folded(glyphs);
  for (char& c : folded) c = static_cast<char>(FoldByte(static_cast<std::uint8_t>(c), options_));
  if (regex_) {
    for (auto it = std::sregex_iterator(folded.begin(), folded.end(), *regex_);
         it != std::sregex_iterator(); ++it) {
      const auto start = static_cast<std::size_t>(it->position(0));
      const auto length = static_cast<std::size_t>(it->length(0));
      if (length > 0) matches.push_back({start, length});
      // An empty match marks nothing, but the line holds the pattern.
      else if (matches.empty())
        matches.push_back({start, 0});
    }
    if (matches.size() > 1 && matches.front().length == 0) matches.erase(matches.begin());
    return matches;
  }
  if (pattern_.empty()) return {{0, 0}};
  for (std::size_t at = folded.find(pattern_); at != std::string::npos;
       at = folded.find(pattern_, at + pattern_.size())) {
    matches.push_back({at, pattern_.size()});
  }
  return matches;
}

std::vector<Hit> Search(const IssueTexts& texts, const Matcher& matcher) {
  std::vector<Hit> hits;
  for (const ArticleText& text : texts.articles) {
    if (text.article->hidden) continue;  // never searched
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
      std::vector<Matcher::Match> matches = matcher.Find(text.lines[i]);
      if (matches.empty()) continue;
      hits.push_back({text.article, static_cast<int>(i + 1), text.lines[i], std::move(matches)});
    }
  }
  return hits;
}

}  // namespace issue
