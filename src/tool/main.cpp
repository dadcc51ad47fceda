// lunacieca-issue: makes, checks and shows the article files of an issue.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/output_file.h"
#include "files/quoted_name.h"
#include "machine/pc/place.h"
#include "text/ascii_case.h"
#include "text/messages.h"
#include "tool/export.h"
#include "tool/issue_folder.h"
#include "tool/issue_text.h"
#include "tool/search.h"
#include "tool/web_page.h"

namespace {

// Picks a command from the first argument, runs it and turns its outcome into the exit status.
// main hands the arguments to Run, which answers requests for help and the version itself and
// otherwise has Split sort the rest into options and operands for Build, New, Check or Show. Those
// four check their own arguments, leave the work to the issue library and print what it returns.
// Results go to standard output, while messages about failures and usage go to standard error. The
// status passes through Flushed on its way out, except after an interrupted build, which ends the
// process by its signal.
constexpr int kOk = 0;
constexpr int kFailed = 1;
// Kept apart from kFailed so that a script can tell a mistyped command line from a command that
// ran and found problems.
constexpr int kUsage = 2;

// Messages use this fixed name and not argv[0], so they read the same however the tool was
// started. The help texts spell the name out themselves and have to be changed along with it.
constexpr const char* kProgram = "lunacieca-issue";

constexpr const char* kMainHelp = N_(R"(Usage: lunacieca-issue COMMAND [ARGUMENTS]

Makes, checks and shows the article files of an issue of LUNA CIECA III.

Commands:
  new DIR         write a starting source for every article into DIR
  build SRC OUT   make the article files in OUT from the UTF-8 sources in SRC
  check DIR       list every problem a reader of the issue in DIR would meet
  show FILE       print an article file as UTF-8 text
  show DIR        list the titles of the menus, each beside its place
  grep PATTERN [DIR]
                  list the lines of the articles that hold PATTERN
  export --text|--html|--epub OUT [DIR]
                  write the articles as text, web pages or an e-book
  web OUT [DIR]   write the reader's web page with the issue, for any web host
  help [COMMAND]  this text, or the help of one command

Options:
  -h, --help      print this text
  --version       print the version

An issue is a folder of article files, one a title of the menus: F11.lc to
F14.lc, F21.lc to F24.lc, F31.lc and F32.lc, F41.lc to F44.lc, F51.lc to
F54.lc, and the hidden article F99.LC, stored scrambled.  The titles of the
menus and the names of the categories belong to the reader and are fixed: an
issue gives the texts behind them, never the titles ('new' puts each title in
its source's heading).

Exit status: 0 on success, 1 when problems were found or a command failed,
2 for a usage error.  'lunacieca-issue COMMAND --help' tells more.
)");

constexpr const char* kNewHelp = N_(R"(Usage: lunacieca-issue new DIR

Writes a starting source for every article of an issue into DIR, ready for
'build': F11.txt to F54.txt for the titles of the menus and F99.txt for the
hidden article.  Each holds the heading box of the sample issue (the
magazine, the category, the title, the author) and a line saying what to
write there.  The titles of the menus belong to the reader and are fixed;
the heading of the hidden article has a title of your choice.

DIR is made if it does not exist (its parent must).  If any of the sources
is there already, in any case, nothing is written.

Exit status: 0 when the sources were written, 1 when they were not, 2 for a
usage error.
)");

constexpr const char* kBuildHelp = N_(R"(Usage: lunacieca-issue build [OPTIONS] SRC OUT

Makes the article files of an issue from their sources.

SRC is a folder of UTF-8 text files, one an article, named after the file the
reader opens: F11.txt to F54.txt for the titles of the menus (F11-F14,
F21-F24, F31-F32, F41-F44, F51-F54) and F99.txt for the hidden article.  Case
in the names does not matter.  Other files in SRC are ignored, and F??.txt
files that no menu item opens are skipped with a warning.  Every source
present is built; missing ones are named in a warning and are no error: the
article files of theirs that OUT holds already stay as they are, the others
the issue lacks (run 'check' on OUT to see whether the issue is complete).
A source that still holds a line 'new' wrote in place of the article, or
the heading's author as 'new' wrote it (di AUTORE), is named in a warning
too.  Lines end with LF or CR LF; a byte order mark at the
start is ignored.

Each source becomes OUT/Fnn.lc, and F99.txt becomes OUT/F99.LC: its characters
in code page 437, every line (the last one too) ended by CR LF, then the end
mark 0xF5.  The hidden article is scrambled as the reader expects it.

These are errors, each reported as
  lunacieca-issue: SRC/Fnn.txt:LINE:COLUMN: message
  - a character with no code page 437 form (for the commonest, such as curly
    quotes or a capital E with grave accent, the message says what to write);
  - a character whose code page 437 byte is the line end 0x0D or the end mark
    0xF5 (U+266A and U+2321);
  - a tab or other control character: the reader expands no tabs and shows
    those bytes as glyphs, so write spaces;
  - bytes that are not UTF-8;
  - a line of more than 77 characters, the width of the reading window;
  - a text of more than 50,000 bytes with its line ends and end mark, the most
    the reader loads.
Two sources of one article (names that differ only in case), a source that
cannot be read and one far too large for an article are errors too.  Where
one of the options below would take some of the errors away, a line after
them says which.

Options that adapt texts written for other screens (each reports what it
changed, as one warning a source with the count and the first place):
  --expand-tabs[=N]  tabs become blanks up to the next multiple of N columns
                     (8 if not given, 1 to 77), columns counted in characters
                     as the reader shows them
  --wrap             a paragraph with a line of more than 77 characters is
                     filled anew to 77, as fmt does: its words are joined and
                     broken at the last blank that leaves at most 77, the
                     lines after the first with the paragraph's indent (at
                     most 57, so that 20 characters fit; under a list item's
                     mark, its words); a word longer than the room is cut.
                     A paragraph is a run of lines of prose with one indent
                     (the first line may be indented further or begin a list
                     item); it ends at a blank line, a list item, and a line
                     that ends short of the text's width.  Lines laid out by
                     hand are never wrapped and stay errors: lines with
                     box-drawing or block characters, lines framed by | or +
                     on both ends, lines without a letter or a digit, lines
                     with four blanks in a row between words (columns), and
                     lines of code (ending in { or }, or in ; after a bracket
                     or =, or beginning with //, /*, #include, #define)
  --transliterate    a character with no code page 437 form becomes its
                     nearest plain form: curly quotes straight, dashes -, an
                     ellipsis ..., (c), (R), (TM), EUR, special blanks a blank,
                     letters with marks the code page lacks the letter without
                     them, a letter followed by a combining accent the one
                     letter where the code page has it, a letter encoded twice
                     (such as Ã¨) the letter; zero-width characters and soft
                     hyphens are dropped.  A character without such a form
                     stays an error
A text that is over the limit of 50,000 bytes after wrapping is an error that
says by how much.

Any error stops the build, and nothing is written.  OUT is made if it does not
exist (its parent must).  The files are written as temporary files inside OUT
and renamed into place only when all of them are written, so a failed build
leaves OUT as it was.  An article file that is there keeps its mode and
owner; one that is a link is followed and its target written the same way;
a device or a FIFO is written straight into, after the others are in place.
A file in OUT whose name differs from a new one only in case is replaced by
it; other files in OUT are left alone.  A build holds OUT for itself while it
writes there: a second build into the same folder says so and waits for the
first to end.  Ctrl+C or another signal that would end the tool stops the
build where it can stop cleanly: before any file is put in place, leaving OUT
as it was, or once the files being put in place are all there; the tool then
says what became of OUT and ends by that signal (status 130 for Ctrl+C).
OUT is replaced whole or not at all, even when the build is killed outright
or the power goes: every file is flushed to the disk first, and where OUT
holds only files, the new OUT is made beside it and the two are exchanged in
one step; elsewhere a record of the renames is written before them, which
'check' reads and the next build into OUT finishes.  What a build killed
outright left is removed by the next build into that folder.  The last line says what the build made, or after a
failure what became of OUT.

Exit status: 0 when the files were made, 1 when the build failed, 2 for a
usage error; stopped by a signal, the tool ends by it.
)");

constexpr const char* kCheckHelp = N_(R"(Usage: lunacieca-issue check DIR

Lists every problem a reader of the issue in DIR would meet, one a line:
  lunacieca-issue: FILE:LINE: message
LINE counts the lines of the article as the reader does, from 1; 0 stands for
the file as a whole.  The problems:
  - an article file that is missing (names are matched without regard to case,
    as the reader matches them), is not a file, or cannot be read;
  - two files whose names differ only in case (the message says which one the
    reader opens; that one is checked);
  - no end mark 0xF5 within the first 50,000 bytes, the most the reader loads;
  - a line of more than 77 glyphs, the width of the reading window;
  - a CR right after a CR (it ends no line), an end mark right after a CR (it
    does not end the text), or any other byte but LF after a CR (it is not
    shown): the reader takes the byte after a CR as part of the line end;
  - a hidden article F99.LC that does not unscramble to a text with its end
    mark;
  - a line that 'new' wrote in place of the article, or the heading's
    author as 'new' wrote it (di AUTORE), still there;
  - a build that was stopped while it put its article files in place, and
    which of them are still those of the build before.
Other files in DIR are ignored.  At most 20 problems are listed for a file,
then how many more there are.

Exit status: 0 when the issue is clean, 1 when a problem was found or DIR
cannot be read, 2 for a usage error.
)");

constexpr const char* kShowHelp = N_(R"(Usage: lunacieca-issue show [--scrambled | --plain] FILE
       lunacieca-issue show DIR

Prints an article file as UTF-8 text on standard output, as the reader shows
it: the text up to its end mark, every line ended by LF, each code page 437
byte as its Unicode character (a zero byte as a blank).

A file named F99.LC, in any case, is the hidden article and is unscrambled
first.  --scrambled unscrambles any file; --plain unscrambles none.

Given a folder, lists the titles of the menus, each beside its place (F32
is the article of category 3, title 2), with the article file found there
in any case or "missing"; lunacieca --read F32:120 opens the reader at line
120 of that article.  The hidden article has no place.

Exit status: 0 on success; 1 when the file cannot be read, or when it has no
end mark within its first 50,000 bytes (the text up to there is printed all
the same); 2 for a usage error.
)");

constexpr const char* kGrepHelp =
    N_(R"(Usage: lunacieca-issue grep [-i] [--exact] [--regexp] [--color[=WHEN]] PATTERN [DIR]

Lists every line of the articles of categories 1 to 5 of the issue in DIR
(the current folder if not given) that holds PATTERN, one line a hit:
  F32:120: FREQUENZE SFIZIOSE: the line's text
its place (the article and the line, counted from 1, as 'lunacieca --read'
takes it), the title of the menus and the line as UTF-8, the articles in
the order of the menus.  The hidden article is never searched.

Case and accents are ignored: 'perche' finds 'perché', 'citta' finds 'CITTÀ'
and 'CITTA''.  A character of PATTERN that code page 437 lacks is taken as
its plain letter (À as A).
  --exact         compare case and accents too
  -i, --ignore-case
                  with --exact: ignore case, but not accents
  -E, --regexp    PATTERN is a regular expression (ECMAScript, as in
                  JavaScript), matched within a line
  --color[=WHEN]  mark the matches in colour: 'auto' (the default) when
                  standard output is a terminal, 'always' or 'never'
A PATTERN that begins with '-' comes after '--'.  An article file that is
missing is passed over, as the reader shows it empty.

Exit status: 0 when a line was found, 1 when none was, 2 on an error (a
usage error, a folder or article file that cannot be read, a regular
expression that does not parse), as grep's.
)");

constexpr const char* kExportHelp =
    N_(R"(Usage: lunacieca-issue export --text|--html|--epub [OPTIONS] OUT [DIR]

Writes the articles of categories 1 to 5 of the issue in DIR (the current
folder if not given) in an open format, the characters as the reader shows
them, the lines as they are:
  --text    OUT is one UTF-8 text file: the articles in the order of the
            menus, each under its category and its title, with its place
            (F32) beside the title; '-' is standard output
  --html    OUT is a folder of static web pages (made if it is not there;
            its parent must be): index.html with the six categories and
            their titles, an article a page (F32.html), each line with an
            anchor of its place (F32.html#L120 is the place F32:120), and a
            style sheet.  Headings, drawings and tables are kept as text art
            that reads as a picture of its words; the other lines wrap where
            the screen is narrow
  --epub    OUT is an EPUB 3 e-book of the same pages, with a table of
            contents by category
Options:
  --include-hidden  add the hidden article; this spoils the game that opens
                    it in the reader, so think of your readers before you
                    publish it
  --pictures        with --html: a picture of each article's first screen
                    beside its text, made by 'lunacieca --picture'
  --page URL        with --html: each article links to its place on the
                    issue's web page at URL (its index.html)
The text is set in the VGA font where the tool has it (a web font made from
the console font when the tool was built), and the pages and the book carry
the font's licence notice and where its source is; otherwise in a
monospace font.

Every file is written whole or not at all.  Exit status: 0 when it was
written, 1 when it could not be, 2 for a usage error.
)");

constexpr const char* kWebHelp = N_(R"(Usage: lunacieca-issue web [--page-from FOLDER] OUT [DIR]

Writes into OUT the reader's web page with the issue in DIR (the current
folder if not given): a folder ready for any static web host, with the
page, the reader compiled for the browser, its fonts, its service worker
(which keeps the page for offline use, with the issue's files in its list)
and the issue's article files.  OUT is made if it is not there (its parent
must be); article files an earlier issue left there go.  Serve it, for
example, with
  cd OUT && python3 -m http.server --bind 127.0.0.1
and open http://127.0.0.1:8000/, or copy the folder to a static host.

The page comes from the one installed with the tool; --page-from takes it
from FOLDER instead (a page built by 'make web', build/web).

Exit status: 0 when the folder was written, 1 when it could not be, 2 for a
usage error.
)");

// Writes exactly the view's length, so the text needs no terminating zero. The result of fwrite is
// not looked at here: a failed write sets the stream's error flag, which Flushed tests for
// standard output at the end.
void Print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void PrintLine(std::FILE* stream, const std::string& line) {
  Print(stream, line);
  Print(stream, "\n");
}

// Every message on standard error starts with the program's name.
void Message(const std::string& message) {
  PrintLine(stderr, std::string(kProgram) + ": " + message);
}

int UsageError(const std::string& message, const char* command) {
  Message(message);
  Message(text::Filled(_("try '%s --help'"),
                       {std::string(kProgram) + (command ? std::string(" ") + command : "")}));
  return kUsage;
}

bool IsHelp(std::string_view argument) { return argument == "-h" || argument == "--help"; }

// Splits a command's arguments into its options and its operands; "--" ends
// the options.
struct Arguments {
  // Kept in the order given and with their leading dashes; each command decides which of them it
  // knows.
  std::vector<std::string> options;
  std::vector<std::string> operands;
  bool help = false;
};
// Sorts without judging, so an unknown option is only found by the command itself. For example,
// "--wrap -- -src out" gives the option --wrap and the operands -src and out. A lone "-" is an
// operand, because an option needs at least one character after its dash.
Arguments Split(const std::vector<std::string>& arguments) {
  Arguments split;
  bool options_done = false;
  for (const std::string& argument : arguments) {
    // Only the first "--" is swallowed; a later one arrives with options_done set and becomes an
    // operand.
    if (!options_done && argument == "--") {
      options_done = true;
    } else if (!options_done && IsHelp(argument)) {
      split.help = true;
    } else if (!options_done && argument.size() > 1 && argument[0] == '-') {
      split.options.push_back(argument);
    } else {
      split.operands.push_back(argument);
    }
  }
  return split;
}

// Parses the options of build: the adaptations of the sources.
bool ParseBuildOptions(const std::vector<std::string>& options, issue::Adapting& adapting,
                       std::string& problem) {
  for (const std::string& option : options) {
    if (option == "--wrap") {
      adapting.wrap = true;
    } else if (option == "--transliterate") {
      adapting.transliterate = true;
    } else if (option == "--expand-tabs") {
      adapting.tab_size = issue::kDefaultTabSize;
    } else if (option.rfind("--expand-tabs=", 0) == 0) {
      const std::string value = option.substr(std::strlen("--expand-tabs="));
      int size = 0;
      bool digits = !value.empty() && value.size() <= 2;
      for (const char c : value) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) size = size * 10 + (c - '0');
      }
      if (!digits || size < 1 || size > issue::kMaxTabSize) {
        problem = text::Filled(_("build: --expand-tabs takes a width from 1 to %s, not %s"),
                               {std::to_string(issue::kMaxTabSize), files::QuotedName(value)});
        return false;
      }
      adapting.tab_size = size;
    } else {
      problem = text::Filled(_("%s: unknown option %s"), {"build", files::ShownName(option)});
      return false;
    }
  }
  return true;
}

