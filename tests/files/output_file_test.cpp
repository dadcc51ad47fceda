// Output files: a regular file or a new name written whole or not at all,
// keeping the mode and owner of the file it replaces; a link followed; a
// device, a FIFO or standard output written straight into.
#include "files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lunacieca-output-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // The names in the folder that start with a dot: temporary files left.
  std::string HiddenNames() {
    std::string names;
    for (const auto& entry : fs::directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') names += name + " ";
    }
    return names;
  }
  // A device node of the test's own, where it may make one (as root).
  bool Device(const char* name, unsigned minor) {
    return ::mknod((root_ / name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
  }

  fs::path root_;
};

TEST_F(OutputFileTest, FilesAndNewNamesAreReplacedWholeKeepingModeAndOwner) {
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;  // what is there before
    const char* written;                        // the file that gets the bytes
    mode_t mode;                                // its mode after, 0: the default
  } kCases[] = {
      {"new.png", [](const fs::path&) {}, "new.png", 0},
      {"private.png",
       [](const fs::path& p) {
         std::ofstream(p) << "old";
         ::chmod(p.c_str(), 0600);
       },
       "private.png", 0600},
      {"shared.png",
       [](const fs::path& p) {
         std::ofstream(p) << "old";
         ::chmod(p.c_str(), 0664);
       },
       "shared.png", 0664},
      // A link's target is written; the link stays, relative or absolute,
      // through a chain, or to a file not made yet.
      {"link.png",
       [](const fs::path& p) {
         std::ofstream(p.parent_path() / "target.png") << "old";
         ::chmod((p.parent_path() / "target.png").c_str(), 0640);
         fs::create_symlink("target.png", p);
       },
       "target.png", 0640},
      {"chain.png",
       [](const fs::path& p) {
         std::ofstream(p.parent_path() / "target.png") << "old";
         fs::create_symlink("link.png", p);
       },
       "target.png", 0640},
      {"absolute.png",
       [](const fs::path& p) {
         fs::create_directory(p.parent_path() / "sub");
         fs::create_symlink(p.parent_path() / "sub" / "abs.png", p);
       },
       "sub/abs.png", 0},
      {"dangling.png", [](const fs::path& p) { fs::create_symlink("made.png", p); }, "made.png", 0},
      // Every name the system takes, although the temporary name is longer.
      {"", [](const fs::path&) {}, "", 0},
  };
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const std::string longest(255, 'n');
  const std::string long_png = std::string(240, 'l') + ".png";
  for (const auto& c : kCases) {
    for (const std::string& name : std::string(c.name).empty()
                                       ? std::vector<std::string>{longest, long_png}
                                       : std::vector<std::string>{c.name}) {
      SCOPED_TRACE(name.substr(0, 20));
      const fs::path path = root_ / name;
      c.make(path);
      const mode_t before = ModeOf(path);
      std::string fault;
      ASSERT_TRUE(files::WriteOutputFile(path, "NEW", fault)) << fault;
      const fs::path written = root_ / (std::string(c.written).empty() ? name : c.written);
      EXPECT_EQ(Slurp(written), "NEW");
      EXPECT_TRUE(S_ISREG(ModeOf(written)));
      EXPECT_EQ(ModeOf(written) & 07777, c.mode != 0 ? c.mode : 0666 & ~mask);
      if (S_ISLNK(before)) {
        EXPECT_TRUE(S_ISLNK(ModeOf(path)));
      }
      EXPECT_EQ(HiddenNames(), "");
    }
  }

  // As root, a file of another owner keeps its owner and group.
  if (!root) GTEST_SKIP() << "owners are kept only where the process may set them";
  const fs::path theirs = root_ / "theirs.png";
  std::ofstream(theirs) << "old";
  ASSERT_EQ(::chown(theirs.c_str(), 4321, 4322), 0);
  std::string fault;
  ASSERT_TRUE(files::WriteOutputFile(theirs, "NEW", fault)) << fault;
  struct stat info {};
  ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

TEST_F(OutputFileTest, WhatIsNoRegularFileIsWrittenStraightIntoAndStays) {
  // A FIFO: what its reader reads, and it stays a FIFO.
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] { read = Slurp(fifo); });
  std::string fault;
  EXPECT_TRUE(files::WriteOutputFile(fifo, "NEW", fault)) << fault;
  reader.join();
  EXPECT_EQ(read, "NEW");
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));

  // Standard output, as "-" and through /proc as /dev/stdout: the same open
  // file, a pipe or a regular file, which stays the one it was.
  const fs::path out = root_ / "stdout";
  for (const char* name : {"-", "/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    std::ofstream(out) << "old bytes";
    struct stat before {};
    ::stat(out.c_str(), &before);
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int fd = ::open(out.c_str(), O_WRONLY | O_TRUNC);
    ::dup2(fd, 1);
    ::close(fd);
    const bool written = files::WriteOutputFile(name, "NEW", fault);
    ::dup2(saved, 1);
    ::close(saved);
    EXPECT_TRUE(written) << fault;
    EXPECT_EQ(Slurp(out), "NEW");
    struct stat after {};
    ::stat(out.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_EQ(HiddenNames(), "");

  // Devices of the test's own: the null device takes the bytes, the full
  // one says why it does not; both stay devices.
  if (!Device("null", 3) || !Device("full", 7)) {
    GTEST_SKIP() << "no device node could be made (not root)";
  }
  EXPECT_TRUE(files::WriteOutputFile(root_ / "null", "NEW", fault)) << fault;
  EXPECT_FALSE(files::WriteOutputFile(root_ / "full", "NEW", fault));
  EXPECT_EQ(fault, "No space left on device");
  fs::create_symlink("full", root_ / "to-full");
  EXPECT_FALSE(files::WriteOutputFile(root_ / "to-full", "NEW", fault));
  EXPECT_EQ(fault, "No space left on device");
  EXPECT_TRUE(S_ISCHR(ModeOf(root_ / "null")));
  EXPECT_TRUE(S_ISCHR(ModeOf(root_ / "full")));
  EXPECT_EQ(HiddenNames(), "");
}

TEST_F(OutputFileTest, WhatCannotBeWrittenIsLeftAsItWas) {
  fs::create_directory(root_ / "folder.png");
  fs::create_symlink("folder.png", root_ / "to-folder.png");
  fs::create_symlink("loop.png", root_ / "loop.png");
  std::ofstream(root_ / "file") << "old";
  const struct {
    const char* name;
    const char* fault;
  } kCases[] = {
      {"folder.png", "Is a directory"},
      {"to-folder.png", "Is a directory"},
      {"loop.png", "Too many levels of symbolic links"},
      {"no/such/x.png", "No such file or directory"},
      {"file/x.png", "Not a directory"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string fault;
    EXPECT_FALSE(files::WriteOutputFile(root_ / c.name, "NEW", fault));
    EXPECT_EQ(fault, c.fault);
  }
  EXPECT_TRUE(fs::is_empty(root_ / "folder.png"));
  EXPECT_EQ(Slurp(root_ / "file"), "old");
  EXPECT_EQ(HiddenNames(), "");

  // Prepared and abandoned: the name stays as it was.
  files::OutputFile file;
  std::string fault;
  ASSERT_TRUE(file.Prepare(root_ / "file", "NEW", fault)) << fault;
  EXPECT_NE(HiddenNames(), "");
  file.Abandon();
  EXPECT_EQ(Slurp(root_ / "file"), "old");
  EXPECT_EQ(HiddenNames(), "");
}

// What a write says where the folder takes no new file, run in a child
// process that, as root, becomes nobody first, for whom the folder's mode
// holds.
TEST_F(OutputFileTest, AFolderThatTakesNoNewFileIsNamedAsTheFault) {
  const fs::path locked = root_ / "locked";
  fs::create_directory(locked);
  std::ofstream(locked / "shot.png") << "old";
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((locked / "shot.png").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const struct {
    const char* name;
    std::string fault;
  } kCases[] = {
      // The file itself may be written; the folder may not.
      {"shot.png", "its folder '" + locked.string() +
                       "' takes no new file (Permission denied), and the file is written whole "
                       "beside its name first"},
      {"new.png", "its folder '" + locked.string() +
                      "' takes no new file (Permission denied), and the file is written whole "
                      "beside its name first"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(said[0]);
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
      std::string fault;
      const bool written = files::WriteOutputFile(locked / c.name, "NEW", fault);
      files::WriteAll(said[1], fault, nullptr);
      ::_exit(written ? 1 : 0);
    }
    ::close(said[1]);
    std::string fault;
    char buffer[512];
    for (ssize_t got; (got = ::read(said[0], buffer, sizeof buffer)) > 0;)
      fault.append(buffer, got);
    ::close(said[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "written nonetheless";
    EXPECT_EQ(fault, c.fault);
  }
  EXPECT_EQ(Slurp(locked / "shot.png"), "old");
  EXPECT_FALSE(fs::exists(locked / "new.png"));
  ::chmod(locked.c_str(), 0755);
}

volatile std::sig_atomic_t g_stop = 0;

TEST_F(OutputFileTest, AWaitForAFifoReaderEndsOnASignalWhenAsked) {
  const fs::path fifo = root_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct sigaction stop {};
  stop.sa_handler = [](int) { g_stop = 1; };
  sigemptyset(&stop.sa_mask);
  struct sigaction before {};
  ::sigaction(SIGALRM, &stop, &before);
  const itimerval soon{{0, 0}, {0, 100'000}};
  ::setitimer(ITIMER_REAL, &soon, nullptr);
  files::OutputFile file;
  std::string fault;
  ASSERT_TRUE(file.Prepare(fifo, "NEW", fault)) << fault;
  EXPECT_TRUE(file.straight());
  EXPECT_FALSE(file.Commit(fault, &g_stop));  // nobody reads: the signal ends the wait
  EXPECT_EQ(fault, "Interrupted system call");
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
}

}  // namespace
