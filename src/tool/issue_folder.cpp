#include "tool/issue_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <utility>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/quoted_name.h"
#include "text/ascii_case.h"
#include "text/messages.h"
#include "tool/issue_text.h"

namespace fs = std::filesystem;

namespace issue {
namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = AsciiUpper(c);
  }
  return upper;
}

std::string SystemError(int error) { return std::strerror(error); }

// A path as messages show it (files/quoted_name.h).
std::string Shown(const fs::path& path) { return files::ShownName(path.native()); }

// The record of a build that puts its files in place (see Build below).
constexpr std::string_view kBuildRecord = ".lunacieca-issue-build";

// Sources larger than this cannot hold an article: every character takes at
// least one byte of the article and at most four of the source.
constexpr std::uintmax_t kMaxSourceSize = 4 * kTextLimit + 3;

// A source name, F and two digits and .txt, gives the stem of an article.
bool SourceStem(std::string_view name, std::string& stem) {
  if (name.size() != 7 || AsciiLower(name[0]) != 'f' || !SameIgnoringCase(name.substr(3), ".txt")) {
    return false;
  }
  if (name[1] < '0' || name[1] > '9' || name[2] < '0' || name[2] > '9') return false;
  stem = Upper(name.substr(0, 3));
  return true;
}

const Article* ArticleOfStem(std::string_view stem) {
  for (const Article& article : kArticles) {
    if (stem == article.stem) return &article;
  }
  return nullptr;
}

void WriteWhole(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0)
    throw ToolError(text::Filled(_("%s: cannot create: %s"), {Shown(path), SystemError(errno)}));
  if (!files::WriteAll(fd, bytes)) {
    const int error = errno;
    ::close(fd);
    ::unlink(path.c_str());
    throw ToolError(text::Filled(_("%s: cannot write: %s"), {Shown(path), SystemError(error)}));
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    throw ToolError(text::Filled(_("%s: cannot write: %s"), {Shown(path), SystemError(error)}));
  }
}

}  // namespace

bool IsHiddenArticle(const fs::path& path) {
  return SameIgnoringCase(path.filename().string(), kArticles[std::size(kArticles) - 1].file_name);
}

FilePrefix ReadFilePrefix(const fs::path& path, std::size_t limit) {
  FilePrefix prefix;
  std::string fault;
  if (!files::ReadInputFile(path, limit, prefix, fault))
    throw ToolError(Shown(path) + ": " + fault);
  return prefix;
}

std::vector<std::string> ListFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    if (error || !fs::exists(folder, error)) {
      throw ToolError(text::Filled(_("%s: no such folder"), {Shown(folder)}));
    }
    throw ToolError(text::Filled(_("%s: is not a folder"), {Shown(folder)}));
  }
  std::vector<std::string> names;
  fs::directory_iterator it(folder, error);
  if (error) {
    throw ToolError(text::Filled(_("%s: cannot list: %s"), {Shown(folder), error.message()}));
  }
  for (const fs::directory_entry& entry : it) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// An open file descriptor, closed when it goes.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The signals that end a process by default (Ctrl+C, a hang-up, kill and
// the like), which a build takes in only where it can stop cleanly.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

volatile std::sig_atomic_t g_interrupted = 0;

void NoteInterrupt(int signal) {
  if (g_interrupted == 0) g_interrupted = signal;
}

// While it lives, the ending signals are noted instead of ending the
// process, and a wait they interrupt (for the lock, for a FIFO's reader)
// ends, so that the build can finish or undo what it was doing and say so.
// A signal the process was started with ignored stays ignored.  A FIFO
// whose reader goes fails its write instead of ending the process.
class InterruptWatch {
 public:
  InterruptWatch() {
    g_interrupted = 0;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      struct sigaction current {};
      if (::sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
        continue;
      }
      struct sigaction note {};
      note.sa_handler = NoteInterrupt;
      sigemptyset(&note.sa_mask);
      note.sa_flags = 0;  // no restart: a wait ends
      watched_[i] = ::sigaction(kEndingSignals[i], &note, &previous_[i]) == 0;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_pipe_);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  ~InterruptWatch() {
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      if (watched_[i]) ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    ::sigaction(SIGPIPE, &previous_pipe_, nullptr);
  }

  // The first signal that came, or 0.
  int signal() const { return g_interrupted; }
  const volatile std::sig_atomic_t* flag() const { return &g_interrupted; }

 private:
  struct sigaction previous_[std::size(kEndingSignals)] = {};
  bool watched_[std::size(kEndingSignals)] = {};
  struct sigaction previous_pipe_ = {};
};

std::string Counted(std::size_t count, const char* one, const char* many) {
  return Grouped(count) + " " + (count == 1 ? one : many);
}

// What a build stopped after putting every file in place leaves in OUT.
std::string HoldsAllNew(const fs::path& out, std::size_t count) {
  return text::Filled(_("%s holds the %s, all in place"),
                      {Shown(out), Counted(count, _("new article file"), _("new article files"))});
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      text = words[i];
    } else {
      text = text::Filled(i + 1 == words.size() ? _("%s and %s") : _("%s, %s"), {text, words[i]});
    }
  }
  return text;
}

// One warning for each adaptation that changed a source.
void ReportChanges(const fs::path& source, const Conversion& conversion,
                   std::vector<std::string>& warnings) {
  const auto report = [&](const Change& change, const char* one, const char* many) {
    if (change.count == 0) return;
    const std::string where = std::to_string(change.line) + ":" + std::to_string(change.column);
    const std::string counted = Counted(change.count, one, many);
    std::string text = change.first.empty()
                           ? text::Filled(_("%s: %s, first at %s"), {Shown(source), counted, where})
                           : text::Filled(_("%s: %s, first at %s (%s)"),
                                          {Shown(source), counted, where, change.first});
    warnings.push_back(text);
  };
  report(conversion.tabs_expanded, _("tab expanded"), _("tabs expanded"));
  report(conversion.transliterated, _("character transliterated"), _("characters transliterated"));
  report(conversion.lines_wrapped, _("line wrapped"), _("lines wrapped"));
}

