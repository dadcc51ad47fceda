// Loading articles: file names, the buffer after a load, files that cannot
// be read, and the hidden article's unscrambling.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "article/article.h"
#include "article/scramble.h"
#include "data/reader_state.h"
#include "screen/screen.h"
#include "support/golden.h"
#include "support/key_script.h"
#include "support/reader_harness.h"

namespace {

// Every title of the five lists opens its own file, F<category><item>.lc.
TEST(ArticleLoadingTest, EveryTitleOpensItsFile) {
  const int items[] = {4, 4, 2, 4, 4};
  for (int category = 1; category <= 5; ++category) {
    for (int item = 1; item <= items[category - 1]; ++item) {
      const std::string name = "F" + std::to_string(category) + std::to_string(item) + ".lc";
      SCOPED_TRACE(name);
      ReaderHarness harness;
      // Every file of the issue is there, each naming itself.
      for (int c = 1; c <= 5; ++c) {
        for (int i = 1; i <= items[c - 1]; ++i) {
          const std::string other = "F" + std::to_string(c) + std::to_string(i) + ".lc";
          harness.WriteFile(other, "this is " + other + "\r\n" + kEndMarkText);
        }
      }
      TypeKeys(harness, OpenKeys(category, item));
      harness.RunReader();
      EXPECT_EQ(std::string(ArticleFileName, FileNameSize), name + '\0');
      EXPECT_EQ(Shown(3), "this is " + name);
      EXPECT_EQ(ReaderState.ArticleShown, 1);
      EXPECT_EQ(ReaderState.CurrentCategory, category);
      EXPECT_EQ(ReaderState.CurrentItem, item);
    }
  }
}

// A file whose name differs in case only is found as well.
TEST(ArticleLoadingTest, NameIsFoundWithoutRegardToCase) {
  for (const char* name : {"F32.LC", "f32.lc", "f32.Lc", "F32.lC"}) {
    SCOPED_TRACE(name);
    ReaderHarness harness;
    harness.WriteFile(name, std::string("FREQUENZE\r\n") + kEndMarkText);
    TypeKeys(harness, OpenKeys(3, 2));
    harness.RunReader();
    EXPECT_EQ(Shown(3), "FREQUENZE");
    EXPECT_EQ(ArticleBytesRead, 12);
  }
}

// Nothing of a longer article survives the load of a shorter one.
TEST(ArticleLoadingTest, BytesAfterAShortFileAreZero) {
  ReaderHarness harness;
  harness.WriteFile("F11.lc", std::string(10000, 'L'));
  std::string short_file;
  for (int i = 0; i < 3000; ++i) short_file += static_cast<char>('a' + i % 26);
  harness.WriteFile("F12.lc", short_file);
  TypeKeys(harness, OpenKeys(1, 1) + "EDE");
  harness.RunReader();
  ASSERT_EQ(ArticleBytesRead, 3000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ArticleBuffer), 3000), short_file);
  int nonzero = 0;
  for (int i = 3000; i < ArticleBufferSize; ++i) nonzero += ArticleBuffer[i] != 0;
  EXPECT_EQ(nonzero, 0);
}

// Of a file longer than the buffer only the first 50,000 bytes are read.
TEST(ArticleLoadingTest, LongFileFillsTheBuffer) {
  ReaderHarness harness;
  std::string file;
  for (int i = 0; i < 60000; ++i) file += static_cast<char>(i % 199 + 1);
  harness.WriteFile("F44.lc", file);
  TypeKeys(harness, OpenKeys(4, 4));
  harness.RunReader();
  EXPECT_EQ(ArticleBytesRead, ArticleBufferSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ArticleBuffer), ArticleBufferSize),
            file.substr(0, ArticleBufferSize));
}

// Choosing a title again reads its file again from the first line.
TEST(ArticleLoadingTest, ReopeningAScrolledArticleStartsAtLineZero) {
  ReaderHarness harness;
  harness.WriteFile("F11.lc", NumberedLines(100) + kEndMarkText);
  KeyRecorder recorder(harness, OpenKeys(1, 1) + "NNND" + "EE");
  harness.RunReader();
  EXPECT_EQ(recorder.waits()[6].scroll_line, 25);
  EXPECT_EQ(ReaderState.ScrollLine, 0);
  EXPECT_EQ(ReaderState.EndShown, 0);
  EXPECT_EQ(Shown(3), "LINE 0");
  EXPECT_EQ(Shown(22), "LINE 19");
}

