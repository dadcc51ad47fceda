/*
 * Picks the folder by trying candidates in turn, the configured one before the environment's, with
 * the home folder as the last resort. UserPicturesFolder collects the process's settings and hands
 * them to PicturesFolder, which turns the configured value into a path through FolderOfValue. An
 * empty path stands for no candidate, and IsFolder refuses it, so an unusable value falls through
 * to the next choice.
 */
#include "machine/window/pictures_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "files/input_file.h"
#include "files/quoted_name.h"
#include "text/messages.h"

namespace {

// The file is a few lines; more than this is no such file.
constexpr std::size_t kMaxDirsFileBytes = 64 * 1024;

// The error_code overload does not throw, so a missing or unreachable path is simply false.
bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The folder a value of user-dirs.dirs names: "$HOME/rest" or "/absolute",
// in double quotes; empty for anything else.
std::filesystem::path FolderOfValue(std::string value, const std::filesystem::path& home) {
  if (value.size() < 2 || value.front() != '"') return {};
  const std::size_t end = value.find('"', 1);
  if (end == std::string::npos) return {};
  value = value.substr(1, end - 1);
  constexpr std::string_view kHome = "$HOME";
  if (value.compare(0, kHome.size(), kHome) == 0) {
    const std::string rest = value.substr(kHome.size());
    // Refuses a longer name that merely starts alike: "$HOMEWORK/a" leaves "WORK/a". "$HOME" alone
    // leaves nothing and gives the home folder itself.
    if (!rest.empty() && rest.front() != '/') return {};
    // Joined as strings: with operator/ the leading slash of `rest` would replace `home`.
    return home.string() + rest;
  }
  if (value.empty() || value.front() != '/') return {};
  return value;
}

}  // namespace

std::filesystem::path PicturesFolder(const std::filesystem::path& home,
                                     const std::filesystem::path& config_home,
                                     const char* pictures_variable, std::string* problem) {
  const std::filesystem::path config = config_home.empty() ? home / ".config" : config_home;
  const std::filesystem::path dirs_file = config / "user-dirs.dirs";
  files::InputBytes file;
  std::string fault;
  if (!files::ReadInputFile(dirs_file, kMaxDirsFileBytes, file, fault)) {
    struct stat info {};
    // A missing file stays silent; lstat does not follow links, so a dangling one still counts as
    // there.
    const bool there = ::lstat(dirs_file.c_str(), &info) == 0;
    if (there && problem != nullptr) {
      // Found when F12 saves a picture, while the reader runs.
      *problem = text::Filled(text::OnScreen("%s: %s; passed over"),
                              {files::ShownName(dirs_file.native()), fault});
    }
  }
  std::istringstream dirs(file.bytes);
  std::string line;
  std::filesystem::path named;
  while (std::getline(dirs, line)) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    // The last matching line wins, even when its value is unusable and empties `named` again.
    named = FolderOfValue(line.substr(start + kKey.size()), home);
  }
  if (IsFolder(named)) return named;
  if (pictures_variable != nullptr && pictures_variable[0] == '/' && IsFolder(pictures_variable)) {
    return pictures_variable;
  }
  return home;
}

std::filesystem::path UserPicturesFolder(std::string* problem) {
  std::filesystem::path home;
  if (const char* value = std::getenv("HOME"); value != nullptr && value[0] != '\0') {
    home = value;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
    home = entry->pw_dir;
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME counts as unset: the empty string selects .config under `home`.
  return PicturesFolder(home, config != nullptr && config[0] == '/' ? config : "",
                        std::getenv("XDG_PICTURES_DIR"), problem);
}