// The adapting options a build was not given that would take away some of
// the errors of `text`: it is converted again with each of them added.
void AddCuringOptions(std::string_view text, const Adapting& adapting, std::size_t errors,
                      bool cures[3]) {
  Adapting with = adapting;
  with.tab_size = kDefaultTabSize;
  cures[0] = cures[0] || (adapting.tab_size == 0 && ConvertSource(text, with).error_count < errors);
  with = adapting;
  with.wrap = true;
  cures[1] = cures[1] || (!adapting.wrap && ConvertSource(text, with).error_count < errors);
  with = adapting;
  with.transliterate = true;
  cures[2] =
      cures[2] || (!adapting.transliterate && ConvertSource(text, with).error_count < errors);
}

// What build and check say of a text that still holds them.
constexpr const char* kPlaceholderLeft =
    N_("still the line that 'new' wrote in place of the article; write the article there");

// The lines `new` writes where the text of an article goes, in English and
// in Italian: `new` writes them in the user's language, and build and
// check know them in either, whatever language they run in themselves (a
// source made under one locale may well be checked under another).  The
// first line of an article in a menu names it: the title, then the
// category.
struct PlaceholderText {
  const char* english;
  const char* italian;
};
constexpr PlaceholderText kHiddenPlaceholder[] = {
    {N_("Write the hidden article here, in lines of at most 77 characters. The"),
     "Scrivi qui l'articolo nascosto, in righe di al massimo 77 caratteri. Il"},
    {N_("reader shows it to whoever types the code and wins the memory game; its"),
     "lettore lo mostra a chi digita il codice e vince il gioco di memoria; il"},
    {N_("title, in the box above, is yours to choose."),
     "titolo, nel riquadro qui sopra, lo scegli tu."},
};
constexpr PlaceholderText kMenuPlaceholder[] = {
    {N_("Write here the article for \"%s\" (%s),"), "Scrivi qui l'articolo \"%s\" (%s),"},
    {N_("in lines of at most 77 characters. The titles of the menus belong to the"),
     "in righe di al massimo 77 caratteri. I titoli dei menu appartengono al"},
    {N_("reader and are fixed: only the text is yours."),
     "lettore e non si cambiano: solo il testo è tuo."},
};

// The lines `new` writes where the text of `article` goes: the English
// ones, the Italian ones, or (`translated`) those of the user's language.
enum class PlaceholderLanguage { kEnglish, kItalian, kUsers };
std::vector<std::string> PlaceholderLines(const Article& article, PlaceholderLanguage language) {
  const auto pick = [&](const PlaceholderText& line) -> const char* {
    switch (language) {
      case PlaceholderLanguage::kEnglish:
        return line.english;
      case PlaceholderLanguage::kItalian:
        return line.italian;
      case PlaceholderLanguage::kUsers:
        break;
    }
    return _(line.english);
  };
  std::vector<std::string> lines;
  if (article.hidden) {
    for (const PlaceholderText& line : kHiddenPlaceholder) lines.emplace_back(pick(line));
    return lines;
  }
  lines.push_back(text::Filled(pick(kMenuPlaceholder[0]), {article.title, article.category}));
  for (std::size_t i = 1; i < std::size(kMenuPlaceholder); ++i) {
    lines.emplace_back(pick(kMenuPlaceholder[i]));
  }
  return lines;
}

constexpr const char* kAuthorLeft =
    N_("still the author that 'new' wrote in the heading; write the author's name there");

// The heading's author line as `new` writes it: "di AUTORE" in the box.
bool IsAuthorPlaceholder(std::string_view line) {
  for (const std::string_view frame : {"║", " "}) {
    while (line.substr(0, frame.size()) == frame) line.remove_prefix(frame.size());
    while (line.size() >= frame.size() && line.substr(line.size() - frame.size()) == frame) {
      line.remove_suffix(frame.size());
    }
  }
  return line == "di AUTORE";
}

// The lines of `text` (lines ended by LF, a CR before it ignored) that are
// still what `new` wrote in any starting source, with what to say of each:
// the heading's author, and the first line written in place of the article.
std::vector<std::pair<int, const char*>> PlaceholdersLeft(std::string_view text) {
  static const std::vector<std::string> placeholders = [] {
    std::vector<std::string> all;
    for (const Article& article : kArticles) {
      for (const PlaceholderLanguage language :
           {PlaceholderLanguage::kEnglish, PlaceholderLanguage::kItalian,
            PlaceholderLanguage::kUsers}) {
        for (std::string& line : PlaceholderLines(article, language)) {
          all.push_back(std::move(line));
        }
      }
    }
    return all;
  }();
  std::vector<std::pair<int, const char*>> left;
  bool author = false;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!author && IsAuthorPlaceholder(line)) {
      author = true;
      left.emplace_back(number, _(kAuthorLeft));
    } else if (std::find(placeholders.begin(), placeholders.end(), line) != placeholders.end()) {
      left.emplace_back(number, _(kPlaceholderLeft));
      break;
    }
  }
  return left;
}