// Ends the process by `signal`, as it would have ended without the build's
// care, so that a shell running several builds stops at this one.
[[noreturn]] void EndBySignal(int signal) {
  // A process ended by a signal's default action does not write out its stdio buffers, and this
  // path never gets back to Flushed, so both streams are emptied first.
  std::fflush(stdout);
  std::fflush(stderr);
  // The default action has to be back in place before the raise; with a handler still installed,
  // raise would run that handler and return.
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // Follows the shell convention for a death by signal, such as 128 + 2 = 130 for SIGINT. _Exit
  // leaves at once, without running exit handlers or static destructors.
  std::_Exit(128 + signal);  // only if the signal could not end it
}

int Build(const Arguments& arguments) {
  issue::BuildOptions options;
  std::string problem;
  if (!ParseBuildOptions(arguments.options, options.adapting, problem)) {
    return UsageError(problem, "build");
  }
  if (arguments.operands.size() != 2) {
    return UsageError(_("build needs two folders, SRC and OUT"), "build");
  }
  const std::string out = arguments.operands[1];
  options.notice = [](const std::string& notice) { Message(notice); };
  const issue::BuildReport report = issue::BuildIssue(arguments.operands[0], out, options);
  // Stopped by a signal, the build's last words must not cost it that
  // signal's status: where they go into a pipe whose reader the same Ctrl+C
  // ended, they would end the tool by SIGPIPE instead, and a shell loop
  // running builds would go on to the next.
  if (report.interrupted != 0) std::signal(SIGPIPE, SIG_IGN);
  for (const std::string& warning : report.warnings)
    Message(text::Filled(_("warning: %s"), {warning}));
  for (const std::string& error : report.errors) Message(error);
  if (!report.hint.empty()) Message(report.hint);
  if (report.interrupted != 0) {
    Message(text::Filled(_("build stopped by SIG%s; %s"),
                         {::sigabbrev_np(report.interrupted), report.out_state}));
    EndBySignal(report.interrupted);
  }
  if (!report.errors.empty()) {
    Message(text::Filled(_("build failed; %s"), {report.out_state}));
    return kFailed;
  }
  PrintLine(stdout, std::string(kProgram) + ": " +
                        text::Filled(report.files_made == 1 ? _("%s article file made in %s")
                                                            : _("%s article files made in %s"),
                                     {std::to_string(report.files_made), files::ShownName(out)}));
  return kOk;
}

