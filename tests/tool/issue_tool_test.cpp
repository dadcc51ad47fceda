// The issue tool run as a program, on fixture folders made in a temporary
// folder: what people who make an issue see, exit status included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "article/scramble.h"
#include "machine/pc/place.h"
#include "menu/pulldown.h"
#include "screen/screen.h"
#include "tool/issue_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Holds what one finished run of the tool left behind, and is what the tests compare. Data goes
// one way: a test writes sources with Source or Spit, Start forks the tool inside the temporary
// folder, Finish waits for it and fills this in from two capture files. The status is the exit
// status, or 128 plus the signal number when a signal ended the run, so SIGINT reads as 130. The
// -1 stands until Finish replaces it.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads in binary, so CR, NUL and 0xF5 come through as they are. A file that cannot be opened
// gives an empty string instead of an error, and the polling loops further down count on that
// while a build has not yet put its file there. Symbolic links are followed.
std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Creates the file or truncates the one there, and follows a link as Slurp does. The folder has to
// exist already. The stream closes on return, so the bytes are in the file before the tool is
// started.
void Spit(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// The names in a folder with the bytes of each file, to tell whether a
// command changed anything in it.
std::vector<std::pair<std::string, std::string>> Contents(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const std::string& name : issue::ListFolder(folder)) {
    // Anything that is not a regular file stands as "/" and is not opened: reading a FIFO that
    // nobody writes to would block the test. A link to a regular file counts as that file. Two
    // results are compared as whole vectors, so the order in which ListFolder gives the names is
    // part of the comparison.
    contents.emplace_back(name, fs::is_regular_file(folder / name) ? Slurp(folder / name) : "/");
  }
  return contents;
}

