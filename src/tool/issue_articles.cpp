/*
 * Finds and reads the article files of a folder and cuts them into lines of code page 437 glyphs.
 * ReadIssueTexts walks kArticles and passes each file's first bytes to ReaderLines; PlaceOf and
 * LineUtf8 later turn an article's line into its written place and its UTF-8 text.
 */
#include "tool/issue_articles.h"

#include <algorithm>
#include <cstdint>

#include "files/quoted_name.h"
#include "machine/pc/place.h"
#include "text/cp437.h"
#include "tool/issue_text.h"
#include "tool/text_messages.h"

namespace issue {

std::string PlaceOf(const Article& article, int line) {
  Place place;
  place.category = static_cast<std::uint8_t>(article.stem[1] - '0');
  place.item = static_cast<std::uint8_t>(article.stem[2] - '0');
  place.line = static_cast<std::uint32_t>(std::max(line, 1));
  return PlaceText(place);
}

std::vector<std::string> ReaderLines(std::string_view file_bytes, bool hidden) {
  const std::size_t length = std::min(file_bytes.size(), kTextLimit);
  std::string text(file_bytes.substr(0, length));
  // Before the search for marks, which are scrambled too.
  if (hidden) Unscramble(text);
  std::vector<std::string> lines(1);
  bool ended = false;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == EndMark) {
      ended = true;
      break;
    }
    if (byte == kCr) {
      lines.emplace_back();
      ++i;  // the line end's second byte, not looked at
      continue;
    }
    lines.back() += static_cast<char>(byte);
  }
  // A text that ends with a line end ends on the line its end mark opens,
  // which shows nothing; so does a file that ends there.
  if (lines.back().empty() && (ended || length == file_bytes.size())) lines.pop_back();
  return lines;
}

IssueTexts ReadIssueTexts(const std::filesystem::path& folder, bool include_hidden) {
  const std::vector<std::string> names = ListFolder(folder);
  IssueTexts texts;
  for (const Article& article : kArticles) {
    if (article.hidden && !include_hidden) continue;
    ArticleText text;
    // Points at the entry in kArticles itself.
    text.article = &article;
    const std::string opened = OpenedName(folder, names, article);
    if (!opened.empty()) {
      try {
        const FilePrefix file = ReadFilePrefix(folder / opened, kTextLimit);
        text.lines = ReaderLines(file.bytes, article.hidden);
        // Set last, so a failed read leaves the article listed as missing.
        text.present = true;
      } catch (const ToolError& failure) {
        texts.errors.push_back(failure.what());
      }
    }
    texts.articles.push_back(std::move(text));
  }
  return texts;
}

std::string LineUtf8(std::string_view glyphs) {
  std::string utf8;
  utf8.reserve(glyphs.size());
  char bytes[4];
  for (const char glyph : glyphs) {
    // Uses the returned length, so the buffer needs no closing zero.
    const int length = Cp437GlyphUtf8(static_cast<std::uint8_t>(glyph), bytes);
    utf8.append(bytes, static_cast<std::size_t>(length));
  }
  return utf8;
}

}  // namespace issue
