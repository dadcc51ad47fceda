// The articles of an issue in open formats: one UTF-8 text, a folder of
// static HTML pages, an EPUB 3 book.  The characters are those the reader
// shows, from the same code page 437 table; drawings, tables and code keep
// their lines as text art.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tool/issue_articles.h"

namespace issue {

// The issue's name, as the heading of every format.
inline constexpr const char* kIssueName = "LUNA CIECA III";

// The articles in menu order, each under its category and its title with
// its place beside it, each line as the reader shows it.
std::string ExportText(const IssueTexts& texts);

// A web font the pages and the book use for the text, with the notice that
// must go with it.  Empty `bytes`: the text is set in the browser's
// monospace font.
struct WebFont {
  std::string file_name;   // e.g. "lunacieca-vga.woff"
  std::string media_type;  // e.g. "font/woff"
  std::string bytes;
  std::string notice;  // the licence notice and where the font's source is
};

struct HtmlOptions {
  WebFont font;
  // Articles whose picture of their first screen stands beside the text,
  // as <stem>.png in the folder.
  std::vector<std::string> pictures;
  // The issue's own web page; each article links to its place there.
  std::string page_url;
};

// The files of the static pages: index.html, an article a page (F11.html
// ...), their style sheet, and the font with its notice.  Names are
// relative to the folder; values are their bytes.
std::map<std::string, std::string> ExportHtml(const IssueTexts& texts, const HtmlOptions& options);

// The EPUB 3 book of the same content, as the bytes of its ZIP container.
// `modified` is the book's date as CCYY-MM-DDThh:mm:ssZ.
std::string ExportEpub(const IssueTexts& texts, const WebFont& font, const std::string& modified);

// The words of a drawing's lines, for those who cannot see it: the letters
// and signs between its box-drawing characters, letter-spaced words closed
// up ("F R E Q U E N Z E" as FREQUENZE).  Empty when it has none.
std::string DrawingWords(const std::vector<std::string>& lines);

}  // namespace issue
