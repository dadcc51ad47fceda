// Where the VGA program is and the command lines that start it.
#include "program/vga_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/quoted_name.h"
#include "program/reading_folder.h"
#include "text/messages.h"

namespace {

bool IsProgram(const std::filesystem::path& path) {
  bool missing = false;
  // Both tests are needed, since VgaProgramFault also returns an empty phrase when nothing is
  // there.
  return VgaProgramFault(path, missing).empty() && !missing;
}

// Each font becomes two words, the option and its path, in the order of the list.
void AddFonts(const std::vector<std::filesystem::path>& fonts, std::vector<std::string>& words) {
  for (const std::filesystem::path& font : fonts) {
    words.push_back("--font");
    words.push_back(font.string());
  }
}

// Why the file of `mode`, no regular file, is not started, whole, so that
// a translation can say it as its language needs.
const char* NotAProgram(mode_t mode) {
  // A file has just one type, so the order of these tests does not matter; the last line takes
  // whatever they leave.
  if (S_ISDIR(mode)) return _("is a folder, not a program");
  if (S_ISFIFO(mode)) return _("is a FIFO, not a program");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return _("is a device, not a program");
  if (S_ISSOCK(mode)) return _("is a socket, not a program");
  return _("is not a regular file");
}

// The place the program opens at, where one was given.
void AddPlace(const std::string& place, std::vector<std::string>& words) {
  // Without this an empty place would still put "--read" on the command line, followed by an empty
  // word.
  if (place.empty()) return;
  words.push_back("--read");
  words.push_back(place);
}

}  // namespace

std::string VgaProgramFault(const std::filesystem::path& path, bool& missing) {
  // Set before anything can return, so that a value left by an earlier call never reaches the
  // caller.
  missing = false;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // stat follows links, so a dangling link also ends here as missing, not as a fault.
    missing = errno == ENOENT || errno == ENOTDIR;
    if (missing) return {};
    // Kept before the calls below, which may change errno.
    const int error = errno;
    const char* pattern = _("cannot be used: %s");
    return text::Filled(pattern, {std::strerror(error)});
  }
  // Must come before the access test: folders usually carry the execute bit, which lets them be
  // entered, and would pass it.
  if (!S_ISREG(info.st_mode)) return NotAProgram(info.st_mode);
  if (::access(path.c_str(), X_OK) != 0) {
    const int error = errno;
    if (error == EACCES) return _("is not executable");
    const char* pattern = _("cannot be run: %s");
    return text::Filled(pattern, {std::strerror(error)});
  }
  return {};
}

// Sorts the places into two texts, faulty ones and absent ones, and joins them at the end. A place
// that can be started would enter neither, so this is meant for when FindVgaProgram has found
// nothing.
std::string WhyNoVgaProgram(const std::vector<std::filesystem::path>& places) {
  std::string faults, absent;
  for (const std::filesystem::path& place : places) {
    const std::string shown = files::ShownName(place.native());
    bool missing = false;
    const std::string fault = VgaProgramFault(place, missing);
    if (missing) {
      // The text grows place by place: with A and B both absent it is "A", then "A nor at B", and
      // the sentence below puts "which is neither at" before it.
      absent = absent.empty() ? shown : text::Filled(_("%s nor at %s"), {absent, shown});
    } else if (!fault.empty()) {
      // Two faults give "A is not executable, B is a folder, not a program".
      faults += (faults.empty() ? "" : ", ") + shown + " " + fault;
    }
  }
  if (faults.empty()) return text::Filled(_("which is neither at %s"), {absent});
  return absent.empty() ? faults : text::Filled(_("%s, and there is none at %s"), {faults, absent});
}

std::vector<std::filesystem::path> VgaProgramPlaces(const std::filesystem::path& program_folder,
                                                    const std::filesystem::path& beside_program,
                                                    const std::filesystem::path& installed) {
  std::vector<std::filesystem::path> places =
      InstalledPlaces(program_folder, beside_program, installed);
  // The places are folders until here; the loop takes them by reference to add the file name to
  // each in the list itself.
  for (std::filesystem::path& place : places) place /= kVgaProgramName;
  return places;
}

std::filesystem::path FindVgaProgram(const std::filesystem::path& program_folder,
                                     const std::filesystem::path& beside_program,
                                     const std::filesystem::path& installed) {
  for (const std::filesystem::path& place :
       VgaProgramPlaces(program_folder, beside_program, installed)) {
    // A faulty file in the first place does not end the search: a program that can be started in
    // the next one is still taken.
    if (IsProgram(place)) return place;
  }
  return {};
}

// Start hands each word to execv as an argument of its own, with no shell between, so spaces in
// paths or keys need no quoting.
std::vector<std::string> VgaPictureCommand(const std::filesystem::path& program,
                                           const PictureOptions& options) {
  std::vector<std::string> words = {program.string(), "--picture", options.output.string(),
                                    "--keys", options.keys};
  if (options.aspect) words.push_back("--aspect");
  // Both sides must be set: 640 and 480 give "640x480", the form ParsePictureSize reads, while 640
  // and 0 leave the option out.
  if (options.width > 0 && options.height > 0) {
    words.push_back("--size");
    words.push_back(std::to_string(options.width) + "x" + std::to_string(options.height));
  }
  // Passed every time, unlike the switches around it, so the VGA program need not fall back on a
  // default rule.
  words.push_back("--scale");
  words.push_back(ScaleRuleName(options.scale));
  if (options.smooth) words.push_back("--smooth");
  AddPlace(options.place, words);
  AddFonts(options.fonts, words);
  words.push_back("--");
  words.push_back(options.directory.string());
  return words;
}

std::vector<std::string> VgaWindowCommand(const std::filesystem::path& program,
                                          const WindowOptions& options) {
  // Here the mode takes no value, whereas "--picture" is followed by its output file.
  std::vector<std::string> words = {program.string(), "--window"};
  if (options.fullscreen) words.push_back("--fullscreen");
  words.push_back("--scale");
  words.push_back(ScaleRuleName(options.scale));
  AddPlace(options.place, words);
  AddFonts(options.fonts, words);
  words.push_back("--");
  words.push_back(options.directory.string());
  return words;
}
