/*
 * Turns the texts of an issue into one plain text, a map of static page files, or the bytes of an
 * EPUB, all built in memory and handed back to the caller. The three exports first group the
 * articles by menu category, then write each article under its title and place. Pages and book
 * share ArticlePage, where a flag picks HTML or XHTML. Lines stay code page 437 glyphs until
 * LineUtf8 converts them, and Escaped comes after that, since it works on UTF-8. The book's pages
 * are collected first, because its identifier, manifest and spine are derived from them, and
 * ZipWriter packs everything last.
 */
#include "tool/export.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "tool/line_shape.h"

namespace issue {
namespace {

// The hidden article has no title in the menus.
constexpr const char* kHiddenTitle = "Articolo nascosto";

// The title may be null, and a std::string must not be built from a null pointer, so the exports
// take titles through here.
std::string TitleOf(const Article& article) {
  return article.title != nullptr ? article.title : kHiddenTitle;
}

// The shades, box-drawing lines and blocks of code page 437, both ends included. The parameter is
// unsigned on purpose: where char is signed, a byte such as 0xC4 would be negative and fail the
// comparison.
bool IsBoxOrBlock(std::uint8_t byte) { return byte >= 0xB0 && byte <= 0xDF; }

// Text for HTML and XML, in an element or an attribute.
std::string Escaped(std::string_view utf8) {
  std::string escaped;
  escaped.reserve(utf8.size());
  // One pass over the input, so the ampersand of an entity just written is not escaped again.
  // Bytes of multi-byte UTF-8 characters are 0x80 or above and match no case. Apostrophes pass
  // unchanged, so an attribute holding the result must stand in double quotes.
  for (const char c : utf8) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The categories in menu order, each with its articles.
struct Category {
  std::string name;
  // Pointers into the IssueTexts given to Categories: it must outlive this list, and its articles
  // vector must not change meanwhile.
  std::vector<const ArticleText*> articles;
  bool hidden = false;
};
// Takes the categories from kArticles, not from the texts, so one whose articles were left out of
// the texts is still listed, with no articles. The exports decide what to do with such a category.
// A new category starts where the name differs from the one before, which relies on kArticles
// keeping the articles of a category together.
std::vector<Category> Categories(const IssueTexts& texts) {
  std::vector<Category> categories;
  for (const Article& article : kArticles) {
    if (categories.empty() || categories.back().name != article.category) {
      categories.push_back({article.category, {}, article.hidden});
    }
  }
  for (const ArticleText& text : texts.articles) {
    for (Category& category : categories) {
      if (category.name == text.article->category) category.articles.push_back(&text);
    }
  }
  return categories;
}

// The text of an article as HTML, each line with the anchor of its place
// (id="L120"): runs of lines laid out by hand (drawings, tables, code) as
// text art in a <pre> that reads as a picture of its words, the other
// lines one a block, which wraps where the screen is narrow.
std::string ArticleBody(const ArticleText& text) {
  std::string body = "<div class=\"text\">\n";
  const std::vector<std::string>& lines = text.lines;
  // Ids count from 1 like the lines of a place: index 119 gives L120.
  const auto anchor = [](std::size_t i) { return "L" + std::to_string(i + 1); };
  for (std::size_t i = 0; i < lines.size();) {
    if (ShapeOf(lines[i]) != LineShape::kLaidOut) {
      body += "<span class=\"line\" id=\"" + anchor(i) + "\">" + Escaped(LineUtf8(lines[i])) +
              "</span>\n";
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < lines.size() && ShapeOf(lines[end]) == LineShape::kLaidOut) ++end;
    std::string words = DrawingWords({lines.begin() + static_cast<std::ptrdiff_t>(i),
                                      lines.begin() + static_cast<std::ptrdiff_t>(end)});
    // A drawing made of nothing but lines and blocks has no words, yet role="img" needs a name to
    // be read out.
    if (words.empty()) words = "disegno";
    // The tabindex lets the keyboard reach the block, which scrolls sideways when it is wider than
    // the screen.
    body += "<pre class=\"art\" role=\"img\" tabindex=\"0\" aria-label=\"" + Escaped(words) + "\">";
    for (; i < end; ++i) {
      body += "<span id=\"" + anchor(i) + "\">" + Escaped(LineUtf8(lines[i])) + "</span>";
      // Line breaks go between the lines only: inside <pre>, one after the last would be part of
      // the drawing.
      if (i + 1 < end) body += "\n";
    }
    body += "</pre>\n";
  }
  if (!text.present) body += "<p>Quest'articolo manca nel numero.</p>\n";
  return body + "</div>\n";
}

std::string StyleSheet(const WebFont& font) {
  std::string css;
  std::string family = "\"DejaVu Sans Mono\", \"Liberation Mono\", monospace";
  if (!font.bytes.empty()) {
    css += "@font-face {\n  font-family: \"LunaCiecaVGA\";\n  src: url(\"" + font.file_name +
           "\");\n}\n";
    family = "\"LunaCiecaVGA\", " + family;
  }
  css +=
      "html {\n  background: #000;\n  color: #aaa;\n}\n"
      "body {\n  font-family: " +
      family +
      ";\n  font-size: 1rem;\n  line-height: 1.25;\n  max-width: 82ch;\n"
      "  margin: 0 auto;\n  padding: 1rem;\n}\n"
      "a {\n  color: #5ff;\n}\n"
      "h1, h2 {\n  color: #ff5;\n  font-size: 1.25rem;\n  font-weight: normal;\n}\n"
      ".place {\n  color: #aaa;\n}\n"
      ".text .line {\n  display: block;\n  min-height: 1.25em;\n  white-space: pre-wrap;\n"
      "  overflow-wrap: anywhere;\n}\n"
      ".text pre.art {\n  margin: 0;\n  font: inherit;\n  line-height: 1;\n"
      "  overflow-x: auto;\n}\n"
      "img {\n  max-width: 100%;\n  height: auto;\n  image-rendering: pixelated;\n}\n";
  return css;
}

// File name without extension, shared by the footer's link and by both exports when they store the
// page, so that link and file agree.
constexpr const char* kFontNoticePage = "font-licence";

// The start of a page, HTML or XHTML, up to the opening of <body>.
std::string PageHead(const std::string& title, bool xhtml) {
  // XHTML is parsed as XML, where an element without content must be closed; HTML takes the plain
  // form.
  const char* close = xhtml ? " />" : ">";
  std::string head = xhtml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
                             "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                             "xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"it\" "
                             "xml:lang=\"it\">\n"
                           : "<!DOCTYPE html>\n<html lang=\"it\">\n";
  head += "<head>\n<meta charset=\"utf-8\"" + std::string(close) + "\n";
  if (!xhtml) {
    head += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  }
  // The title is escaped here, so callers pass it raw. They must also close <body> and <html>
  // themselves.
  head += "<title>" + Escaped(title) + "</title>\n<link rel=\"stylesheet\" href=\"style.css\"" +
          close + "\n</head>\n<body>\n";
  return head;
}

// Empty without font bytes, the same condition under which the exports leave out the notice page,
// so the link has a target whenever it is written.
std::string FontFooter(const WebFont& font, const char* extension) {
  if (font.bytes.empty()) return {};
  return std::string("<footer><p><a href=\"") + kFontNoticePage + extension +
         "\">Il carattere VGA e la sua licenza</a></p></footer>\n";
}

// The link back goes to nav.xhtml in the book and index.html in the folder; both lie beside this
// page.
std::string FontNoticePage(const WebFont& font, bool xhtml, const char* extension) {
  return PageHead("Il carattere VGA", xhtml) + "<header><nav aria-label=\"Percorso\"><a href=\"" +
         (xhtml ? "nav" : "index") + extension + "\">" + kIssueName +
         "</a></nav></header>\n<main>\n<h1>Il carattere VGA</h1>\n<pre class=\"notice\">" +
         Escaped(font.notice) + "</pre>\n</main>\n</body>\n</html>\n";
}

std::string ArticlePage(const ArticleText& text, const Category& category,
                        const HtmlOptions& options, bool xhtml) {
  const Article& article = *text.article;
  const char* extension = xhtml ? ".xhtml" : ".html";
  const std::string title = TitleOf(article);
  std::string page = PageHead(title + " - " + kIssueName, xhtml);
  page += std::string("<header><nav aria-label=\"Percorso\"><a href=\"") +
          (xhtml ? "nav" : "index") + extension + "\">" + kIssueName + "</a> &#x203A; " +
          Escaped(category.name) + "</nav></header>\n<main>\n";
  page +=
      "<h1>" + Escaped(title) + " <span class=\"place\">" + PlaceOf(article, 0) + "</span></h1>\n";
  if (!options.page_url.empty()) {
    page += "<p><a href=\"" + Escaped(options.page_url) + "#" + PlaceOf(article, 1) +
            "\">Leggilo nel lettore</a></p>\n";
  }
  // ExportEpub leaves `pictures` and `page_url` empty, so the book's pages carry neither image nor
  // link to the reader; its manifest lists no images either.
  for (const std::string& stem : options.pictures) {
    if (stem != article.stem) continue;
    page += std::string("<p><img src=\"") + article.stem + ".png\" alt=\"" + Escaped(title) +
            "\" width=\"720\" height=\"400\"" + (xhtml ? " />" : ">") + "</p>\n";
  }
  page +=
      ArticleBody(text) + "</main>\n" + FontFooter(options.font, extension) + "</body>\n</html>\n";
  return page;
}

// The ZIP container of a book: every entry stored as it is, mimetype first.
class ZipWriter {
 public:
  // Writes the entry to both halves at once: header, name and bytes to zip_, and the matching
  // directory entry to directory_. The offset must be taken before zip_ grows, as it points at the
  // local header. Sizes and offsets are 32-bit fields, so the archive has to stay below 4 GiB.
  void Add(const std::string& name, const std::string& bytes) {
    const std::uint32_t crc = Crc32(bytes);
    const auto offset = static_cast<std::uint32_t>(zip_.size());
    Header(zip_, 0x04034b50, false, name, bytes.size(), crc, 0);
    zip_ += name;
    zip_ += bytes;
    Header(directory_, 0x02014b50, true, name, bytes.size(), crc, offset);
    directory_ += name;
    ++count_;
  }
  // The directory follows the entries, so its offset is the size of zip_ alone. Works on a copy
  // and leaves the members unchanged.
  std::string Finish() {
    std::string zip = zip_ + directory_;
    Word(zip, 0x06054b50, 4);
    Word(zip, 0, 4);  // this disk, the directory's disk
    Word(zip, count_, 2);
    Word(zip, count_, 2);
    Word(zip, directory_.size(), 4);
    Word(zip, zip_.size(), 4);
    Word(zip, 0, 2);  // no comment
    return zip;
  }

 private:
  // Appends the low `bytes` bytes of the value, lowest first, whatever the machine's byte order:
  // 0x04034b50 in 4 bytes becomes 50 4B 03 04.
  static void Word(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  // The CRC-32 that ZIP demands, a byte at a time with a table built on the first call. The
  // register starts with all bits set and is inverted at the end; readers reject an entry if
  // either step is left out.
  static std::uint32_t Crc32(const std::string& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
      std::array<std::uint32_t, 256> t{};
      for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
      }
      return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes)
      crc = table[(crc ^ static_cast<std::uint8_t>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
  }
  // A local header, or with `central` an entry of the central directory.
  static void Header(std::string& out, std::uint32_t signature, bool central,
                     const std::string& name, std::size_t size, std::uint32_t crc,
                     std::uint32_t offset) {
    Word(out, signature, 4);
    if (central) Word(out, 20, 2);                  // made by
    Word(out, 20, 2);                               // needed to extract
    Word(out, 0, 2);                                // flags
    Word(out, 0, 2);                                // stored
    Word(out, 0, 2);                                // time: midnight
    // Year since 1980 in the top 7 bits, then 4 bits of month and 5 of day: 20 << 9 | 1 << 5 | 1
    // is 0x2821. A fixed date keeps the clock out of the archive's bytes.
    Word(out, (2000 - 1980) << 9 | 1 << 5 | 1, 2);  // date: 2000-01-01
    Word(out, crc, 4);
    // Compressed and uncompressed size, equal because entries are stored.
    Word(out, size, 4);
    Word(out, size, 4);
    Word(out, name.size(), 2);
    Word(out, 0, 2);  // no extra field
    if (central) {
      Word(out, 0, 2);  // no comment
      Word(out, 0, 2);  // disk
      Word(out, 0, 2);  // internal attributes
      Word(out, 0, 4);  // external attributes
      Word(out, offset, 4);
    }
  }

  std::string zip_;
  std::string directory_;
  std::size_t count_ = 0;
};

// FNV-1a in 64 bits: xor first, then multiply, with the product wrapping modulo 2^64. It tells
// texts apart and is no cryptographic hash.
std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001b3u;
  return hash;
}

}  // namespace

std::string DrawingWords(const std::vector<std::string>& lines) {
  std::string words;
  const auto add = [&](const std::string& word) {
    if (word.empty()) return;
    if (!words.empty()) words += ' ';
    words += word;
  };
  for (const std::string& line : lines) {
    std::string plain = line;
    for (char& c : plain) {
      // Frame characters become blanks, not nothing, so words on either side of a border stay
      // apart. A zero byte shows as a blank and counts as one.
      if (IsBoxOrBlock(static_cast<std::uint8_t>(c)) || c == '\0') c = ' ';
    }
    // Parts of the line set apart by two blanks or more; within a part,
    // letters spaced one by one are one word.
    std::size_t at = 0;
    // `at` lands on a non-blank, so the pair of blanks found lies after it and each round
    // advances. "T A V O L A   1" splits into "T A V O L A" and "1", giving "TAVOLA 1".
    while (at < plain.size()) {
      at = plain.find_first_not_of(' ', at);
      if (at == std::string::npos) break;
      std::size_t end = plain.find("  ", at);
      if (end == std::string::npos) end = plain.size();
      std::string part = plain.substr(at, end - at);
      while (!part.empty() && part.back() == ' ') part.pop_back();
      // Spaced means non-blanks at even positions and blanks at odd ones, from three characters
      // up. One ordinary two-letter word in the part breaks the pattern and leaves the part as it
      // is.
      bool spaced = part.size() >= 3;
      for (std::size_t i = 0; i < part.size(); ++i) {
        spaced = spaced && ((i % 2 == 0) != (part[i] == ' '));
      }
      if (spaced) {
        std::string closed;
        for (std::size_t i = 0; i < part.size(); i += 2) closed += part[i];
        part = closed;
      }
      // Converted only now, because the position test above needs one byte a glyph, while a glyph
      // may take several bytes in UTF-8.
      add(LineUtf8(part));
      at = end;
    }
  }
  return words;
}

std::string ExportText(const IssueTexts& texts) {
  std::string out = std::string(kIssueName) + "\n";
  for (const Category& category : Categories(texts)) {
    // A category without articles gets no heading here; the HTML index lists it with a note
    // instead.
    if (category.articles.empty()) continue;
    out += "\n\n" + category.name + "\n" + std::string(category.name.size(), '=') + "\n";
    for (const ArticleText* text : category.articles) {
      const std::string heading =
          TitleOf(*text->article) + "  [" + PlaceOf(*text->article, 0) + "]";
      out += "\n" + heading + "\n" + std::string(heading.size(), '-') + "\n\n";
      // A missing article keeps its heading, so its absence can be seen; it has no lines to
      // follow.
      if (!text->present) out += "(this article is missing from the issue)\n";
      for (const std::string& line : text->lines) out += LineUtf8(line) + "\n";
    }
  }
  return out;
}

std::map<std::string, std::string> ExportHtml(const IssueTexts& texts, const HtmlOptions& options) {
  std::map<std::string, std::string> files;
  std::string index = PageHead(kIssueName, false) + "<main>\n<h1>" + kIssueName + "</h1>\n";
  for (const Category& category : Categories(texts)) {
    index += "<section>\n<h2>" + Escaped(category.name) + "</h2>\n";
    if (category.articles.empty()) {
      index += "<p>Questa sezione si apre solo nel lettore.</p>\n</section>\n";
      continue;
    }
    index += "<ul>\n";
    for (const ArticleText* text : category.articles) {
      const Article& article = *text->article;
      index += std::string("<li><a href=\"") + article.stem + ".html\">" +
               Escaped(TitleOf(article)) + "</a> <span class=\"place\">" + article.stem +
               "</span></li>\n";
      // The key repeats the href just written to the index; both come from the stem, which must be
      // unique or one page would replace another.
      files[std::string(article.stem) + ".html"] = ArticlePage(*text, category, options, false);
    }
    index += "</ul>\n</section>\n";
  }
  index += "</main>\n" + FontFooter(options.font, ".html") + "</body>\n</html>\n";
  files["index.html"] = index;
  files["style.css"] = StyleSheet(options.font);
  if (!options.font.bytes.empty()) {
    files[options.font.file_name] = options.font.bytes;
    files[std::string(kFontNoticePage) + ".html"] = FontNoticePage(options.font, false, ".html");
  }
  return files;
}

std::string ExportEpub(const IssueTexts& texts, const WebFont& font, const std::string& modified) {
  HtmlOptions options;
  options.font = font;
  std::vector<std::pair<std::string, std::string>> pages;  // name, XHTML
  std::string nav = PageHead(kIssueName, true) + "<nav epub:type=\"toc\" id=\"toc\">\n<h1>" +
                    kIssueName + "</h1>\n<ol>\n";
  for (const Category& category : Categories(texts)) {
    // An EPUB navigation list may not hold an empty <ol>, so such a category is skipped.
    if (category.articles.empty()) continue;
    nav += "<li><span>" + Escaped(category.name) + "</span>\n<ol>\n";
    for (const ArticleText* text : category.articles) {
      const Article& article = *text->article;
      const std::string name = std::string(article.stem) + ".xhtml";
      nav += "<li><a href=\"" + name + "\">" + Escaped(TitleOf(article)) + "</a></li>\n";
      // Kept in reading order: the manifest, the spine and the ZIP entries below follow this
      // vector.
      pages.emplace_back(name, ArticlePage(*text, category, options, true));
    }
    nav += "</ol>\n</li>\n";
  }
  nav += "</ol>\n</nav>\n" + FontFooter(font, ".xhtml") + "</body>\n</html>\n";
  if (!font.bytes.empty()) {
    pages.emplace_back(std::string(kFontNoticePage) + ".xhtml",
                       FontNoticePage(font, true, ".xhtml"));
  }

  // The identifier is a hash of the pages alone: the same pages give the same book identity
  // whatever `modified` says, and changed text gives a new one. 16 hex digits and the closing zero
  // fill the 17 characters.
  std::string identity;
  for (const auto& [name, page] : pages) identity += page;
  char id[17];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(Fnv1a(identity)));

