// The process entry: the options and the issue's folder, then the reader on
// the terminal, in a window, or a picture of it.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

#include "article/article.h"
#include "data/reader_state.h"
#include "files/quoted_name.h"
#include "machine/pc/key_names.h"
#include "machine/pc/place.h"
#include "machine/picture/picture.h"
#include "machine/terminal/terminal_front_end.h"
#include "machine/window/run_in_window.h"
#include "program/picture_size.h"
#include "program/reading_folder.h"
#include "shell/main_loop.h"
#include "text/messages.h"

// The build defines LUNACIECA_VERSION, LUNACIECA_SAMPLE_ISSUE and
// LUNACIECA_SAMPLE_ISSUE_BESIDE: where it installs the sample issue, and
// the path to it from the installed program's folder; and the same of the
// messages' catalogues, LUNACIECA_LOCALE_DIR and LUNACIECA_LOCALE_BESIDE.

namespace {

// The exit status for a bad command line, and also for a folder named on it that CheckIssueFolder
// refuses; kFailed is for output that could not be written.
constexpr int kUsageError = 2;
constexpr int kFailed = 1;

// The place the reader shows, for the title of the terminal or the window.
void ShownPlace(std::string& text) {
  // The reader's globals are read afresh at each call, so the text follows the scrolling.
  // ShownFileName may be null, which PlaceShown is given as an empty name.
  const std::optional<Place> place =
      PlaceShown(ReaderState.ArticleShown != 0, ShownFileName != nullptr ? ShownFileName : "",
                 ReaderState.ScrollLine);
  // Without a place the text is emptied, so that an earlier place does not linger in the caller's
  // string.
  text = place ? PlaceText(*place) : "";
}

// What the command line asks for.
struct Command {
  bool help = false;
  bool version = false;
  bool picture = false;
  bool window = false;
  // Each of these four names the last option of its kind that was given, null for none.
  // ParseCommandLine checks them once the whole line is read, so options may come in any order:
  // --keys x --aspect without --picture complains of --aspect.
  const char* picture_only = nullptr;       // an option given that only --picture takes
  const char* window_only = nullptr;        // one that only --window takes
  const char* terminal_only = nullptr;      // one for the terminal alone
  const char* picture_or_window = nullptr;  // one that either takes (--font, --scale)
  // Options are stored in these three sets whichever front end ends up running; main hands over
  // just one of them.
  PictureOptions picture_options;
  WindowOptions window_options;
  TerminalOptions terminal_options;
  const char* folder = nullptr;   // the operand, if given
  std::optional<Place> read;      // --read: the place to open at
  std::optional<Place> keys_for;  // --keys-for: the place whose keys to print
};

// These are the values getopt_long returns. kHelp is the letter itself, so that -h and --help
// reach the same case; the others start at 0x100, above any character, and so cannot be mistaken
// for a short option or for getopt's '?' and ':'.
enum OptionId : int {
  kHelp = 'h',
  kVersion = 0x100,
  kPicture,
  kKeys,
  kAspect,
  kSize,
  kSmooth,
  kWindow,
  kFullscreen,
  kFont,
  kScale,
  kColours,
  kIdleExit,
  kBraille,
  kRead,
  kKeysFor,
};

// One row an option: its name, whether it takes a value, and its lines in
// --help.  A new option is a row here and a case in ApplyOption.
struct OptionRow {
  const char* name;
  int has_arg;
  OptionId id;
  // N_ only marks the text for the catalogues, since a constant table cannot be translated when it
  // is built; PrintHelp looks up the translation as it prints the row.
  const char* help;
};
// The order here is the order of the lines in --help. It need not be that of OptionId, because
// each row carries its own id.
constexpr OptionRow kOptionRows[] = {
    {"help", no_argument, kHelp,
     N_("  -h, --help          this text, and which folder the reader reads\n")},
    {"version", no_argument, kVersion, N_("      --version       the version\n")},
    {"picture", required_argument, kPicture,
     N_("      --picture OUT.png\n"
        "                      no terminal: type KEYS, then write the screen as a PNG\n")},
    {"keys", required_argument, kKeys, N_("      --keys KEYS     the keys --picture types\n")},
    {"aspect", no_argument, kAspect,
     N_("      --aspect        the picture at 4:3, as the monitor showed it\n")},
    {"size", required_argument, kSize,
     N_("      --size WxH      the picture at 4:3 in a W x H frame\n")},
    {"smooth", no_argument, kSmooth,
     N_("      --smooth        with --size, pixels averaged, not repeated\n")},
    {"window", no_argument, kWindow,
     N_("      --window        the reader in a window, as the PC's screen showed it\n")},
    {"fullscreen", no_argument, kFullscreen,
     N_("      --fullscreen    the window on the full screen\n")},
    {"font", required_argument, kFont,
     N_("      --font FILE     glyphs from a PSF console font first (picture, window)\n")},
    {"scale", required_argument, kScale,
     N_("      --scale whole|fill\n"
        "                      the picture of the window and of --size in whole steps\n"
        "                      only, or filling the space (the default)\n")},
    {"colours", required_argument, kColours,
     N_("      --colours=16|256|24bit\n"
        "                      colours in the terminal, whatever the terminal says\n")},
    {"braille", no_argument, kBraille,
     N_("      --braille       the terminal's cursor on what is chosen, for a braille\n"
        "                      display or a screen reader (always on the Linux console)\n")},
    {"idle-exit", required_argument, kIdleExit,
     N_("      --idle-exit DURATION\n"
        "                      in the terminal, end after DURATION (90s, 10m, 1h)\n"
        "                      without a key, warning on the last row for the final\n"
        "                      30 seconds\n")},
    {"read", required_argument, kRead,
     N_("      --read PLACE    open the issue at PLACE (F32, F32:120), the intro skipped\n")},
    {"keys-for", required_argument, kKeysFor,
     N_("      --keys-for PLACE\n"
        "                      print the keys that reach PLACE, to type under DOS\n")},
};
// The leading colon makes getopt return ':' for a missing value instead of '?', which lets
// ParseCommandLine tell that from an unknown option.
constexpr char kShortOptions[] = ":h";

// The message goes in as an argument, not as the format, because it can hold words from the
// command line with a % in them.
void Complain(const std::string& message) {
  std::fprintf(stderr, "lunacieca: %s\n", message.c_str());
}

// Applies one option; false, with the message written, for a bad value.
bool ApplyOption(int id, const char* value, Command& command) {
  PictureOptions& picture = command.picture_options;
  WindowOptions& window = command.window_options;
  switch (id) {
    case kHelp:
      command.help = true;
      return true;
    case kVersion:
      command.version = true;
      return true;
    case kPicture:
      command.picture = true;
      picture.output = value;
      return true;
    case kKeys:
      command.picture_only = "--keys";
      picture.keys = value;
      return true;
    case kAspect:
      command.picture_only = "--aspect";
      picture.aspect = true;
      return true;
    case kSize:
      command.picture_only = "--size";
      // The text is parsed straight into the picture's width and height; a size that fails ends
      // the run, so whatever they hold then is not used.
      if (!ParsePictureSize(value, picture.width, picture.height)) {
        Complain(text::Filled(_("bad size %s (WIDTHxHEIGHT, for example 1280x960)"),
                              {files::QuotedName(value)}));
        return false;
      }
      return true;
    case kSmooth:
      command.picture_only = "--smooth";
      picture.smooth = true;
      return true;
    case kWindow:
      command.window = true;
      return true;
    case kFullscreen:
      command.window_only = "--fullscreen";
      window.fullscreen = true;
      return true;
    case kFont:
      command.picture_or_window = "--font";
      // Whether a picture or a window is wanted may not be known yet, as --window can follow
      // --font. Both lists therefore take the file, and repeated options keep their order in each.
      picture.fonts.emplace_back(value);
      window.fonts.emplace_back(value);
      return true;
    case kScale:
      command.picture_or_window = "--scale";
      if (!ParseScaleRule(value, picture.scale)) {
        Complain(
            text::Filled(_("--scale takes whole or fill, not %s"), {files::QuotedName(value)}));
        return false;
      }
      // The rule is parsed once, into the picture's options, and copied, so the two front ends
      // cannot differ in it.
      window.scale = picture.scale;
      return true;
    case kBraille:
      command.terminal_only = "--braille";
      command.terminal_options.braille = true;
      return true;
    case kRead:
    case kKeysFor: {
      std::string error;
      // ParsePlace words its own complaint, through the translating function it is handed, so
      // `error` is printed as it comes. The two options differ only in which field takes the
      // place.
      const std::optional<Place> place = ParsePlace(value, error, text::Translated);
      if (!place) {
        Complain(error);
        return false;
      }
      (id == kRead ? command.read : command.keys_for) = place;
      return true;
    }
    case kColours:
      command.terminal_only = "--colours";
      if (!ParseColourChoice(value, command.terminal_options.colours)) {
        Complain(text::Filled(_("--colours takes 16, 256 or 24bit, not %s"),
                              {files::QuotedName(value)}));
        return false;
      }
      return true;
    case kIdleExit:
      command.terminal_only = "--idle-exit";
      if (!ParseIdleDuration(value, command.terminal_options.idle_exit_ns)) {
        Complain(text::Filled(_("--idle-exit takes a duration such as 90s, 10m or 1h, not %s"),
                              {files::QuotedName(value)}));
        return false;
      }
      return true;
  }
  // Only an id without a case gets here. It would end the program as a usage error with no
  // message, so a new row in kOptionRows must have its case above.
  return false;
}

// Reads the command line into `command`; false, with the message written,
// for a usage error.
bool ParseCommandLine(int argc, char** argv, Command& command) {
  // One entry more than there are rows, and all of them zeroed: getopt_long finds the end of the
  // table by an entry of zeros.
  option options[std::size(kOptionRows) + 1] = {};
  for (std::size_t i = 0; i < std::size(kOptionRows); ++i) {
    // The null third member makes getopt_long return the row's id rather than store it somewhere.
    options[i] = {kOptionRows[i].name, kOptionRows[i].has_arg, nullptr, kOptionRows[i].id};
  }
  opterr = 0;  // the messages are ours
  int id = 0;
  // getopt_long moves operands behind the options as it goes, so DIR may stand before them; when
  // the loop ends, optind is the index of the first operand.
  while ((id = getopt_long(argc, argv, kShortOptions, options, nullptr)) != -1) {
    if (id == '?' || id == ':') {
      // The option as it was written: the word read for a long one (up to
      // its '='), the letter for a short one.
      const std::string word = argv[optind - 1];
      const bool long_form = word.rfind("--", 0) == 0;
      // For --help=yes the word is cut at the '=' and gives --help. Without an '=' find returns
      // npos, and substr keeps the whole word. A short option is rebuilt from optopt.
      const std::string written =
          long_form ? word.substr(0, word.find('=')) : std::string("-") + static_cast<char>(optopt);
      const std::string quoted = files::QuotedName(written);
      if (id == ':') {
        Complain(text::Filled(_("option %s needs a value (try --help)"), {quoted}));
      } else if (long_form && optopt != 0) {
        // For a long option that exists but was given a value it does not take, getopt_long leaves
        // the option's id in optopt; for a name it does not know it leaves 0. That is what parts
        // this message from the next.
        Complain(text::Filled(_("option %s takes no value (try --help)"), {quoted}));
      } else {
        Complain(text::Filled(_("unknown option %s (try --help)"), {quoted}));
      }
      return false;
    }
    // optarg is null for an option that takes no value; the cases of those options do not touch
    // `value`.
    if (!ApplyOption(id, optarg, command)) return false;
  }
  // The checks from here on need the whole command line. They also run before main looks at --help
  // and --version, so --help --aspect without --picture is still a usage error.
  if (argc - optind > 1) {
    Complain(_("one operand at most, the issue's folder (try --help)"));
    return false;
  }
  if (optind < argc) command.folder = argv[optind];
  // --aspect, --fullscreen, --font and the like are not tested here, yet cannot slip through: with
  // --picture and --window ruled out, the checks below refuse them, as in --keys-for F32 --aspect.
  if (command.keys_for &&
      (command.read || command.picture || command.window || command.terminal_only != nullptr)) {
    Complain(_("--keys-for prints the keys and goes with nothing but DIR (try --help)"));
    return false;
  }
  if (command.picture && command.window) {
    Complain(_("--picture and --window: one of them (try --help)"));
    return false;
  }
  // The tests on single options come after the one on the two modes, so a line with both --picture
  // and --window gets the message about the modes first.
  if (command.picture_only != nullptr && !command.picture) {
    Complain(text::Filled(_("%s goes with --picture (try --help)"), {command.picture_only}));
    return false;
  }
  if (command.window_only != nullptr && !command.window) {
    Complain(text::Filled(_("%s goes with --window (try --help)"), {command.window_only}));
    return false;
  }
  // The terminal is what runs when neither mode is asked for, so its options are refused when a
  // mode is present, where the other kinds are refused when theirs is absent.
  if (command.terminal_only != nullptr && (command.picture || command.window)) {
    Complain(text::Filled(_("%s is for the terminal, not --picture or --window (try --help)"),
                          {command.terminal_only}));
    return false;
  }
  if (command.picture_or_window != nullptr && !command.picture && !command.window) {
    Complain(text::Filled(_("%s goes with --picture or --window (try --help)"),
                          {command.picture_or_window}));
    return false;
  }
  return true;
}

// Where the messages' catalogues are: beside the program first, so that a
// build speaks its own translation.
std::string MessageFolder() {
  return FindInstalledFolder(ProgramFolder(), LUNACIECA_LOCALE_BESIDE, LUNACIECA_LOCALE_DIR)
      .native();
}

// The folder read when none is named.
ReadingFolder DefaultFolder() {
  // The form with an error code does not throw when the current folder cannot be named, for
  // example because it has been deleted; "." then stands in for it.
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) current = ".";
  const std::filesystem::path sample =
      FindSampleIssue(ProgramFolder(), LUNACIECA_SAMPLE_ISSUE_BESIDE, LUNACIECA_SAMPLE_ISSUE);
  return ChooseReadingFolder(current, sample);
}

