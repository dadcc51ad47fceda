#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "files/quoted_name.h"
#include "text/messages.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// The file system of /proc, whose links (/proc/self/fd/1) lead to open
// files rather than to names.
constexpr long kProcSuperMagic = 0x9FA0;
// Links followed at most, as the kernel does.
constexpr int kMaxLinks = 40;

std::string SystemFault(int error) { return std::strerror(error); }

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

bool OnProc(const fs::path& folder) {
  struct statfs info {};
  return ::statfs(folder.c_str(), &info) == 0 && static_cast<long>(info.f_type) == kProcSuperMagic;
}

// Whether an open or a write interrupted by a signal should give up.
bool GivesUp(const volatile std::sig_atomic_t* stop) { return stop != nullptr && *stop != 0; }

// A new temporary file in `folder` for a file named `name`, open for
// writing; its path goes to `temporary`.  -1 with errno set on failure.
int CreateTemporary(const fs::path& folder, const std::string& name, fs::path& temporary) {
  const std::string pid = std::to_string(::getpid());
  long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = 255;
  bool cut_short = false;  // the folder took fewer bytes than it said
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Built by appending: g++ 12's optimiser takes "." + pid + ... for an
    // overlapping copy and warns (-Wrestrict), although it is sound.
    std::string tail(1, '.');
    tail += pid;
    if (attempt != 0) {
      tail += '-';
      tail += std::to_string(attempt);
    }
    tail += ".tmp";
    // The name cut so that the whole fits.
    std::size_t room = static_cast<std::size_t>(longest) > tail.size() + 1
                           ? static_cast<std::size_t>(longest) - tail.size() - 1
                           : 0;
    if (cut_short) room = std::min<std::size_t>(room, 8);
    std::string temporary_name(1, '.');
    temporary_name.append(name, 0, room);
    temporary_name += tail;
    temporary = folder / temporary_name;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno == ENAMETOOLONG && !cut_short) {
      cut_short = true;
      continue;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Writes `bytes` to a new temporary file beside the file `name` in
// `folder`; with `existing`, gives it that file's mode and owner.  False
// with `fault` set, leaving nothing behind.  A folder that takes no new
// file is named as the fault: the file itself may well be writable, but
// it is written whole beside its name first.
bool WriteTemporary(const fs::path& folder, const std::string& name, std::string_view bytes,
                    const struct stat* existing, fs::path& temporary, std::string& fault) {
  const int fd = CreateTemporary(folder, name, temporary);
  if (fd < 0) {
    const int error = errno;
    fault = SystemFault(error);
    if (error == EACCES || error == EPERM || error == EROFS) {
      // Also for F12 in the window, while the reader runs.
      fault = text::Filled(text::OnScreen("its folder %s takes no new file (%s), and the file is "
                                          "written whole beside its name first"),
                           {QuotedName(folder.string()), fault});
    }
    return false;
  }
  bool ok = WriteAll(fd, bytes, nullptr);
  int error = errno;
  if (ok && existing != nullptr) {
    // The owner first: a change of owner clears the set-ID bits that the
    // mode then sets.  Where the process may not give the file away, it
    // keeps at least the group it may, and the mode.
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    }
    if (::fchmod(fd, existing->st_mode & 07777) != 0) ok = false, error = errno;
  }
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (!ok) {
    ::unlink(temporary.c_str());
    temporary.clear();
    fault = SystemFault(error);
  }
  return ok;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, const volatile std::sig_atomic_t* stop) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR && !GivesUp(stop)) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    bytes_ = std::move(other.bytes_);
    prepared_ = other.prepared_;
    straight_ = other.straight_;
    standard_output_ = other.standard_output_;
    other.prepared_ = false;
    other.temporary_.clear();
  }
  return *this;
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Prepare(const fs::path& path, std::string_view bytes, std::string& fault) {
  Abandon();
  straight_ = standard_output_ = false;
  const auto keep_for_commit = [&](const fs::path& target) {
    target_ = target;
    straight_ = true;
    bytes_.assign(bytes.data(), bytes.size());
    prepared_ = true;
    return true;
  };
  if (path == "-") {
    standard_output_ = true;
    return keep_for_commit(path);
  }
  fs::path name = path;
  for (int links = 0;; ++links) {
    struct stat info {};
    const bool exists = ::lstat(name.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
      fault = SystemFault(errno);
      return false;
    }
    if (exists && S_ISLNK(info.st_mode)) {
      if (links == kMaxLinks) {
        fault = SystemFault(ELOOP);
        return false;
      }
      // A link of /proc leads to an open file, not to a name.
      if (OnProc(FolderOf(name))) return keep_for_commit(name);
      char target[PATH_MAX];
      const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
      if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
        fault = SystemFault(length < 0 ? errno : ENAMETOOLONG);
        return false;
      }
      const fs::path leads_to(std::string(target, static_cast<std::size_t>(length)));
      name = leads_to.is_absolute() ? leads_to : FolderOf(name) / leads_to;
      continue;
    }
    if (exists && S_ISDIR(info.st_mode)) {
      fault = SystemFault(EISDIR);
      return false;
    }
    if (exists && !S_ISREG(info.st_mode)) return keep_for_commit(name);
    // A regular file, or a name to make: beside it, in the same folder, so
    // that the rename cannot cross file systems.
    if (!WriteTemporary(FolderOf(name), name.filename().string(), bytes, exists ? &info : nullptr,
                        temporary_, fault)) {
      return false;
    }
    target_ = name;
    prepared_ = true;
    return true;
  }
}

