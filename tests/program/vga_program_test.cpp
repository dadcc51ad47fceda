/*
 * Checks the two halves of starting the VGA program: building its argument list from the options,
 * and finding its file on disk. The search looks beside the calling program first and then in the
 * installed place, and yields an empty path when neither will do. When it fails, WhyNoVgaProgram
 * explains both places in one sentence, and VgaProgramFault tells an absent file from one that is
 * there but unusable. The search tests use real files, since type and permissions decide the
 * outcome.
 */
#include "program/vga_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

TEST(VgaProgramTest, PictureCommandSpellsOutEveryOptionAndEndsWithTheFolder) {
  PictureOptions options;
  options.output = "out dir/title.png";
  options.keys = "Enter wait:500";
  options.width = 1280;
  options.height = 960;
  options.scale = ScaleRule::kWholeSteps;
  options.smooth = true;
  options.fonts = {"a.psf", "b.psf.gz"};
  options.directory = "-issue";  // a folder whose name looks like an option
  // Each element is one argument, so the spaces in the output name and the keys need no quoting.
  // The -- before the folder keeps -issue from being read as an option.
  EXPECT_EQ(VgaPictureCommand("/x/lunacieca-vga", options),
            (Words{"/x/lunacieca-vga", "--picture", "out dir/title.png", "--keys", "Enter wait:500",
                   "--size", "1280x960", "--scale", "whole", "--smooth", "--font", "a.psf",
                   "--font", "b.psf.gz", "--", "-issue"}));

  PictureOptions plain;
  plain.output = "p.png";
  plain.aspect = true;
  // With nothing set, the keys are still passed, as an empty word, while the size is left out and
  // the folder becomes the current one.
  EXPECT_EQ(VgaPictureCommand("v", plain), (Words{"v", "--picture", "p.png", "--keys", "",
                                                  "--aspect", "--scale", "fill", "--", "."}));
}

TEST(VgaProgramTest, WindowCommandSpellsOutEveryOptionAndEndsWithTheFolder) {
  WindowOptions options;
  EXPECT_EQ(VgaWindowCommand("v", options), (Words{"v", "--window", "--scale", "fill", "--", "."}));
  options.fullscreen = true;
  options.scale = ScaleRule::kWholeSteps;
  options.fonts = {"f.psf"};
  options.directory = "/srv/issue";
  EXPECT_EQ(VgaWindowCommand("v", options),
            (Words{"v", "--window", "--fullscreen", "--scale", "whole", "--font", "f.psf", "--",
                   "/srv/issue"}));
}

TEST(VgaProgramTest, FoundBesideTheProgramFirstThenWhereItWasInstalled) {
  std::string pattern = (fs::temp_directory_path() / "lc-vga-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  fs::create_directories(root / "bin");
  fs::create_directories(root / "libexec/lunacieca");
  fs::create_directories(root / "installed");
  // The mode is set after the file is created, because the umask would trim it at creation.
  const auto make = [](const fs::path& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), mode);
  };
  const fs::path beside = root / "libexec/lunacieca" / kVgaProgramName;
  const fs::path installed = root / "installed" / kVgaProgramName;

  EXPECT_EQ(FindVgaProgram(root / "bin", "../libexec/lunacieca", root / "installed"), fs::path());
  make(installed, 0755);
  EXPECT_EQ(FindVgaProgram(root / "bin", "../libexec/lunacieca", root / "installed"), installed);
  // A file that cannot be run is passed over.
  make(beside, 0644);
  EXPECT_EQ(FindVgaProgram(root / "bin", "../libexec/lunacieca", root / "installed"), installed);
  ::chmod(beside.c_str(), 0755);
  // The same file that was passed over with mode 0644 is chosen once it has its execute bits,
  // ahead of the installed one.
  EXPECT_EQ(FindVgaProgram(root / "bin", "../libexec/lunacieca", root / "installed"), beside);
  // A folder of that name is not the program.
  EXPECT_EQ(FindVgaProgram(root / "bin", "../libexec/lunacieca", root), fs::path(beside));
  fs::remove(beside);
  // A folder normally carries execute bits too, so a test of permissions alone would accept it.
  fs::create_directories(beside);
  EXPECT_EQ(FindVgaProgram(root / "bin", "../libexec/lunacieca", root / "installed"), installed);
  fs::remove_all(root);
}

TEST(VgaProgramTest, WhatIsWrongWithAFileThatIsThereIsSaid) {
  std::string pattern = (fs::temp_directory_path() / "lc-vga-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  const fs::path beside = root / "beside" / kVgaProgramName;
  // Nothing is created at this path, so the second half of each message reports it as absent.
  const fs::path installed = root / "installed" / kVgaProgramName;
  const struct {
    const char* make;  // what is beside the program
    const char* said;
  } kCases[] = {
      {"nothing", "which is neither at {B} nor at {I}"},
      {"folder", "{B} is a folder, not a program, and there is none at {I}"},
      {"text", "{B} is not executable, and there is none at {I}"},
      {"fifo", "{B} is a FIFO, not a program, and there is none at {I}"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.make);
    // Start each round from an empty folder, or the entry made by the previous case would still be
    // in the way.
    fs::remove_all(root / "beside");
    fs::create_directories(root / "beside");
    const std::string make = c.make;
    if (make == "folder") fs::create_directory(beside);
    // A new file gets no execute bits from the stream, which is what makes this case not
    // executable.
    if (make == "text") std::ofstream(beside) << "#!/bin/sh\n";
    // The FIFO does get execute bits, so it is its type that must rule it out.
    if (make == "fifo") ::mkfifo(beside.c_str(), 0755);
    std::string said = c.said;
    // Every text in the table holds both marks once, so find succeeds; 3 is the length of a mark.
    for (const auto& [mark, path] : {std::pair{"{B}", beside}, std::pair{"{I}", installed}}) {
      said.replace(said.find(mark), 3, path.string());
    }
    EXPECT_EQ(WhyNoVgaProgram({beside, installed}), said);
    bool missing = false;
    // An absent file gives no fault text but sets missing; a folder, a plain text file or a FIFO
    // gives a text and leaves missing false.
    EXPECT_EQ(VgaProgramFault(beside, missing).empty(), make == "nothing");
    EXPECT_EQ(missing, make == "nothing");
  }
  fs::remove_all(root);
}

}  // namespace