// Writes the help in four parts: the usage, the folder that this very command line would read, the
// options from kOptionRows, and the notes on keys and places. Write errors are not looked at here;
// the caller's Flushed finds them.
void PrintHelp(const Command& command) {
  std::fputs(_("Usage: lunacieca [--colours=16|256|24bit] [--braille] [--read PLACE] [DIR]\n"
               "       lunacieca --window [--fullscreen] [--scale whole|fill]\n"
               "                 [--font FILE]... [--read PLACE] [DIR]\n"
               "       lunacieca --picture OUT.png [--read PLACE] [--keys KEYS]\n"
               "                 [--aspect | --size WxH [--scale whole|fill] [--smooth]]\n"
               "                 [--font FILE]... [DIR]\n"
               "       lunacieca --keys-for PLACE [DIR]\n"
               "       lunacieca --help | --version\n"
               "\n"
               "Reader of the electronic magazine LUNA CIECA III.\n"
               "\n"
               "The operand DIR is the folder of the issue to read.  Without it the\n"
               "reader reads the current folder when that holds any of the issue's\n"
               "article files (F11.lc ... F54.lc, F99.LC, in any case), and otherwise\n"
               "the sample issue installed with the program.\n"),
             stdout);
  // Follows the same steps as main, DefaultFolder without an operand and CheckIssueFolder with
  // one, so that the help tells what a real run would do. A folder that would be refused is only
  // described: the help still ends with status 0.
  std::string now;
  if (command.folder == nullptr) {
    now = DescribeReadingFolder(DefaultFolder());
  } else if (const std::string problem = CheckIssueFolder(command.folder); !problem.empty()) {
    now = text::Filled(_("would refuse %s."), {problem});
  } else {
    now = DescribeReadingFolder({command.folder, FolderChoice::kOperand});
  }
  std::printf(_("\nHere and now, lunacieca %s\n\nOptions:\n"), now.c_str());
  for (const OptionRow& row : kOptionRows) std::fputs(_(row.help), stdout);
  std::fputs(_("\n"
               "KEYS for --picture are names such as Enter Esc Up Down Left Right PgUp\n"
               "PgDn Home End Tab Space F1..F12, single characters, Ctrl+x, and wait:MS\n"
               "to let MS milliseconds pass; keys and waits last a minute at most.\n"
               "The picture is 720 x 400 (text) or 320 x 200 (intro) unless --aspect\n"
               "or --size is given; --picture - writes it to standard output.\n"
               "\n"
               "The window and --size show the largest 4:3 picture that fits, in whole\n"
               "steps (720 x 540, 1440 x 1080 ... for text) where one is at least nine\n"
               "tenths as wide, else scaled sharp; --scale whole keeps to whole steps.\n"
               "The letters are the VGA's, from the console font default8x16\n"
               "(console-data), else FullGreek-VGA16 and Uni2-VGA16\n"
               "(console-setup-linux), in /usr/share/consolefonts.\n"
               "\n"
               "In the window F11 switches to full screen and back, and F12 saves the\n"
               "picture as a new PNG file in your pictures folder; neither key reaches\n"
               "the reader.  Closing the window ends the program as Esc does.\n"
               "\n"
               "Keys: Left/Right choose a category, Enter opens its titles, Up/Down\n"
               "choose a title, Enter reads it, Esc closes the list.  In an article,\n"
               "Up/Down scroll by a line and PgUp/PgDn by 8 lines.  Esc on the main\n"
               "screen ends the program.  The terminal must be at least 80 x 24; 80 x 25\n"
               "shows the frame's bottom border too.\n"),
             stdout);
  std::fputs(_("\n"
               "A PLACE is an article and a line of it: F32 is the article of category 3\n"
               "(the third name of the menu bar), title 2 of its list, and F32:120 the\n"
               "same with its line 120 at the top of the reading window.  The place of\n"
               "what you read is in the title of the terminal or the window as you\n"
               "read, and in the web page's address and Link; lunacieca-issue show DIR\n"
               "lists each article's.\n"
               "--read types the keys a person would (Enter, Right to the category,\n"
               "Enter, Down to the title, Enter, Down to the line), so a line past the\n"
               "end stops where Down stops; --keys-for prints those keys.  The hidden\n"
               "article has no place.\n"),
             stdout);
}

