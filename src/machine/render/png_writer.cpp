#include "machine/render/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Writes all of `bytes` to `fd`; false with errno set on failure.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Appends to the quote rather than prepending it to the name: g++ 12 at -O3
// takes the insert at the front for an overlapping copy (-Wrestrict).
std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = "'";
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

}  // namespace

bool EncodePng(const RgbImage& image, std::vector<std::uint8_t>& png, std::string& error) {
  png_image description;
  std::memset(&description, 0, sizeof description);
  description.version = PNG_IMAGE_VERSION;
  description.width = static_cast<png_uint_32>(image.width);
  description.height = static_cast<png_uint_32>(image.height);
  description.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(description, size, 0, image.pixels.data(), 0, nullptr)) {
    error = std::string("PNG encoder: ") + description.message;
    png_image_free(&description);
    return false;
  }
  png.resize(size);
  if (!png_image_write_to_memory(&description, png.data(), &size, 0, image.pixels.data(), 0,
                                 nullptr)) {
    error = std::string("PNG encoder: ") + description.message;
    png_image_free(&description);
    return false;
  }
  png.resize(size);
  return true;
}

namespace {

// Writes `png` to a new hidden file in `folder` whose name comes from
// `name`; its path goes to `temporary`.  False with errno set on failure.
bool WriteTemporary(const std::filesystem::path& folder, const std::string& name,
                    const std::vector<std::uint8_t>& png, std::filesystem::path& temporary) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder / ("." + name + ".part-" + std::to_string(::getpid()) + "-" +
                          std::to_string(attempt));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, png);
  int saved = errno;
  if (::close(fd) != 0 && ok) ok = false, saved = errno;
  if (!ok) {
    ::unlink(temporary.c_str());
    errno = saved;
  }
  return ok;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

bool WritePng(const std::filesystem::path& path, const RgbImage& image, std::string& error) {
  std::vector<std::uint8_t> png;
  if (!EncodePng(image, png, error)) {
    error = "cannot write " + Quoted(path) + ": " + error;
    return false;
  }
  // The new file lies in the same folder, so that the rename cannot cross
  // file systems.
  std::filesystem::path temporary;
  if (!WriteTemporary(FolderOf(path), path.filename().string(), png, temporary)) {
    error = "cannot write " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    error = "cannot write " + Quoted(path) + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

bool WriteNewPng(const std::filesystem::path& folder, const std::string& stem,
                 const RgbImage& image, std::filesystem::path& written, std::string& error) {
  std::vector<std::uint8_t> png;
  if (!EncodePng(image, png, error)) return false;
  std::filesystem::path temporary;
  if (!WriteTemporary(folder, stem + ".png", png, temporary)) {
    error = "cannot write a picture in " + Quoted(folder) + ": " + std::strerror(errno);
    return false;
  }
  // The whole file gets its name only if no file has that name yet, so no
  // picture is ever replaced or seen half written: by a rename that does
  // not replace, or a hard link where the file system has no such rename.
  for (int n = 1; n < 100000; ++n) {
    const std::filesystem::path path = folder / (stem + "-" + std::to_string(n) + ".png");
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
      error = "cannot write " + Quoted(path) + ": " + std::strerror(errno);
      ::unlink(temporary.c_str());
      return false;
    }
  }
  ::unlink(temporary.c_str());
  error = "cannot write a new picture in " + Quoted(folder) + ": every name is taken";
  return false;
}
