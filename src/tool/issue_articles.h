// The articles of an issue folder as the reader shows them: each article
// file the menus open, found as the reader finds it, cut into the lines of
// the reading window, and the place of a line ("F32:120").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tool/issue_folder.h"

namespace issue {

// The place of line `line` (counted from 1) of an article of categories
// 1-5, written as every front end writes a place: "F32:120", and the stem
// alone ("F32") for the first line or line 0.
std::string PlaceOf(const Article& article, int line);

// The lines of an article as the reader walks them: the code page 437
// glyphs of each line, without its line end (a CR and the byte after it),
// up to the end mark or the end of what the reader loads.  The line the end
// mark stands on is left out when it holds nothing before the mark.
std::vector<std::string> ReaderLines(std::string_view file_bytes, bool hidden);

// One article of a folder: its entry in kArticles, whether the folder has
// it, and its lines.
struct ArticleText {
  const Article* article = nullptr;
  bool present = false;
  std::vector<std::string> lines;
};

// The articles of `folder` in the order of the menus, the hidden one only
// when `include_hidden`.  A missing article is there with `present` false,
// as the reader shows it empty; an article file that cannot be read is a
// message in `errors`.  A folder that cannot be read throws ToolError.
struct IssueTexts {
  std::vector<ArticleText> articles;
  std::vector<std::string> errors;
};
IssueTexts ReadIssueTexts(const std::filesystem::path& folder, bool include_hidden);

// A line of glyphs as UTF-8, each byte its code page 437 character as the
// screen shows it (a zero byte and 0xFF as a blank).
std::string LineUtf8(std::string_view glyphs);

}  // namespace issue
