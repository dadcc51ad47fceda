#include "machine/window/pictures_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace {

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
    if (!rest.empty() && rest.front() != '/') return {};
    return home.string() + rest;
  }
  if (value.empty() || value.front() != '/') return {};
  return value;
}

}  // namespace

std::filesystem::path PicturesFolder(const std::filesystem::path& home,
                                     const std::filesystem::path& config_home,
                                     const char* pictures_variable) {
  const std::filesystem::path config = config_home.empty() ? home / ".config" : config_home;
  std::ifstream dirs(config / "user-dirs.dirs");
  std::string line;
  std::filesystem::path named;
  while (std::getline(dirs, line)) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    named = FolderOfValue(line.substr(start + kKey.size()), home);
  }
  if (IsFolder(named)) return named;
  if (pictures_variable != nullptr && pictures_variable[0] == '/' && IsFolder(pictures_variable)) {
    return pictures_variable;
  }
  return home;
}

std::filesystem::path UserPicturesFolder() {
  std::filesystem::path home;
  if (const char* value = std::getenv("HOME"); value != nullptr && value[0] != '\0') {
    home = value;
  } else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
    home = entry->pw_dir;
  }
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return PicturesFolder(home, config != nullptr && config[0] == '/' ? config : "",
                        std::getenv("XDG_PICTURES_DIR"));
}