// Takes OUT for this build: makes it when it is not there, then locks the
// folder itself.  A build that finds it locked says so and waits.  A folder
// that another build removed while this one waited is made anew.  A signal
// while it waits ends the wait, with `report.interrupted` set.
bool HoldOut(const fs::path& out, const BuildOptions& options, const InterruptWatch& watch,
             Descriptor& held, bool& made, BuildReport& report) {
  made = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat info {};
    if (::stat(out.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        report.errors.push_back(
            text::Filled(_("%s: cannot use the folder: %s"), {Shown(out), SystemError(errno)}));
        return false;
      }
      if (::mkdir(out.c_str(), 0777) != 0) {
        if (errno == EEXIST) continue;
        report.errors.push_back(
            text::Filled(_("%s: cannot create the folder: %s"), {Shown(out), SystemError(errno)}));
        return false;
      }
      made = true;
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      report.errors.push_back(text::Filled(_("%s: is not a folder"), {Shown(out)}));
      return false;
    }
    Descriptor folder;
    folder.fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
      report.errors.push_back(
          text::Filled(_("%s: cannot open the folder: %s"), {Shown(out), SystemError(errno)}));
      return false;
    }
    if (::flock(folder.fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) {
        report.errors.push_back(
            text::Filled(_("%s: cannot lock the folder: %s"), {Shown(out), SystemError(errno)}));
        return false;
      }
      if (options.notice) {
        options.notice(text::Filled(_("%s: another build is writing there; waiting for it to end"),
                                    {Shown(out)}));
      }
      while (::flock(folder.fd, LOCK_EX) != 0) {
        if (errno == EINTR && watch.signal() != 0) {
          report.interrupted = watch.signal();
          return false;
        }
        if (errno != EINTR) {
          report.errors.push_back(
              text::Filled(_("%s: cannot lock the folder: %s"), {Shown(out), SystemError(errno)}));
          return false;
        }
      }
    }
    // The folder locked must still be the one of that name.
    struct stat locked {};
    struct stat named {};
    if (::fstat(folder.fd, &locked) == 0 && locked.st_nlink > 0 &&
        ::stat(out.c_str(), &named) == 0 && named.st_dev == locked.st_dev &&
        named.st_ino == locked.st_ino) {
      held.fd = folder.fd;
      folder.fd = -1;
      return true;
    }
  }
  report.errors.push_back(
      text::Filled(_("%s: the folder keeps being replaced; no build was made"), {Shown(out)}));
  return false;
}

// What the warning about the articles without a source says: which of
// them OUT still holds from before, which it lacks.
std::string MissingWarning(const fs::path& sources, const fs::path& out,
                           const std::vector<const Article*>& missing) {
  std::vector<std::string> names;
  std::error_code error;
  if (fs::is_directory(out, error)) {
    try {
      names = ListFolder(out);
    } catch (const ToolError&) {
    }
  }
  std::vector<std::string> all, kept, lacking;
  for (const Article* article : missing) {
    const bool held = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return SameIgnoringCase(name, article->file_name);
    });
    all.push_back(article->stem);
    (held ? kept : lacking).push_back(article->stem);
  }
  const auto words = [](const std::vector<std::string>& stems) {
    std::string text;
    for (const std::string& stem : stems) text += (text.empty() ? "" : " ") + stem;
    return text;
  };
  if (kept.empty()) {
    return text::Filled(_("%s: no source for %s; the issue will lack their files"),
                        {Shown(sources), words(all)});
  }
  if (lacking.empty()) {
    return text::Filled(_("%s: no source for %s; %s keeps the article files it already held "
                          "for them"),
                        {Shown(sources), words(all), Shown(out)});
  }
  return text::Filled(_("%s: no source for %s; %s keeps the article files it already held for "
                        "%s, and the issue will lack those of %s"),
                      {Shown(sources), words(all), Shown(out), words(kept), words(lacking)});
}

}  // namespace

bool IsBuildTemporary(std::string_view name) {
  // .F11.lc.PID.tmp, or the build record's .lunacieca-issue-build.PID.tmp
  std::vector<std::string_view> file_names;
  for (const Article& article : kArticles) file_names.push_back(article.file_name);
  file_names.push_back(kBuildRecord.substr(1));
  for (const std::string_view file_name : file_names) {
    // Compared piece by piece: g++ 12 at -O3 takes a string built as
    // "." + name + "." for an overlapping copy and warns.
    const std::size_t head = file_name.size() + 2;
    if (name.size() <= head + 4 || name.front() != '.' ||
        name.substr(1, file_name.size()) != file_name || name[head - 1] != '.' ||
        name.substr(name.size() - 4) != ".tmp") {
      continue;
    }
    // PID, or PID-N where the first name was taken.
    const std::string_view number = name.substr(head, name.size() - head - 4);
    const auto digits = [](std::string_view text) {
      return !text.empty() &&
             std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::size_t dash = number.find('-');
    if (dash == std::string_view::npos) return digits(number);
    return digits(number.substr(0, dash)) && digits(number.substr(dash + 1));
  }
  return false;
}

namespace {

// The record of a build that is putting its files in place, in OUT: a
// first line, then for each rename the temporary file and the article file
// it becomes, each path ended by a NUL, as a name of OUT where it lies
// there and otherwise in full (a link's target).  It is written whole, and
// its bytes and OUT flushed to the disk, once every new file waits flushed
// beside its name and before the first rename; it goes once the last
// rename is on the disk.  So a build stopped while it renames (killed, or
// the power lost) leaves the record, which `check` reads to name the files
// that are still the build before's, and which the next build takes to
// finish the renames before anything else.
constexpr std::string_view kBuildRecordHead = "lunacieca-issue build: renames\n";

struct Rename {
  fs::path temporary;
  fs::path target;
};

// Waits until the bytes of the file at `path` are on the disk.  Files are
// flushed once all are written, so that the file system can take them in
// one step.
bool FlushFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Waits until the names in `folder` are on the disk.
bool FlushFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string RecordedPath(const fs::path& out, const fs::path& path) {
  std::error_code error;
  if (path.parent_path() == out) return path.filename().string();
  return fs::absolute(path, error).string();
}

// Writes the record of `renames` into OUT, flushed; false with errno set.
bool WriteBuildRecord(const fs::path& out, const std::vector<Rename>& renames) {
  std::string bytes(kBuildRecordHead);
  for (const Rename& rename : renames) {
    for (const fs::path* path : {&rename.temporary, &rename.target}) {
      bytes += RecordedPath(out, *path);
      bytes += '\0';
    }
  }
  std::string name(kBuildRecord);
  name += '.';
  name += std::to_string(::getpid());
  name += ".tmp";
  const fs::path temporary = out / name;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = files::WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(temporary.c_str(), (out / kBuildRecord).c_str()) != 0) {
    ok = false, error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    errno = error;
    return false;
  }
  return FlushFolder(out);
}

// The renames of the record in `folder`; false when there is none (or it
// cannot be read as one).
bool ReadBuildRecord(const fs::path& folder, std::vector<Rename>& renames) {
  files::InputBytes record;
  std::string fault;
  const fs::path path = folder / kBuildRecord;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (!files::ReadInputFile(path, 1 << 20, record, fault)) return false;
  std::string_view rest = record.bytes;
  if (rest.substr(0, kBuildRecordHead.size()) != kBuildRecordHead) return false;
  rest.remove_prefix(kBuildRecordHead.size());
  std::vector<fs::path> paths;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return false;
    const fs::path recorded(std::string(rest.substr(0, end)));
    paths.push_back(recorded.is_absolute() ? recorded : folder / recorded);
    rest.remove_prefix(end + 1);
  }
  if (paths.size() % 2 != 0) return false;
  renames.clear();
  for (std::size_t i = 0; i < paths.size(); i += 2) renames.push_back({paths[i], paths[i + 1]});
  return true;
}

