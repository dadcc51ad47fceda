// The export of an issue as text, web pages and an e-book: the order and
// headings, the anchors of the places, every code page 437 character, the
// hidden article only on request.
#include "tool/export.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "tool/issue_articles.h"
#include "tool/issue_fixture.h"
#include "tool/issue_text.h"
#include "tool/line_shape.h"

namespace {

using issue_fixture::IssueFolderTest;
using issue_fixture::Slurp;
using issue_fixture::Spit;

// The UTF-8 form of one code page 437 byte as the screen shows it.
std::string Shown(std::uint8_t byte) {
  return issue::LineUtf8(std::string(1, static_cast<char>(byte)));
}

// Only F11, F32 and the hidden F99 are written, so the other articles of the menus are absent and
// the tests also see how an export treats a missing one.
class ExportTest : public IssueFolderTest {
 protected:
  // The base SetUp comes first: it makes the temporary issue folder that Article writes into. F11
  // is a drawing, a blank line and a sentence. F32 adds a line laid out with a run of blanks
  // between lines of prose.
  void SetUp() override {
    IssueFolderTest::SetUp();
    Article("F11", "╔════════╗\n║ I N T R 0 ║\n╚════════╝\n\nBenvenuti & <ciao>.\n");
    Article("F32", "Frequenze\n\nNome      Banda\nOnde corte\nfine\n");
    Article("F99", "segreto\n");
  }
  // The folder is read at the moment of the call, so a test that writes another article has to do
  // so before calling this.
  issue::IssueTexts Texts(bool hidden = false) {
    return issue::ReadIssueTexts(root_ / "issue", hidden);
  }
};

TEST_F(ExportTest, TextHasTheArticlesInMenuOrderUnderCategoryAndTitle) {
  const std::string text = issue::ExportText(Texts());
  // The text is cut where the next article's title begins, which also proves that INTR0 comes
  // first. An underline is as long as its heading: "INTR0  [F11]" has 12 characters and gets 12
  // dashes.
  EXPECT_EQ(text.substr(0, text.find("LA ZONA SEGRETA")),
            "LUNA CIECA III\n\n\nGENERALI\n========\n\nINTR0  [F11]\n------------\n\n"
            "╔════════╗\n║ I N T R 0 ║\n╚════════╝\n\nBenvenuti & <ciao>.\n\n");
  EXPECT_NE(text.find("FREQUENZE SFIZIOSE  [F32]\n-------------------------\n\nFrequenze\n\n"
                      "Nome      Banda\nOnde corte\nfine\n"),
            std::string::npos);
  // The fixture writes no F21, so its heading must stay in its place with a note under it.
  EXPECT_NE(text.find("BACKDOOR IN UNIX  [F21]\n-----------------------\n\n"
                      "(this article is missing from the issue)\n"),
            std::string::npos);
  // Every title once, in the menus' order.
  std::size_t at = 0;
  for (const issue::Article& article : issue::kArticles) {
    if (article.hidden) continue;
    const std::size_t found = text.find(std::string(article.title) + "  [" + article.stem + "]");
    // An ASSERT, because npos is the largest offset: it would pass the order check below and then
    // make the next title fail.
    ASSERT_NE(found, std::string::npos) << article.stem;
    EXPECT_GT(found, at) << article.stem;
    at = found;
  }
  // The search minds case, so the title LA ZONA SEGRETA is no match for the hidden article's text.
  EXPECT_EQ(text.find("segreto"), std::string::npos);
  EXPECT_EQ(text.find("!!!!!"), std::string::npos);
}

TEST_F(ExportTest, EveryLineOfAPageHasTheAnchorOfItsPlace) {
  const std::map<std::string, std::string> files = issue::ExportHtml(Texts(), {});
  struct Anchor {
    const char* place;
    const char* element;  // what the page holds for that line
  };
  const Anchor anchors[] = {
      {"F11:1",
       "<pre class=\"art\" role=\"img\" tabindex=\"0\" aria-label=\"INTR0\">"
       "<span id=\"L1\">╔════════╗</span>"},
      {"F11:3", "<span id=\"L3\">╚════════╝</span></pre>"},
      {"F11:4", "<span class=\"line\" id=\"L4\"></span>"},
      {"F11:5", "<span class=\"line\" id=\"L5\">Benvenuti &amp; &lt;ciao&gt;.</span>"},
      {"F32:1", "<span class=\"line\" id=\"L1\">Frequenze</span>"},
      {"F32:3",
       "<pre class=\"art\" role=\"img\" tabindex=\"0\" aria-label=\"Nome Banda\">"
       "<span id=\"L3\">Nome      Banda</span></pre>"},
      {"F32:4", "<span class=\"line\" id=\"L4\">Onde corte</span>"},
      {"F32:5", "<span class=\"line\" id=\"L5\">fine</span>"},
  };
  for (const Anchor& anchor : anchors) {
    SCOPED_TRACE(anchor.place);
    const std::string place = anchor.place;
    // The first three characters of a place name its page: "F32:4" is looked for in F32.html. A
    // page that is not there makes at() throw, which fails the test.
    const std::string page = files.at(place.substr(0, 3) + ".html");
    EXPECT_NE(page.find(anchor.element), std::string::npos) << page;
  }
  // Each line once, in order, and no more.
  const std::string page = files.at("F32.html");
  std::size_t at = 0;
  for (int line = 1; line <= 5; ++line) {
    // The closing quote belongs to the search, or "L1" would also match "L10".
    const std::size_t found = page.find("id=\"L" + std::to_string(line) + "\"");
    ASSERT_NE(found, std::string::npos);
    EXPECT_GT(found, at);
    at = found;
  }
  // F32 has five lines, and the line feed that ends the fifth must not start a sixth.
  EXPECT_EQ(page.find("id=\"L6\""), std::string::npos);
  EXPECT_NE(files.at("index.html").find("<a href=\"F32.html\">FREQUENZE SFIZIOSE</a>"),
            std::string::npos);
  EXPECT_NE(files.at("F32.html").find("<html lang=\"it\">"), std::string::npos);
}

TEST_F(ExportTest, APageLinksToItsPlaceOnTheIssuesWebPage) {
  issue::HtmlOptions options;
  options.page_url = "https://example.invalid/lc/index.html";
  // Only the stems named here get an img element, so F32 has one and F11 none. No picture is made
  // in this test; the page just refers to F32.png.
  options.pictures = {"F32"};
  const std::map<std::string, std::string> files = issue::ExportHtml(Texts(), options);
  EXPECT_NE(files.at("F32.html").find("<a href=\"https://example.invalid/lc/index.html#F32\">"),
            std::string::npos);
  EXPECT_NE(files.at("F32.html").find("<img src=\"F32.png\" alt=\"FREQUENZE SFIZIOSE\""),
            std::string::npos);
  EXPECT_EQ(files.at("F11.html").find("<img"), std::string::npos);
}

// UTF-8 lines as lines of code page 437 glyphs.
std::vector<std::string> Glyphs(const std::vector<std::string>& utf8) {
  std::vector<std::string> lines;
  for (const std::string& line : utf8) {
    const std::string bytes = issue::ConvertSource(line + "\n").bytes;
    // A converted line ends in CR, LF and the end mark, so cutting at the CR leaves the glyphs
    // alone. A line that fails to convert has no bytes and comes out as an empty string, without a
    // message.
    lines.push_back(bytes.substr(0, bytes.find('\r')));
  }
  return lines;
}

TEST(DrawingWordsTest, AreTheLettersBetweenTheLines) {
  // Single letters one blank apart are joined into a word, and a longer run of blanks parts two
  // words: "F R E Q U E N Z E   S F I Z I O S E" gives two. Words of several letters keep the
  // single blank between them, as in LUNA CIECA III.
  EXPECT_EQ(issue::DrawingWords(Glyphs({"╔═══╗", "║  LUNA CIECA III      sezione VARI  ║",
                                        "║   F R E Q U E N Z E   S F I Z I O S E   ║", "╚═══╝"})),
            "LUNA CIECA III sezione VARI FREQUENZE SFIZIOSE");
  EXPECT_EQ(issue::DrawingWords(Glyphs({"╔═══╗", "╚═══╝"})), "");
  EXPECT_EQ(issue::DrawingWords(Glyphs({"a b", "x  y", "città"})), "ab x y città");
}

// An article that holds every glyph the reader can show: all 256 codes but
// the line end 0x0D and the end mark 0xF5, 16 a line.
std::string EveryGlyphArticle() {
  std::string bytes;
  for (int code = 0; code < 256; ++code) {
    // Either of the two codes left out would break the table: 0x0D belongs to a line end and 0xF5
    // would end the article early. So the first and last rows hold 15 glyphs, not 16. 0x0A stays
    // in, as it has a glyph of its own.
    if (code != 0x0D && code != 0xF5) bytes += static_cast<char>(code);
    if (code % 16 == 15) bytes += "\r\n";
  }
  return bytes + "\xF5";
}

TEST_F(ExportTest, EveryCodePage437CharacterComesThroughAsTheReaderShowsIt) {
  // The bytes are written raw because Article takes UTF-8, and ConvertSource refuses some of these
  // codes, such as 0x00, as control characters.
  Spit(root_ / "issue" / "F41.lc", EveryGlyphArticle());
  const issue::IssueTexts texts = Texts();
  const std::string text = issue::ExportText(texts);
  const std::string page = issue::ExportHtml(texts, {}).at("F41.html");
  const std::string book = issue::ExportEpub(texts, {}, "2000-01-01T00:00:00Z");
  for (int code = 0; code < 256; ++code) {
    if (code == 0x0D || code == 0xF5) continue;
    SCOPED_TRACE(code);
    std::string shown = Shown(static_cast<std::uint8_t>(code));
    EXPECT_NE(text.find(shown), std::string::npos);
    // The plain text was searched before this, as it holds the characters unescaped. At most one
    // of the four conditions holds, since an escaped form never equals a later single character.
    if (shown == "&") shown = "&amp;";
    if (shown == "<") shown = "&lt;";
    if (shown == ">") shown = "&gt;";
    if (shown == "\"") shown = "&quot;";
    EXPECT_NE(page.find(shown), std::string::npos);
    EXPECT_NE(book.find(shown), std::string::npos);  // the book's pages are stored
  }
  // The whole table in order, as the text has it: line 1 is codes 0-15.
  std::string first_line;
  for (int code = 0; code < 16; ++code) {
    if (code != 0x0D) first_line += Shown(static_cast<std::uint8_t>(code));
  }
  // A single glyph might be found in a heading or another article. The 15 glyphs between two line
  // feeds can only be the table's own first row, complete and in order.
  EXPECT_NE(text.find("\n" + first_line + "\n"), std::string::npos);
  // Shown uses the tool's own conversion, so the searches above could agree with a wrong table.
  // These literal characters tie it to code page 437.
  EXPECT_EQ(Shown(0x00), " ");
  EXPECT_EQ(Shown(0x01), "☺");
  EXPECT_EQ(Shown(0x7F), "⌂");
  EXPECT_EQ(Shown(0x85), "à");
  EXPECT_EQ(Shown(0xC9), "╔");
  EXPECT_EQ(Shown(0xFF), " ");
  // No control character but the line ends: nothing garbled.
  for (const std::string* out : {&text, &page}) {
    for (const char c : *out) {
      // Where char is signed, the bytes of a UTF-8 sequence are negative and would fail the
      // comparison, so they are made unsigned first. The book is not checked here, being a ZIP
      // archive with binary headers.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 || byte == '\n') << static_cast<int>(byte);
    }
  }
}

TEST_F(ExportTest, TheHiddenArticleIsThereOnlyOnRequest) {
  struct Case {
    const char* format;
    const char* out;
  };
  const Case cases[] = {{"--text", "issue.txt"}, {"--html", "pages"}, {"--epub", "issue.epub"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    for (const bool hidden : {false, true}) {
      // Each run has an output name of its own, so what one run wrote cannot be found when the
      // other is checked.
      const std::string out = std::string(hidden ? "whole-" : "") + c.out;
      std::vector<std::string> arguments = {"export", c.format, out, "issue"};
      if (hidden) arguments.insert(arguments.begin() + 1, "--include-hidden");
      const issue_fixture::ToolRun run = Tool(arguments);
      ASSERT_EQ(run.status, 0) << run.err;
      std::string all;
      if (std::filesystem::is_directory(root_ / out)) {
        for (const auto& entry : std::filesystem::directory_iterator(root_ / out)) {
          // File names are searched along with the contents, so a page named after F99 counts as a
          // trace of the hidden article even if its text is absent.
          all += entry.path().filename().string() + "\n" + Slurp(entry.path());
        }
      } else {
        all = Slurp(root_ / out);
      }
      // The comparison works both ways: the text has to be absent without the option and present
      // with it.
      EXPECT_EQ(all.find("segreto") != std::string::npos, hidden);
      EXPECT_EQ(all.find("F99") != std::string::npos, hidden);
    }
  }
}

TEST_F(ExportTest, UsageErrorsAndUnwritableOutputs) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* err;
  };
  // Status 2 is for a command line that makes no sense, status 1 for a sound one whose folder or
  // output fails. /dev/full can be opened but refuses what is written, so that case needs the
  // write itself to be checked.
  const Case cases[] = {
      {{"export", "out", "issue"}, 2, "lunacieca-issue: export needs one of --text"},
      {{"export", "--text", "--epub", "out", "issue"},
       2,
       "lunacieca-issue: export: --text, --html"},
      {{"export", "--text", "--pictures", "out", "issue"},
       2,
       "lunacieca-issue: export: --pictures"},
      {{"export", "--html", "--page"}, 2, "lunacieca-issue: export: --page needs a URL"},
      {{"export", "--text", "out", "nowhere"}, 1, "lunacieca-issue: nowhere: no such folder"},
      {{"export", "--text", "/dev/full", "issue"}, 1, "lunacieca-issue: cannot write /dev/full"},
      {{"export", "--html", "no/such/folder", "issue"},
       1,
       "lunacieca-issue: cannot make the folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const issue_fixture::ToolRun run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err) << run.err;
  }
}

}  // namespace