// Gives each test a temporary folder of its own holding an empty src. The tool is started with
// that folder as its working directory, which is why the expected messages carry short relative
// paths such as src/F23.txt:2:2.
class IssueToolTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array and not a string literal, because mkdtemp puts the chosen name in place of
    // the X characters.
    char pattern[] = "/tmp/lunacieca-issue-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "src");
  }
  void TearDown() override {
    // The overloads that take an error code do not throw, so a failed removal cannot end the test
    // program during the cleanup.
    std::error_code error;
    // Deleting the files in src needs write and search permission on src itself, so the owner's
    // rights are given back before remove_all.
    fs::permissions(root_ / "src", fs::perms::owner_all, error);
    fs::remove_all(root_, error);
  }

  // A run of the tool that goes on while the test does something else; its
  // output goes to files named after `tag`.
  struct Started {
    // The child to wait for. Finish reaps it and deletes both capture files, so it is called once
    // for a Started.
    pid_t pid = -1;
    fs::path out;
    fs::path err;
  };
  // Returns as soon as the child is forked, with the tool still running. Runs that overlap need
  // different tags: with the same one they would truncate and mix each other's capture files. The
  // size limit is set in the child, so the test program keeps its own.
  Started Start(const std::vector<std::string>& arguments, const std::string& tag = "",
                rlim_t file_size_limit = RLIM_INFINITY) {
    // Both paths start with root_, an absolute path under /tmp, so they mean the same file in the
    // child before and after its chdir.
    Started started{-1, root_ / (".stdout" + tag), root_ / (".stderr" + tag)};
    started.pid = ::fork();
    // From here to the end of the block the code runs in the forked copy of the test program. It
    // leaves through execv or _exit, since a normal exit would flush the copied stdio buffers and
    // run the test program's exit handlers a second time.
    if (started.pid == 0) {
      const int out_fd = ::open(started.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err_fd = ::open(started.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Status 127, the shell's number for a command that could not be run, marks a failed setup
      // here and a failed execv below; no test expects it, so either one shows up as a wrong
      // status.
      if (out_fd < 0 || err_fd < 0 || ::chdir(root_.c_str()) != 0) ::_exit(127);
      ::dup2(out_fd, 1);
      ::dup2(err_fd, 2);
      if (file_size_limit != RLIM_INFINITY) {
        // Writes beyond the limit fail with EFBIG instead of ending the run.
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limit are the same, and both outlast execv, as does the ignored signal.
        // The limit counts for the capture files too, so the messages of a limited run have to fit
        // in it as well.
        const struct rlimit limit = {file_size_limit, file_size_limit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      std::vector<char*> argv;
      std::string program = LUNACIECA_ISSUE_TOOL;
      argv.push_back(program.data());
      // execv wants pointers to writable characters, and the arguments are const. The copies live
      // until the program is replaced, so the pointers in argv stay valid.
      std::vector<std::string> copies = arguments;
      for (std::string& argument : copies) argv.push_back(argument.data());
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    return started;
  }
  // Blocks until the child ends, and reads the capture files after that, when nothing more can be
  // written to them by the tool.
  ToolRun Finish(const Started& started) {
    ToolRun run;
    int status = 0;
    ::waitpid(started.pid, &status, 0);
    // The shell's convention: a run ended by SIGINT, signal 2, gives 128 + 2 = 130, which cannot
    // be mistaken for the tool's own 0, 1 or 2.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = Slurp(started.out);
    run.err = Slurp(started.err);
    // Removed at once so that later listings of root_ hold just the folders a test made; several
    // tests compare such a listing exactly.
    fs::remove(started.out);
    fs::remove(started.err);
    return run;
  }

  // Runs the tool with `arguments`, in the temporary folder.
  ToolRun Tool(const std::vector<std::string>& arguments, rlim_t file_size_limit = RLIM_INFINITY) {
    return Finish(Start(arguments, "", file_size_limit));
  }

  // Replaces a source of exactly this name. A name in another case, such as f11.TXT beside
  // F11.txt, makes a second file, which one test uses on purpose.
  void Source(const std::string& name, const std::string& text) {
    Spit(root_ / "src" / name, text);
  }

  // A source for every article of the issue: its name, accented letters,
  // a box and enough lines to scroll.
  void AllSources() {
    for (const issue::Article& article : issue::kArticles) {
      // Three lines of box and 45 of text make 48 lines per article. The characters used all have
      // a code page 437 form and the lines stay under 77 characters, so a build of these sources
      // gives neither an error nor a warning.
      std::string text =
          "╔══════════════╗\n║ ARTICOLO " + std::string(article.stem) + "   ║\n╚══════════════╝\n";
      for (int line = 1; line <= 45; ++line) {
        text += "Riga " + std::to_string(line) + ": perché è così? Città, virtù, però.\n";
      }
      Source(std::string(article.stem) + ".txt", text);
    }
  }

  fs::path root_;
};

// Follows the texts through the whole circle: UTF-8 sources, article files made by build, text
// given back by show, and a final check of the folder.
TEST_F(IssueToolTest, BuildThenShowGivesEveryTextBackAndTheIssueChecksClean) {
  AllSources();
  // Replaces the F12 that AllSources wrote with the awkward cases in one file: CR LF line ends,
  // accented letters, box and shade characters, and a last line without its line end.
  Source("F12.txt", "CR LF \r\nàèéìòù ÉÇü\r\n┌─┐│└┘ ░▒▓█\r\nno final line end");
  Source("F99.txt", "La zona segreta: ╔═╗ è qui.\n");
  // Has no article's name. Build passes over it silently, as the empty error output and the count
  // of 19 show.
  Source("README", "not an article\n");

  const ToolRun build = Tool({"build", "src", "out"});
  // An assertion and not an expectation, because everything after it reads from out.
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.err, "");
  EXPECT_EQ(build.out, "lunacieca-issue: 19 article files made in out\n");

  std::vector<std::string> names;
  for (const issue::Article& article : issue::kArticles) names.push_back(article.file_name);
  // Sorted because ListFolder's result is compared as it comes, in byte order, where F99.LC also
  // falls last.
  std::sort(names.begin(), names.end());
  std::vector<std::string> made = issue::ListFolder(root_ / "out");
  EXPECT_EQ(made, names);  // F99.LC in upper case; no temporary file left

  // Byte for byte: code page 437, CR LF, end mark; the hidden one scrambled.
  EXPECT_EQ(Slurp(root_ / "out/F12.lc"),
            "CR LF \r\n\x85\x8A\x82\x8D\x95\x97 \x90\x80\x81\r\n"
            "\xDA\xC4\xBF\xB3\xC0\xD9 \xB0\xB1\xB2\xDB\r\nno final line end\r\n\xF5");
  const std::string hidden = Slurp(root_ / "out/F99.LC");
  // Scrambling takes an offset away from each byte, wrapping at 256. The first byte of this text
  // is the L of "La zona", so what is stored is L minus the first offset.
  EXPECT_EQ(static_cast<std::uint8_t>(hidden[0]), ('L' - ScrambleOffsets[0]) & 0xFF);
  // The 27 characters take one byte each in code page 437, though some take more in the UTF-8
  // source; then come two bytes of line end and one end mark. Scrambling leaves the length as it
  // was.
  EXPECT_EQ(hidden.size(), 27u + 2u + 1u);

  for (const issue::Article& article : issue::kArticles) {
    SCOPED_TRACE(article.file_name);
    const ToolRun show = Tool({"show", "out/"s + article.file_name});
    EXPECT_EQ(show.status, 0) << show.err;
    std::string source = Slurp(root_ / "src" / (std::string(article.stem) + ".txt"));
    // Show prints line ends as a bare LF and ends the last line as well, so the source is brought
    // to that form before comparing. This matters for F12, which has CR LF and no final line end.
    std::erase(source, '\r');
    if (source.back() != '\n') source += '\n';
    EXPECT_EQ(show.out, source);
  }
  // The hidden article is told by its name in any case, or by a flag.
  fs::rename(root_ / "out/F99.LC", root_ / "out/f99.lc");
  EXPECT_EQ(Tool({"show", "out/f99.lc"}).out, "La zona segreta: ╔═╗ è qui.\n");
  // The new name says nothing about which article it is, so show needs the flag to know that the
  // bytes are scrambled.
  fs::copy(root_ / "out/f99.lc", root_ / "secret.bin");
  EXPECT_EQ(Tool({"show", "--scrambled", "secret.bin"}).out, "La zona segreta: ╔═╗ è qui.\n");
  EXPECT_EQ(Tool({"show", "--plain", "out/F12.lc"}).status, 0);
  // The flag wins over the file name: the scrambled bytes are read as they are, the end mark is
  // not recognised among them, and show fails.
  const ToolRun unscrambled = Tool({"show", "--plain", "out/f99.lc"});
  EXPECT_EQ(unscrambled.status, 1);
  EXPECT_NE(unscrambled.err.find("no end mark within the first 50,000 bytes"), std::string::npos);

  // F99 still has its lower-case name from the rename above, and check has nothing to say of it,
  // since an article file is found in any case.
  const ToolRun check = Tool({"check", "out"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "");
}

TEST_F(IssueToolTest, BuildErrorsNameFileLineAndColumnAndLeaveOutAsItWas) {
  AllSources();
  Source("F23.txt", "riga uno\nl’apostrofo\n\t\n");
  // One character more than the 77 the window shows, so the error points at column 78, the first
  // that does not fit.
  Source("F41.txt", "ok\n" + std::string(78, 'x') + "\n");
  // F15 is no article of the issue, so this gives a warning and not an error.
  Source("F15.txt", "no menu item opens this one\n");
  fs::create_directory(root_ / "out");
  // An article file and an unrelated file, both there before the build, so that the comparison
  // with this state covers the two kinds.
  Spit(root_ / "out/F11.lc", "the old article\r\n\xF5");
  Spit(root_ / "out/notes", "kept");
  const auto before = Contents(root_ / "out");

  const ToolRun build = Tool({"build", "src", "out"});
  EXPECT_EQ(build.status, 1);
  EXPECT_EQ(build.out, "");
  EXPECT_EQ(build.err,
            "lunacieca-issue: warning: src/F15.txt: no menu item opens F15; skipped\n"
            "lunacieca-issue: src/F23.txt:2:2: character U+2019 '’' has no code page 437 form: "
            "write ' instead\n"
            "lunacieca-issue: src/F23.txt:3:1: tab: the reader expands no tabs (it shows the "
            "byte as a glyph); write spaces\n"
            "lunacieca-issue: src/F41.txt:2:78: line has 78 characters; the reading window "
            "shows 77\n"
            "lunacieca-issue: some of these errors go away with --expand-tabs, --wrap and "
            "--transliterate (see 'lunacieca-issue help build')\n"
            "lunacieca-issue: build failed; out is unchanged\n");
  EXPECT_EQ(Contents(root_ / "out"), before);

  // A folder that is not there is not made when the build fails.
  EXPECT_EQ(Tool({"build", "src", "new"}).status, 1);
  EXPECT_FALSE(fs::exists(root_ / "new"));

  // A text too long for the reader's buffer.
  std::string longest;
  for (int i = 0; i < 700; ++i) longest += std::string(76, 'x') + "\n";
  Source("F23.txt", longest);
  // Mends the other faulty source, leaving the length of F23 as the one error.
  Source("F41.txt", "ok\n");
  const ToolRun too_long = Tool({"build", "src", "out"});
  EXPECT_EQ(too_long.status, 1);
  EXPECT_NE(too_long.err.find("src/F23.txt:642:2: the text is 54,601 bytes"), std::string::npos)
      << too_long.err;
  EXPECT_EQ(Contents(root_ / "out"), before);

  // A folder in the place of an article file: found before F11.lc is
  // replaced, so OUT stays as it was.
  Source("F23.txt", "ok\n");
  fs::create_directory(root_ / "out/F12.lc");
  // Taken again because the folder F12.lc has been added since the first snapshot.
  const auto with_folder = Contents(root_ / "out");
  const ToolRun folder = Tool({"build", "src", "out"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err,
            "lunacieca-issue: warning: src/F15.txt: no menu item opens F15; skipped\n"
            "lunacieca-issue: out/F12.lc: is a folder; the article file cannot take its place\n"
            "lunacieca-issue: build failed; out is unchanged\n");
  EXPECT_EQ(Contents(root_ / "out"), with_folder);
}

TEST_F(IssueToolTest, BuildMakesWhatItHasAndReplacesNamesThatDifferInCase) {
  // A source is recognised whatever the case of its name, and the file made from it gets the
  // article's own spelling, F11.lc.
  Source("f11.TXT", "solo questo\n");
  fs::create_directory(root_ / "out");
  // The same article under another spelling. It has to go when F11.lc is made, or the folder would
  // hold two files for one article.
  Spit(root_ / "out/f11.LC", "old");
  Spit(root_ / "out/F12.lc", "left alone");
  const ToolRun build = Tool({"build", "src", "out"});
  // Missing sources are a warning, not an error: build makes what it has and leaves alone the
  // article files already there for the rest.
  EXPECT_EQ(build.status, 0);
  EXPECT_EQ(build.out, "lunacieca-issue: 1 article file made in out\n");
  EXPECT_EQ(build.err,
            "lunacieca-issue: warning: src: no source for F12 F13 F14 F21 F22 F23 F24 F31 F32 F41 "
            "F42 F43 F44 F51 F52 F53 F54 F99; out keeps the article files it already held for "
            "F12, and the issue will lack those of F13 F14 F21 F22 F23 F24 F31 F32 F41 F42 F43 "
            "F44 F51 F52 F53 F54 F99\n");
  EXPECT_EQ(issue::ListFolder(root_ / "out"), (std::vector<std::string>{"F11.lc", "F12.lc"}));
  EXPECT_EQ(Slurp(root_ / "out/F11.lc"), "solo questo\r\n\xF5");
  EXPECT_EQ(Slurp(root_ / "out/F12.lc"), "left alone");

  // Now F11.txt and f11.TXT both stand for F11. Build refuses instead of choosing one.
  Source("F11.txt", "two sources of one article\n");
  const ToolRun twice = Tool({"build", "src", "out"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("src/F11.txt: f11.TXT is a source of the same article; keep one"),
            std::string::npos)
      << twice.err;
}

// Starts from a good issue and spoils one article file after another, so that each expected line
// can be traced to one change. The order of the lines is that of the articles, not that of the
// changes.
TEST_F(IssueToolTest, CheckReportsEveryProblemAReaderWouldMeet) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "issue"}).status, 0);
  const fs::path issue = root_ / "issue";
  fs::remove(issue / "F13.lc");                    // missing
  // F11.lc is still there, and the exact name wins over this one, so check reports the newcomer as
  // the file that is not opened.
  Spit(issue / "f11.LC", "a second F11\r\n\xF5");  // differs in case
  fs::remove(issue / "F14.lc");
  // With F14.lc gone this is the one file for F14 and is opened in any case, so no line about it
  // is expected.
  Spit(issue / "f14.LC", "found in any case\r\n\xF5");  // fine
  fs::remove(issue / "F21.lc");
  fs::create_directory(issue / "F21.lc");                                 // a folder
  Spit(issue / "F22.lc", "no end mark\r\n");                              // no end mark
  Spit(issue / "F23.lc", "one\r\n" + std::string(78, 'x') + "\r\n\xF5");  // too long
  Spit(issue / "F24.lc", "one\r\ntwo\r\rthree\r\n\xF5");                  // CR CR
  Spit(issue / "F31.lc",
       "one\r\ntwo\r\xF5"
       "three\r\n\xF5");                            // end mark after CR
  Spit(issue / "F32.lc", "one\rtwo\r\n\xF5");       // CR without LF
  // Gives two lines in the report: the end mark is missing from the 50,000 bytes that are loaded,
  // and those bytes are a single line of 50,000 glyphs.
  Spit(issue / "F41.lc", std::string(60000, 'x'));  // no end mark in reach
  // Stored as plain text although the hidden article is expected scrambled. Check tells this from
  // plain damage and says so.
  Spit(issue / "F99.LC", "not scrambled\r\n\xF5");

  const ToolRun check = Tool({"check", "issue"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(
      check.out,
      "lunacieca-issue: issue/f11.LC:0: differs from F11.lc only in case; the reader opens F11.lc\n"
      "lunacieca-issue: issue/F13.lc:0: missing (no file of that name in any case)\n"
      "lunacieca-issue: issue/F21.lc:0: is a folder, not a file\n"
      "lunacieca-issue: issue/F22.lc:0: no end mark (0xF5): the text does not end\n"
      "lunacieca-issue: issue/F23.lc:2: line has 78 glyphs; the reading window shows 77\n"
      "lunacieca-issue: issue/F24.lc:2: CR right after a CR: the second is taken as part of the "
      "first "
      "one's line end and ends no line\n"
      "lunacieca-issue: issue/F31.lc:2: end mark right after a CR: it is taken as part of the line "
      "end "
      "and does not end the text\n"
      "lunacieca-issue: issue/F32.lc:1: CR followed by byte 0x74 instead of LF: that byte is taken "
      "as part "
      "of the line end and not shown\n"
      "lunacieca-issue: issue/F41.lc:0: no end mark within the first 50,000 bytes (the file has "
      "60,000; "
      "the reader loads only the first 50,000)\n"
      "lunacieca-issue: issue/F41.lc:1: line has 50000 glyphs; the reading window shows 77\n"
      "lunacieca-issue: issue/F99.LC:0: does not unscramble to a text with its end mark (it reads "
      "as a "
      "plain text: it was not scrambled)\n");
}

TEST_F(IssueToolTest, CheckPassesOverADanglingLinkAsTheReaderDoes) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "issue"}).status, 0);
  const fs::path issue = root_ / "issue";
  // The exact name leads nowhere: the reader opens the other one.
  fs::rename(issue / "F11.lc", issue / "f11.lc");
  // Given a fault of its own, so that the report proves which file was opened: the missing end
  // mark is put down to f11.lc.
  Spit(issue / "f11.lc", "no end mark\r\n");
  fs::create_symlink("nowhere", issue / "F11.lc");
  // A dangling link first in byte order: the one after it is opened.
  fs::rename(issue / "F12.lc", issue / "f12.lc");
  // Upper case sorts before lower case in bytes, so F12.LC comes before f12.lc. The file behind it
  // is in order, and the link itself is the one thing reported.
  fs::create_symlink("nowhere", issue / "F12.LC");

  const ToolRun check = Tool({"check", "issue"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(
      check.out,
      "lunacieca-issue: issue/F11.lc:0: differs from f11.lc only in case; the reader opens f11.lc\n"
      "lunacieca-issue: issue/f11.lc:0: no end mark (0xF5): the text does not end\n"
      "lunacieca-issue: issue/F12.LC:0: differs from f12.lc only in case; the reader opens "
      "f12.lc\n");
}

TEST_F(IssueToolTest, BadInputGetsAClearMessageAndNoCrash) {
  AllSources();
  // The literal is split after \x7F because E is a hex digit and would be read as part of the
  // escape. The s suffix keeps the two NUL bytes; a plain C string would end there. In what show
  // prints, the NULs are two spaces, the second CR belongs to the first one's line end, and the
  // 3,000 bytes after the first 0xF5 do not appear.
  Spit(root_ / "garbage",
       "\x7F"
       "ELF\x01\x02\x00\x00\xFF\xFE\r\r\xF5\xF5"s +
           std::string(3000, '\x90'));
  Spit(root_ / "a file", "x");
  fs::create_directory(root_ / "folder");
  // Status 2 stands for a command line that makes no sense, 1 for one that is well formed but
  // fails on what is in the folder. An empty message matches whatever the run prints, as in the
  // row for the garbage file, which show accepts.
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* message;  // the start of the first line on stderr
  } cases[] = {
      {{}, 2, "Usage: lunacieca-issue COMMAND"},
      {{"frobnicate"}, 2, "lunacieca-issue: unknown command 'frobnicate'"},
      {{"build", "src"}, 2, "lunacieca-issue: build needs two folders, SRC and OUT"},
      {{"build", "--fast", "src", "out"}, 2, "lunacieca-issue: build: unknown option --fast"},
      {{"check"}, 2, "lunacieca-issue: check needs one folder, DIR"},
      {{"check", "a", "b"}, 2, "lunacieca-issue: check needs one folder, DIR"},
      {{"show"}, 2, "lunacieca-issue: show needs one file, FILE"},
      {{"show", "--plain", "--scrambled", "x"}, 2, "lunacieca-issue: show: --scrambled and"},
      {{"help", "nothing"}, 2, "lunacieca-issue: help: no command 'nothing'"},
      {{"show", "nowhere"}, 1, "lunacieca-issue: nowhere: cannot open: No such file or directory"},
      {{"show", "--plain", "folder"}, 1, "lunacieca-issue: folder: is a folder, not a file"},
      {{"show", "garbage"}, 0, ""},
      {{"check", "nowhere"}, 1, "lunacieca-issue: nowhere: no such folder"},
      {{"check", "a file"}, 1, "lunacieca-issue: a file: is not a folder"},
      {{"build", "nowhere", "out"}, 1, "lunacieca-issue: nowhere: no such folder"},
      {{"build", "src", "a file"}, 1, "lunacieca-issue: a file: is not a folder"},
      {{"build", "src", "nowhere/out"},
       1,
       "lunacieca-issue: nowhere/out: cannot create the folder"},
      {{"build", "--expand-tabs=0", "src", "out"},
       2,
       "lunacieca-issue: build: --expand-tabs takes a width from 1 to 77, not '0'"},
      {{"build", "--expand-tabs=x", "src", "out"},
       2,
       "lunacieca-issue: build: --expand-tabs takes"},
      {{"build", "--expand-tabs=78", "src", "out"},
       2,
       "lunacieca-issue: build: --expand-tabs takes"},
      {{"new"}, 2, "lunacieca-issue: new needs one folder, DIR"},
      {{"new", "--force", "x"}, 2, "lunacieca-issue: new: unknown option --force"},
      {{"new", "a file"}, 1, "lunacieca-issue: a file: is not a folder"},
      {{"new", "nowhere/x"}, 1, "lunacieca-issue: nowhere/x: cannot create the folder"},
  };
  for (const auto& c : cases) {
    // The joined arguments name the row in a failure message.
    std::string line;
    for (const std::string& argument : c.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const ToolRun run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status);
    // A search limited to position 0 tells whether the text starts with the message, so a row
    // needs to give no more than the beginning.
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    // Every message starts with the program's name (bare help aside).
    if (c.arguments.empty()) continue;
    std::istringstream lines(run.err);
    // Goes through the whole error output, so a later line without the program's name would fail
    // too, not just the first.
    for (std::string message; std::getline(lines, message);) {
      EXPECT_EQ(message.rfind("lunacieca-issue: ", 0), 0u) << message;
    }
  }
  // None of the failed commands above may have made the folder it was to write to, nor a missing
  // parent folder on the way.
  EXPECT_FALSE(fs::exists(root_ / "out"));
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));

  // Binary garbage shows as glyphs up to its first end mark.
  EXPECT_EQ(Tool({"show", "garbage"}).out, "⌂ELF☺☻  \u00A0■\n");

  // A binary source is an error of its own, with its place.
  Spit(root_ / "src/F11.txt",
       "\x7F"
       "ELF\x01\x02\x00"s);
  const ToolRun binary = Tool({"build", "src", "out"});
  EXPECT_EQ(binary.status, 1);
  EXPECT_EQ(binary.err.rfind("lunacieca-issue: src/F11.txt:1:1: control character U+007F", 0), 0u)
      << binary.err;

  // A source the tool may not read.
  if (::geteuid() != 0) {
    // Skipped for root, whom file modes do not keep from reading. F11.txt is still binary here and
    // fails the build by itself, so the message about F12.txt is what shows that the unreadable
    // file was noticed as well.
    fs::permissions(root_ / "src/F12.txt", fs::perms::none);
    const ToolRun unreadable = Tool({"build", "src", "out"});
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.err.find("src/F12.txt: cannot open: Permission denied"), std::string::npos)
        << unreadable.err;
  }
}