  std::string manifest =
      "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
      "properties=\"nav\"/>\n<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n";
  if (!font.bytes.empty()) {
    manifest += "<item id=\"font\" href=\"" + font.file_name + "\" media-type=\"" +
                font.media_type + "\"/>\n";
  }
  std::string spine = "<itemref idref=\"nav\"/>\n";
  for (const auto& [name, page] : pages) {
    // "F11.xhtml" becomes "p-F11". The prefix keeps page ids apart from "nav", "css" and "font",
    // as manifest ids must be unique.
    const std::string item = "p-" + name.substr(0, name.find('.'));
    manifest +=
        "<item id=\"" + item + "\" href=\"" + name + "\" media-type=\"application/xhtml+xml\"/>\n";
    spine += "<itemref idref=\"" + item + "\"/>\n";
  }
  const std::string package =
      std::string(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
          "unique-identifier=\"id\" xml:lang=\"it\">\n"
          "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
          "<dc:identifier id=\"id\">urn:lunacieca:") +
      id + "</dc:identifier>\n<dc:title>" + kIssueName +
      "</dc:title>\n<dc:language>it</dc:language>\n<meta property=\"dcterms:modified\">" +
      modified + "</meta>\n</metadata>\n<manifest>\n" + manifest + "</manifest>\n<spine>\n" +
      spine + "</spine>\n</package>\n";

  ZipWriter zip;
  // EPUB requires this entry first and uncompressed, so that the file type can be read at a fixed
  // position.
  zip.Add("mimetype", "application/epub+zip");
  zip.Add("META-INF/container.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
          "<rootfiles>\n<rootfile full-path=\"EPUB/package.opf\" "
          "media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n");
  // The manifest's hrefs are relative to the package file, so what they name goes into the same
  // EPUB folder.
  zip.Add("EPUB/package.opf", package);
  zip.Add("EPUB/nav.xhtml", nav);
  zip.Add("EPUB/style.css", StyleSheet(font));
  if (!font.bytes.empty()) zip.Add("EPUB/" + font.file_name, font.bytes);
  for (const auto& [name, page] : pages) zip.Add("EPUB/" + name, page);
  return zip.Finish();
}

}  // namespace issue
