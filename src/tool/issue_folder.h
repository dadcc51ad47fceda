// The files of an issue: their names, and the build and check of a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/input_file.h"
#include "tool/issue_text.h"

namespace issue {

// A failure that ends a command: the message says what and where.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The article files the reader opens, in the order of the menus: the
// seventeen titles of categories 1-5 and the hidden article, with the
// category's name on the menu bar and the title the menu shows.  Both are
// the reader's own and cannot be changed by an issue; the hidden article has
// no title in the menus.
struct Article {
  const char* stem;  // the source is <stem>.txt
  const char* file_name;
  bool hidden;
  const char* category;
  const char* title;
};
inline constexpr Article kArticles[] = {
    {"F11", "F11.lc", false, "GENERALI", "INTR0"},
    {"F12", "F12.lc", false, "GENERALI", "LA ZONA SEGRETA"},
    {"F13", "F13.lc", false, "GENERALI", "POSTA"},
    {"F14", "F14.lc", false, "GENERALI", "SALUTI"},
    {"F21", "F21.lc", false, "HACKING", "BACKDOOR IN UNIX"},
    {"F22", "F22.lc", false, "HACKING", "GUIDA ALL'IRCWAR"},
    {"F23", "F23.lc", false, "HACKING", "MANTENERE UN SITO ILLEGALE"},
    {"F24", "F24.lc", false, "HACKING", "DIFFERENZE TRA SHELL"},
    {"F31", "F31.lc", false, "PHREAKING", "BEIGE BOX IN ITALIA"},
    {"F32", "F32.lc", false, "PHREAKING", "FREQUENZE SFIZIOSE"},
    {"F41", "F41.lc", false, "VARI", "AMPLIFICATORI OPERAZIONALI"},
    {"F42", "F42.lc", false, "VARI", "ALFA e OMEGA"},
    {"F43", "F43.lc", false, "VARI", "BREVE STORIA DI UNIX"},
    {"F44", "F44.lc", false, "VARI", "IL VINO + DIVINO"},
    {"F51", "F51.lc", false, "VIRII", "ABSOLUTE"},
    {"F52", "F52.lc", false, "VIRII", "29BYTES VIRUS"},
    {"F53", "F53.lc", false, "VIRII", "VIRUS DI BOOT"},
    {"F54", "F54.lc", false, "VIRII", "FERROVENTO"},
    {"F99", "F99.LC", true, "!!!!!", nullptr},
};

// Whether a path names the hidden article, F99.LC in any case.
bool IsHiddenArticle(const std::filesystem::path& path);

// The first `limit` bytes of a regular file and its whole size, read as
// files/input_file.h reads: a FIFO, a device or a folder is refused, with
// a ToolError that names it and says what it is.
using FilePrefix = files::InputBytes;
FilePrefix ReadFilePrefix(const std::filesystem::path& path, std::size_t limit);

// The names in a folder, in byte order.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// `build SRC OUT`: the messages, one a line, and what became of OUT.
struct BuildReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::size_t files_made = 0;
  std::string out_state;  // after a failure: what became of OUT, e.g. "out is unchanged"
  // After errors: which of the adapting options would take some away.
  std::string hint;
  // The signal (Ctrl+C, kill) that stopped the build, 0 if none.  The
  // build first finished putting its files in place, or undid them all
  // before any was; `out_state` says which.
  int interrupted = 0;
};
struct BuildOptions {
  Adapting adapting;
  // Told at once, while the build goes on: that it waits for another build
  // that holds OUT.
  std::function<void(const std::string&)> notice;
  // Called after each article file's bytes are written where they wait,
  // and after each is put in place, with how many are (0 just before the
  // first; where OUT is exchanged whole, 1 to all of them at once after
  // the exchange); lets a test stop a build right there.
  std::function<void(std::size_t)> after_prepare;
  std::function<void(std::size_t)> after_rename;
};
// Article files are written as files/output_file.h writes: an existing
// one keeps its mode and owner, a link is followed and its target written.
// An ending signal (Ctrl+C, a hang-up, kill) is taken in where the build
// can stop cleanly: before its files wait in OUT, or once they all are in
// place; the caller then ends the process by that signal.
BuildReport BuildIssue(const std::filesystem::path& sources, const std::filesystem::path& out,
                       const BuildOptions& options = {});

// A build holds OUT for itself while it writes there, by a lock on the
// folder itself, so that two builds into one folder take turns.  Its
// temporary files are named .F11.lc.PID.tmp (.F11.lc.PID-N.tmp where that
// was taken), and that of its record .lunacieca-issue-build.PID.tmp; a
// later build removes those a stopped build left.
//
// OUT is replaced whole or not at all, also by a build killed outright or
// a lost power supply: every file and folder is flushed to the disk before
// the step that puts the files in place.  Where OUT is there and holds
// only files, that step exchanges it for the new folder built beside it
// (.OUT.build-PID); elsewhere the files are renamed one by one after a
// record of the renames (.lunacieca-issue-build in OUT), which `check`
// reads to name a build stopped half way and the next build finishes.
bool IsBuildTemporary(std::string_view name);

// The heading box of an article, as the sample issue has it: the magazine,
// the category, the title letter-spaced, the author.
std::string Heading(const Article& article, std::string_view title, std::string_view author);

// `new DIR`: a starting source for every article, each its heading box and a
// line saying what to write.  Writes nothing if any of them is there already.
struct NewReport {
  std::vector<std::string> errors;
  std::size_t files_made = 0;
};
NewReport NewSources(const std::filesystem::path& folder);

// The name in `names` (the names in `folder`) of the file the reader opens
// for `article`: the exact name, else the first in byte order that matches
// it without regard to case and leads to something; empty when none matches.
std::string OpenedName(const std::filesystem::path& folder, const std::vector<std::string>& names,
                       const Article& article);

// `check DIR`: one `file:line: message` a problem; clean when there is none.
std::vector<std::string> CheckIssue(const std::filesystem::path& folder);

}  // namespace issue