namespace {

// The shared table of line shapes, which the page's reading view is held
// to as well (tests/web/line_shape_test.mjs).
TEST(LineShapeTable, IsTheToolsRule) {
  // Slurp gives an empty string for a file it cannot open. The loop would then check nothing and
  // pass, which is why the cases are counted and the count is tested at the end.
  std::istringstream table(issue_fixture::Slurp(LUNACIECA_LINE_SHAPES));
  int cases = 0;
  for (std::string entry; std::getline(table, entry);) {
    if (entry.empty() || entry[0] == '#') continue;
    // An entry is the shape's name, a tab and the line in UTF-8. Only the first tab divides them,
    // and the blanks that open the line are kept, as they may decide its shape.
    const std::size_t tab = entry.find('\t');
    ASSERT_NE(tab, std::string::npos) << entry;
    const std::string shape = entry.substr(0, tab);
    const std::string bytes = issue::ConvertSource(entry.substr(tab + 1) + "\n").bytes;
    // Even an empty line converts to a line end and the end mark, so no bytes at all means that
    // the conversion failed.
    ASSERT_FALSE(bytes.empty()) << entry;
    const issue::LineShape got = issue::ShapeOf(bytes.substr(0, bytes.find('\r')));
    const char* name = got == issue::LineShape::kBlank   ? "blank"
                       : got == issue::LineShape::kProse ? "prose"
                                                         : "laidOut";
    EXPECT_EQ(name, shape) << entry;
    ++cases;
  }
  EXPECT_GT(cases, 30);
}

}  // namespace

