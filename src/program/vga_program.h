// The window and the pictures live in a program of their own, the VGA
// program (lunacieca-vga), so that the reader in a terminal maps in only
// what it uses: no pixel renderer, no PNG encoder, no window library.
// `lunacieca --window` and `lunacieca --picture` start it in their place
// with the options already read and the folder already chosen.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine/picture/picture.h"
#include "machine/window/run_in_window.h"

// The VGA program's file name.
inline constexpr const char* kVgaProgramName = "lunacieca-vga";

// Where the VGA program is looked for: its InstalledPlaces (see
// reading_folder.h), `beside_program` and `installed` being folders.
std::vector<std::filesystem::path> VgaProgramPlaces(const std::filesystem::path& program_folder,
                                                    const std::filesystem::path& beside_program,
                                                    const std::filesystem::path& installed);

// What keeps the file at `path` from being started, as a phrase after its
// name ("is a folder, not a program", "is not executable"); empty when it
// can be started or when nothing is there (`missing` then true).
std::string VgaProgramFault(const std::filesystem::path& path, bool& missing);

// Why none of `places` can be started, after "needs lunacieca-vga, ":
// "which is neither at A nor at B" when none is there, else what is wrong
// with each that is ("A is not executable, and there is none at B").
std::string WhyNoVgaProgram(const std::vector<std::filesystem::path>& places);

// The first of those places that is an executable file; empty when none is.
std::filesystem::path FindVgaProgram(const std::filesystem::path& program_folder,
                                     const std::filesystem::path& beside_program,
                                     const std::filesystem::path& installed);

// The command lines that give the VGA program the same picture or window:
// every option spelt out and the folder last, after "--", so that no folder
// name is ever read as an option.  The first word is the program's path.
std::vector<std::string> VgaPictureCommand(const std::filesystem::path& program,
                                           const PictureOptions& options);
std::vector<std::string> VgaWindowCommand(const std::filesystem::path& program,
                                          const WindowOptions& options);
