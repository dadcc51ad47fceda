/*
 * Checks how the folder to read is picked: recognising article files by name, choosing between the
 * current folder and a sample issue, finding that sample issue, checking a folder named by the
 * user, and wording the result. The tests build real folders with TempFolder, because the answers
 * depend on what the file system holds. An empty path stands for no sample issue, both as the
 * result of FindSampleIssue and as an argument of ChooseReadingFolder.
 */
#include "program/reading_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "menu/pulldown.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the test's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the six X in place and returns the same buffer, so the pattern has to be a
    // writable string; path_ keeps its own copy.
    std::string pattern = (fs::temp_directory_path() / "lc-folder-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // With an error_code a failed removal is reported here instead of thrown, as an exception
    // leaving a destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path Make(const std::string& name) const {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path_ / name) << "x";
    return path_ / name;
  }

 private:
  fs::path path_;
};

TEST(ReadingFolderTest, ArticleNamesAreTheTitlesOfTheMenusAndTheHiddenArticle) {
  int listed = 0;
  for (int category = 1; category <= ListCategories; ++category) {
    int item = 0;
    for (const char* c = ItemLists[category - 1]; *c != '\0'; ++c) {
      // A carriage return ends an item, so counting them numbers the items from 1 within their
      // category: the second item of category 3 must be F32.lc.
      if (*c != '\r') continue;
      ++item;
      const std::string name = "F" + std::to_string(category) + std::to_string(item) + ".lc";
      EXPECT_EQ(name, kArticleFileNames[listed]);
      ++listed;
    }
  }
  // One name is left over after the menu items, the hidden article. A wrong count stops the test
  // here, before listed is used as an index once more.
  ASSERT_EQ(listed + 1, static_cast<int>(std::size(kArticleFileNames)));
  EXPECT_STREQ(kArticleFileNames[listed], "F99.LC");
}

TEST(ReadingFolderTest, AFolderHoldsArticleFilesWhenOneIsARegularFileInAnyCase) {
  struct Case {
    const char* name;
    bool article;
  };
  const Case cases[] = {
      {"F11.lc", true},  {"f54.LC", true},   {"F99.lc", true},   {"f99.LC", true},
      {"F15.lc", false}, {"F11.txt", false}, {"F11.lc~", false}, {"README", false},
  };
  for (const Case& c : cases) {
    // A new folder for each name, or F11.lc from the first round would make the later ones count
    // as holding articles.
    TempFolder folder;
    folder.Make(c.name);
    EXPECT_EQ(HoldsArticleFiles(folder.path()), c.article) << c.name;
  }
}

TEST(ReadingFolderTest, FoldersAndDanglingLinksOfArticleNamesAreNoArticleFiles) {
  TempFolder folder;
  fs::create_directory(folder.path() / "F11.lc");
  fs::create_symlink(folder.path() / "gone", folder.path() / "F12.lc");
  EXPECT_FALSE(HoldsArticleFiles(folder.path()));
  // A link to a regular file is one, as the reader opens it.
  fs::create_symlink(folder.Make("text"), folder.path() / "F13.LC");
  EXPECT_TRUE(HoldsArticleFiles(folder.path()));
  EXPECT_FALSE(HoldsArticleFiles(folder.path() / "missing"));
}

TEST(ReadingFolderTest, TheCurrentFolderWithArticleFilesElseTheSampleIssue) {
  TempFolder current;
  TempFolder sample;
  // Neither folder holds an article file at this point; a sample path is taken as given, without
  // looking for articles in it.
  ReadingFolder chosen = ChooseReadingFolder(current.path(), sample.path());
  EXPECT_EQ(chosen.path, sample.path());
  EXPECT_EQ(chosen.choice, FolderChoice::kSample);

  chosen = ChooseReadingFolder(current.path(), {});
  EXPECT_EQ(chosen.path, current.path());
  EXPECT_EQ(chosen.choice, FolderChoice::kCurrentAnyway);

  // Both candidates are now usable, which shows that the current folder wins over the sample
  // issue.
  current.Make("F32.LC");
  chosen = ChooseReadingFolder(current.path(), sample.path());
  EXPECT_EQ(chosen.path, current.path());
  EXPECT_EQ(chosen.choice, FolderChoice::kCurrent);
}

TEST(ReadingFolderTest, TheSampleIssueBesideTheProgramComesFirst) {
  TempFolder prefix;
  fs::create_directories(prefix.path() / "bin");
  fs::create_directories(prefix.path() / "share/lunacieca/issue");
  TempFolder installed;
  const fs::path beside = "../share/lunacieca/issue";
  // Paths compare element by element, so bin/../share would not equal the expected path: the
  // result must come back with the dots resolved.
  EXPECT_EQ(FindSampleIssue(prefix.path() / "bin", beside, installed.path()),
            prefix.path() / "share/lunacieca/issue");
  // Moved without its sample issue: the place chosen at build time.
  EXPECT_EQ(FindSampleIssue(installed.path(), beside, installed.path()), installed.path());
  EXPECT_EQ(FindSampleIssue({}, beside, installed.path()), installed.path());
  EXPECT_EQ(FindSampleIssue(installed.path(), beside, installed.path() / "none"), fs::path());
  // A file where the sample issue belongs is no sample issue.
  const fs::path file = installed.Make("file");
  EXPECT_EQ(FindSampleIssue({}, {}, file), fs::path());
}

TEST(ReadingFolderTest, ANamedFolderMustExistAndBeAFolder) {
  TempFolder folder;
  const fs::path file = folder.Make("F11.lc");
  EXPECT_EQ(CheckIssueFolder(folder.path().c_str()), "");
  const std::string missing = (folder.path() / "missing").string();
  EXPECT_EQ(CheckIssueFolder(missing.c_str()), missing + ": no such folder");
  const std::string under_file = (file / "x").string();
  // Looking below a regular file fails with a different system error than a missing name, yet the
  // user gets the same message.
  EXPECT_EQ(CheckIssueFolder(under_file.c_str()), under_file + ": no such folder");
  EXPECT_EQ(CheckIssueFolder(file.c_str()), file.string() + ": not a folder");
  EXPECT_EQ(CheckIssueFolder(""), ": no such folder");
}

TEST(ReadingFolderTest, HelpSaysWhichFolderAndWhy) {
  EXPECT_EQ(DescribeReadingFolder({"/srv/issue", FolderChoice::kOperand}),
            "reads /srv/issue, the folder named.");
  EXPECT_EQ(DescribeReadingFolder({"/home/a", FolderChoice::kCurrent}),
            "reads the current folder, /home/a, which holds article files.");
  EXPECT_EQ(DescribeReadingFolder({"/usr/share/lunacieca/issue", FolderChoice::kSample}),
            "reads the sample issue in /usr/share/lunacieca/issue, as the current folder "
            "holds no article files.");
  EXPECT_EQ(DescribeReadingFolder({"/tmp", FolderChoice::kCurrentAnyway}),
            "reads the current folder, /tmp, although it holds no article files: no "
            "sample issue is installed.");
}

}  // namespace
