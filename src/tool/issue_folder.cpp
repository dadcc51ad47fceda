#include "tool/issue_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "tool/issue_text.h"

namespace fs = std::filesystem;

namespace issue {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string SystemError(int error) { return std::strerror(error); }

// Sources larger than this cannot hold an article: every character takes at
// least one byte of the article and at most four of the source.
constexpr std::uintmax_t kMaxSourceSize = 4 * kTextLimit + 3;

// A source name, F and two digits and .txt, gives the stem of an article.
bool SourceStem(std::string_view name, std::string& stem) {
  if (name.size() != 7 || Lower(name[0]) != 'f' || !SameIgnoringCase(name.substr(3), ".txt")) {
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
      const int error = errno;
      ::close(fd);
      throw ToolError(path.string() + ": cannot write: " + SystemError(error));
    }
    done += static_cast<std::size_t>(written);
  }
  if (::close(fd) != 0) throw ToolError(path.string() + ": cannot write: " + SystemError(errno));
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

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

BuildReport BuildIssue(const fs::path& sources, const fs::path& out) {
  BuildReport report;

  // The sources present, by article.
  std::map<std::string, std::vector<std::string>> found;
  for (const std::string& name : ListFolder(sources)) {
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
    } catch (const ToolError& error) {
      report.errors.push_back(error.what());
      continue;
    }
    if (text.size > kMaxSourceSize) {
      report.errors.push_back(source.string() + ": " + Grouped(text.size) +
                              " bytes, too long for an article of at most " + Grouped(kTextLimit) +
                              " bytes");
      continue;
    }
    Conversion conversion = ConvertSource(text.bytes);
    for (const Problem& error : conversion.errors) {
      report.errors.push_back(source.string() + ":" + std::to_string(error.line) + ":" +
                              std::to_string(error.column) + ": " + error.message);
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

  std::error_code error;
  if (!fs::exists(out, error)) {
    if (!fs::create_directory(out, error)) {
      report.errors.push_back(out.string() + ": cannot create the folder: " + error.message());
      return report;
    }
  } else if (!fs::is_directory(out, error)) {
    report.errors.push_back(out.string() + ": is not a folder");
    return report;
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
  if (!report.errors.empty()) return report;

  // Temporary files inside OUT, renamed into place once all are written.
  std::vector<fs::path> temporaries;
  const auto remove_temporaries = [&] {
    for (const fs::path& path : temporaries) fs::remove(path, error);
  };
  try {
    for (const Made& file : made) {
      temporaries.push_back(out / ("." + std::string(file.article->file_name) + "." +
                                   std::to_string(::getpid()) + ".tmp"));
      WriteWhole(temporaries.back(), file.bytes);
    }
  } catch (const ToolError& failure) {
    remove_temporaries();
    report.errors.push_back(failure.what());
    return report;
  }

  // Files whose names differ from the new ones in case only would leave the
  // reader two candidates: they go once the new files are in place.
  std::vector<std::string> existing;
  try {
    existing = ListFolder(out);
  } catch (const ToolError& failure) {
    remove_temporaries();
    report.errors.push_back(failure.what());
    return report;
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    const fs::path target = out / made[i].article->file_name;
    if (::rename(temporaries[i].c_str(), target.c_str()) != 0) {
      const int failure = errno;
      for (std::size_t j = i; j < made.size(); ++j) fs::remove(temporaries[j], error);
      report.errors.push_back(target.string() + ": cannot put in place: " + SystemError(failure) +
                              (i > 0 ? " (the files before it were replaced)" : ""));
      report.out_changed = i > 0;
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
