#include "tool/issue_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "machine/ascii_case.h"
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
  if (fd < 0) throw ToolError(path.string() + ": cannot create: " + SystemError(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written == 0 ? ENOSPC : errno;
      ::close(fd);
      ::unlink(path.c_str());
      throw ToolError(path.string() + ": cannot write: " + SystemError(error));
    }
    done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    throw ToolError(path.string() + ": cannot write: " + SystemError(error));
  }
}

}  // namespace

bool IsHiddenArticle(const fs::path& path) {
  return SameIgnoringCase(path.filename().string(), kArticles[std::size(kArticles) - 1].file_name);
}

FilePrefix ReadFilePrefix(const fs::path& path, std::size_t limit) {
  const std::string name = path.string();
  // Non-blocking, so that a FIFO of that name does not hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ToolError(name + ": cannot open: " + SystemError(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throw ToolError(name + ": cannot read: " + SystemError(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    throw ToolError(
        name + (S_ISDIR(info.st_mode) ? ": is a folder, not a file" : ": is not a regular file"));
  }
  FilePrefix prefix;
  prefix.size = static_cast<std::uintmax_t>(info.st_size);
  prefix.bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(prefix.size, limit)));
  std::size_t done = 0;
  while (done < prefix.bytes.size()) {
    const ssize_t got = ::read(fd, prefix.bytes.data() + done, prefix.bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      throw ToolError(name + ": cannot read: " + SystemError(error));
    }
    if (got == 0) break;  // the file shrank while being read
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  prefix.bytes.resize(done);
  return prefix;
}

std::vector<std::string> ListFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    if (error || !fs::exists(folder, error)) {
      throw ToolError(folder.string() + ": no such folder");
    }
    throw ToolError(folder.string() + ": is not a folder");
  }
  std::vector<std::string> names;
  fs::directory_iterator it(folder, error);
  if (error) throw ToolError(folder.string() + ": cannot list: " + error.message());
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

// Holds back the signals that end a process by default while it lives; a
// signal that came meanwhile is delivered when it goes.
class DeferredSignals {
 public:
  DeferredSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                             SIGXCPU, SIGVTALRM, SIGPROF}) {
      sigaddset(&held, signal);
    }
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;
  ~DeferredSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

std::string Counted(std::size_t count, const char* one, const char* many) {
  return Grouped(count) + " " + (count == 1 ? one : many);
}

// One warning for each adaptation that changed a source.
void ReportChanges(const fs::path& source, const Conversion& conversion,
                   std::vector<std::string>& warnings) {
  const auto report = [&](const Change& change, const char* one, const char* many) {
    if (change.count == 0) return;
    std::string text = source.string() + ": " + Counted(change.count, one, many) + ", first at " +
                       std::to_string(change.line) + ":" + std::to_string(change.column);
    if (!change.first.empty()) text += " (" + change.first + ")";
    warnings.push_back(text);
  };
  report(conversion.tabs_expanded, "tab expanded", "tabs expanded");
  report(conversion.transliterated, "character transliterated", "characters transliterated");
  report(conversion.lines_wrapped, "line wrapped", "lines wrapped");
}