int New(const Arguments& arguments) {
  if (!arguments.options.empty()) {
    return UsageError(text::Filled(_("%s: unknown option %s"),
                                   {"new", files::ShownName(arguments.options.front())}),
                      "new");
  }
  if (arguments.operands.size() != 1) return UsageError(_("new needs one folder, DIR"), "new");
  const std::string& folder = arguments.operands[0];
  const issue::NewReport report = issue::NewSources(folder);
  for (const std::string& error : report.errors) Message(error);
  if (!report.errors.empty()) {
    Message(_("new failed; no source was written"));
    return kFailed;
  }
  const std::string shown = files::ShownName(folder);
  PrintLine(stdout,
            std::string(kProgram) + ": " +
                text::Filled(_("%s sources written in %s; write the articles there, then '%s'"),
                             {std::to_string(report.files_made), shown,
                              std::string(kProgram) + " build " + shown + " OUT"}));
  return kOk;
}

int Check(const Arguments& arguments) {
  if (!arguments.options.empty()) {
    return UsageError(text::Filled(_("%s: unknown option %s"),
                                   {"check", files::ShownName(arguments.options.front())}),
                      "check");
  }
  if (arguments.operands.size() != 1) return UsageError(_("check needs one folder, DIR"), "check");
  const std::vector<std::string> problems = issue::CheckIssue(arguments.operands[0]);
  for (const std::string& problem : problems)
    PrintLine(stdout, std::string(kProgram) + ": " + problem);
  return problems.empty() ? kOk : kFailed;
}

