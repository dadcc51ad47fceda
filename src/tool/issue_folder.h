// The files of an issue: their names, and the build and check of a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace issue {

// A failure that ends a command: the message says what and where.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The article files the reader opens, in the order of the menus: the
// seventeen titles of categories 1-5 and the hidden article.
struct Article {
  const char* stem;  // the source is <stem>.txt
  const char* file_name;
  bool hidden;
};
inline constexpr Article kArticles[] = {
    {"F11", "F11.lc", false}, {"F12", "F12.lc", false}, {"F13", "F13.lc", false},
    {"F14", "F14.lc", false}, {"F21", "F21.lc", false}, {"F22", "F22.lc", false},
    {"F23", "F23.lc", false}, {"F24", "F24.lc", false}, {"F31", "F31.lc", false},
    {"F32", "F32.lc", false}, {"F41", "F41.lc", false}, {"F42", "F42.lc", false},
    {"F43", "F43.lc", false}, {"F44", "F44.lc", false}, {"F51", "F51.lc", false},
    {"F52", "F52.lc", false}, {"F53", "F53.lc", false}, {"F54", "F54.lc", false},
    {"F99", "F99.LC", true},
};

// Names compared as the reader compares them: ASCII letters without regard
// to case, every other byte as it is.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Whether a path names the hidden article, F99.LC in any case.
bool IsHiddenArticle(const std::filesystem::path& path);

// The first `limit` bytes of a regular file and its whole size.
struct FilePrefix {
  std::string bytes;
  std::uintmax_t size = 0;
};
FilePrefix ReadFilePrefix(const std::filesystem::path& path, std::size_t limit);

// The names in a folder, in byte order.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// `build SRC OUT`: the messages, one a line, and whether it succeeded.
struct BuildReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::size_t files_made = 0;
  bool out_changed = false;  // a failure after some files were put in place
};
BuildReport BuildIssue(const std::filesystem::path& sources, const std::filesystem::path& out);

// `check DIR`: one `file:line: message` a problem; clean when there is none.
std::vector<std::string> CheckIssue(const std::filesystem::path& folder);

}  // namespace issue
