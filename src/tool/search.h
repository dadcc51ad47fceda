// Finding words in the articles of an issue: the folding of case and
// accents, and the lines of the articles that hold a pattern.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tool/issue_articles.h"

namespace issue {

// How a pattern is compared with a line.
struct SearchOptions {
  bool fold_case = true;     // A finds a, É finds é
  bool fold_accents = true;  // e finds é è ê ë, c finds ç
  bool regexp = false;       // the pattern is an ECMAScript regular expression
};

// A code page 437 byte with its case and accents folded as `options` say:
// a letter with a mark becomes the plain letter, an upper-case letter its
// lower case (Æ æ, Ñ ñ and the others that have one); other bytes stay.
std::uint8_t FoldByte(std::uint8_t byte, const SearchOptions& options);

// A pattern ready to be compared with the lines of articles.  Its
// characters are taken to code page 437 as a build takes a source's, a
// character the code page lacks to its plain form where folding accents
// (À to A); a character with no form at all matches nothing.
class Matcher {
 public:
  // Throws ToolError for a regular expression that does not parse.
  Matcher(std::string_view utf8_pattern, const SearchOptions& options);

  // Where the pattern stands in a line of glyphs: the start and the length
  // of each match, in glyphs, left to right and not overlapping.  Empty when
  // the line does not hold it.  An empty pattern matches every line, with
  // one empty match.
  struct Match {
    std::size_t start;
    std::size_t length;
  };
  std::vector<Match> Find(std::string_view glyphs) const;

 private:
  SearchOptions options_;
  bool impossible_ = false;
  std::string pattern_;  // folded code page 437 bytes
  std::optional<std::regex> regex_;
};

// One line that holds the pattern.
struct Hit {
  const Article* article;
  int line;  // from 1
  std::string glyphs;
  std::vector<Matcher::Match> matches;
};
std::vector<Hit> Search(const IssueTexts& texts, const Matcher& matcher);

}  // namespace issue