// Whether a temporary file of a record is still there, not yet renamed.
bool StillWaiting(const Rename& rename) {
  struct stat info {};
  return ::lstat(rename.temporary.c_str(), &info) == 0;
}

// Names of OUT that differ from `file_name` in case only, and lead to
// another file than it does, go: the reader would have two candidates.
void RemoveCaseVariants(const fs::path& out, const std::vector<std::string>& names,
                        std::string_view file_name) {
  std::error_code error;
  const fs::path target = out / file_name;
  for (const std::string& name : names) {
    if (name == file_name || !SameIgnoringCase(name, file_name)) continue;
    const fs::path variant = out / name;
    if (fs::exists(variant, error) && !fs::equivalent(variant, target, error)) {
      fs::remove(variant, error);
    }
  }
}

// Finishes the renames of a build that was stopped while it made them, as
// its record says; the number of files it put in place, and -1 when OUT
// holds no record.  The record goes once they are all on the disk.
int FinishStoppedBuild(const fs::path& out, std::string& fault) {
  std::vector<Rename> renames;
  if (!ReadBuildRecord(out, renames)) return -1;
  int finished = 0;
  std::vector<fs::path> folders{out};
  for (const Rename& rename : renames) {
    if (!StillWaiting(rename)) continue;
    if (::rename(rename.temporary.c_str(), rename.target.c_str()) != 0) {
      fault = text::Filled(_("%s: cannot put in place: %s"),
                           {Shown(rename.target), SystemError(errno)});
      return finished;
    }
    ++finished;
    const fs::path folder = rename.target.parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  std::vector<std::string> names;
  try {
    names = ListFolder(out);
  } catch (const ToolError&) {
  }
  for (const Rename& rename : renames) {
    if (rename.target.parent_path() == out) {
      RemoveCaseVariants(out, names, rename.target.filename().string());
    }
  }
  for (const fs::path& folder : folders) FlushFolder(folder);
  ::unlink((out / kBuildRecord).c_str());
  FlushFolder(out);
  return finished;
}

// An article file of a build, converted.
struct Made {
  const Article* article;
  std::string bytes;
};

// A build that replaces OUT whole builds the new folder beside it, named
// .OUT.build-PID, and exchanges the two in one step.
std::string StagingPrefix(const fs::path& out) { return "." + out.filename().string() + ".build-"; }

bool IsStaging(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Empties and removes a folder that was, or was to become, OUT: names that
// lead to the same file as those of OUT, article files in any case and
// build temporaries go; anything else stays, and the folder with it.
void ClearStaging(const fs::path& staging, const fs::path& out) {
  std::vector<std::string> names;
  try {
    names = ListFolder(staging);
  } catch (const ToolError&) {
    return;
  }
  for (const std::string& name : names) {
    struct stat here {};
    struct stat there {};
    if (::lstat((staging / name).c_str(), &here) != 0 || S_ISDIR(here.st_mode)) continue;
    const bool article =
        std::any_of(std::begin(kArticles), std::end(kArticles),
                    [&](const Article& a) { return SameIgnoringCase(name, a.file_name); });
    const bool linked = ::lstat((out / name).c_str(), &there) == 0 && there.st_dev == here.st_dev &&
                        there.st_ino == here.st_ino;
    if (article || linked || IsBuildTemporary(name)) ::unlink((staging / name).c_str());
  }
  ::rmdir(staging.c_str());
}

// What a build stopped before or after its exchange left beside OUT goes.
void RemoveStaleStaging(const fs::path& out) {
  const fs::path parent = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  const std::string prefix = StagingPrefix(out);
  std::vector<std::string> names;
  try {
    names = ListFolder(parent);
  } catch (const ToolError&) {
    return;
  }
  for (const std::string& name : names) {
    if (IsStaging(name, prefix)) ClearStaging(parent / name, out);
  }
}

// Writes a new article file at `path`, with the mode and owner of `like`
// if any; false with errno set.
bool WriteNew(const fs::path& path, const std::string& bytes, const struct stat* like) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = files::WriteAll(fd, bytes);
  int error = errno;
  if (ok && like != nullptr) {
    // The owner first: a change of owner clears the set-ID bits.
    if (::fchown(fd, like->st_uid, like->st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), like->st_gid);
    }
    if (::fchmod(fd, like->st_mode & 07777) != 0) ok = false, error = errno;
  }
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  errno = error;
  return ok;
}

