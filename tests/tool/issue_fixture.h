// An issue made in a temporary folder from UTF-8 texts, and the issue tool
// run on it as a program, for the tests of the commands that read issues.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tool/issue_folder.h"
#include "tool/issue_text.h"

namespace issue_fixture {

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void Spit(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class IssueFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lunacieca-issue-read-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "issue");
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(root_, error);
  }

  // Writes article `stem` (F11 ... F99) of the issue from its UTF-8 text,
  // as a build writes it.
  void Article(const std::string& stem, const std::string& utf8) {
    const issue::Conversion conversion = issue::ConvertSource(utf8);
    ASSERT_TRUE(conversion.errors.empty()) << stem << ": " << conversion.errors[0].message;
    std::string bytes = conversion.bytes;
    std::string name = stem + ".lc";
    if (stem == "F99") {
      issue::Scramble(bytes);
      name = "F99.LC";
    }
    Spit(root_ / "issue" / name, bytes);
  }

  // Runs the tool in the temporary folder with standard output and error
  // to files.
  ToolRun Tool(const std::vector<std::string>& arguments) {
    const fs::path out = root_ / ".stdout";
    const fs::path err = root_ / ".stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr) ||
          ::chdir(root_.c_str()) != 0) {
        ::_exit(127);
      }
      std::vector<std::string> copies = arguments;
      std::string program = LUNACIECA_ISSUE_TOOL;
      std::vector<char*> argv{program.data()};
      for (std::string& argument : copies) argv.push_back(argument.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ToolRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = Slurp(out);
    run.err = Slurp(err);
    return run;
  }

  fs::path root_;
};

}  // namespace issue_fixture
