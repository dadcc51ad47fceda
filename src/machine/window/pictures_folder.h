// Where the window's screenshots go: the user's pictures folder.
#pragma once

#include <filesystem>

// The pictures folder as the XDG user directories name it: XDG_PICTURES_DIR
// in `config_home`/user-dirs.dirs ("$HOME/..." or an absolute path), else
// the environment variable XDG_PICTURES_DIR (`pictures_variable`), when the
// folder exists; else `home`.  `config_home` empty means `home`/.config.
std::filesystem::path PicturesFolder(const std::filesystem::path& home,
                                     const std::filesystem::path& config_home,
                                     const char* pictures_variable);

// The same for the running process, from HOME, XDG_CONFIG_HOME and
// XDG_PICTURES_DIR (HOME unset: the password database's home folder).
std::filesystem::path UserPicturesFolder();