// What --help and --version printed must have arrived: a full disk or a
// closed output is a failure too.
int Flushed() {
  // ferror is asked as well because stdout may have emptied its buffer earlier, during the
  // printing; a write that failed then can be followed by a flush that succeeds.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Complain(text::Filled(_("cannot write the output: %s"), {std::strerror(errno)}));
    return kFailed;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the command line is read, since the complaints about it are translated
  // already. The function is handed over, not its result.
  text::SetMessageFolderFinder(MessageFolder);
  Command command;
  if (!ParseCommandLine(argc, argv, command)) return kUsageError;
  // Help and version are answered before any folder is chosen or checked, so --version works
  // beside a folder that would be refused. With both options given, the help wins.
  if (command.help) {
    PrintHelp(command);
    return Flushed();
  }
  if (command.version) {
    std::printf("lunacieca %s\n", LUNACIECA_VERSION);
    return Flushed();
  }
  ReadingFolder folder;

  if (command.folder != nullptr) {
    // Only a folder named by the user is checked here, and a refusal counts as a usage error. The
    // default one comes from DefaultFolder as chosen.
    if (const std::string problem = CheckIssueFolder(command.folder); !problem.empty()) {
      Complain(problem);
      return kUsageError;
    }
    folder = {command.folder, FolderChoice::kOperand};
  } else {
    folder = DefaultFolder();
  }
  std::vector<KeyEvent> first_keys;
  // At most one of the two is set, as ParseCommandLine refuses them together. With neither, the
  // block is skipped and first_keys stays empty, so the reader starts without typed keys.
  if (const std::optional<Place> place = command.read ? command.read : command.keys_for) {
    // The count depends on the issue in the folder, which is why the places are dealt with after
    // the folder is settled. The script printed and the keys typed are both made from this same
    // place and count.
    const std::uint32_t most_downs = MostScrollingDowns(folder.path, *place);
    if (command.keys_for) {
      std::printf("%s\n", PlaceKeyScript(*place, most_downs).c_str());
      // --keys-for ends here, before any front end starts.
      return Flushed();
    }
    for (const std::string_view key : PlaceKeys(*place, most_downs)) {
      // The result is used unchecked because the names are the program's own, not the user's:
      // PlaceKeys must give only names that ParseKeyName knows.
      first_keys.push_back(*ParseKeyName(key));
    }
  }
  if (command.picture) {
    command.picture_options.first_keys = first_keys;
    // The place is passed as text only when --read was given; otherwise the option keeps its
    // default.
    if (command.read) command.picture_options.place = PlaceText(*command.read);
    command.picture_options.directory = folder.path;
    return RunPicture(MainLoop, command.picture_options);
  }
  if (command.window) {
    command.window_options.first_keys = first_keys;
    if (command.read) command.window_options.place = PlaceText(*command.read);
    // This is the function, not a text, because the place changes while the article is scrolled;
    // `place` above is the fixed one asked for with --read.
    command.window_options.shown_place = ShownPlace;
    command.window_options.directory = folder.path;
    return RunInWindow(MainLoop, command.window_options);
  }
  // Neither mode was asked for, so the reader runs in the terminal. All three front ends are given
  // the same MainLoop, and what they return is the program's exit status.
  command.terminal_options.first_keys = first_keys;
  command.terminal_options.shown_place = ShownPlace;
  // c_str() points into folder.path, so `folder` has to stay alive and unchanged while the
  // terminal runs; it does, being a local of main that outlasts the call below.
  command.terminal_options.directory = folder.path.c_str();
  return RunInTerminal(MainLoop, command.terminal_options);
}
