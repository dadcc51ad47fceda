// RunPicture and RunInWindow of the terminal reader: both replace the
// process with the VGA program (see vga_program.h).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/quoted_name.h"
#include "program/reading_folder.h"
#include "program/vga_program.h"
#include "text/messages.h"

// The build defines LUNACIECA_VGA_PROGRAM and LUNACIECA_VGA_PROGRAM_BESIDE:
// where it installs the VGA program, and the path to it from the reader's
// own folder.

namespace {

// Starts the VGA program with `command` in this process's place; returns
// only when it cannot, with the exit status after one line on standard
// error.
int Start(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(argv[0], argv.data());
  const int error = errno;
  std::fprintf(stderr, _("lunacieca: cannot start %s: %s\n"), files::ShownName(argv[0]).c_str(),
               std::strerror(error));
  return 1;
}

// The VGA program of this installation or build, or empty after one line
// on standard error that says where it was looked for.
std::filesystem::path Locate(const char* what) {
  const std::filesystem::path folder = ProgramFolder();
  std::filesystem::path program =
      FindVgaProgram(folder, LUNACIECA_VGA_PROGRAM_BESIDE, LUNACIECA_VGA_PROGRAM);
  if (program.empty()) {
    const std::string why = WhyNoVgaProgram(
        VgaProgramPlaces(folder, LUNACIECA_VGA_PROGRAM_BESIDE, LUNACIECA_VGA_PROGRAM));
    std::fprintf(stderr, _("lunacieca: %s needs %s, %s\n"), what, kVgaProgramName, why.c_str());
  }
  return program;
}

}  // namespace

int RunPicture(void (*)(), const PictureOptions& options) {
  const std::filesystem::path program = Locate("--picture");
  if (program.empty()) return 1;
  return Start(VgaPictureCommand(program, options));
}

int RunInWindow(void (*)(), const WindowOptions& options) {
  const std::filesystem::path program = Locate("--window");
  if (program.empty()) return 1;
  return Start(VgaWindowCommand(program, options));
}
