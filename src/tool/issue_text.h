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

// The routine changes a build may make to a source on request, so that
// texts written for other screens fit the reader.  Without any of them a
// tab, a long line and a character code page 437 lacks are errors.
struct Adapting {
  int tab_size = 0;            // tabs become blanks to stops every tab_size columns; 0: no
  bool wrap = false;           // long lines are broken at blanks
  bool transliterate = false;  // missing characters become their nearest plain form
};
inline constexpr int kDefaultTabSize = 8;
inline constexpr int kMaxTabSize = kMaxGlyphs;

// A wrapped line keeps its leading blanks on the lines it continues on, but
// never so many that fewer than this many characters fit after them.
inline constexpr int kMinWrapRoom = 20;

// How often one adaptation changed a source, and the first place it did,
// as line and column of the source.  `first` says what that first change
// was, where a word helps (the character and what it became).
struct Change {
  std::size_t count = 0;
  int line = 0;
  int column = 0;
  std::string first;
};

// A source turned into the bytes of an article file: the text in code page
// 437, every line ended by CR LF, then the end mark.  `bytes` is complete
// only when `errors` is empty; `error_count` counts also the errors beyond
// the first kMaxProblemsShown, which are not kept.  Errors that no adapting
// option would take away come first, in the order of the text, then the
// others (tabs, long lines of prose, characters with a plain form).  Places are those of the
// source, also where an adaptation moved a character to another line.
struct Conversion {
  std::string bytes;
  std::vector<Problem> errors;
  std::size_t error_count = 0;
  Change tabs_expanded;   // one a tab
  Change lines_wrapped;   // one a source line broken or cut short
  Change transliterated;  // one a source character replaced or dropped
};

Conversion ConvertSource(std::string_view utf8, const Adapting& adapting = {});

// The nearest plain form of a character that code page 437 lacks, as UTF-8
// of characters it has (possibly empty: the character is dropped), or null
// when there is none.  Characters that have a form of their own map to null.
const char* Transliteration(char32_t code_point);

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
