/*
 * Puts the reader's global state back to its start, runs a routine of the reader and turns the
 * exception that ends it into an Outcome. The folder for test files is made only when first asked
 * for, and the destructor deletes it.
 */
#include "support/reader_harness.h"

#include <unistd.h>

#include <fstream>

#include "article/article.h"
#include "data/reader_state.h"
#include "shell/main_loop.h"

void ResetReader() {
  ReaderState = ReaderStateRecord{};
  ClearArticleBuffer();
  for (char& byte : ArticleFileName) byte = 0;
  ShownFileName = nullptr;
}

ReaderHarness::ReaderHarness(bool intro_enter) {
  ResetReader();
  pc_.SetTimerSeed(0x5A17);
  if (intro_enter) front_end_.At(kIntroEnterNs, PressOf(NamedKey::kEnter));
}

ReaderHarness::~ReaderHarness() {
  if (!directory_.empty()) {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

ReaderHarness::Outcome ReaderHarness::RunReader() {
  return Run([] { MainLoop(); });
}

ReaderHarness::Outcome ReaderHarness::Run(void (*routine)()) {
  try {
    routine();
  } catch (const ProgramExit& exit) {
    return Outcome{true, exit.code};
  } catch (const ScriptEnded&) {
  }
  // A routine that returns and a script that runs out give the same result: exited false,
  // exit_code -1.
  return Outcome{};
}

const std::filesystem::path& ReaderHarness::Directory() {
  if (directory_.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lunacieca-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
    if (::mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
    pc_.SetDirectory(directory_);
  }
  return directory_;
}

void ReaderHarness::WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(Directory() / name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