// A file that is missing, empty, a directory or a FIFO: no message, an
// empty window in an intact frame, no scroll key acts, nothing blocks and
// the program goes on.  The article loaded before it is gone.
TEST(ArticleLoadingTest, UnreadableFilesShowAnEmptyWindow) {
  enum class Kind { kMissing, kEmpty, kDirectory, kFifo, kNoPermission };
  const Kind kinds[] = {Kind::kMissing, Kind::kEmpty, Kind::kDirectory, Kind::kFifo,
                        Kind::kNoPermission};
  for (Kind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    ReaderHarness harness;
    harness.WriteFile("F12.lc", NumberedLines(40) + kEndMarkText);
    const std::filesystem::path path = harness.Directory() / "F11.lc";
    switch (kind) {
      case Kind::kMissing:
        break;
      case Kind::kEmpty:
        harness.WriteFile("F11.lc", "");
        break;
      case Kind::kDirectory:
        std::filesystem::create_directory(path);
        break;
      case Kind::kFifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
      case Kind::kNoPermission:
        if (::geteuid() == 0) continue;  // root reads it anyway
        harness.WriteFile("F11.lc", NumberedLines(40) + kEndMarkText);
        std::filesystem::permissions(path, std::filesystem::perms::none);
        break;
    }
    // F12 first, then F11 from the box opened over it, then the four
    // scroll keys and Esc.
    KeyRecorder recorder(harness, OpenKeys(1, 2) + "EE" + "NDPU" + "X");
    const auto outcome = harness.RunReader();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_code, 0);
    const auto& waits = recorder.waits();
    ASSERT_EQ(waits.size(), 10u);
    const WaitState& empty = waits[5];
    EXPECT_EQ(empty.article_shown, 1);
    EXPECT_EQ(empty.end_shown, 1);
    EXPECT_EQ(empty.scroll_line, 0);
    EXPECT_EQ(ArticleBytesRead, 0);
    for (std::size_t k = 6; k <= 9; ++k) {
      EXPECT_EQ(waits[k].screen, empty.screen) << "key " << k;
      EXPECT_EQ(waits[k].presentations, empty.presentations) << "key " << k;
      EXPECT_EQ(waits[k].scroll_line, 0);
    }
    // The screen of the empty article view: bars, frame, nothing inside.
    ReaderHarness view;
    view.Run([] {
      ClearScreen();
      DrawBars();
      DrawFrame();
    });
    EXPECT_EQ(empty.screen, CurrentScreenText());
  }
}

// A hidden file of 25 bytes: its text unscrambled in bytes 0-24, copies of
// the offset table behind it, and nothing of those copies on screen.
TEST(ArticleLoadingTest, ShortHiddenArticle) {
  struct Case {
    std::string text;  // 25 bytes
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"SEGRETO\r\nRIGA DUE\r\n" + kEndMarkText + "after", {"SEGRETO", "RIGA DUE", ""}},
      // no end mark: the text ends with the bytes of the file
      {"SEGRETO\r\nRIGA DUE\r\nRIGA 3", {"SEGRETO", "RIGA DUE", "RIGA 3", ""}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.text.size(), 25u);
    ReaderHarness harness(false);
    harness.WriteFile("F99.LC", Scrambled(c.text));
    ReaderState.CurrentCategory = 6;
    harness.Run(OpenSecretArticle);
    EXPECT_EQ(ArticleBytesRead, 25);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ArticleBuffer), 25), c.text);
    int differing = 0;
    for (int i = 25; i < ArticleBufferSize; ++i) {
      differing += ArticleBuffer[i] != ScrambleOffsets[i % 10];
    }
    EXPECT_EQ(differing, 0);
    for (std::size_t k = 0; k < c.shown.size(); ++k) {
      EXPECT_EQ(Shown(3 + static_cast<int>(k)), c.shown[k]) << "row " << 3 + k;
    }
    EXPECT_EQ(ReaderState.ArticleShown, 1);
    EXPECT_EQ(ReaderState.EndShown, 1);
    EXPECT_EQ(ReaderState.ScrollLine, 0);
  }
}

// A hidden file that is not there: the buffer holds only copies of the
// table, and the window stays empty.
TEST(ArticleLoadingTest, MissingHiddenArticle) {
  ReaderHarness harness(false);
  harness.Directory();
  harness.Run(OpenSecretArticle);
  EXPECT_EQ(ArticleBytesRead, 0);
  EXPECT_EQ(ArticleBuffer[49999], ScrambleOffsets[9]);
  for (int row = 3; row <= 22; ++row) EXPECT_EQ(Shown(row), "") << row;
  EXPECT_EQ(ReaderState.EndShown, 1);
}

// A whole hidden article round trip over a long text.
TEST(ArticleLoadingTest, HiddenArticleOfManyLines) {
  ReaderHarness harness(false);
  const std::string text = NumberedLines(300, "SEGRETA ") + kEndMarkText;
  harness.WriteFile("F99.LC", Scrambled(text));
  harness.Run(OpenSecretArticle);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ArticleBuffer), text.size()), text);
  EXPECT_EQ(Shown(3), "SEGRETA 0");
  EXPECT_EQ(Shown(22), "SEGRETA 19");
  EXPECT_EQ(ReaderState.EndShown, 0);
}

}  // namespace
