// Finding words in an issue: the folding of case and accents, the lines and
// places the search gives, and `lunacieca-issue grep` as people run it.
#include "tool/search.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "text/cp437.h"
#include "tool/issue_articles.h"
#include "tool/issue_fixture.h"
#include "tool/issue_text.h"

namespace {

using issue_fixture::IssueFolderTest;

// A UTF-8 line as the glyphs of an article line.
std::string Glyphs(const std::string& utf8) {
  // The added newline gives ConvertSource a complete line to convert.
  std::string bytes = issue::ConvertSource(utf8 + "\n").bytes;
  // Without a CR, find gives npos and substr keeps the whole string.
  return bytes.substr(0, bytes.find('\r'));
}

// The line with each match in brackets, or "-" when it has none.
std::string Marked(const std::string& pattern, const std::string& line,
                   const issue::SearchOptions& options = {}) {
  const issue::Matcher matcher(pattern, options);
  // Match offsets count glyph bytes, where é is one byte and not the two of UTF-8. The pieces are
  // therefore cut from the glyphs and only then turned back into UTF-8.
  const std::string glyphs = Glyphs(line);
  const std::vector<issue::Matcher::Match> matches = matcher.Find(glyphs);
  // No match at all is told apart from an empty match, which returns the line without brackets.
  if (matches.empty()) return "-";
  std::string marked;
  std::size_t at = 0;
  for (const issue::Matcher::Match& match : matches) {
    // An empty match leaves the position alone, so the text around it is still copied by the next
    // piece or by the tail.
    if (match.length == 0) continue;
    // Relies on matches that come in ascending order without overlap, since the unsigned
    // difference would wrap otherwise. For "aa" in "aaaa" the matches start at 0 and 2, and both
    // pieces between them are empty.
    marked += issue::LineUtf8(glyphs.substr(at, match.start - at)) + "[" +
              issue::LineUtf8(glyphs.substr(match.start, match.length)) + "]";
    at = match.start + match.length;
  }
  return marked + issue::LineUtf8(glyphs.substr(at));
}

// One pattern and line with the result expected from Marked in three modes, "-" standing for no
// match.
struct FoldCase {
  const char* pattern;
  const char* line;
  const char* folded;     // both folded, the default
  const char* exact;      // --exact
  const char* case_only;  // --exact -i
};

// Code page 437 has É but no À, so with case folding alone PERCHÉ finds perché while CITTÀ does
// not find città. The € is not in the code page and finds nothing in any mode. An apostrophe
// written for an accent stays outside the match.
TEST(SearchFolding, CaseAndAccentsAsATable) {
  const FoldCase cases[] = {
      {"perche", "ma perché no", "ma [perché] no", "-", "-"},
      {"perché", "ma perché no", "ma [perché] no", "ma [perché] no", "ma [perché] no"},
      {"PERCHÉ", "ma perché no", "ma [perché] no", "-", "ma [perché] no"},
      {"citta", "LA CITTA' E", "LA [CITTA]' E", "-", "LA [CITTA]' E"},
      {"CITTÀ", "la città", "la [città]", "-", "-"},
      {"città", "LA CITTA'", "LA [CITTA]'", "-", "-"},
      {"cosi", "così è", "[così] è", "-", "-"},
      {"e", "è é ê ë É", "[è] [é] [ê] [ë] [É]", "-", "-"},
      {"a", "à á â ä å Ä Å", "[à] [á] [â] [ä] [å] [Ä] [Å]", "-", "-"},
      {"i", "ì í î ï", "[ì] [í] [î] [ï]", "-", "-"},
      {"o", "ò ó ô ö Ö", "[ò] [ó] [ô] [ö] [Ö]", "-", "-"},
      {"u", "ù ú û ü Ü", "[ù] [ú] [û] [ü] [Ü]", "-", "-"},
      {"c", "ç Ç", "[ç] [Ç]", "-", "-"},
      {"n", "ñ Ñ", "[ñ] [Ñ]", "-", "-"},
      {"y", "ÿ", "[ÿ]", "-", "-"},
      {"ü", "Über", "[Ü]ber", "-", "[Ü]ber"},
      {"æ", "Æ", "[Æ]", "-", "[Æ]"},
      {"Unix", "UNIX e unix", "[UNIX] e [unix]", "-", "[UNIX] e [unix]"},
      {"unix", "unix", "[unix]", "[unix]", "[unix]"},
      {"aa", "aaaa", "[aa][aa]", "[aa][aa]", "[aa][aa]"},
      {"═", "╔═══╗", "╔[═][═][═]╗", "╔[═][═][═]╗", "╔[═][═][═]╗"},
      {"€", "euro € no", "-", "-", "-"},
  };
  issue::SearchOptions exact;
  exact.fold_case = false;
  exact.fold_accents = false;
  // Copied once both folds are off, so turning case back on leaves accents as the one difference
  // that counts.
  issue::SearchOptions case_only = exact;
  case_only.fold_case = true;
  for (const FoldCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.line);
    EXPECT_EQ(Marked(c.pattern, c.line), c.folded);
    EXPECT_EQ(Marked(c.pattern, c.line, exact), c.exact);
    EXPECT_EQ(Marked(c.pattern, c.line, case_only), c.case_only);
  }
}