namespace {

using issue_fixture::IssueFolderTest;

// The width and height in a PNG file's header.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
  // The width and height stand at bytes 16 to 23, after the signature and the first chunk's length
  // and type, so 24 bytes are needed. The 0x0 given for anything else matches no real picture.
  if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
  const auto at = [&](std::size_t i) {
    // The numbers are stored with the highest byte first: 00 00 02 D0 is 2 * 256 + 208 = 720.
    // Without the inner cast a signed char such as 0xD0 would spread its sign over the higher
    // bytes.
    return static_cast<unsigned>(static_cast<unsigned char>(png[i])) << 24 |
           static_cast<unsigned>(static_cast<unsigned char>(png[i + 1])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(png[i + 2])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(png[i + 3]));
  };
  return {at(16), at(20)};
}

// This uses the plain fixture with F32 alone, so the loop also holds the missing articles to
// having a page and a picture.
TEST_F(IssueFolderTest, ExportedPagesHaveAPictureOfEachFirstScreen) {
  Article("F32", "Frequenze\n");
  const issue_fixture::ToolRun run = Tool({"export", "--html", "--pictures", "pages", "issue"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const issue::Article& article : issue::kArticles) {
    if (article.hidden) continue;
    SCOPED_TRACE(article.stem);
    const std::string stem = article.stem;
    EXPECT_EQ(PngSize(Slurp(root_ / "pages" / (stem + ".png"))), std::make_pair(720u, 400u));
    EXPECT_NE(Slurp(root_ / "pages" / (stem + ".html"))
                  .find("<img src=\"" + stem + ".png\" alt=\"" + article.title + "\""),
              std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "pages" / "F99.png"));
}

}  // namespace
