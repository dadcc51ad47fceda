// The article text of an issue as the issue tool sees it: the conversion of
// a UTF-8 source into an article file, scrambling, the reader's view of a
// file's bytes, and the problems a reader of a file would meet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "article/article.h"
#include "article/scramble.h"

namespace issue {

// The widest line the reading window shows, and the bytes the reader loads.
inline constexpr int kMaxGlyphs = 77;
inline constexpr std::size_t kTextLimit = ArticleBufferSize;

// At most this many problems are listed for one file; the rest are counted.
inline constexpr std::size_t kMaxProblemsShown = 20;

// A count as messages show it, with thousands set apart: 50,000.
std::string Grouped(std::uintmax_t count);

// One problem found in a text.  `line` counts from 1, 0 meaning the whole
// file; `column` counts characters from 1, 0 meaning the line as a whole.
struct Problem {
  int line = 0;
  int column = 0;
  std::string message;
};

// A source turned into the bytes of an article file: the text in code page
// 437, every line ended by CR LF, then the end mark.  `bytes` is complete
// only when `errors` is empty; `error_count` counts also the errors beyond
// the first kMaxProblemsShown, which are not kept.
struct Conversion {
  std::string bytes;
  std::vector<Problem> errors;
  std::size_t error_count = 0;
};

Conversion ConvertSource(std::string_view utf8);

// Byte i of `bytes` becomes (byte - offsets[i mod 10]) mod 256; Unscramble
// adds the offsets back.  Offsets default to the reader's own.
using Offsets = std::uint8_t[10];
void Scramble(std::string& bytes, const Offsets& offsets = ScrambleOffsets);
void Unscramble(std::string& bytes, const Offsets& offsets = ScrambleOffsets);

// What the reader holds after loading a file whose first bytes are
// `file_bytes`: the first kTextLimit of them, zeros behind a shorter file,
// and for the hidden article the whole buffer unscrambled.
std::string ReaderBuffer(std::string_view file_bytes, bool hidden);

// The text of an article as UTF-8, as the reader shows it: the glyphs up to
// the end mark, every line end (a CR and the byte after it) as LF.  Only the
// file's own bytes are read, at most kTextLimit of them.
struct ShownText {
  std::string utf8;
  bool end_found = false;
};
ShownText ShowText(std::string_view file_bytes, bool hidden);

// Every problem a reader of the file would meet, in the order of the text.
// `file_size` is the size of the whole file, of which `file_bytes` holds at
// least the first kTextLimit bytes (or all of them).
struct CheckResult {
  std::vector<Problem> problems;
  std::size_t problem_count = 0;
};
CheckResult CheckArticle(std::string_view file_bytes, std::uintmax_t file_size, bool hidden);

}  // namespace issue