// Each title of the menus beside its place, and whether the folder has its
// file.
int ShowPlaces(const std::filesystem::path& folder) {
  std::map<std::string, std::string> present;  // by the name in capitals
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    std::string upper = name;
    for (char& c : upper) c = AsciiUpper(c);
    present.emplace(upper, name);
  }
  std::string listing;
  for (const issue::Article& article : issue::kArticles) {
    if (article.hidden) continue;
    std::string ignored;
    const std::optional<Place> place = ParsePlace(article.stem, ignored);
    if (!place) continue;
    std::string upper = article.file_name;
    for (char& c : upper) c = AsciiUpper(c);
    const auto found = present.find(upper);
    const std::string file =
        found != present.end() ? files::ShownName(found->second) : _("missing");
    char line[128];
    std::snprintf(line, sizeof line, "%-4s %-10s %-27s ", PlaceText(*place).c_str(),
                  article.category, article.title);
    listing += line + file + "\n";
  }
  Print(stdout, listing);
  return kOk;
}

int Show(const Arguments& arguments) {
  enum class Mode { kByName, kScrambled, kPlain } mode = Mode::kByName;
  for (const std::string& option : arguments.options) {
    if (option == "--scrambled" || option == "--plain") {
      const Mode chosen = option == "--plain" ? Mode::kPlain : Mode::kScrambled;
      if (mode != Mode::kByName && mode != chosen) {
        return UsageError(_("show: --scrambled and --plain exclude each other"), "show");
      }
      mode = chosen;
    } else {
      return UsageError(
          text::Filled(_("%s: unknown option %s"), {"show", files::ShownName(option)}), "show");
    }
  }
  if (arguments.operands.size() != 1) return UsageError(_("show needs one file, FILE"), "show");
  const std::string& path = arguments.operands[0];
  std::error_code error;
  if (mode == Mode::kByName && std::filesystem::is_directory(path, error)) {
    return ShowPlaces(path);
  }
  const bool hidden =
      mode == Mode::kByName ? issue::IsHiddenArticle(path) : mode == Mode::kScrambled;
  const issue::FilePrefix file = issue::ReadFilePrefix(path, issue::kTextLimit);
  const issue::ShownText shown = issue::ShowText(file.bytes, hidden);
  Print(stdout, shown.utf8);
  if (!shown.end_found) {
    Message(text::Filled(hidden ? _("%s: no end mark within the first %s bytes (is it scrambled?)")
                                : _("%s: no end mark within the first %s bytes"),
                         {files::ShownName(path), issue::Grouped(issue::kTextLimit)}));
    return kFailed;
  }
  return kOk;
}

