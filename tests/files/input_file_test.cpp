// Files read without ever blocking: what is not a regular file is refused
// at once, saying what it is.
#include "files/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch folder of its own, removed afterwards with all it holds. The one test
// fills it with a file, a link, a folder, a FIFO and, where permitted, a device, then runs one
// table of reads over them, comparing either the bytes or the refusal text.
class InputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the final name in place of the X's.
    char pattern[] = "/tmp/lunacieca-input-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(InputFileTest, ReadsRegularFilesAndRefusesTheRestAtOnce) {
  std::ofstream(root_ / "text") << "twelve bytes";
  fs::create_symlink("text", root_ / "link");
  fs::create_directory(root_ / "folder");
  // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
  // A private null device, where the test may make one.
  const bool device = ::mknod((root_ / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  const struct {
    const char* name;
    std::size_t limit;
    const char* bytes;  // nullptr: refused with `fault`
    const char* fault;
  } kCases[] = {
      {"text", 100, "twelve bytes", ""},
      {"text", 6, "twelve", ""},
      {"link", 100, "twelve bytes", ""},
      {"folder", 100, nullptr, "is a folder, not a file"},
      {"fifo", 100, nullptr, "is a FIFO, not a file"},
      {"null", 100, nullptr, "is a device, not a file"},
      {"missing", 100, nullptr, "cannot open: No such file or directory"},
      {"text/below", 100, nullptr, "cannot open: Not a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "null" && !device) continue;
    files::InputBytes in;
    std::string fault;
    const bool read = files::ReadInputFile(root_ / c.name, c.limit, in, fault);
    EXPECT_EQ(read, c.bytes != nullptr);
    if (c.bytes != nullptr) {
      EXPECT_EQ(in.bytes, c.bytes);
      // The size is the whole file's even when the limit cuts the bytes: limit 6 gives "twelve"
      // but still 12.
      EXPECT_EQ(in.size, 12u);
    } else {
      EXPECT_EQ(fault, c.fault);
    }
  }
  // Skipping comes last, so the other cases have been checked by then.
  if (!device) GTEST_SKIP() << "no device node could be made (not root)";
}

}  // namespace
