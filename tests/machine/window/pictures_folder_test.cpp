/*
 * Checks which folder PicturesFolder picks, given a home folder, a config folder and the value of
 * a variable. The user-dirs.dirs file in the config folder comes first, then the variable, then
 * the home folder itself. Each test runs against a new temporary home that the fixture builds and
 * removes, so the user's own settings play no part. The last test also reads the problem text, the
 * optional fourth argument.
 */
#include "machine/window/pictures_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace {

class PicturesFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the six X's in place and the path is read back
    // from it.
    char folder[] = "/tmp/lunacieca-home-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    home_ = folder;
    std::filesystem::create_directories(home_ / ".config");
    std::filesystem::create_directories(home_ / "Immagini");
    std::filesystem::create_directories(home_ / "elsewhere");
  }
  void TearDown() override { std::filesystem::remove_all(home_); }

  void WriteDirs(const std::filesystem::path& config, const std::string& text) {
    std::filesystem::create_directories(config);
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before PicturesFolder reads it. Older text is replaced.
    std::ofstream(config / "user-dirs.dirs") << text;
  }

  std::filesystem::path home_;
};

TEST_F(PicturesFolderTest, TakesTheFolderTheUserDirsFileNames) {
  WriteDirs(home_ / ".config",
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n");
  // With an empty config path the file is looked for in .config under the home folder.
  EXPECT_EQ(PicturesFolder(home_, "", nullptr), home_ / "Immagini");
  // An absolute path, in a config folder of its own.
  WriteDirs(home_ / "cfg", "XDG_PICTURES_DIR=\"" + (home_ / "elsewhere").string() + "\"\n");
  EXPECT_EQ(PicturesFolder(home_, home_ / "cfg", nullptr), home_ / "elsewhere");
}

TEST_F(PicturesFolderTest, FallsBackOnTheVariableAndThenOnTheHomeFolder) {
  const std::string variable = (home_ / "elsewhere").string();
  struct Case {
    const char* dirs;  // user-dirs.dirs, or nullptr for none
    const char* variable;
    std::filesystem::path expected;
  };
  const Case kCases[] = {
      {nullptr, nullptr, home_},
      {nullptr, variable.c_str(), home_ / "elsewhere"},
      {nullptr, "relative/path", home_},
      // A folder that does not exist, a value without quotes, $HOMEX.
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", nullptr, home_},
      {"XDG_PICTURES_DIR=$HOME/Immagini\n", nullptr, home_},
      {"XDG_PICTURES_DIR=\"$HOMEImmagini\"\n", variable.c_str(), home_ / "elsewhere"},
      {"XDG_VIDEOS_DIR=\"$HOME/Immagini\"\n", nullptr, home_},
  };
  for (const Case& c : kCases) {
    // Clears the last case's file, which a case with null dirs would otherwise still read.
    // Removing a file that is not there is no error.
    std::filesystem::remove(home_ / ".config" / "user-dirs.dirs");
    if (c.dirs != nullptr) WriteDirs(home_ / ".config", c.dirs);
    EXPECT_EQ(PicturesFolder(home_, "", c.variable), c.expected)
        << (c.dirs ? c.dirs : "(no file)") << " / " << (c.variable ? c.variable : "(unset)");
  }
}

TEST_F(PicturesFolderTest, AUserDirsFileThatIsNoFileIsPassedOverAtOnce) {
  const std::filesystem::path dirs = home_ / ".config" / "user-dirs.dirs";
  const std::string variable = (home_ / "elsewhere").string();
  for (const char* kind : {"fifo", "folder"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(dirs);
    if (std::string(kind) == "fifo") {
      ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(dirs);
    }
    // In a process of its own, so that an open that waits for a writer
    // fails the test instead of hanging it.
    const pid_t child = ::fork();
    // The child reports by exit status alone, since a failed EXPECT here would be recorded only in
    // its own copy of memory. _exit also skips the exit handlers inherited from the test program.
    if (child == 0) {
      ::alarm(10);
      std::string problem;
      const bool right =
          PicturesFolder(home_, "", variable.c_str(), &problem) == home_ / "elsewhere" &&
          problem == dirs.string() + ": is a " + (std::string(kind) == "fifo" ? "FIFO" : "folder") +
                         ", not a file; passed over";
      ::_exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the open blocks, SIGALRM kills the child after ten seconds, WIFEXITED is false and the
    // test fails.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // No file at all is no problem.
  std::filesystem::remove_all(dirs);
  std::string problem;
  EXPECT_EQ(PicturesFolder(home_, "", nullptr, &problem), home_);
  EXPECT_EQ(problem, "");
}

}  // namespace