enum class Exchanged {
  kNotHere,  // OUT cannot be replaced whole here: nothing was done
  kDone,     // the report is the build's: made, failed or stopped
};

// Replaces OUT whole: the new folder is made beside it, with the new
// article files and links to every other file of OUT, each file and the
// folder flushed to the disk, and the two exchanged in one step
// (renameat2 with RENAME_EXCHANGE); the old one then goes.  It cannot
// where OUT holds a folder (which cannot be linked), an article file is
// a link, a device or a FIFO (whose target is written instead), the
// folder beside OUT cannot be made, or the file system cannot exchange.
Exchanged ExchangeWhole(const fs::path& out, const std::vector<Made>& made,
                        const std::vector<std::string>& existing, const BuildOptions& options,
                        const InterruptWatch& watch, BuildReport& report) {
  struct stat folder_info {};
  if (out.filename().empty() || out.filename() == "." || out.filename() == ".." ||
      ::lstat(out.c_str(), &folder_info) != 0 || !S_ISDIR(folder_info.st_mode)) {
    return Exchanged::kNotHere;
  }
  const auto replaced = [&](const std::string& name) {
    return std::any_of(made.begin(), made.end(), [&](const Made& file) {
      return SameIgnoringCase(name, file.article->file_name);
    });
  };
  std::vector<std::string> kept;
  for (const std::string& name : existing) {
    if (replaced(name) || IsBuildTemporary(name) || name == kBuildRecord) continue;
    struct stat info {};
    if (::lstat((out / name).c_str(), &info) != 0) continue;  // gone meanwhile
    if (S_ISDIR(info.st_mode)) return Exchanged::kNotHere;
    kept.push_back(name);
  }
  std::vector<struct stat> old(made.size());
  std::vector<bool> had(made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    const fs::path target = out / made[i].article->file_name;
    had[i] = ::lstat(target.c_str(), &old[i]) == 0;
    if (had[i] && !S_ISREG(old[i].st_mode)) return Exchanged::kNotHere;
  }

  const fs::path parent = out.parent_path().empty() ? fs::path(".") : out.parent_path();
  const fs::path staging = parent / (StagingPrefix(out) + std::to_string(::getpid()));
  if (::mkdir(staging.c_str(), 0700) != 0) return Exchanged::kNotHere;
  for (const std::string& name : kept) {
    if (::linkat(AT_FDCWD, (out / name).c_str(), AT_FDCWD, (staging / name).c_str(), 0) != 0) {
      ClearStaging(staging, out);
      return Exchanged::kNotHere;
    }
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    const fs::path path = staging / made[i].article->file_name;
    if (!WriteNew(path, made[i].bytes, had[i] ? &old[i] : nullptr)) {
      const int error = errno;
      ClearStaging(staging, out);
      report.errors.push_back(
          text::Filled(_("%s: cannot write: %s"),
                       {Shown(out / made[i].article->file_name), SystemError(error)}));
      return Exchanged::kDone;
    }
    if (options.after_prepare) options.after_prepare(i + 1);
    if (watch.signal() != 0) {
      ClearStaging(staging, out);
      report.interrupted = watch.signal();
      return Exchanged::kDone;
    }
  }
  bool flushed = true;
  for (const Made& file : made) flushed = FlushFile(staging / file.article->file_name) && flushed;
  if (!flushed) {
    ClearStaging(staging, out);
    return Exchanged::kNotHere;
  }
  // The new folder as the old one was: its owner, then its mode.
  if (::chown(staging.c_str(), folder_info.st_uid, folder_info.st_gid) != 0) {
    [[maybe_unused]] const int ignored =
        ::chown(staging.c_str(), static_cast<uid_t>(-1), folder_info.st_gid);
  }
  if (::chmod(staging.c_str(), folder_info.st_mode & 07777) != 0 || !FlushFolder(staging) ||
      !FlushFolder(parent)) {
    ClearStaging(staging, out);
    return Exchanged::kNotHere;
  }
  if (options.after_rename) options.after_rename(0);
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, out.c_str(), RENAME_EXCHANGE) != 0) {
    ClearStaging(staging, out);
    return Exchanged::kNotHere;
  }
  FlushFolder(parent);
  // Every file is in place at once.
  report.files_made = made.size();
  if (options.after_rename) {
    for (std::size_t done = 1; done <= made.size(); ++done) options.after_rename(done);
  }
  ClearStaging(staging, out);
  if (watch.signal() != 0) {
    report.interrupted = watch.signal();
    report.out_state = HoldsAllNew(out, made.size());
  }
  return Exchanged::kDone;
}