// grep's own way to mark a match, and to end the mark.
constexpr const char* kMatchStart = "\x1b[01;31m\x1b[K";
constexpr const char* kMatchEnd = "\x1b[m\x1b[K";

int Grep(const Arguments& arguments) {
  issue::SearchOptions search;
  bool exact = false;
  bool ignore_case = false;
  enum class Colour { kAuto, kAlways, kNever } colour = Colour::kAuto;
  for (const std::string& option : arguments.options) {
    if (option == "-i" || option == "--ignore-case") {
      ignore_case = true;
    } else if (option == "--exact") {
      exact = true;
    } else if (option == "-E" || option == "--regexp") {
      search.regexp = true;
    } else if (option == "--color" || option == "--colour" || option == "--color=auto" ||
               option == "--colour=auto") {
      colour = Colour::kAuto;
    } else if (option == "--color=always" || option == "--colour=always") {
      colour = Colour::kAlways;
    } else if (option == "--color=never" || option == "--colour=never") {
      colour = Colour::kNever;
    } else {
      return UsageError(
          text::Filled(_("%s: unknown option %s"), {"grep", files::ShownName(option)}), "grep");
    }
  }
  search.fold_accents = !exact;
  search.fold_case = !exact || ignore_case;
  if (arguments.operands.empty() || arguments.operands.size() > 2) {
    return UsageError(_("grep needs a PATTERN and at most one folder, DIR"), "grep");
  }
  const std::string folder = arguments.operands.size() == 2 ? arguments.operands[1] : ".";
  const bool marked =
      colour == Colour::kAlways || (colour == Colour::kAuto && ::isatty(STDOUT_FILENO) == 1);
  try {
    const issue::Matcher matcher(arguments.operands[0], search);
    const issue::IssueTexts texts = issue::ReadIssueTexts(folder, false);
    for (const std::string& error : texts.errors) Message(error);
    const std::vector<issue::Hit> hits = issue::Search(texts, matcher);
    std::string out;
    for (const issue::Hit& hit : hits) {
      out = issue::PlaceOf(*hit.article, hit.line) + ": " + hit.article->title + ": ";
      std::size_t at = 0;
      for (const issue::Matcher::Match& match : hit.matches) {
        if (!marked || match.length == 0) continue;
        out += issue::LineUtf8(std::string_view(hit.glyphs).substr(at, match.start - at));
        out += kMatchStart;
        out += issue::LineUtf8(std::string_view(hit.glyphs).substr(match.start, match.length));
        out += kMatchEnd;
        at = match.start + match.length;
      }
      out += issue::LineUtf8(std::string_view(hit.glyphs).substr(at));
      PrintLine(stdout, out);
    }
    if (!texts.errors.empty()) return kUsage;
    return hits.empty() ? kFailed : kOk;
  } catch (const issue::ToolError& failure) {
    Message(failure.what());
    return kUsage;
  }
}