// Folding must leave escapes alone: if \S became \s, the pattern "\S+é" would ask for blanks
// before the é and miss caffé.
TEST(SearchFolding, RegularExpressionsKeepTheirSyntaxAndFoldTheRest) {
  issue::SearchOptions options;
  options.regexp = true;
  EXPECT_EQ(Marked("perch.", "Perché mai", options), "[Perché] mai");
  EXPECT_EQ(Marked("\\bcitta\\b", "la CITTA' è", options), "la [CITTA]' è");
  EXPECT_EQ(Marked("[A-Z]+X", "sotto unix", options), "sotto [unix]");
  EXPECT_EQ(Marked("\\S+é", "un caffé", options), "un [caffé]");
  EXPECT_EQ(Marked("^$", "", options), "");
  EXPECT_EQ(Marked("x*", "abc", options), "abc");  // an empty match: the line, unmarked
  EXPECT_EQ(Marked("z+", "abc", options), "-");
  // An unclosed group is refused when the matcher is built, before any line is searched.
  EXPECT_THROW(issue::Matcher("(", options), issue::ToolError);
}

TEST(ArticleLines, AreTheLinesTheReaderWalks) {
  // The literal is split after \xF5 because a hex escape takes every hex digit that follows, and
  // the d of "dopo" is one. That byte ends the article, so "dopo" must not come back as a line.
  const std::string text =
      "uno\r\ndue\r\r\x0A\r\ntre\r\n\xF5"
      "dopo\r\n";
  const std::vector<std::string> lines = issue::ReaderLines(text, false);
  // Stops the test here on a wrong count, as the checks below index all four lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "uno");
  EXPECT_EQ(lines[1], "due");
  EXPECT_EQ(lines[2], "\x0A");  // a CR after a CR is the line end's second byte
  EXPECT_EQ(lines[3], "tre");
  // A last line cut short by the end byte, with no line end of its own, still counts.
  EXPECT_EQ(issue::ReaderLines("a\r\nb\xF5", false), (std::vector<std::string>{"a", "b"}));
}

TEST(ArticlePlaces, AreTheStemAndTheLine) {
  // The indexes depend on the order of kArticles, so an article inserted there shifts the stems
  // expected here.
  EXPECT_EQ(issue::PlaceOf(issue::kArticles[9], 120), "F32:120");
  EXPECT_EQ(issue::PlaceOf(issue::kArticles[0], 1), "F11");  // the first line is the article
  EXPECT_EQ(issue::PlaceOf(issue::kArticles[0], 2), "F11:2");
  EXPECT_EQ(issue::PlaceOf(issue::kArticles[17], 0), "F54");
}

class GrepTest : public IssueFolderTest {
 protected:
  void SetUp() override {
    IssueFolderTest::SetUp();
    Article("F11", "Benvenuti.\nPerché leggere?\n");
    Article("F32", "Frequenze\n\nLa CITTA' di notte.\nperche no\n");
    Article("F99", "perche segreto\n");
  }
};

TEST_F(GrepTest, ListsPlaceTitleAndLineOfEveryHitInMenuOrder) {
  const issue_fixture::ToolRun run = Tool({"grep", "perche", "issue"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole output is compared, so a line from F99 would fail it. The empty second line of F32
  // is counted, which puts its hit at 4.
  EXPECT_EQ(run.out,
            "F11:2: INTR0: Perché leggere?\n"
            "F32:4: FREQUENZE SFIZIOSE: perche no\n");
  EXPECT_EQ(run.err, "");
}

// 0 means a hit, 1 no hit and 2 an error. The citta rows show the options at work: F32 holds
// CITTA', which --exact misses and -i finds again.
TEST_F(GrepTest, ExitStatusesAreGrepsOwn) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* err;  // the start of standard error
  };
  const Case cases[] = {
      {{"grep", "citta", "issue"}, 0, ""},
      {{"grep", "--exact", "citta", "issue"}, 1, ""},
      {{"grep", "--exact", "-i", "citta", "issue"}, 0, ""},
      {{"grep", "segreto", "issue"}, 1, ""},  // only the hidden article has it
      {{"grep", "nulla", "issue"}, 1, ""},
      {{"grep", "nulla", "missing"}, 2, "lunacieca-issue: missing: no such folder"},
      {{"grep", "--regexp", "(", "issue"}, 2, "lunacieca-issue: the regular expression"},
      {{"grep", "--nope", "a", "issue"}, 2, "lunacieca-issue: grep: unknown option"},
      {{"grep"}, 2, "lunacieca-issue: grep needs a PATTERN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const issue_fixture::ToolRun run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Compares only as many characters as the expected start has, leaving the rest of the message
    // free to change.
    EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err);
  }
}

