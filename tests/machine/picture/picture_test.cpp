// --picture: the built program writes the screen the renderer draws, and
// fails clearly, leaving nothing behind, on a bad key or an unwritable file.
#include "machine/picture/picture.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/render/png_writer.h"
#include "shell/main_loop.h"
#include "support/console_font.h"
#include "support/reader_harness.h"

namespace {

namespace fs = std::filesystem;

// Reads a PNG back with libpng, independently of the program's own writer, and gives nothing if
// the file is missing or cannot be decoded.
std::optional<RgbImage> ReadPng(const fs::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng refuses the structure unless the version is set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Has to stand between the two calls: the first fills in the format the file is stored in, and
  // the second converts to the one set here, three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.Resize(static_cast<int>(image.width), static_cast<int>(image.height));
  // A row stride of 0 means rows packed without padding, so the buffer must already hold width x
  // height x 3 bytes, 864,000 for 720 by 400.
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

// A file that cannot be opened reads as an empty string, so a check for empty text does not show
// that the file exists.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test an empty folder of its own, removed afterwards, so that FilesIn can show what a
// run of the program left behind.
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep tests that run at the same time out of each
    // other's folders.
    work_ = fs::temp_directory_path() /
            ("lunacieca-picture-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  struct Result {
    // Stays -1 for a run that did not end by exiting, such as one killed by a signal; no exit
    // status has that value.
    int status = -1;
    std::string out, err;
  };
  // Runs the built program in the sample issue's folder.
  Result Run(const std::string& arguments) {
    // The program starts in the sample issue's folder, so the paths passed to it must be absolute
    // to reach work_. Input comes from /dev/null, so a run cannot wait for the keyboard of whoever
    // runs the tests.
    const std::string command = "cd '" LUNACIECA_SAMPLE_ISSUE "' && '" LUNACIECA_PROGRAM "' " +
                                arguments + " </dev/null >'" + (work_ / "out").string() + "' 2>'" +
                                (work_ / "err").string() + "'";
    const int status = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Slurp(work_ / "out");
    result.err = Slurp(work_ / "err");
    // The captured output goes away before the caller counts files, or each count would be two too
    // high.
    fs::remove(work_ / "out");
    fs::remove(work_ / "err");
    return result;
  }
  // Counts the direct entries of the folder, subfolders included, without looking inside them.
  std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  fs::path work_;
};

TEST_F(PictureTest, TitleScreenOfTheSampleIssueIsTheRenderersPicture) {
  // The title screen as the renderer draws it from the reader's state.
  ReaderHarness harness;
  // The harness types the intro's Enter itself, so this run matches --keys Enter below.
  harness.RunReader();
  RgbImage want;
  RenderScreen(harness.pc().View(), ConsoleFont(), BlinkPhase{}, want);

  const fs::path out = work_ / "title.png";
  const Result result = Run("--picture '" + out.string() + "' --keys Enter");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const std::optional<RgbImage> got = ReadPng(out);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->width, 720);
  EXPECT_EQ(got->height, 400);
  EXPECT_TRUE(got->pixels == want.pixels);
  // The picture is the only entry, so no temporary file stayed beside it.
  EXPECT_EQ(FilesIn(work_), 1u);

  // At 4:3: the renderer's scaling of the same picture.
  RgbImage scaled;
  // 720 wide at 4:3 is 720 x 3 / 4 = 540 high, the size --aspect takes when none is given.
  ScaleToFourThree(want, 720, 540, scaled);
  ASSERT_EQ(Run("--picture '" + out.string() + "' --keys Enter --aspect").status, 0);
  std::optional<RgbImage> aspect = ReadPng(out);
  ASSERT_TRUE(aspect);
  EXPECT_EQ(aspect->width, 720);
  EXPECT_EQ(aspect->height, 540);
  EXPECT_TRUE(aspect->pixels == scaled.pixels);
  // This frame is wider than 4:3, whose largest picture in it is 800 by 600. The options also come
  // in another order and with equals signs.
  ASSERT_EQ(Run("--size=1000x600 --keys=Enter --picture '" + out.string() + "'").status, 0);
  ScaleToFourThree(want, 1000, 600, scaled);
  aspect = ReadPng(out);
  ASSERT_TRUE(aspect);
  EXPECT_TRUE(aspect->pixels == scaled.pixels);
  // In a frame the picture fills, sharp, or at whole steps as asked.
  for (const ScaleRule rule : {ScaleRule::kFill, ScaleRule::kWholeSteps}) {
    // 1000 by 750 is exactly 4:3 but about 1.39 times the 720 columns, no whole multiple, so the
    // two rules have different work to do. Each run writes over the picture of the one before.
    ASSERT_EQ(Run(std::string("--size 1000x750 --scale ") + ScaleRuleName(rule) +
                  " --keys Enter --picture '" + out.string() + "'")
                  .status,
              0);
    ScaleToFourThree(want, 1000, 750, scaled, rule);
    aspect = ReadPng(out);
    ASSERT_TRUE(aspect);
    EXPECT_TRUE(aspect->pixels == scaled.pixels) << ScaleRuleName(rule);
  }
}

