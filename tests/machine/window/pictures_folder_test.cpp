#include "machine/window/pictures_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace {

class PicturesFolderTest : public testing::Test {
 protected:
  void SetUp() override {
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
    std::ofstream(config / "user-dirs.dirs") << text;
  }

  std::filesystem::path home_;
};

TEST_F(PicturesFolderTest, TakesTheFolderTheUserDirsFileNames) {
  WriteDirs(home_ / ".config",
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Scrivania\"\n"
            "XDG_PICTURES_DIR=\"$HOME/Immagini\"\n");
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
    std::filesystem::remove(home_ / ".config" / "user-dirs.dirs");
    if (c.dirs != nullptr) WriteDirs(home_ / ".config", c.dirs);
    EXPECT_EQ(PicturesFolder(home_, "", c.variable), c.expected)
        << (c.dirs ? c.dirs : "(no file)") << " / " << (c.variable ? c.variable : "(unset)");
  }
}

}  // namespace
