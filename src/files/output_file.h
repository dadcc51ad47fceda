// Files the programs write: pictures (--picture, the window's F12) and the
// issue tool's article files.
//
// What a name leads to decides how it is written:
//  - a regular file, or a name that is not there yet: the bytes go to a
//    temporary file beside it, which takes the name only once they are all
//    written, so that the name holds either the whole new file or what it
//    held before.  A file that was there keeps its mode and, where the
//    process may set them, its owner and group;
//  - a symbolic link: followed, and its target written the same way (a
//    link to a file that is not there yet makes that file);
//  - anything else: a device, a FIFO, standard output (also as /dev/stdout,
//    which leads through /proc): the bytes are written straight into it,
//    where nothing can be replaced;
//  - "-": standard output.
// A folder cannot be written.  Temporary files are named .NAME.PID.tmp
// (.NAME.PID-N.tmp where that is taken), with NAME cut short where the
// whole would be longer than the folder allows, so that every name the
// system accepts can be written.
#pragma once

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>

namespace files {

// One output file on its way: prepared (its bytes written where they wait),
// then committed (put in place) or abandoned.  Several can be prepared
// before any is committed, so that a set of files is written only when all
// of them could be.
// Writes all of `bytes` to `fd`, again where a signal interrupts it unless
// `*stop` is set; false with errno set on failure.
bool WriteAll(int fd, std::string_view bytes, const volatile std::sig_atomic_t* stop = nullptr);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Abandons a file prepared and not committed.
  ~OutputFile();

  // Gets `bytes` ready to become what `path` holds: written to the
  // temporary file, or kept to be written straight into the file at
  // Commit.  False, leaving nothing behind, with `fault` set to the phrase
  // that goes after the name ("No space left on device"), when that fails.
  bool Prepare(const std::filesystem::path& path, std::string_view bytes, std::string& fault);

  // Puts the bytes in place.  An open or a write that waits (a FIFO that
  // nobody reads) and is interrupted by a signal gives up when `*stop` is
  // then nonzero; otherwise it goes on waiting.  False with `fault` set
  // when that fails; a temporary file is then removed.
  bool Commit(std::string& fault, const volatile std::sig_atomic_t* stop = nullptr);

  // Removes the temporary file, if any; the name stays as it was.
  void Abandon();

  // Whether the bytes go straight into the file at Commit.
  bool straight() const { return straight_; }
  // After Prepare: the file that gets the bytes (a link's target), and the
  // temporary file they wait in (empty when straight).
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  std::filesystem::path target_;     // the file that gets the bytes
  std::filesystem::path temporary_;  // where they wait; empty when straight
  std::string bytes_;                // straight: what Commit writes
  bool prepared_ = false;
  bool straight_ = false;
  bool standard_output_ = false;
};

// Prepare and Commit of one file.
bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& fault);

// Writes `bytes` to a new file in `folder` named STEM-N.EXTENSION with the
// lowest N from 1 that names nothing yet, never replacing a file or showing
// one half written.  The name goes to `written`.  False with `fault` set
// when the folder cannot take the file, or every N up to 99,999 is taken.
bool WriteNewFile(const std::filesystem::path& folder, std::string_view stem,
                  std::string_view extension, std::string_view bytes,
                  std::filesystem::path& written, std::string& fault);

}  // namespace files