// The reader, for the pictures of the articles: beside this program as
// installed, in the build folder one up, else the one on the PATH.
std::string ReaderProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    for (const std::filesystem::path& candidate :
         {self.parent_path() / "lunacieca", self.parent_path().parent_path() / "lunacieca"}) {
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return "lunacieca";
}

// Makes the picture of an article's first screen with the reader, at the
// article's place.
bool MakePicture(const std::string& reader, const issue::Article& article,
                 const std::filesystem::path& folder, const std::filesystem::path& out) {
  const std::string place = issue::PlaceOf(article, 1);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::execlp(reader.c_str(), reader.c_str(), "--picture", out.c_str(), "--read", place.c_str(),
             folder.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The web font made with the tool, and its notice, where it was installed.
issue::WebFont FindWebFont() {
  issue::WebFont font;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::vector<std::filesystem::path> places;
  if (!error) {
    places.push_back(self.parent_path() / LUNACIECA_EXPORT_FONT_BESIDE);
  }
  places.push_back(LUNACIECA_EXPORT_FONT_INSTALLED);
  for (const std::filesystem::path& place : places) {
    const std::filesystem::path file = place / "lunacieca-vga.woff";
    const std::filesystem::path notice = place / "lunacieca-vga.LICENCE";
    try {
      font.bytes = issue::ReadFilePrefix(file, 1 << 22).bytes;
      font.notice = issue::ReadFilePrefix(notice, 1 << 20).bytes;
    } catch (const issue::ToolError&) {
      font.bytes.clear();
      continue;
    }
    font.file_name = "lunacieca-vga.woff";
    font.media_type = "font/woff";
    return font;
  }
  return {};
}

// The book's date: SOURCE_DATE_EPOCH where it is set, so that a book made
// again from the same issue is the same, else now.
std::string BookDate() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    when = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  }
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return date;
}

