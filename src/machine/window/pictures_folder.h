// Where the window's screenshots go: the user's pictures folder.
#pragma once

#include <filesystem>
#include <string>

// The pictures folder as the XDG user directories name it: XDG_PICTURES_DIR
// in `config_home`/user-dirs.dirs ("$HOME/..." or an absolute path), else
// the environment variable XDG_PICTURES_DIR (`pictures_variable`), when the
// folder exists; else `home`.  `config_home` empty means `home`/.config.
// A user-dirs.dirs that is there but is no regular file (a FIFO, a folder)
// or cannot be read is passed over, never waited for, and said in
// `problem`, when given, as one line naming it.
std::filesystem::path PicturesFolder(const std::filesystem::path& home,
                                     const std::filesystem::path& config_home,
                                     const char* pictures_variable, std::string* problem = nullptr);

// The same for the running process, from HOME, XDG_CONFIG_HOME and
// XDG_PICTURES_DIR (HOME unset: the password database's home folder).
std::filesystem::path UserPicturesFolder(std::string* problem = nullptr);