TEST_F(IssueToolTest, HelpAndVersion) {
  const ToolRun main_help = Tool({"--help"});
  EXPECT_EQ(main_help.status, 0);
  EXPECT_EQ(main_help.out.rfind("Usage: lunacieca-issue COMMAND", 0), 0u);
  // Help that was asked for goes to standard output with status 0, in either spelling. A run
  // without arguments gives the usage on the error output with status 2, as the table of bad input
  // expects.
  EXPECT_EQ(Tool({"help"}).out, main_help.out);
  for (const char* command : {"new", "build", "check", "show"}) {
    SCOPED_TRACE(command);
    const ToolRun help = Tool({"help", command});
    EXPECT_EQ(help.status, 0);
    // The help of a command is compared in its three spellings: help COMMAND, --help and -h after
    // the command must give the same text.
    EXPECT_EQ(help.out.rfind("Usage: lunacieca-issue "s + command, 0), 0u);
    EXPECT_EQ(Tool({command, "--help"}).out, help.out);
    EXPECT_EQ(Tool({command, "-h"}).out, help.out);
  }
  const ToolRun version = Tool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("lunacieca-issue ", 0), 0u);
}

// For failure messages: just the names, since the bytes of 19 articles would bury what went wrong.
std::string Names(const std::vector<std::pair<std::string, std::string>>& contents) {
  std::string names;
  for (const auto& [name, bytes] : contents) names += name + " ";
  return names;
}