int Export(const std::vector<std::string>& arguments) {
  enum class Format { kNone, kText, kHtml, kEpub } format = Format::kNone;
  bool include_hidden = false;
  bool pictures = false;
  std::string page_url;
  std::vector<std::string> operands;
  bool options_done = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_done || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      options_done = true;
    } else if (IsHelp(argument)) {
      Print(stdout, _(kExportHelp));
      return kOk;
    } else if (argument == "--text" || argument == "--html" || argument == "--epub") {
      const Format chosen = argument == "--text"   ? Format::kText
                            : argument == "--html" ? Format::kHtml
                                                   : Format::kEpub;
      if (format != Format::kNone && format != chosen) {
        return UsageError(_("export: --text, --html and --epub exclude each other"), "export");
      }
      format = chosen;
    } else if (argument == "--include-hidden") {
      include_hidden = true;
    } else if (argument == "--pictures") {
      pictures = true;
    } else if (argument == "--page" || argument.rfind("--page=", 0) == 0) {
      if (argument == "--page") {
        if (i + 1 >= arguments.size()) return UsageError(_("export: --page needs a URL"), "export");
        page_url = arguments[++i];
      } else {
        page_url = argument.substr(std::strlen("--page="));
      }
      if (page_url.empty()) return UsageError(_("export: --page needs a URL"), "export");
    } else {
      return UsageError(
          text::Filled(_("%s: unknown option %s"), {"export", files::ShownName(argument)}),
          "export");
    }
  }
  if (format == Format::kNone) {
    return UsageError(_("export needs one of --text, --html and --epub"), "export");
  }
  if ((pictures || !page_url.empty()) && format != Format::kHtml) {
    return UsageError(_("export: --pictures and --page go with --html"), "export");
  }
  if (operands.empty() || operands.size() > 2) {
    return UsageError(_("export needs OUT and at most one folder, DIR"), "export");
  }
  const std::filesystem::path out = operands[0];
  const std::filesystem::path folder = operands.size() == 2 ? operands[1] : ".";
  issue::IssueTexts texts;
  try {
    texts = issue::ReadIssueTexts(folder, include_hidden);
  } catch (const issue::ToolError& failure) {
    Message(failure.what());
    return kFailed;
  }
  for (const std::string& error : texts.errors) Message(error);
  if (!texts.errors.empty()) {
    Message(_("export failed; nothing was written"));
    return kFailed;
  }
  std::string fault;
  if (format == Format::kText || format == Format::kEpub) {
    const std::string bytes = format == Format::kText
                                  ? issue::ExportText(texts)
                                  : issue::ExportEpub(texts, FindWebFont(), BookDate());
    if (!files::WriteOutputFile(out, bytes, fault)) {
      Message(text::Filled(_("cannot write %s: %s"), {files::ShownName(out.string()), fault}));
      return kFailed;
    }
    return kOk;
  }
  issue::HtmlOptions options;
  options.font = FindWebFont();
  options.page_url = page_url;
  std::error_code error;
  if (!std::filesystem::is_directory(out, error) &&
      !std::filesystem::create_directory(out, error)) {
    Message(text::Filled(_("cannot make the folder %s: %s"),
                         {files::ShownName(out.string()),
                          error ? error.message() : std::string(_("it is something else"))}));
    return kFailed;
  }
  if (pictures) {
    const std::string reader = ReaderProgram();
    for (const issue::ArticleText& text : texts.articles) {
      if (text.article->hidden) continue;  // the keys do not open it
      const std::filesystem::path picture = out / (std::string(text.article->stem) + ".png");
      if (!MakePicture(reader, *text.article, folder, picture)) {
        Message(text::Filled(_("cannot make the picture %s with %s"),
                             {files::ShownName(picture.string()), files::ShownName(reader)}));
        return kFailed;
      }
      options.pictures.push_back(text.article->stem);
    }
  }
  for (const auto& [name, bytes] : issue::ExportHtml(texts, options)) {
    if (!files::WriteOutputFile(out / name, bytes, fault)) {
      Message(
          text::Filled(_("cannot write %s: %s"), {files::ShownName((out / name).string()), fault}));
      return kFailed;
    }
  }
  return kOk;
}