TEST_F(PictureTest, KeysReachAnArticleAndTheIntroShowsHalfASecondIn) {
  // In process: the same steps give the reader's own state, drawn.
  std::string error;
  const auto steps = ParseKeyScript("Enter Right Enter Down Enter PgDn", error);
  ASSERT_TRUE(steps) << error;
  // The main loop runs in this process on the reader's global state, which has to start afresh,
  // whatever an earlier test left in it.
  ResetReader();
  RgbImage article;
  ASSERT_TRUE(RenderAfterKeys([] { MainLoop(); }, *steps, ConsoleFont(), LUNACIECA_SAMPLE_ISSUE,
                              article, error))
      << error;
  ReaderHarness harness;
  harness.pc().SetDirectory(LUNACIECA_SAMPLE_ISSUE);
  // The same keys as the script without its first Enter, which the harness supplies.
  harness.Type(NamedKey::kRight);
  harness.Type(NamedKey::kEnter);
  harness.Type(NamedKey::kDown);
  harness.Type(NamedKey::kEnter);
  harness.Type(NamedKey::kPageDown);
  harness.RunReader();
  RgbImage want;
  RenderScreen(harness.pc().View(), ConsoleFont(), BlinkPhase{}, want);
  EXPECT_TRUE(article.pixels == want.pixels);
  ReaderHarness title_harness;
  title_harness.RunReader();
  RgbImage title;
  RenderScreen(title_harness.pc().View(), ConsoleFont(), BlinkPhase{}, title);
  // Had the keys done nothing, both sides above would show the same title screen and still agree;
  // this rules that out.
  EXPECT_FALSE(article.pixels == title.pixels);

  const fs::path out = work_ / "intro.png";
  ASSERT_EQ(Run("--picture '" + out.string() + "' --keys wait:500").status, 0);
  const std::optional<RgbImage> intro = ReadPng(out);
  ASSERT_TRUE(intro);
  // Half a second in, the intro is still on the screen, and its picture has the graphics mode's
  // own size, not the 720 by 400 of a text screen.
  EXPECT_EQ(intro->width, 320);
  EXPECT_EQ(intro->height, 200);
}