TEST_F(IssueToolTest, AdaptingOptionsWarnOnceAFileAndTheResultChecksCleanAndShowsTheAdaptedText) {
  AllSources();
  const std::string w70(70, 'w');
  // With a tab width of 4, the tab after "a" becomes three spaces and the one at the start of a
  // line four. The third line has 70 + 1 + 7 = 78 characters, one too many, so its last word moves
  // down and joins "fine" on the next line.
  Source("F11.txt", "a\tb\n\tc\n" + w70 + " abcdefg\nfine\n");
  // Four characters need a plain form: the apostrophe, the two quotation marks and the ellipsis,
  // which becomes three dots. The second line has 4 + 40 + 1 + 40 = 85 characters; it breaks at
  // the space, and the part moved down keeps the indent of four.
  Source("F12.txt", "l’apostrofo e “virgolette”…\n    " + std::string(40, 'p') + " " +
                        std::string(40, 'q') + "\n");
  // Seven letters before the tab, so with stops every four columns it fills a single space, up to
  // column 8.
  Source("F99.txt", "segreto\tnascosto\n");
  // Without the options the tool refuses them, as it always did.
  EXPECT_EQ(Tool({"build", "src", "out"}).status, 1);
  EXPECT_FALSE(fs::exists(root_ / "out"));

  const ToolRun build =
      Tool({"build", "--expand-tabs=4", "--wrap", "--transliterate", "src", "out"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.out, "lunacieca-issue: 19 article files made in out\n");
  // One warning for a file and a kind of change, with the count and the place of the first,
  // however many changes were made.
  EXPECT_EQ(build.err,
            "lunacieca-issue: warning: src/F11.txt: 2 tabs expanded, first at 1:2\n"
            "lunacieca-issue: warning: src/F11.txt: 1 line wrapped, first at 3:78\n"
            "lunacieca-issue: warning: src/F12.txt: 4 characters transliterated, first at 1:2 "
            "(U+2019 '’' as ')\n"
            "lunacieca-issue: warning: src/F12.txt: 1 line wrapped, first at 2:78\n"
            "lunacieca-issue: warning: src/F99.txt: 1 tab expanded, first at 1:8\n");

  // The adapted files have to pass the same check as any others: no line over 77 characters and
  // nothing that does not fit the reader.
  const ToolRun check = Tool({"check", "out"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(Tool({"show", "out/F11.lc"}).out, "a   b\n    c\n" + w70 + "\nabcdefg fine\n");
  EXPECT_EQ(Tool({"show", "out/F12.lc"}).out, "l'apostrofo e \"virgolette\"...\n    " +
                                                  std::string(40, 'p') + "\n    " +
                                                  std::string(40, 'q') + "\n");
  EXPECT_EQ(Tool({"show", "out/F99.LC"}).out, "segreto nascosto\n");
  // The default tab width is 8.
  Source("F11.txt", "a\tb\n");
  // The option without a number. The tab after "a" then becomes seven spaces, up to the stop at 8.
  ASSERT_EQ(Tool({"build", "--wrap", "--transliterate", "--expand-tabs", "src", "out"}).status, 0);
  EXPECT_EQ(Tool({"show", "out/F11.lc"}).out, "a       b\n");
}

TEST_F(IssueToolTest, ShowOfAFolderListsEveryTitleBesideItsPlace) {
  fs::create_directories(root_ / "issue");
  // Found in any case and listed under the name it has on disk, not the one build would give it.
  Spit(root_ / "issue" / "f32.LC", "a\r\n\xF5");
  Spit(root_ / "issue" / "F11.lc", "b\r\n\xF5");
  const ToolRun run = Tool({"show", "issue"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines;
  std::istringstream listing(run.out);
  for (std::string line; std::getline(listing, line);) lines.push_back(line);
  // One line for each of the 19 articles except the hidden one. It is an assertion because the
  // lines are indexed below.
  ASSERT_EQ(lines.size(), 18u) << run.out;
  EXPECT_EQ(lines[0], "F11  GENERALI   INTR0                       F11.lc");
  EXPECT_EQ(lines[1], "F12  GENERALI   LA ZONA SEGRETA             missing");
  // Index 9 is the tenth article in the order of the menus: four of F1, four of F2, then F31 and
  // F32.
  EXPECT_EQ(lines[9], "F32  PHREAKING  FREQUENZE SFIZIOSE          f32.LC");
  EXPECT_EQ(lines[17], "F54  VIRII      FERROVENTO                  missing");
  // Every place the listing names is one the reader opens.
  for (const std::string& line : lines) {
    std::string error;
    // The first three characters of a line are the place, such as F32. Running them through
    // ParsePlace keeps the listing and the reader in agreement.
    EXPECT_TRUE(ParsePlace(line.substr(0, 3), error)) << line << ": " << error;
  }
  // The listing must not give away that there is a hidden article.
  EXPECT_EQ(run.out.find("F99"), std::string::npos);
}

// Builds the same sources without and with the adapting options. Equal files and equal warnings
// show that the options touch nothing in an issue that already fits.
TEST_F(IssueToolTest, TheSampleIssueNeedsNoAdapting) {
  const fs::path sample = fs::path(LUNACIECA_TEST_DIR) / ".." / "issue";
  const ToolRun plain = Tool({"build", sample.string(), "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const ToolRun adapted =
      Tool({"build", "--expand-tabs", "--wrap", "--transliterate", sample.string(), "adapted"});
  ASSERT_EQ(adapted.status, 0) << adapted.err;
  EXPECT_EQ(adapted.err, plain.err);
  EXPECT_EQ(Contents(root_ / "adapted"), Contents(root_ / "plain"));
}

// Takes new through its life: what it writes, that the result builds, that check asks for the
// missing texts, and that a second run refuses to touch anything.
TEST_F(IssueToolTest, NewWritesAStartingSourceForEveryArticleAndOverwritesNothing) {
  const ToolRun made = Tool({"new", "fresh"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  EXPECT_EQ(made.out,
            "lunacieca-issue: 19 sources written in fresh; write the articles there, then "
            "'lunacieca-issue build fresh OUT'\n");
  std::vector<std::string> names;
  for (const issue::Article& article : issue::kArticles) {
    SCOPED_TRACE(article.stem);
    names.push_back(std::string(article.stem) + ".txt");
    const std::string text = Slurp(root_ / "fresh" / names.back());
    // The hidden article has no place in the menus, so new writes a general title for it where the
    // others get their menu title.
    const std::string title = article.hidden ? "ARTICOLO NASCOSTO" : article.title;
    EXPECT_EQ(text.rfind(issue::Heading(article, title, "AUTORE") + "\n", 0), 0u) << text;
    if (!article.hidden) {
      EXPECT_NE(text.find("\"" + title + "\" (" + article.category + ")"), std::string::npos);
    }
  }
  // The names were gathered in the order of kArticles. That is also the sorted order, so no sort
  // is needed.
  EXPECT_EQ(issue::ListFolder(root_ / "fresh"), names);

  // The heading is the one of the sample issue.
  const fs::path sample = fs::path(LUNACIECA_TEST_DIR) / ".." / "issue";
  const auto first_lines = [](const std::string& text) {
    std::size_t end = 0;
    // Each turn moves past one more line end, so the result is the first eight lines with their
    // line ends. The text needs at least eight: a failed search gives npos, and adding 1 would
    // start again from 0.
    for (int line = 0; line < 8; ++line) end = text.find('\n', end) + 1;
    return text.substr(0, end);
  };
  // Heading returns eight complete lines, and the author stands on the seventh; the line numbers
  // expected for leftover lines further down rest on this.
  EXPECT_EQ(issue::Heading(issue::kArticles[0], "INTR0", "Quartz Warden"),
            first_lines(Slurp(sample / "F11.txt")));
  EXPECT_EQ(issue::Heading(issue::kArticles[6], issue::kArticles[6].title, "Sysop Errante"),
            first_lines(Slurp(sample / "F23.txt")));
  EXPECT_EQ(issue::Heading(issue::kArticles[18], "DIETRO LA LUNA", "Quartz Warden"),
            first_lines(Slurp(sample / "F99.txt")));

  // What it wrote builds into an issue whose every article is still the
  // line that says what to write: build warns, check lists each.
  const ToolRun built = Tool({"build", "fresh", "issue"});
  ASSERT_EQ(built.status, 0) << built.err;
  const ToolRun checked = Tool({"check", "issue"});
  // The same leftovers are warnings for build, which succeeds, but problems for check, which ends
  // with status 1.
  EXPECT_EQ(checked.status, 1);
  std::string warnings, problems;
  for (const issue::Article& article : issue::kArticles) {
    warnings += "lunacieca-issue: warning: fresh/"s + article.stem +
                ".txt:7: still the author that 'new' wrote in the heading; write the author's "
                "name there\n";
    warnings += "lunacieca-issue: warning: fresh/"s + article.stem +
                ".txt:10: still the line that 'new' wrote in place of the article; write the "
                "article there\n";
  }
  // Uses the names on disk because check names the article files, F99.LC in upper case among them,
  // where build names the sources.
  for (const std::string& name : issue::ListFolder(root_ / "issue")) {
    problems += "lunacieca-issue: issue/" + name +
                ":7: still the author that 'new' wrote in the heading; write the author's name "
                "there\n";
    problems += "lunacieca-issue: issue/" + name +
                ":10: still the line that 'new' wrote in place of the article; write the "
                "article there\n";
  }
  EXPECT_EQ(built.err, warnings);
  EXPECT_EQ(checked.out, problems);
  EXPECT_EQ(Tool({"show", "issue/F99.LC"}).out, Slurp(root_ / "fresh/F99.txt"));

  // A second time nothing is written over.
  Spit(root_ / "fresh/F11.txt", "my own article\n");
  const auto before = Contents(root_ / "fresh");
  const ToolRun again = Tool({"new", "fresh"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "");
  // All the files in the way are named, not just the first: the expected text goes on from F11.txt
  // to F12.txt.
  EXPECT_EQ(again.err.rfind("lunacieca-issue: fresh/F11.txt: is there already; new overwrites "
                            "no file\nlunacieca-issue: fresh/F12.txt: is there already",
                            0),
            0u)
      << again.err;
  EXPECT_EQ(Contents(root_ / "fresh"), before);

  // One source in any case is enough to refuse; other files do not matter.
  fs::create_directory(root_ / "partial");
  // A single source, in unusual case and not the first of the list, has to stop new before it
  // writes anything.
  Spit(root_ / "partial/f23.TXT", "mine\n");
  Spit(root_ / "partial/notes", "kept\n");
  const ToolRun partial = Tool({"new", "partial"});
  EXPECT_EQ(partial.status, 1);
  EXPECT_EQ(partial.err,
            "lunacieca-issue: partial/f23.TXT: is there already; new overwrites no file\n"
            "lunacieca-issue: new failed; no source was written\n");
  EXPECT_EQ(issue::ListFolder(root_ / "partial"), (std::vector<std::string>{"f23.TXT", "notes"}));
  // With the source gone new goes ahead, although the folder still holds notes.
  fs::remove(root_ / "partial/f23.TXT");
  EXPECT_EQ(Tool({"new", "partial"}).status, 0);
  EXPECT_EQ(Slurp(root_ / "partial/notes"), "kept\n");
}

// Walks the reader's own menu texts beside kArticles, so that a title changed in one place and not
// in the other fails here.
TEST_F(IssueToolTest, TheTitlesOfTheStartingSourcesAreTheMenus) {
  std::size_t index = 0;
  std::string_view bar = MenuBarText;
  for (int category = 0; category < ListCategories; ++category) {
    const std::string_view label = bar.substr(0, bar.find('\r'));
    // Drops the label and the CR that ends it. After the last category what remains in bar is the
    // hidden article's category.
    bar.remove_prefix(label.size() + 1);
    // The items of a list each end with a CR, and a NUL ends the list.
    for (const char* item = ItemLists[category]; *item != '\0';) {
      const char* end = item;
      while (*end != '\r') ++end;
      // Stops the test before kArticles is read past its end, should the menus hold more items
      // than there are articles.
      ASSERT_LT(index, std::size(issue::kArticles));
      EXPECT_EQ(std::string_view(issue::kArticles[index].title), std::string_view(item, end));
      // The category is the label up to its first space, or the whole label if it has none: find
      // then gives npos, and substr takes everything.
      EXPECT_EQ(std::string(issue::kArticles[index].category), label.substr(0, label.find(' ')));
      ++index;
      item = end + 1;
    }
  }
  // By now index has counted every item of the menus, so it stands at the article that follows
  // them, the hidden one.
  EXPECT_TRUE(issue::kArticles[index].hidden);
  EXPECT_EQ(std::string_view(issue::kArticles[index].category), bar);
}

// Kills a build of src into out with SIGKILL once `renamed` of its files
// are in place.
void KillBuildAfter(const fs::path& root, std::size_t renamed) {
  const pid_t child = ::fork();
  if (child == 0) {
    issue::BuildOptions options;
    options.after_rename = [renamed](std::size_t done) {
      // The count starts at 0, before the first file is in place; the test uses that value as
      // well.
      if (done == renamed) ::raise(SIGKILL);
    };
    issue::BuildIssue(root / "src", root / "out", options);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Had the hook not been reached with this number, the child would have ended by _exit(0), and
  // the failure here would tell that nothing was killed.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(IssueToolTest, ABuildKilledAtAnyRenameLeavesOutWholeOrNamedByCheckAndTheNextBuildMendsIt) {
  AllSources();
  // Two complete builds give the reference files. The new texts differ from the old ones in every
  // article, so the bytes alone tell which build a file came from.
  ASSERT_EQ(Tool({"build", "src", "old"}).status, 0);
  const auto old_files = Contents(root_ / "old");
  for (const issue::Article& article : issue::kArticles) {
    Source(std::string(article.stem) + ".txt", "nuovo " + std::string(article.stem) + "\n");
  }
  ASSERT_EQ(Tool({"build", "src", "new"}).status, 0);
  const auto new_files = Contents(root_ / "new");
  const std::size_t count = std::size(issue::kArticles);
  ASSERT_EQ(old_files.size(), count);

  // A folder of only files is exchanged whole for the new one; one that
  // holds a folder has its files renamed one by one after the record.
  for (const bool with_folder : {false, true}) {
    // Both ends are included: with 19 articles there are 20 moments to stop at, from before the
    // first file to after the last.
    for (std::size_t renamed = 0; renamed <= count; ++renamed) {
      SCOPED_TRACE(std::to_string(renamed) + (with_folder ? " renamed, out holds a folder"
                                                          : " renamed, out holds only files"));
      // Every round starts from a fresh copy of the old issue, so nothing of the round before can
      // help or hinder.
      fs::remove_all(root_ / "out");
      fs::copy(root_ / "old", root_ / "out");
      if (with_folder) fs::create_directory(root_ / "out/pictures");
      KillBuildAfter(root_, renamed);

      // Every article file is whole, the old one or the new one; check
      // names those still old whenever the folder is neither build whole.
      std::vector<std::string> still_old;
      for (std::size_t i = 0; i < count; ++i) {
        const std::string name = old_files[i].first;
        const std::string bytes = Slurp(root_ / "out" / name);
        ASSERT_TRUE(bytes == old_files[i].second || bytes == new_files[i].second) << name;
        if (bytes == old_files[i].second) still_old.push_back(name);
      }
      const ToolRun check = Tool({"check", "out"});
      if (!with_folder) {
        // The exchange is a single step: stopped at 0 the folder is all old, at any later count
        // all new, and in both cases check finds nothing to report.
        EXPECT_EQ(still_old.size(), renamed == 0 ? count : 0u);
        EXPECT_EQ(check.out, "");
      } else {
        // Here the files change one at a time, so exactly those not yet renamed are old. After 5
        // of 19, for instance, 14 still are.
        EXPECT_EQ(still_old.size(), count - renamed);
        std::string listed;
        for (std::size_t i = 0; i < still_old.size(); ++i) {
          // Builds the list as check words it, with commas and a final "and": three names read as
          // "A, B and C".
          if (i > 0) listed += i + 1 == still_old.size() ? " and " : ", ";
          listed += still_old[i];
        }
        const std::string named = still_old.empty()
                                      ? "all of them are the new build's"
                                      : listed + (still_old.size() == 1 ? " is" : " are") +
                                            " still the build before's, the others the new one's";
        // The report is placed on the record that the stopped build left in out, and is the only
        // line, since each article file is whole in itself.
        EXPECT_EQ(check.out,
                  "lunacieca-issue: out/.lunacieca-issue-build:0: a build was stopped while it "
                  "put its article files in place; " +
                      named + "; build again to finish it\n");
        EXPECT_EQ(check.status, 1);
      }

      // The next build finishes the renames first, then makes its own.
      const ToolRun next = Tool({"build", "src", "out"});
      ASSERT_EQ(next.status, 0) << next.err;
      if (with_folder) {
        // Expected even when all the files had been renamed before the kill: the record is still
        // there, and the message then says that 0 files were left.
        EXPECT_EQ(next.err.rfind("lunacieca-issue: warning: out: finished the build that was "
                                 "stopped while it put its article files in place (" +
                                     std::to_string(count - renamed) +
                                     (count - renamed == 1 ? " file" : " files") +
                                     " left to put in place)\n",
                                 0),
                  0u)
            << next.err;
      }
      auto expected = new_files;
      // Added at the end because lower-case "pictures" sorts after the article names.
      if (with_folder) expected.emplace_back("pictures", "/");
      EXPECT_EQ(Contents(root_ / "out"), expected) << Names(Contents(root_ / "out"));
      EXPECT_EQ(Tool({"check", "out"}).out, "");
      // Nothing of the stopped build is left beside OUT either.
      EXPECT_EQ(issue::ListFolder(root_), (std::vector<std::string>{"new", "old", "out", "src"}));
    }
  }
}

// When out is exchanged for a newly made folder, whatever was in the old one must be carried over.
// Each thing set up here would be lost if the new folder held nothing but the built files.
TEST_F(IssueToolTest, AFolderReplacedWholeKeepsItsOtherFilesModeAndTheArticleFilesModes) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "out"}).status, 0);
  Spit(root_ / "out/LEGGIMI.TXT", "kept\n");
  // The target is relative, so the link leads to F11.lc of whichever folder it is in, and after
  // the exchange to the new text.
  fs::create_symlink("F11.lc", root_ / "out/primo");
  Spit(root_ / "out/f12.LC", "a second F12\r\n\xF5");  // goes: the reader would have two
  // Both modes are stricter than usual, so that files and folders made with default modes would be
  // noticed.
  ASSERT_EQ(::chmod((root_ / "out/F13.lc").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((root_ / "out").c_str(), 0750), 0);
  struct stat before {};
  ASSERT_EQ(::stat((root_ / "out").c_str(), &before), 0);
  Source("F11.txt", "nuovo\n");

  const ToolRun build = Tool({"build", "src", "out"});
  ASSERT_EQ(build.status, 0) << build.err;
  struct stat after {};
  ASSERT_EQ(::stat((root_ / "out").c_str(), &after), 0);
  // Another inode under the same name proves that the folder was exchanged and not filled in
  // place; without this the checks below might be testing the other way of building.
  EXPECT_NE(after.st_ino, before.st_ino) << "the folder was exchanged whole";
  EXPECT_EQ(after.st_mode & 07777, 0750u);
  EXPECT_EQ(Slurp(root_ / "out/LEGGIMI.TXT"), "kept\n");
  EXPECT_EQ(fs::read_symlink(root_ / "out/primo"), "F11.lc");
  EXPECT_EQ(Slurp(root_ / "out/primo"), "nuovo\r\n\xF5");
  EXPECT_FALSE(fs::exists(root_ / "out/f12.LC"));
  struct stat mode {};
  ASSERT_EQ(::stat((root_ / "out/F13.lc").c_str(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 07777, 0600u);
  EXPECT_EQ(Tool({"check", "out"}).out, "");
  // The folder that was replaced must not stay behind under another name.
  EXPECT_EQ(issue::ListFolder(root_), (std::vector<std::string>{"out", "src"}));
}

// The accepted form is a dot, the exact name of an article file or of the record, a dot, a number,
// perhaps a hyphen and a second number, and .tmp. The names refused each miss by a little: no
// article F15, another case, a letter among the digits, an empty number. A looser rule could take
// a user's file for a leftover.
TEST_F(IssueToolTest, OnlyTheToolsOwnTemporaryFilesAreTakenForABuildsLeftovers) {
  EXPECT_TRUE(issue::IsBuildTemporary(".F11.lc.123.tmp"));
  EXPECT_TRUE(issue::IsBuildTemporary(".F99.LC.9.tmp"));
  EXPECT_TRUE(issue::IsBuildTemporary(".F11.lc.123-2.tmp"));  // where .123 was taken
  EXPECT_TRUE(issue::IsBuildTemporary(".lunacieca-issue-build.77.tmp"));
  for (const char* name :
       {".F11.lc..tmp", ".F11.lc.12a.tmp", ".F15.lc.1.tmp", "F11.lc.1.tmp", ".f11.lc.1.tmp",
        ".F11.lc.1.tmp~", ".F11.lc.1", ".F11.lc.12-.tmp", ".F11.lc.-2.tmp", ".F11.lc.1-2-3.tmp",
        ".lunacieca-issue-build", "..lunacieca-issue-build.1.tmp"}) {
    EXPECT_FALSE(issue::IsBuildTemporary(name)) << name;
  }
}

TEST_F(IssueToolTest, ASignalWhileABuildWritesIsTakenInWhereItCanStopCleanly) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "out"}).status, 0);
  const auto old_files = Contents(root_ / "out");
  for (const issue::Article& article : issue::kArticles) {
    Source(std::string(article.stem) + ".txt", "terzo " + std::string(article.stem) + "\n");
  }
  ASSERT_EQ(Tool({"build", "src", "new"}).status, 0);
  const auto new_files = Contents(root_ / "new");
  const std::string out = (root_ / "out").string();
  // A signal after the third file waits where it waits, or is put in
  // place: the first undoes them all, the second finishes them all.
  const struct {
    // Chooses the hook: true raises the signal while files are being put in place, false while
    // they are still being prepared.
    bool renaming;
    int signal;
    bool replaced;
    std::string state;
  } kCases[] = {
      {false, SIGINT, false, out + " is unchanged"},
      {false, SIGHUP, false, out + " is unchanged"},
      {true, SIGTERM, true, out + " holds the 19 new article files, all in place"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.signal);
    issue::BuildOptions options;
    // Raised in the test program itself, which survives because BuildIssue takes the signal in and
    // returns its number in the report. The references captured stay valid, since the hook runs
    // inside the same turn of the loop.
    const auto third = [&](std::size_t done) {
      if (done == 3) ::raise(c.signal);
    };
    (c.renaming ? options.after_rename : options.after_prepare) = third;
    const issue::BuildReport report = issue::BuildIssue(root_ / "src", root_ / "out", options);
    EXPECT_EQ(report.interrupted, c.signal);
    // Being stopped is not an error: it is told by interrupted and out_state alone.
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(report.out_state, c.state);
    EXPECT_EQ(Contents(root_ / "out"), c.replaced ? new_files : old_files)
        << Names(Contents(root_ / "out"));
  }
}

// Checks the end of the tool as a shell sees it. Bash gives up a loop on Ctrl+C when the command
// it was running died of the signal, so the tool has to end by SIGINT itself and not merely return
// a number.
TEST_F(IssueToolTest, CtrlCWhileABuildWaitsEndsItAndTheShellLoopRunningIt) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "out"}).status, 0);
  for (const issue::Article& article : issue::kArticles) {
    Source(std::string(article.stem) + ".txt", "quarto " + std::string(article.stem) + "\n");
  }
  // The hidden article's file is a FIFO that nobody reads: it is written
  // straight into, after the others are in place, and the build waits.
  const auto make_fifo = [&] {
    fs::remove(root_ / "out/F99.LC");
    ASSERT_EQ(::mkfifo((root_ / "out/F99.LC").c_str(), 0600), 0);
  };
  const auto others_in_place = [&] {
    // Looks every 5 ms, 2,000 times at most, so it gives up after about ten seconds. F54 is the
    // last article before the hidden one; once its new text is there, the 18 ordinary files are in
    // place and the build is at the FIFO.
    for (int tries = 0; tries < 2000; ++tries) {
      if (Slurp(root_ / "out/F54.lc") == "quarto F54\r\n\xF5") return true;
      ::usleep(5000);
    }
    return false;
  };
  const std::string stopped =
      "lunacieca-issue: build stopped by SIGINT; out: 18 of 19 article files were put in "
      "place, the others not\n";

  // The tool itself ends by the signal: status 130 in a shell.
  make_fifo();
  const Started build = Start({"build", "src", "out"});
  ASSERT_TRUE(others_in_place());
  ::kill(build.pid, SIGINT);
  const ToolRun run = Finish(build);
  // 128 + 2 = 130, as Finish works it out for a run ended by a signal.
  EXPECT_EQ(run.status, 128 + SIGINT);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, stopped);
  EXPECT_TRUE(fs::is_fifo(root_ / "out/F99.LC"));
  for (const auto& [name, bytes] : Contents(root_ / "out")) {
    // Stopping must also clear away the temporary files, although the build was in the middle of
    // its work.
    EXPECT_FALSE(issue::IsBuildTemporary(name)) << name;
    if (name != "F99.LC") {
      // The first seven characters are "quarto " with its space, so every file but the FIFO holds
      // the new text.
      EXPECT_EQ(bytes.substr(0, 7), "quarto ") << name;
    }
  }

  // Ctrl+C in a terminal signals the whole job: a bash loop of two builds,
  // in a process group of its own, stops at the first.
  make_fifo();
  // The file of the run before would satisfy others_in_place at once, and the signal would come
  // too early.
  fs::remove(root_ / "out/F54.lc");
  // The process group is set in the child and in the parent, so it exists before the signal is
  // sent, whichever of the two runs first. In the bash command $0 is the path of the tool, the
  // argument that follows the script.
  const pid_t loop = ::fork();
  if (loop == 0) {
    ::setpgid(0, 0);
    const int err = ::open((root_ / ".loop-err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out = ::open((root_ / ".loop-out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || out < 0 || ::chdir(root_.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execl("/bin/bash", "bash", "-c",
            "for o in out other; do \"$0\" build src \"$o\"; done; echo the loop went on",
            LUNACIECA_ISSUE_TOOL, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(loop, loop);
  ASSERT_TRUE(others_in_place());
  ::kill(-loop, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(loop, &status, 0), loop);
  // Bash must itself have died of SIGINT; an ordinary exit would mean that it took the build for a
  // command that had merely failed.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(Slurp(root_ / ".loop-out"), "");
  EXPECT_EQ(Slurp(root_ / ".loop-err"), stopped);
  // Made only by the second turn of the loop, so its absence shows that the loop ended at the
  // first.
  EXPECT_FALSE(fs::exists(root_ / "other"));

  // The same loop with the build's messages piped into a filter that Ctrl+C
  // ends before the build has said what became of OUT: the filter here has
  // ended already.  The build's last words go nowhere, and it still ends
  // by the signal, so the loop stops at the first build.
  make_fifo();
  // Removed again for the same reason as before the first loop: the new build has to be the one
  // that writes it.
  fs::remove(root_ / "out/F54.lc");
  const pid_t piped = ::fork();
  if (piped == 0) {
    ::setpgid(0, 0);
    // One file takes both outputs of bash; the build's own messages go into the pipe and not here.
    const int out = ::open((root_ / ".loop-out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || ::chdir(root_.c_str()) != 0) ::_exit(127);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl("/bin/bash", "bash", "-c",
            "for o in out other; do \"$0\" build src \"$o\" 2>&1 | true; done; "
            "echo the loop went on",
            LUNACIECA_ISSUE_TOOL, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::setpgid(piped, piped);
  ASSERT_TRUE(others_in_place());
  ::kill(-piped, SIGINT);
  ASSERT_EQ(::waitpid(piped, &status, 0), piped);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  // Neither the words after the loop nor a complaint about the closed pipe may have been written.
  EXPECT_EQ(Slurp(root_ / ".loop-out"), "");
  EXPECT_FALSE(fs::exists(root_ / "other"));
}

TEST_F(IssueToolTest, ArticleFilesKeepTheirModeAndOwnerAndLinksAreFollowed) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "out"}).status, 0);
  const fs::path out = root_ / "out";
  fs::create_directory(root_ / "shared");
  ::chmod((out / "F11.lc").c_str(), 0600);
  fs::rename(out / "F12.lc", root_ / "shared/F12.lc");
  // The link is relative to out, so it reaches the file that was moved to shared. Build has to
  // write there and leave the link a link.
  fs::create_symlink("../shared/F12.lc", out / "F12.lc");
  fs::remove(out / "F13.lc");
  // The target does not exist yet. Build has to create it at the far end of the link, not put a
  // file in the link's place.
  fs::create_symlink("../shared/new-F13.lc", out / "F13.lc");
  const bool root = ::geteuid() == 0;
  if (root) {
    // Changing owner and making a device node both need root, so these two cases are set up just
    // then.
    ASSERT_EQ(::chown((out / "F14.lc").c_str(), 4321, 4322), 0);
    fs::remove(out / "F21.lc");
    ASSERT_EQ(::mknod((out / "F21.lc").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  for (const issue::Article& article : issue::kArticles) {
    Source(std::string(article.stem) + ".txt", "quinto " + std::string(article.stem) + "\n");
  }
  const ToolRun build = Tool({"build", "src", "out"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.out, "lunacieca-issue: 19 article files made in out\n");

  struct stat info {};
  // lstat looks at the entry itself and would show a link where a regular file belongs.
  ASSERT_EQ(::lstat((out / "F11.lc").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(Slurp(out / "F11.lc"), "quinto F11\r\n\xF5");
  EXPECT_TRUE(fs::is_symlink(out / "F12.lc"));
  EXPECT_EQ(Slurp(root_ / "shared/F12.lc"), "quinto F12\r\n\xF5");
  EXPECT_TRUE(fs::is_symlink(out / "F13.lc"));
  EXPECT_EQ(Slurp(root_ / "shared/new-F13.lc"), "quinto F13\r\n\xF5");
  // Nothing but the two targets may be left in shared, so no temporary file of the build either.
  EXPECT_EQ(issue::ListFolder(root_ / "shared"),
            (std::vector<std::string>{"F12.lc", "new-F13.lc"}));
  for (const auto& [name, bytes] : Contents(out)) EXPECT_FALSE(issue::IsBuildTemporary(name));
  // Comes after the checks that any user can run, so those still count. The lines below are for
  // root alone.
  if (!root) GTEST_SKIP() << "owners and device nodes need root";
  ASSERT_EQ(::stat((out / "F14.lc").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
  // The article was written into the device, which stays what it was instead of being replaced by
  // a regular file.
  EXPECT_TRUE(fs::is_character_file(out / "F21.lc"));
}

TEST_F(IssueToolTest, TheWarningOfMissingSourcesSaysWhatOutHolds) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "full"}).status, 0);
  for (const issue::Article& article : issue::kArticles) {
    // Leaves F11 as the one source, so the other 18 are missing in every row.
    if (std::string(article.stem) != "F11") fs::remove(root_ / "src" / (article.stem + ".txt"s));
  }
  const std::string missing =
      "F12 F13 F14 F21 F22 F23 F24 F31 F32 F41 F42 F43 F44 F51 F52 F53 F54 F99";
  fs::create_directory(root_ / "some");
  Spit(root_ / "some/f13.LC", "an old article\r\n\xF5");
  // Has no end mark and is not scrambled. The warning asks whether a file is there, not whether it
  // is good.
  Spit(root_ / "some/F99.LC", "an old secret");
  const struct {
    const char* out;
    std::string said;  // after "lunacieca-issue: warning: src: no source for ...; "
  } kCases[] = {
      {"empty", "the issue will lack their files"},
      {"full", "full keeps the article files it already held for them"},
      {"some",
       "some keeps the article files it already held for F13 F99, and the issue will lack "
       "those of F12 F14 F21 F22 F23 F24 F31 F32 F41 F42 F43 F44 F51 F52 F53 F54"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.out);
    // The folder "empty" does not exist yet, so its earlier contents are an empty list and the
    // loop below has nothing to compare.
    const auto before =
        fs::exists(root_ / c.out) ? Contents(root_ / c.out) : decltype(Contents(root_)){};
    const ToolRun build = Tool({"build", "src", c.out});
    EXPECT_EQ(build.status, 0);
    EXPECT_EQ(build.err,
              "lunacieca-issue: warning: src: no source for " + missing + "; " + c.said + "\n");
    // What it says is so: those files are there as they were.
    for (const auto& [name, bytes] : before) {
      // F11.lc is the one file this build makes; the rest must be as they were, byte for byte.
      if (name != "F11.lc") {
        EXPECT_EQ(Slurp(root_ / c.out / name), bytes) << name;
      }
    }
  }
}

TEST_F(IssueToolTest, TheLinesNewWroteLeftInASourceAreNamed) {
  // One of the lines new writes into a source. It counts as left over when it is a line by itself,
  // with LF or CR LF; the row that puts other words before it expects no warning.
  const std::string kept = "reader and are fixed: only the text is yours.";
  const std::string text_left =
      "still the line that 'new' wrote in place of the article; write the article there";
  const std::string author_left =
      "still the author that 'new' wrote in the heading; write the author's name there";
  const std::string author = issue::Heading(issue::kArticles[2], "POSTA", "AUTORE");
  const std::string named = issue::Heading(issue::kArticles[2], "POSTA", "Sysop Errante");
  const struct {
    std::string text;
    std::vector<std::pair<int, std::string>> left;  // line and what is said of it
  } kCases[] = {
      {"Il mio articolo.\n\nWrite here the article for \"POSTA\" (GENERALI),\n", {{3, text_left}}},
      {"Il mio articolo.\r\n" + kept + "\r\n", {{2, text_left}}},
      {"Write the hidden article here, in lines of at most 77 characters. The\n", {{1, text_left}}},
      {"Il mio articolo: " + kept + "\n", {}},
      {"Il mio articolo.\n", {}},
      {author + "Il mio articolo.\n", {{7, author_left}}},
      {author + kept + "\n", {{7, author_left}, {9, text_left}}},
      {named + "Il mio articolo.\n", {}},
      {"Scritto di AUTORE ignoto.\n", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    Source("F13.txt", c.text);
    const ToolRun build = Tool({"build", "src", "out"});
    ASSERT_EQ(build.status, 0) << build.err;
    std::string warnings, problems;
    for (const auto& [line, what] : c.left) {
      warnings +=
          "lunacieca-issue: warning: src/F13.txt:" + std::to_string(line) + ": " + what + "\n";
      problems += "lunacieca-issue: out/F13.lc:" + std::to_string(line) + ": " + what + "\n";
    }
    // Keeps just the lines about leftovers, since with a single source build also warns of the 18
    // missing ones and check lists their files.
    const auto placeholders = [](const std::string& said) {
      std::string lines;
      std::istringstream in(said);
      for (std::string line; std::getline(in, line);) {
        if (line.find("'new' wrote") != std::string::npos) lines += line + "\n";
      }
      return lines;
    };
    // Build points into the source and check into the article file, at the same line number, since
    // the conversion keeps the lines.
    EXPECT_EQ(placeholders(build.err), warnings);
    EXPECT_EQ(placeholders(Tool({"check", "out"}).out), problems);
  }
}

TEST_F(IssueToolTest, ErrorsThatAnAdaptingOptionTakesAwaySaySoOnce) {
  // Sixteen times seven characters make a line of 112, too long for the window but with spaces
  // where it can be broken.
  const std::string words = [] {
    std::string text;
    for (int i = 0; i < 16; ++i) text += "parola ";
    return text + "\n";
  }();
  const struct {
    std::vector<std::string> options;
    std::vector<std::pair<const char*, std::string>> sources;
    // The options expected in the hint. An option already given is not offered again, as the row
    // with --transliterate shows, and where no option would help there must be no hint at all.
    const char* cure;  // nullptr: no such line
  } kCases[] = {
      {{}, {{"F11.txt", "a\tb\n"}, {"F12.txt", "c\td\n\te\n"}}, "--expand-tabs"},
      {{}, {{"F11.txt", words}}, "--wrap"},
      {{}, {{"F11.txt", "\u201Cvirgolette\u201D\n"}}, "--transliterate"},
      {{"--transliterate"}, {{"F11.txt", "a\tb \u201Cc\u201D\n"}}, "--expand-tabs"},
      {{},
       {{"F11.txt", "a\tb\n"}, {"F12.txt", words}, {"F13.txt", "\u2026\n"}},
       "--expand-tabs, --wrap and --transliterate"},
      // A drawing is never wrapped, a character without a plain form stays.
      {{},
       {{"F11.txt", std::string(26, '-') + "\u2500\u2500\u2500" + std::string(50, '-') + "\n"}},
       nullptr},
      {{}, {{"F11.txt", "\u4E00\n"}}, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sources.front().second);
    // Starts each row with an empty src, because a source left from the row before would add its
    // own errors.
    fs::remove_all(root_ / "src");
    fs::create_directory(root_ / "src");
    for (const auto& [name, text] : c.sources) Source(name, text);
    std::vector<std::string> arguments = {"build"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"src", "out"});
    const ToolRun build = Tool(arguments);
    EXPECT_EQ(build.status, 1);
    const std::size_t at = build.err.find("go away with");
    if (c.cure == nullptr) {
      EXPECT_EQ(at, std::string::npos) << build.err;
      continue;
    }
    EXPECT_NE(build.err.find("lunacieca-issue: some of these errors go away with "s + c.cure +
                             " (see 'lunacieca-issue help build')\n"
                             "lunacieca-issue: build failed; out was not made\n"),
              std::string::npos)
        << build.err;
    // Searches on from just after the first hint: several faulty sources still give one hint for
    // the whole run.
    EXPECT_EQ(build.err.find("go away with", at + 1), std::string::npos) << build.err;
  }
}

TEST_F(IssueToolTest, ABuildWaitsWhileAnotherHoldsOut) {
  AllSources();
  ASSERT_EQ(Tool({"build", "src", "out"}).status, 0);
  const auto before = Contents(root_ / "out");
  Source("F11.txt", "il secondo\n");

  // The test holds OUT as a build would.
  const int held = ::open((root_ / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The lock belongs to the open folder, which a forked child would share. O_CLOEXEC closes it in
  // the tool when it is executed; otherwise the tool would hold the very lock it waits for after
  // the test has let go.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const Started waiting = Start({"build", "src", "out"}, "wait");
  const std::string notice =
      "lunacieca-issue: out: another build is writing there; waiting for it to end\n";
  // Waits up to about ten seconds for the notice, which is the sign that the tool has met the
  // lock.
  for (int tries = 0; tries < 2000 && Slurp(waiting.err) != notice; ++tries) ::usleep(5000);
  ASSERT_EQ(Slurp(waiting.err), notice);
  // With WNOHANG a result of 0 means that the child is still running. It is not reaped by this, so
  // Finish can wait for it later.
  EXPECT_EQ(::waitpid(waiting.pid, nullptr, WNOHANG), 0);  // still waiting
  EXPECT_EQ(Contents(root_ / "out"), before);
  ::close(held);

  const ToolRun done = Finish(waiting);
  EXPECT_EQ(done.status, 0);
  // The notice stands once, however long the wait, and nothing is added when the build goes on.
  EXPECT_EQ(done.err, notice);
  EXPECT_EQ(done.out, "lunacieca-issue: 19 article files made in out\n");
  EXPECT_EQ(Slurp(root_ / "out/F11.lc"), "il secondo\r\n\xF5");
}

TEST_F(IssueToolTest, TwoBuildsIntoOneFolderAtOnceTakeTurns) {
  for (const char* side : {"a", "b"}) {
    fs::create_directory(root_ / side);
    for (const issue::Article& article : issue::kArticles) {
      std::string text;
      // Two hundred lines per article make the builds long enough to overlap, and every line names
      // its side, so files of the two can be told apart.
      for (int line = 0; line < 200; ++line) text += "versione " + std::string(side) + "\n";
      Spit(root_ / side / (std::string(article.stem) + ".txt"), text);
    }
    ASSERT_EQ(Tool({"build", side, "ref-"s + side}).status, 0);
  }
  const auto a = Contents(root_ / "ref-a");
  const auto b = Contents(root_ / "ref-b");
  // Which build comes first is a matter of timing, so the race is run several times, each time
  // with out not yet there.
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(root_ / "out");
    // The tags keep the output of the two runs in separate files.
    const Started first = Start({"build", "a", "out"}, "a");
    const Started second = Start({"build", "b", "out"}, "b");
    const ToolRun one = Finish(first);
    const ToolRun two = Finish(second);
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(one.out, "lunacieca-issue: 19 article files made in out\n");
    EXPECT_EQ(two.out, one.out);
    const auto out = Contents(root_ / "out");
    // Either one may have been last, so both results are accepted, but not a mixture of files from
    // the two.
    EXPECT_TRUE(out == a || out == b) << Names(out);
  }
}

TEST_F(IssueToolTest, AFailedBuildSaysWhatBecameOfOut) {
  AllSources();
  Spit(root_ / "a file", "x");
  // Out does not exist yet, so the closing line has to say that it was not made; the same failure
  // further down, with out there, says that it is unchanged.
  const ToolRun not_a_folder = Tool({"build", "a file", "out"});
  EXPECT_EQ(not_a_folder.status, 1);
  EXPECT_EQ(not_a_folder.err,
            "lunacieca-issue: a file: is not a folder\n"
            "lunacieca-issue: build failed; out was not made\n");

  ASSERT_EQ(Tool({"build", "src", "out"}).status, 0);
  const auto before = Contents(root_ / "out");
  EXPECT_EQ(Tool({"build", "a file", "out"}).err,
            "lunacieca-issue: a file: is not a folder\n"
            "lunacieca-issue: build failed; out is unchanged\n");

  // A write that fails: the files may grow to 4 KiB, and F11.lc needs more.
  std::string big;
  // In the article file each line is 25 characters plus CR LF, so 200 lines and the end mark take
  // 5,401 bytes, more than the 4,096 allowed. The other articles stay below the limit.
  for (int line = 0; line < 200; ++line) big += "una riga abbastanza lunga\n";
  Source("F11.txt", big);
  const ToolRun made = Tool({"build", "src", "new"}, 4096);
  EXPECT_EQ(made.status, 1);
  EXPECT_NE(made.err.find(": cannot write: File too large\n"), std::string::npos) << made.err;
  EXPECT_NE(made.err.find("lunacieca-issue: build failed; new was not made\n"), std::string::npos)
      << made.err;
  // The folder begun for the new issue has to go again, not stay behind half filled.
  EXPECT_FALSE(fs::exists(root_ / "new"));

  const ToolRun existing = Tool({"build", "src", "out"}, 4096);
  EXPECT_EQ(existing.status, 1);
  EXPECT_NE(existing.err.find("lunacieca-issue: build failed; out is unchanged\n"),
            std::string::npos)
      << existing.err;
  // Equal contents mean that the old F11.lc is whole and that no partly written temporary file was
  // left beside it.
  EXPECT_EQ(Contents(root_ / "out"), before);
}

}  // namespace