TEST_F(GrepTest, AnArticleThatCannotBeReadIsAnErrorAfterTheHits) {
  // A folder in place of the article file cannot be read as a file, even by root, whom file
  // permissions would not stop.
  std::filesystem::create_directory(root_ / "issue" / "F12.lc");
  const issue_fixture::ToolRun run = Tool({"grep", "perche", "issue"});
  // The error decides the status even though there were hits, and the F32 hit must still be
  // printed.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.out.find("F32:4:"), std::string::npos);
  EXPECT_NE(run.err.find("F12.lc"), std::string::npos);
}

TEST_F(GrepTest, TheMatchIsMarkedOnATerminalOnly) {
  // The first sequence switches to bold red, ESC[m switches back, and ESC[K clears to the end of
  // the line.
  const std::string marked =
      "F32:3: FREQUENZE SFIZIOSE: La \x1b[01;31m\x1b[KCITTA\x1b[m\x1b[K' di notte.\n";
  EXPECT_EQ(Tool({"grep", "--color=always", "citta", "issue"}).out, marked);
  EXPECT_EQ(Tool({"grep", "citta", "issue"}).out,
            "F32:3: FREQUENZE SFIZIOSE: La CITTA' di notte.\n");

  // On a terminal, as a person runs it.
  int terminal = -1;
  // The child gets a pseudo-terminal as its standard input, output and error, and the parent reads
  // the other side through `terminal`.
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The folder argument is relative, hence the chdir. The child must leave through _exit, or it
    // would carry on as a second copy of the test program; 127 then fails the status check below.
    if (::chdir(root_.c_str()) != 0) ::_exit(127);
    ::execl(LUNACIECA_ISSUE_TOOL, LUNACIECA_ISSUE_TOOL, "grep", "citta", "issue", nullptr);
    ::_exit(127);
  }
  std::string out;
  char buffer[256];
  // Ends on 0 or on an error, because Linux reports EIO once the child has closed the terminal.
  // Reading comes before waitpid so that a child with much output cannot block on a full terminal
  // buffer.
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(terminal);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The terminal turns each LF into CR LF.
  std::string expected = marked;
  // Puts the CR just before the final LF, which is enough because the expected output is a single
  // line.
  expected.insert(expected.size() - 1, "\r");
  EXPECT_EQ(out, expected);
}

}  // namespace

namespace {

// The numbers of the JavaScript array `name` in `script`.
std::vector<unsigned> ScriptArray(const std::string& script, const std::string& name) {
  std::vector<unsigned> values;
  const std::size_t start = script.find("const " + name + " = [");
  // A missing array gives an empty result, which the size checks of the caller turn into a
  // failure.
  if (start == std::string::npos) return values;
  const std::size_t end = script.find("];", start);
  // The search may run on into a later array or return npos; both lie beyond the end and stop the
  // loop.
  for (std::size_t at = script.find("0x", start); at < end; at = script.find("0x", at)) {
    // Reads at most four hex digits after the prefix, so 0x00E9 gives 233.
    values.push_back(static_cast<unsigned>(std::stoul(script.substr(at + 2, 4), nullptr, 16)));
    // Steps past this prefix, or the next find would return the same place forever.
    at += 2;
  }
  return values;
}

// The page's search folds and shows the article bytes by the same tables as
// the tool: its script carries them, and they must stay the tool's.
TEST(PageSearchTables, AreTheToolsOwn) {
  const std::string script = issue_fixture::Slurp(LUNACIECA_PAGE_SEARCH_SCRIPT);
  const std::vector<unsigned> characters = ScriptArray(script, "kCp437");
  const std::vector<unsigned> folded = ScriptArray(script, "kFolded");
  // Both sizes must hold before the loop indexes the arrays up to 255.
  ASSERT_EQ(characters.size(), 256u);
  ASSERT_EQ(folded.size(), 256u);
  // The defaults fold both case and accents, so the page's table has to match the tool's search
  // without options.
  const issue::SearchOptions options;
  // The counter is wider than a byte, since a std::uint8_t would wrap to 0 and never reach 256.
  for (unsigned byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(characters[byte],
              static_cast<unsigned>(Cp437ToUnicode(static_cast<std::uint8_t>(byte))));
    EXPECT_EQ(folded[byte], issue::FoldByte(static_cast<std::uint8_t>(byte), options));
  }
  for (const issue::Article& article : issue::kArticles) {
    if (article.hidden) {
      // A hidden article's stem followed by a colon may appear nowhere in the script, comments
      // included.
      EXPECT_EQ(script.find(std::string(article.stem) + ":"), std::string::npos);
      continue;
    }
    // The two blanks, the quotes and the comma are part of the text looked for, so the layout of
    // the script's title list matters too.
    EXPECT_NE(script.find(std::string("  ") + article.stem + ": \"" + article.title + "\","),
              std::string::npos)
        << article.stem;
  }
}

}  // namespace