TEST_F(PictureTest, BadKeyNameOrUnwritableFileFailsInOneLineLeavingNothing) {
  const fs::path out = work_ / "x.png";
  Result result = Run("--picture '" + out.string() + "' --keys 'Enter Frobnicate'");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "lunacieca: unknown key name 'Frobnicate'\n");
  EXPECT_EQ(FilesIn(work_), 0u);

  // A file already there stays as it was when the picture cannot be made.
  std::ofstream(out) << "old";
  // The stream above is a temporary that closes at the end of its statement, so the old content is
  // on disk before the program starts.
  result = Run("--picture '" + out.string() + "' --keys Foo");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(Slurp(out), "old");
  fs::remove(out);

  // A folder that does not exist; a folder in the place of the file.
  const fs::path nowhere = work_ / "no" / "such" / "x.png";
  const fs::path folder = work_ / "taken.png";
  fs::create_directory(folder);
  // The first target has no parent folder. The second has one that takes new files, but its own
  // name belongs to a folder, so a part file could be left beside it or inside it.
  for (const fs::path& target : {nowhere, folder}) {
    result = Run("--picture '" + target.string() + "' --keys Enter");
    EXPECT_EQ(result.status, 1) << target;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("cannot write '" + target.string() + "'"), std::string::npos)
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_EQ(FilesIn(work_), 1u);  // the folder only: no part file left
  EXPECT_EQ(FilesIn(folder), 0u);

  // Options: a missing value and a bad size are status 2.
  EXPECT_EQ(Run("--picture").status, 2);
  // Status 2 is for a command line that is wrong in itself, status 1 for a run that fails on a key
  // name, a font or a file.
  EXPECT_EQ(Run("--picture '" + out.string() + "' --size 12").status, 2);
  EXPECT_EQ(Run("--picture '" + out.string() + "' --frobnicate").status, 2);
  // A font file that cannot be read: one line naming it.
  result = Run("--picture '" + out.string() + "' --font /no/such.psf --keys Enter");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("'/no/such.psf'"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(PictureTest, NewPicturesNeverReplaceAFile) {
  RgbImage image;
  image.Resize(4, 3);
  fs::path first, second;
  std::string error;
  // The first number is taken, so the two pictures must get 2 and 3, and this file must keep its
  // text.
  std::ofstream(work_ / "shot-1.png") << "someone's";
  ASSERT_TRUE(WriteNewPng(work_, "shot", image, first, error)) << error;
  ASSERT_TRUE(WriteNewPng(work_, "shot", image, second, error)) << error;
  EXPECT_EQ(first, work_ / "shot-2.png");
  EXPECT_EQ(second, work_ / "shot-3.png");
  EXPECT_EQ(Slurp(work_ / "shot-1.png"), "someone's");
  EXPECT_TRUE(ReadPng(second));
  EXPECT_EQ(FilesIn(work_), 3u);
  // A folder that does not exist is not created: the call fails and the error names it.
  EXPECT_FALSE(WriteNewPng(work_ / "none", "shot", image, first, error));
  EXPECT_NE(error.find((work_ / "none").string()), std::string::npos) << error;
}

TEST_F(PictureTest, ReadPlaceIsTheScreenItsKeysGive) {
  // Within a minute of keys, the place's keys typed as a script give the
  // same screen as --read; the script's keys follow the place's.
  struct Case {
    const char* place;
    const char* keys;  // the place's
    const char* after;
  };
  const Case cases[] = {
      {"F32:120", "", ""},
      {"F11", "Enter Enter Enter", "PgDn Down"},
      {"f54:3", "Enter Right Right Right Right Enter Down Down Down Enter Down Down", "Enter"},
  };
  for (const Case& c : cases) {
    const fs::path read = work_ / "read.png";
    const fs::path keyed = work_ / "keyed.png";
    std::string keys = c.keys;
    // An empty entry means the keys are asked of the program, as F32:120 can need up to 119 Downs.
    // --keys-for ends its output with a newline, which is cut off before the keys are quoted
    // again.
    if (keys.empty()) {
      const Result printed = Run(std::string("--keys-for ") + c.place);
      ASSERT_EQ(printed.status, 0) << printed.err;
      keys = printed.out.substr(0, printed.out.size() - 1);
    }
    // Without further keys the option is left out altogether, so --read is also tried alone.
    const std::string after = *c.after ? std::string(" --keys '") + c.after + "'" : "";
    const Result by_place = Run("--picture '" + read.string() + "' --read " + c.place + after);
    ASSERT_EQ(by_place.status, 0) << by_place.err;
    ASSERT_EQ(
        Run("--picture '" + keyed.string() + "' --keys '" + keys + " " + c.after + "'").status, 0);
    const std::optional<RgbImage> got = ReadPng(read);
    const std::optional<RgbImage> want = ReadPng(keyed);
    ASSERT_TRUE(got && want);
    EXPECT_TRUE(got->pixels == want->pixels) << c.place;
  }
  // A place that does not exist writes nothing.
  const Result refused = Run("--picture '" + (work_ / "no.png").string() + "' --read F99");
  // The message is ParsePlace's own error after the program's name, and the status is that of a
  // wrong command line.
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "lunacieca: no place 'F99': the hidden article has no place, it opens "
            "only by its code and its game; a place is F, a category 1 to 5, one "
            "of its titles and :LINE if wanted, such as F32:120\n");
  EXPECT_FALSE(fs::exists(work_ / "no.png"));
}

}  // namespace
