// Where the VGA program is and the command lines that start it.
#include "program/vga_program.h"

#include <unistd.h>

#include <system_error>

#include "program/reading_folder.h"

namespace {

bool IsProgram(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

void AddFonts(const std::vector<std::filesystem::path>& fonts, std::vector<std::string>& words) {
  for (const std::filesystem::path& font : fonts) {
    words.push_back("--font");
    words.push_back(font.string());
  }
}

}  // namespace

std::vector<std::filesystem::path> VgaProgramPlaces(const std::filesystem::path& program_folder,
                                                    const std::filesystem::path& beside_program,
                                                    const std::filesystem::path& installed) {
  std::vector<std::filesystem::path> places =
      InstalledPlaces(program_folder, beside_program, installed);
  for (std::filesystem::path& place : places) place /= kVgaProgramName;
  return places;
}

std::filesystem::path FindVgaProgram(const std::filesystem::path& program_folder,
                                     const std::filesystem::path& beside_program,
                                     const std::filesystem::path& installed) {
  for (const std::filesystem::path& place :
       VgaProgramPlaces(program_folder, beside_program, installed)) {
    if (IsProgram(place)) return place;
  }
  return {};
}

std::vector<std::string> VgaPictureCommand(const std::filesystem::path& program,
                                           const PictureOptions& options) {
  std::vector<std::string> words = {program.string(), "--picture", options.output.string(),
                                    "--keys", options.keys};
  if (options.aspect) words.push_back("--aspect");
  if (options.width > 0 && options.height > 0) {
    words.push_back("--size");
    words.push_back(std::to_string(options.width) + "x" + std::to_string(options.height));
  }
  words.push_back("--scale");
  words.push_back(ScaleRuleName(options.scale));
  if (options.smooth) words.push_back("--smooth");
  AddFonts(options.fonts, words);
  words.push_back("--");
  words.push_back(options.directory.string());
  return words;
}

std::vector<std::string> VgaWindowCommand(const std::filesystem::path& program,
                                          const WindowOptions& options) {
  std::vector<std::string> words = {program.string(), "--window"};
  if (options.fullscreen) words.push_back("--fullscreen");
  words.push_back("--scale");
  words.push_back(ScaleRuleName(options.scale));
  AddFonts(options.fonts, words);
  words.push_back("--");
  words.push_back(options.directory.string());
  return words;
}