// The build; the articles that have no source go to `missing`, and where
// the warning about them belongs among the others to `missing_at`.
BuildReport Build(const fs::path& sources, const fs::path& out, const BuildOptions& options,
                  std::vector<const Article*>& missing, std::size_t& missing_at) {
  BuildReport report;
  const InterruptWatch watch;
  std::error_code error;
  const bool out_existed = fs::exists(fs::symlink_status(out, error));
  report.out_state =
      text::Filled(out_existed ? _("%s is unchanged") : _("%s was not made"), {Shown(out)});

  // The sources present, by article.
  std::map<std::string, std::vector<std::string>> found;
  std::vector<std::string> source_names;
  try {
    source_names = ListFolder(sources);
  } catch (const ToolError& failure) {
    report.errors.push_back(failure.what());
    return report;
  }
  for (const std::string& name : source_names) {
    std::string stem;
    if (!SourceStem(name, stem)) continue;
    if (ArticleOfStem(stem) == nullptr) {
      report.warnings.push_back(
          text::Filled(_("%s: no menu item opens %s; skipped"), {Shown(sources / name), stem}));
      continue;
    }
    found[stem].push_back(name);
  }
  for (const Article& article : kArticles) {
    if (found.count(article.stem) == 0) missing.push_back(&article);
  }
  missing_at = report.warnings.size();

  // Every article converted in memory first: nothing is written unless all
  // of them are right.
  std::vector<Made> made;
  bool cures[3] = {};  // which of the adapting options would take errors away
  for (const Article& article : kArticles) {
    const auto names = found.find(article.stem);
    if (names == found.end()) continue;
    const fs::path source = sources / names->second.front();
    if (names->second.size() > 1) {
      report.errors.push_back(
          text::Filled(_("%s: %s is a source of the same article; keep one of them"),
                       {Shown(source), files::ShownName(names->second[1])}));
      continue;
    }
    FilePrefix text;
    try {
      text = ReadFilePrefix(source, kMaxSourceSize + 1);
    } catch (const ToolError& failure) {
      report.errors.push_back(failure.what());
      continue;
    }
    if (text.size > kMaxSourceSize) {
      report.errors.push_back(
          text::Filled(_("%s: %s bytes, too long for an article of at most %s bytes"),
                       {Shown(source), Grouped(text.size), Grouped(kTextLimit)}));
      continue;
    }
    for (const auto& [line, what] : PlaceholdersLeft(text.bytes)) {
      report.warnings.push_back(Shown(source) + ":" + std::to_string(line) + ": " + what);
    }
    Conversion conversion = ConvertSource(text.bytes, options.adapting);
    ReportChanges(source, conversion, report.warnings);
    for (const Problem& problem : conversion.errors) {
      report.errors.push_back(Shown(source) + ":" + std::to_string(problem.line) + ":" +
                              std::to_string(problem.column) + ": " + problem.message);
    }
    if (conversion.error_count > conversion.errors.size()) {
      report.errors.push_back(text::Filled(
          _("%s: %s more errors not shown"),
          {Shown(source), std::to_string(conversion.error_count - conversion.errors.size())}));
    }
    if (conversion.error_count > 0) {
      AddCuringOptions(text.bytes, options.adapting, conversion.error_count, cures);
      continue;
    }
    if (article.hidden) Scramble(conversion.bytes);
    made.push_back({&article, std::move(conversion.bytes)});
  }
  std::vector<std::string> curing;
  for (int i = 0; i < 3; ++i) {
    if (cures[i])
      curing.push_back(i == 0 ? "--expand-tabs" : i == 1 ? "--wrap" : "--transliterate");
  }
  if (!curing.empty()) {
    report.hint = text::Filled(_("some of these errors go away with %s (see 'lunacieca-issue "
                                 "help build')"),
                               {Listed(curing)});
  }
  if (!report.errors.empty()) return report;
  if (watch.signal() != 0) {
    report.interrupted = watch.signal();
    return report;
  }

  Descriptor held;
  bool out_made = false;
  if (!HoldOut(out, options, watch, held, out_made, report)) {
    if (out_made && ::rmdir(out.c_str()) != 0) {
      report.out_state = text::Filled(_("%s was made empty"), {Shown(out)});
    }
    return report;
  }
  // From here OUT is this build's alone.  A failure before anything is put
  // in place takes back a folder this build made.
  const auto take_back_out = [&] {
    if (!out_made) return;
    report.out_state =
        text::Filled(::rmdir(out.c_str()) == 0 ? _("%s was not made")
                                               : _("%s was made, and holds no article file"),
                     {Shown(out)});
  };
  const auto fail = [&](std::string message) {
    report.errors.push_back(std::move(message));
    take_back_out();
  };

  // What a build that was stopped left behind goes first.
  std::vector<std::string> existing;
  try {
    existing = ListFolder(out);
  } catch (const ToolError& failure) {
    fail(failure.what());
    return report;
  }
  // A build stopped while it put its files in place is finished first.
  std::string unfinished;
  if (const int finished = FinishStoppedBuild(out, unfinished); finished >= 0) {
    if (!unfinished.empty()) {
      fail(unfinished);
      return report;
    }
    report.warnings.push_back(text::Filled(
        _("%s: finished the build that was stopped while it put its article files in place (%s "
          "left to put in place)"),
        {Shown(out), Counted(static_cast<std::size_t>(finished), _("file"), _("files"))}));
    try {
      existing = ListFolder(out);
    } catch (const ToolError& failure) {
      fail(failure.what());
      return report;
    }
  }
  std::size_t stale = 0;
  for (const std::string& name : existing) {
    if (IsBuildTemporary(name) && ::unlink((out / name).c_str()) == 0) ++stale;
  }
  if (stale > 0) {
    report.warnings.push_back(
        text::Filled(_("%s: removed %s that a build which was stopped left there"),
                     {Shown(out), Counted(stale, _("temporary file"), _("temporary files"))}));
    report.out_state = text::Filled(_("%s holds the same article files as before"), {Shown(out)});
  }

  // A folder where an article file belongs cannot be replaced by it: that
  // is found before anything is written.
  for (const Made& file : made) {
    const fs::path target = out / file.article->file_name;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      report.errors.push_back(text::Filled(
          _("%s: is a folder; the article file cannot take its place"), {Shown(target)}));
    }
  }
  if (!report.errors.empty()) {
    take_back_out();
    return report;
  }

  // Where it can, the build replaces OUT whole in one step.
  RemoveStaleStaging(out);
  if (!out_made && ExchangeWhole(out, made, existing, options, watch, report) == Exchanged::kDone) {
    return report;
  }

  // Otherwise each file's bytes written where they wait (files/output_file.h): a
  // temporary file beside an article file or a link's target, or kept for
  // a device or FIFO, which is written straight into at the end.  A signal
  // meanwhile undoes it all.
  std::vector<files::OutputFile> outputs(made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    const fs::path target = out / made[i].article->file_name;
    std::string fault;
    if (!outputs[i].Prepare(target, made[i].bytes, fault)) {
      outputs.clear();
      fail(text::Filled(_("%s: cannot write: %s"), {Shown(target), fault}));
      return report;
    }
    if (options.after_prepare) options.after_prepare(i + 1);
    if (watch.signal() != 0) break;
  }
  if (watch.signal() != 0) {
    outputs.clear();
    take_back_out();
    report.interrupted = watch.signal();
    return report;
  }

  // Then put in place: the renames first, all of them once begun, so that
  // OUT never holds old and new files mixed; then the files written
  // straight into, which may wait and which a signal stops.  Files whose
  // names differ from the new ones in case only would leave the reader two
  // candidates: they go once the new files are in place.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (!outputs[i].straight()) order.push_back(i);
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (outputs[i].straight()) order.push_back(i);
  }
  // The renames are recorded before the first, and the record goes after
  // the last, each file and folder flushed to the disk first.
  std::vector<Rename> renames;
  std::vector<fs::path> folders{out};
  for (const std::size_t i : order) {
    if (outputs[i].straight()) continue;
    renames.push_back({outputs[i].temporary(), outputs[i].target()});
    const fs::path folder = outputs[i].target().parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  if (!renames.empty()) {
    bool flushed = true;
    for (const Rename& rename : renames) flushed = FlushFile(rename.temporary) && flushed;
    for (const fs::path& folder : folders) flushed = FlushFolder(folder) && flushed;
    if (!flushed || !WriteBuildRecord(out, renames)) {
      const int failure = errno;
      outputs.clear();
      fail(text::Filled(_("%s: cannot write: %s"),
                        {Shown(out / kBuildRecord), SystemError(failure)}));
      return report;
    }
  }
  const auto forget_record = [&] {
    if (renames.empty()) return;
    for (const fs::path& folder : folders) FlushFolder(folder);
    ::unlink((out / kBuildRecord).c_str());
    FlushFolder(out);
  };
  if (options.after_rename) options.after_rename(0);
  for (std::size_t done = 0; done < order.size(); ++done) {
    const std::size_t i = order[done];
    const fs::path target = out / made[i].article->file_name;
    if (outputs[i].straight() && watch.signal() != 0) break;
    std::string fault;
    if (!outputs[i].Commit(fault, watch.flag())) {
      if (outputs[i].straight() && watch.signal() != 0) break;
      const bool renamed = !outputs[i].straight();
      outputs.clear();
      if (renamed) forget_record();
      report.errors.push_back(
          text::Filled(_("%s: cannot put in place: %s"), {Shown(target), fault}));
      if (done > 0) {
        report.out_state = text::Filled(
            _("%s: %s of %s article files were put in place before the failure, the others not"),
            {Shown(out), std::to_string(done), std::to_string(made.size())});
      } else {
        take_back_out();
      }
      return report;
    }
    ++report.files_made;
    RemoveCaseVariants(out, existing, made[i].article->file_name);
    if (options.after_rename) options.after_rename(report.files_made);
    if (done + 1 == renames.size()) forget_record();
  }
  if (watch.signal() != 0) {
    report.interrupted = watch.signal();
    if (report.files_made == made.size()) {
      report.out_state = HoldsAllNew(out, made.size());
    } else {
      report.out_state = text::Filled(
          _("%s: %s of %s article files were put in place, the others not"),
          {Shown(out), std::to_string(report.files_made), std::to_string(made.size())});
    }
  }
  return report;
}

}  // namespace

