// The shape of a line of an article: prose, which may be filled into
// paragraphs of another width, or a line laid out by hand (a drawing, a
// table, code), whose blanks and breaks are part of what it shows.
#pragma once

#include <cstddef>
#include <string_view>

namespace issue {

enum class LineShape {
  kBlank,    // blanks only, or nothing: it parts paragraphs
  kProse,    // words, to be filled as the width allows
  kLaidOut,  // a drawing, a table or code, to be kept as it is
};

// The shape of one line of code page 437 bytes, without its line end.  A
// line is laid out when it holds a box-drawing or block character; when it
// is framed by | or + like a box or a table drawn in ASCII; when it has no
// letter and no digit at all (a rule of dashes, a row of stars); when four
// blanks or more in a row part its words (columns, aligned comments: more
// than justified prose spreads its words by); or when it reads as code: it
// ends in { or }, it ends in ; with a bracket or an = before it, or it
// begins with // or /* or #include or #define.
LineShape ShapeOf(std::string_view line);

// Where the words of a list item begin, counted in bytes from the start of
// the line, or 0 where the line begins no list item.  An item begins, after
// any leading blanks, with - or *, a number closed by . or ), or a single
// letter closed by ), then a blank and a word.
std::size_t ListItemText(std::string_view line);

}  // namespace issue