bool OutputFile::Commit(std::string& fault, const volatile std::sig_atomic_t* stop) {
  if (!prepared_) {
    fault = _("nothing to write");
    return false;
  }
  if (!straight_) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      fault = SystemFault(errno);
      Abandon();
      return false;
    }
    temporary_.clear();
    prepared_ = false;
    return true;
  }
  prepared_ = false;
  const std::string bytes = std::move(bytes_);
  bytes_.clear();
  if (standard_output_) {
    std::fflush(stdout);
    if (!WriteAll(STDOUT_FILENO, bytes, stop)) {
      fault = SystemFault(errno);
      return false;
    }
    return true;
  }
  // A regular file reached through /proc (standard output redirected to a
  // file) is written from its start, as a new file would be.
  struct stat info {};
  const int truncate = ::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? O_TRUNC : 0;
  int fd = -1;
  for (;;) {
    fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | truncate);
    if (fd >= 0 || errno != EINTR || GivesUp(stop)) break;
  }
  if (fd < 0) {
    fault = SystemFault(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes, stop);
  int error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (!ok) fault = SystemFault(error);
  return ok;
}

void OutputFile::Abandon() {
  if (prepared_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  bytes_.clear();
  prepared_ = false;
}

bool WriteOutputFile(const fs::path& path, std::string_view bytes, std::string& fault) {
  OutputFile file;
  return file.Prepare(path, bytes, fault) && file.Commit(fault);
}

bool WriteNewFile(const fs::path& folder, std::string_view stem, std::string_view extension,
                  std::string_view bytes, fs::path& written, std::string& fault) {
  const std::string name = std::string(stem) + std::string(extension);
  fs::path temporary;
  if (!WriteTemporary(folder, name, bytes, nullptr, temporary, fault)) return false;
  // The whole file gets its name only if no file has that name yet: by a
  // rename that does not replace, or a hard link where the file system has
  // no such rename.
  for (int n = 1; n < 100000; ++n) {
    const fs::path path =
        folder / (std::string(stem) + "-" + std::to_string(n) + std::string(extension));
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      written = path;
      return true;
    }
    if ((errno == EINVAL || errno == ENOSYS) && ::link(temporary.c_str(), path.c_str()) == 0) {
      ::unlink(temporary.c_str());
      written = path;
      return true;
    }
    if (errno != EEXIST) {
      fault = SystemFault(errno);
      ::unlink(temporary.c_str());
      return false;
    }
  }
  ::unlink(temporary.c_str());
  fault = text::OnScreen("every name is taken");
  return false;
}

}  // namespace files