BuildReport BuildIssue(const fs::path& sources, const fs::path& out, const BuildOptions& options) {
  std::vector<const Article*> missing;
  std::size_t missing_at = 0;
  BuildReport report = Build(sources, out, options, missing, missing_at);
  // Said of OUT as the build left it.
  if (!missing.empty()) {
    report.warnings.insert(report.warnings.begin() + static_cast<std::ptrdiff_t>(missing_at),
                           MissingWarning(sources, out, missing));
  }
  return report;
}

std::string Heading(const Article& article, std::string_view title, std::string_view author) {
  constexpr std::size_t kInner = 70;
  std::string rule;
  for (std::size_t i = 0; i < kInner; ++i) rule += "═";
  const auto row = [&](std::string_view left, std::string_view right) {
    const std::size_t blanks = kInner - left.size() - right.size();
    return "║" + std::string(left) + std::string(blanks, ' ') + std::string(right) + "║\n";
  };
  std::string spaced;
  for (const char c : title) {
    if (!spaced.empty()) spaced += ' ';
    spaced += c;
  }
  const std::size_t before = (kInner - spaced.size()) / 2;
  const std::string empty = row("", "");
  return "╔" + rule + "╗\n" +
         row("  LUNA CIECA III", "sezione " + std::string(article.category) + "  ") + "╠" + rule +
         "╣\n" + empty + row(std::string(before, ' ') + spaced, "") + empty +
         row("", "di " + std::string(author) + "    ") + "╚" + rule + "╝\n";
}

