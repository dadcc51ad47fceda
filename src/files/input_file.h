// Files the programs read: fonts, the articles' sources, the user's folder
// settings.
//
// A name may lead to anything: a FIFO whose open waits for a writer that
// never comes, a device that never ends, a folder.  A file is opened
// without blocking and read only when it is a regular file (after any
// links); anything else is refused, saying what it is.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace files {

// What a file of mode `mode` is, for messages: "folder", "FIFO", "device",
// "socket", "symbolic link" or "file".
std::string_view KindOfFile(mode_t mode);

// The first bytes of a regular file and its whole size.
struct InputBytes {
  std::string bytes;
  std::uintmax_t size = 0;
};

// Reads at most `limit` bytes of the regular file `path` (following links)
// into `out`.  False, with `fault` set to a phrase that goes after the
// file's name, when it cannot be opened ("cannot open: No such file or
// directory"), is no regular file ("is a folder, not a file", "is a FIFO,
// not a file") or cannot be read ("cannot read: Input/output error").
bool ReadInputFile(const std::filesystem::path& path, std::size_t limit, InputBytes& out,
                   std::string& fault);

}  // namespace files
