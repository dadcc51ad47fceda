#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/messages.h"

namespace files {

std::string_view KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "folder";
  if (S_ISFIFO(mode)) return "FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
  if (S_ISSOCK(mode)) return "socket";
  // Not reached from ReadInputFile, whose open follows links.
  if (S_ISLNK(mode)) return "symbolic link";
  return "file";
}

namespace {

// Why a file of `mode` is not read, whole, so that a translation can say
// it as its language needs.
const char* NotAFile(mode_t mode) {
  if (S_ISDIR(mode)) return _("is a folder, not a file");
  if (S_ISFIFO(mode)) return _("is a FIFO, not a file");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return _("is a device, not a file");
  if (S_ISSOCK(mode)) return _("is a socket, not a file");
  return _("is not a regular file");
}

// `pattern` (translated) with the system's words for `error`, taken after
// the translation so that they come in the same language.
std::string WithError(const char* pattern, int error) {
  return text::Filled(pattern, {std::strerror(error)});
}

}  // namespace

bool ReadInputFile(const std::filesystem::path& path, std::size_t limit, InputBytes& out,
                   std::string& fault) {
  // Without blocking: the open of a FIFO returns at once, and a device that
  // waits (a terminal, a tape) does not wait here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    fault = WithError(_("cannot open: %s"), error);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    fault = WithError(_("cannot read: %s"), error);
    ::close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    fault = NotAFile(info.st_mode);
    ::close(fd);
    return false;
  }
  out.size = static_cast<std::uintmax_t>(info.st_size);
  out.bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(out.size, limit)));
  std::size_t done = 0;
  while (done < out.bytes.size()) {
    const ssize_t got = ::read(fd, out.bytes.data() + done, out.bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      fault = WithError(_("cannot read: %s"), error);
      ::close(fd);
      return false;
    }
    if (got == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  out.bytes.resize(done);
  return true;
}

}  // namespace files