NewReport NewSources(const fs::path& folder) {
  NewReport report;
  std::error_code error;
  bool made = false;
  if (!fs::exists(fs::symlink_status(folder, error))) {
    if (::mkdir(folder.c_str(), 0777) != 0) {
      report.errors.push_back(
          text::Filled(_("%s: cannot create the folder: %s"), {Shown(folder), SystemError(errno)}));
      return report;
    }
    made = true;
  }
  std::vector<std::string> names;
  try {
    names = ListFolder(folder);
  } catch (const ToolError& failure) {
    report.errors.push_back(failure.what());
    return report;
  }
  for (const Article& article : kArticles) {
    const std::string source = std::string(article.stem) + ".txt";
    for (const std::string& name : names) {
      if (SameIgnoringCase(name, source)) {
        report.errors.push_back(text::Filled(_("%s: is there already; new overwrites no file"),
                                             {Shown(folder / name)}));
      }
    }
  }
  if (!report.errors.empty()) return report;

  std::vector<fs::path> written;
  for (const Article& article : kArticles) {
    std::string text =
        Heading(article, article.hidden ? "ARTICOLO NASCOSTO" : article.title, "AUTORE") + "\n";
    for (const std::string& line : PlaceholderLines(article, PlaceholderLanguage::kUsers)) {
      text += line + "\n";
    }
    const fs::path path = folder / (std::string(article.stem) + ".txt");
    try {
      WriteWhole(path, text);
    } catch (const ToolError& failure) {
      for (const fs::path& done : written) ::unlink(done.c_str());
      if (made) ::rmdir(folder.c_str());
      report.errors.push_back(failure.what());
      return report;
    }
    written.push_back(path);
    ++report.files_made;
  }
  return report;
}

std::string OpenedName(const fs::path& folder, const std::vector<std::string>& names,
                       const Article& article) {
  std::vector<std::string> variants;
  for (const std::string& name : names) {
    if (SameIgnoringCase(name, article.file_name)) variants.push_back(name);
  }
  if (variants.empty()) return {};
  // The reader takes the exact name if it leads to something, otherwise
  // the first of the others in byte order that does: a dangling link is
  // passed over.  With none, the exact name (or the first) is the one.
  const auto leads_somewhere = [&](const std::string& name) {
    struct stat info {};
    return ::stat((folder / name).c_str(), &info) == 0;
  };
  std::string opened = variants.front();
  if (std::find(variants.begin(), variants.end(), article.file_name) != variants.end()) {
    opened = article.file_name;
  }
  if (!leads_somewhere(opened) || opened != article.file_name) {
    for (const std::string& name : variants) {
      if (leads_somewhere(name)) {
        opened = name;
        break;
      }
    }
  }
  return opened;
}

std::vector<std::string> CheckIssue(const fs::path& folder) {
  const std::vector<std::string> names = ListFolder(folder);
  std::vector<std::string> lines;
  // A build stopped while it put its files in place: the folder may hold
  // files of two builds, and says which are still the older one's.
  if (std::vector<Rename> renames; ReadBuildRecord(folder, renames)) {
    std::vector<std::string> old;
    for (const Rename& rename : renames) {
      if (StillWaiting(rename)) old.push_back(files::ShownName(rename.target.filename().native()));
    }
    const std::string record = Shown(folder / kBuildRecord);
    if (old.empty()) {
      lines.push_back(text::Filled(_("%s:0: a build was stopped while it put its article files in "
                                     "place; all of them are the new build's; build again to "
                                     "finish it"),
                                   {record}));
    } else {
      lines.push_back(text::Filled(
          old.size() == 1 ? _("%s:0: a build was stopped while it put its article files in place; "
                              "%s is still the build before's, the others the new one's; build "
                              "again to finish it")
                          : _("%s:0: a build was stopped while it put its article files in place; "
                              "%s are still the build before's, the others the new one's; build "
                              "again to finish it"),
          {record, Listed(old)}));
    }
  }
  for (const Article& article : kArticles) {
    std::vector<std::string> variants;
    for (const std::string& name : names) {
      if (SameIgnoringCase(name, article.file_name)) variants.push_back(name);
    }
    if (variants.empty()) {
      lines.push_back(text::Filled(_("%s:0: missing (no file of that name in any case)"),
                                   {Shown(folder / article.file_name)}));
      continue;
    }
    const std::string opened = OpenedName(folder, names, article);
    const fs::path path = folder / opened;
    for (const std::string& name : variants) {
      if (name == opened) continue;
      lines.push_back(text::Filled(_("%s:0: differs from %s only in case; the reader opens %s"),
                                   {Shown(folder / name), opened, opened}));
    }
    FilePrefix file;
    try {
      file = ReadFilePrefix(path, kTextLimit);
    } catch (const ToolError& failure) {
      // The message starts with the path; the line number goes after it.
      std::string message = failure.what();
      message.insert(Shown(path).size(), ":0");
      lines.push_back(message);
      continue;
    }
    const CheckResult result = CheckArticle(file.bytes, file.size, article.hidden);
    for (const Problem& problem : result.problems) {
      lines.push_back(Shown(path) + ":" + std::to_string(problem.line) + ": " + problem.message);
    }
    for (const auto& [line, what] : PlaceholdersLeft(ShowText(file.bytes, article.hidden).utf8)) {
      lines.push_back(Shown(path) + ":" + std::to_string(line) + ": " + what);
    }
    if (result.problem_count > result.problems.size()) {
      lines.push_back(text::Filled(
          _("%s:0: %s more problems not shown"),
          {Shown(path), std::to_string(result.problem_count - result.problems.size())}));
    }
  }
  return lines;
}

}  // namespace issue
