// Which folder the reader reads its issue from.
#include "program/reading_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "files/quoted_name.h"
#include "text/ascii_case.h"
#include "text/messages.h"

namespace {

// Compares the whole name with each table entry, so "f11.LC" counts and "F11.lc.bak" does not.
bool IsArticleFileName(const char* name) {
  for (const char* article : kArticleFileNames) {
    if (SameIgnoringCase(name, article)) return true;
  }
  return false;
}

bool IsFolder(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows links, so a link to a folder passes, while a dangling link or an unreachable path
  // gives false like a missing one.
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool HoldsArticleFiles(const std::filesystem::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    // The name is tested first, so that stat runs only for entries that could count.
    if (!IsArticleFileName(entry->d_name)) continue;
    // The reader opens regular files only.
    struct stat info {};
    // readdir gives bare names, so the folder must be put in front, or stat would look in the
    // current folder. A folder or a dangling link named F11.lc fails here and the search goes on.
    if (::stat((folder / entry->d_name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      found = true;
      // Leaves the loop instead of returning, so that closedir below still runs.
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // With the error_code argument a failed read_symlink does not throw. The empty path returned
  // then makes InstalledPlaces leave out the place beside the program.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path();
}

std::vector<std::filesystem::path> InstalledPlaces(const std::filesystem::path& program_folder,
                                                   const std::filesystem::path& beside_program,
                                                   const std::filesystem::path& installed) {
  std::vector<std::filesystem::path> places;
  if (!program_folder.empty() && !beside_program.empty()) {
    // Works on the text alone, without touching the disk: "/opt/lc/bin" and "../share/issue" give
    // "/opt/lc/share/issue".
    places.push_back((program_folder / beside_program).lexically_normal());
  }
  if (!installed.empty()) places.push_back(installed);
  return places;
}

std::filesystem::path FindSampleIssue(const std::filesystem::path& program_folder,
                                      const std::filesystem::path& beside_program,
                                      const std::filesystem::path& installed) {
  return FindInstalledFolder(program_folder, beside_program, installed);
}

std::filesystem::path FindInstalledFolder(const std::filesystem::path& program_folder,
                                          const std::filesystem::path& beside_program,
                                          const std::filesystem::path& installed) {
  for (const std::filesystem::path& place :
       InstalledPlaces(program_folder, beside_program, installed)) {
    // The order of the places decides: the installed place is reached only when the one beside the
    // program is no folder.
    if (IsFolder(place)) return place;
  }
  return {};
}

ReadingFolder ChooseReadingFolder(const std::filesystem::path& current,
                                  const std::filesystem::path& sample) {
  if (HoldsArticleFiles(current)) return {current, FolderChoice::kCurrent};
  // The sample is not examined here; an empty path is the sign that there is none, as
  // FindSampleIssue returns it.
  if (!sample.empty()) return {sample, FolderChoice::kSample};
  return {current, FolderChoice::kCurrentAnyway};
}

std::string CheckIssueFolder(const char* folder) {
  const std::string name = files::ShownName(folder);
  struct stat info {};
  if (::stat(folder, &info) != 0) {
    // ENOTDIR means that an earlier part of the path is a file, as in "notes.txt/issue", so the
    // folder is just as absent as with ENOENT.
    if (errno == ENOENT || errno == ENOTDIR) return text::Filled(_("%s: no such folder"), {name});
    return name + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) return text::Filled(_("%s: not a folder"), {name});
  // The reader looks a name up and opens the file: it must be able to list
  // and to enter the folder.
  if (::access(folder, R_OK | X_OK) != 0) return name + ": " + std::strerror(errno);
  return {};
}

std::string DescribeReadingFolder(const ReadingFolder& folder) {
  const std::string path = files::ShownName(folder.path.native());
  switch (folder.choice) {
    // ChooseReadingFolder does not give this choice; whoever takes the folder from the command
    // line sets it.
    case FolderChoice::kOperand:
      return text::Filled(_("reads %s, the folder named."), {path});
    case FolderChoice::kCurrent:
      return text::Filled(_("reads the current folder, %s, which holds article files."), {path});
    case FolderChoice::kSample:
      return text::Filled(_("reads the sample issue in %s, as the current folder holds no article "
                            "files."),
                          {path});
    case FolderChoice::kCurrentAnyway:
      return text::Filled(_("reads the current folder, %s, although it holds no article files: "
                            "no sample issue is installed."),
                          {path});
  }
  // Reached only by a value outside the enumerators. Without a default case a compiler can still
  // warn when a new choice is not handled above.
  return {};
}