// Takes OUT for this build: makes it when it is not there, then locks the
// folder itself.  A build that finds it locked says so and waits.  A folder
// that another build removed while this one waited is made anew.
bool HoldOut(const fs::path& out, const BuildOptions& options, Descriptor& held, bool& made,
             BuildReport& report) {
  made = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat info {};
    if (::stat(out.c_str(), &info) != 0) {
      if (errno != ENOENT) {
        report.errors.push_back(out.string() + ": cannot use the folder: " + SystemError(errno));
        return false;
      }
      if (::mkdir(out.c_str(), 0777) != 0) {
        if (errno == EEXIST) continue;
        report.errors.push_back(out.string() + ": cannot create the folder: " + SystemError(errno));
        return false;
      }
      made = true;
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      report.errors.push_back(out.string() + ": is not a folder");
      return false;
    }
    Descriptor folder;
    folder.fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
      report.errors.push_back(out.string() + ": cannot open the folder: " + SystemError(errno));
      return false;
    }
    if (::flock(folder.fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) {
        report.errors.push_back(out.string() + ": cannot lock the folder: " + SystemError(errno));
        return false;
      }
      if (options.notice) {
        options.notice(out.string() + ": another build is writing there; waiting for it to end");
      }
      while (::flock(folder.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
          report.errors.push_back(out.string() + ": cannot lock the folder: " + SystemError(errno));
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
  report.errors.push_back(out.string() + ": the folder keeps being replaced; no build was made");
  return false;
}

}  // namespace

bool IsBuildTemporary(std::string_view name) {
  // .F11.lc.PID.tmp
  for (const Article& article : kArticles) {
    // Compared piece by piece: g++ 12 at -O3 takes a string built as
    // "." + name + "." for an overlapping copy and warns.
    const std::string_view file_name = article.file_name;
    const std::size_t head = file_name.size() + 2;
    if (name.size() <= head + 4 || name.front() != '.' ||
        name.substr(1, file_name.size()) != file_name || name[head - 1] != '.' ||
        name.substr(name.size() - 4) != ".tmp") {
      continue;
    }
    const std::string_view digits = name.substr(head, name.size() - head - 4);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  return false;
}

BuildReport BuildIssue(const fs::path& sources, const fs::path& out, const BuildOptions& options) {
  BuildReport report;
  std::error_code error;
  const bool out_existed = fs::exists(fs::symlink_status(out, error));
  report.out_state = out.string() + (out_existed ? " is unchanged" : " was not made");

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
      report.warnings.push_back((sources / name).string() + ": no menu item opens " + stem +
                                "; skipped");
      continue;
    }
    found[stem].push_back(name);
  }
  std::string missing;
  for (const Article& article : kArticles) {
    if (found.count(article.stem) == 0)
      missing += std::string(missing.empty() ? "" : " ") + article.stem;
  }
  if (!missing.empty()) {
    report.warnings.push_back(sources.string() + ": no source for " + missing +
                              "; the issue will lack their files");
  }

  // Every article converted in memory first: nothing is written unless all
  // of them are right.
  struct Made {
    const Article* article;
    std::string bytes;
  };
  std::vector<Made> made;
  for (const Article& article : kArticles) {
    const auto names = found.find(article.stem);
    if (names == found.end()) continue;
    const fs::path source = sources / names->second.front();
    if (names->second.size() > 1) {
      report.errors.push_back(source.string() + ": " + names->second[1] +
                              " is a source of the same article; keep one of them");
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
      report.errors.push_back(source.string() + ": " + Grouped(text.size) +
                              " bytes, too long for an article of at most " + Grouped(kTextLimit) +
                              " bytes");
      continue;
    }
    Conversion conversion = ConvertSource(text.bytes, options.adapting);
    ReportChanges(source, conversion, report.warnings);
    for (const Problem& problem : conversion.errors) {
      report.errors.push_back(source.string() + ":" + std::to_string(problem.line) + ":" +
                              std::to_string(problem.column) + ": " + problem.message);
    }
    if (conversion.error_count > conversion.errors.size()) {
      report.errors.push_back(source.string() + ": " +
                              std::to_string(conversion.error_count - conversion.errors.size()) +
                              " more errors not shown");
    }
    if (conversion.error_count > 0) continue;
    if (article.hidden) Scramble(conversion.bytes);
    made.push_back({&article, std::move(conversion.bytes)});
  }
  if (!report.errors.empty()) return report;

  Descriptor held;
  bool out_made = false;
  if (!HoldOut(out, options, held, out_made, report)) return report;
  // From here OUT is this build's alone.  A failure before anything is put
  // in place takes back a folder this build made.
  const auto take_back_out = [&] {
    if (!out_made) return;
    report.out_state =
        out.string() +
        (::rmdir(out.c_str()) == 0 ? " was not made" : " was made, and holds no article file");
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
  std::size_t stale = 0;
  for (const std::string& name : existing) {
    if (IsBuildTemporary(name) && ::unlink((out / name).c_str()) == 0) ++stale;
  }
  if (stale > 0) {
    report.warnings.push_back(out.string() + ": removed " +
                              Counted(stale, "temporary file", "temporary files") +
                              " that a build which was stopped left there");
    report.out_state = out.string() + " holds the same article files as before";
  }

  // A folder where an article file belongs cannot be replaced by it: that
  // is found before anything is written.
  for (const Made& file : made) {
    const fs::path target = out / file.article->file_name;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      report.errors.push_back(target.string() + ": is a folder; the article file cannot take " +
                              "its place");
    }
  }
  if (!report.errors.empty()) {
    take_back_out();
    return report;
  }

  // A signal that would end the tool (Ctrl+C, a hang-up, kill) takes effect
  // once the files are written and in place, so that it leaves neither
  // temporary files nor a folder of old and new files mixed.
  const DeferredSignals deferred;

  // Temporary files inside OUT, renamed into place once all are written.
  std::vector<fs::path> temporaries;
  const auto remove_temporaries = [&] {
    for (const fs::path& path : temporaries) ::unlink(path.c_str());
  };
  try {
    for (const Made& file : made) {
      temporaries.push_back(out / ("." + std::string(file.article->file_name) + "." +
                                   std::to_string(::getpid()) + ".tmp"));
      WriteWhole(temporaries.back(), file.bytes);
    }
  } catch (const ToolError& failure) {
    remove_temporaries();
    fail(failure.what());
    return report;
  }

  // Files whose names differ from the new ones in case only would leave the
  // reader two candidates: they go once the new files are in place.
  for (std::size_t i = 0; i < made.size(); ++i) {
    const fs::path target = out / made[i].article->file_name;
    if (::rename(temporaries[i].c_str(), target.c_str()) != 0) {
      const int failure = errno;
      for (std::size_t j = i; j < made.size(); ++j) ::unlink(temporaries[j].c_str());
      report.errors.push_back(target.string() + ": cannot put in place: " + SystemError(failure));
      if (i > 0) {
        report.out_state = out.string() + ": " + std::to_string(i) + " of " +
                           std::to_string(made.size()) +
                           " article files were replaced before the failure, the others not";
      } else {
        take_back_out();
      }
      return report;
    }
    ++report.files_made;
    for (const std::string& name : existing) {
      if (name == made[i].article->file_name ||
          !SameIgnoringCase(name, made[i].article->file_name)) {
        continue;
      }
      const fs::path variant = out / name;
      if (fs::exists(variant, error) && !fs::equivalent(variant, target, error)) {
        fs::remove(variant, error);
      }
    }
    if (options.after_rename) options.after_rename(report.files_made);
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
      report.errors.push_back(folder.string() +
                              ": cannot create the folder: " + SystemError(errno));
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
        report.errors.push_back((folder / name).string() +
                                ": is there already; new overwrites no file");
      }
    }
  }
  if (!report.errors.empty()) return report;

  std::vector<fs::path> written;
  for (const Article& article : kArticles) {
    std::string text;
    if (article.hidden) {
      text = Heading(article, "ARTICOLO NASCOSTO", "AUTORE") +
             "\n"
             "Write the hidden article here, in lines of at most 77 characters. The\n"
             "reader shows it to whoever types the code and wins the memory game; its\n"
             "title, in the box above, is yours to choose.\n";
    } else {
      text = Heading(article, article.title, "AUTORE") + "\n" + "Write here the article for \"" +
             article.title + "\" (" + article.category +
             "),\n"
             "in lines of at most 77 characters. The titles of the menus belong to the\n"
             "reader and are fixed: only the text is yours.\n";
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

std::vector<std::string> CheckIssue(const fs::path& folder) {
  const std::vector<std::string> names = ListFolder(folder);
  std::vector<std::string> lines;
  for (const Article& article : kArticles) {
    std::vector<std::string> variants;
    for (const std::string& name : names) {
      if (SameIgnoringCase(name, article.file_name)) variants.push_back(name);
    }
    if (variants.empty()) {
      lines.push_back((folder / article.file_name).string() + ":0: missing (no file of that " +
                      "name in any case)");
      continue;
    }
    // The reader takes the exact name if it leads to something, otherwise
    // the first of the others in byte order that does: a dangling link is
    // passed over.  With none, the exact name (or the first) is reported.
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
    const fs::path path = folder / opened;
    for (const std::string& name : variants) {
      if (name == opened) continue;
      lines.push_back((folder / name).string() + ":0: differs from " + opened +
                      " only in case; the reader opens " + opened);
    }
    FilePrefix file;
    try {
      file = ReadFilePrefix(path, kTextLimit);
    } catch (const ToolError& failure) {
      // The message starts with the path; the line number goes after it.
      std::string message = failure.what();
      message.insert(path.string().size(), ":0");
      lines.push_back(message);
      continue;
    }
    const CheckResult result = CheckArticle(file.bytes, file.size, article.hidden);
    for (const Problem& problem : result.problems) {
      lines.push_back(path.string() + ":" + std::to_string(problem.line) + ": " + problem.message);
    }
    if (result.problem_count > result.problems.size()) {
      lines.push_back(path.string() +
                      ":0: " + std::to_string(result.problem_count - result.problems.size()) +
                      " more problems not shown");
    }
  }
  return lines;
}

}  // namespace issue
