// Which folder the reader reads its issue from, and why: the folder named
// on the command line, else the current folder when it holds any of the
// issue's article files, else the sample issue installed with the program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The files the menus open, as the reader names them; it finds each in any
// case.
inline constexpr const char* kArticleFileNames[] = {
    "F11.lc", "F12.lc", "F13.lc", "F14.lc", "F21.lc", "F22.lc", "F23.lc",
    "F24.lc", "F31.lc", "F32.lc", "F41.lc", "F42.lc", "F43.lc", "F44.lc",
    "F51.lc", "F52.lc", "F53.lc", "F54.lc", "F99.LC",
};

// Whether `folder` holds a regular file (or a link to one) named like one of
// the article files, in any case.  A folder that cannot be read holds none.
bool HoldsArticleFiles(const std::filesystem::path& folder);

// The folder of the running program, from /proc/self/exe; empty if unknown.
std::filesystem::path ProgramFolder();

// Where something installed with the program is looked for, in order:
// `beside_program` under the program's own folder (so that an installation
// moved to another prefix, or the build folder, finds its own), then
// `installed`, the place chosen when the program was built.  A place is
// left out when its path (or the program's folder) is empty.
std::vector<std::filesystem::path> InstalledPlaces(const std::filesystem::path& program_folder,
                                                   const std::filesystem::path& beside_program,
                                                   const std::filesystem::path& installed);

// The first of the InstalledPlaces that is a folder; empty when none is.
std::filesystem::path FindInstalledFolder(const std::filesystem::path& program_folder,
                                          const std::filesystem::path& beside_program,
                                          const std::filesystem::path& installed);

// The installed sample issue: the first of its InstalledPlaces that is a
// folder; empty when neither is.
std::filesystem::path FindSampleIssue(const std::filesystem::path& program_folder,
                                      const std::filesystem::path& beside_program,
                                      const std::filesystem::path& installed);

enum class FolderChoice {
  kOperand,        // named on the command line
  kCurrent,        // the current folder holds article files
  kSample,         // it holds none: the sample issue
  kCurrentAnyway,  // it holds none, and there is no sample issue either
};

struct ReadingFolder {
  std::filesystem::path path;
  FolderChoice choice;
};

// The folder read when no folder is named: `current` when it holds article
// files, else `sample` unless that is empty.
ReadingFolder ChooseReadingFolder(const std::filesystem::path& current,
                                  const std::filesystem::path& sample);

// Why a folder named on the command line cannot be read as an issue, as a
// message after "lunacieca: "; empty when it can.
std::string CheckIssueFolder(const char* folder);

// For --help, after "lunacieca ": which folder it reads and why.
std::string DescribeReadingFolder(const ReadingFolder& folder);