int Web(const std::vector<std::string>& arguments) {
  std::vector<std::string> operands;
  std::filesystem::path page;
  bool options_done = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_done || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      options_done = true;
    } else if (IsHelp(argument)) {
      Print(stdout, _(kWebHelp));
      return kOk;
    } else if (argument == "--page-from" && i + 1 < arguments.size()) {
      page = arguments[++i];
    } else if (argument.rfind("--page-from=", 0) == 0) {
      page = argument.substr(std::strlen("--page-from="));
    } else if (argument == "--page-from") {
      return UsageError(_("web: --page-from needs a FOLDER"), "web");
    } else {
      return UsageError(
          text::Filled(_("%s: unknown option %s"), {"web", files::ShownName(argument)}), "web");
    }
  }
  if (operands.empty() || operands.size() > 2) {
    return UsageError(_("web needs OUT and at most one folder, DIR"), "web");
  }
  if (page.empty()) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    for (const std::filesystem::path& place :
         {error ? std::filesystem::path() : self.parent_path() / LUNACIECA_WEB_PAGE_BESIDE,
          std::filesystem::path(LUNACIECA_WEB_PAGE_INSTALLED)}) {
      if (!place.empty() && std::filesystem::is_regular_file(place / "index.html", error)) {
        page = place;
        break;
      }
    }
    if (page.empty()) {
      Message(text::Filled(
          _("web: no web page installed in %s; build one with 'make web' and give it with "
            "--page-from build/web"),
          {LUNACIECA_WEB_PAGE_INSTALLED}));
      return kFailed;
    }
  }
  const std::filesystem::path out = operands[0];
  const std::filesystem::path folder = operands.size() == 2 ? operands[1] : ".";
  issue::WebPageReport report;
  try {
    report = issue::WriteWebPage(page, folder, out);
  } catch (const issue::ToolError& failure) {
    report.errors.push_back(failure.what());
  }
  for (const std::string& error : report.errors) Message(error);
  if (!report.errors.empty()) return kFailed;
  PrintLine(stdout, std::string(kProgram) + ": " +
                        text::Filled(_("the web page with %s article files written in %s"),
                                     {std::to_string(report.article_files),
                                      files::ShownName(out.string())}));
  return kOk;
}

const char* HelpOf(std::string_view command) {
  if (command == "web") return kWebHelp;
  if (command == "export") return kExportHelp;
  if (command == "grep") return kGrepHelp;
  if (command == "new") return kNewHelp;
  if (command == "build") return kBuildHelp;
  if (command == "check") return kCheckHelp;
  if (command == "show") return kShowHelp;
  return nullptr;
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    Print(stderr, _(kMainHelp));
    return kUsage;
  }
  const std::string& command = arguments.front();
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (IsHelp(command)) {
    Print(stdout, _(kMainHelp));
    return kOk;
  }
  if (command == "--version") {
    PrintLine(stdout, std::string(kProgram) + " " + LUNACIECA_VERSION);
    return kOk;
  }
  if (command == "help") {
    if (rest.empty()) {
      Print(stdout, _(kMainHelp));
      return kOk;
    }
    if (rest.size() > 1) return UsageError(_("help takes one command"), nullptr);
    const char* help = HelpOf(rest.front());
    if (help == nullptr) {
      return UsageError(text::Filled(_("help: no command %s"), {files::QuotedName(rest.front())}),
                        nullptr);
    }
    Print(stdout, _(help));
    return kOk;
  }
  const char* help = HelpOf(command);
  if (help == nullptr) {
    return UsageError(text::Filled(_("unknown command %s"), {files::QuotedName(command)}), nullptr);
  }
  if (command == "export") return Export(rest);
  if (command == "web") return Web(rest);
  const Arguments split = Split(rest);
  if (split.help) {
    Print(stdout, _(help));
    return kOk;
  }
  if (command == "new") return New(split);
  if (command == "build") return Build(split);
  if (command == "check") return Check(split);
  if (command == "grep") return Grep(split);
  return Show(split);
}

}  // namespace

// What went to standard output must have arrived: a full disk or a closed
// output is a failure too.
int Flushed(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Message(_("cannot write the output"));
    return kFailed;
  }
  return status;
}

// Where the messages' catalogues are: by the same path from the tool's
// folder as when installed (the build folder has a link for it), else
// where this build installs them.
std::string MessageFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside =
        (self.parent_path() / LUNACIECA_LOCALE_BESIDE).lexically_normal();
    if (std::filesystem::is_directory(beside, error)) return beside.native();
  }
  return LUNACIECA_LOCALE_DIR;
}

int main(int argc, char** argv) {
  text::SetMessageFolderFinder(MessageFolder);
  try {
    return Flushed(Run(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const std::exception& error) {
    Message(error.what());
  } catch (...) {
    Message(_("unexpected failure"));
  }
  return kFailed;
}
