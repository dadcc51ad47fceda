// Prepares one run of the DOS test build: plays a key script on the
// scripted machine and writes, into OUT_DIR,
//   KEYS.BIN    the BIOS keystrokes of the script, the intro's Enter first,
//               as the DOS test build reads them (two bytes each, low first)
//   EXPECT.DMP  the colour text memory (4000 bytes) when the reader waits
//               for a key after the script's last key.
// Usage: dos_expected ISSUE_DIR KEYS OUT_DIR, KEYS in the letters of
// support/key_script.h.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/input_file.h"
#include "support/key_script.h"
#include "support/reader_harness.h"

namespace {

// More than the reader ever reads of an article file.
constexpr std::size_t kLargestArticleFile = 1 << 20;

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void AppendKeystroke(std::string& bytes, Keystroke key) {
  bytes += static_cast<char>(key & 0xFF);
  bytes += static_cast<char>(key >> 8);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: dos_expected ISSUE_DIR KEYS OUT_DIR\n", stderr);
    return 2;
  }
  const std::filesystem::path issue = argv[1];
  const std::string keys = argv[2];
  const std::filesystem::path out = argv[3];

  // The issue's regular files, as the reader opens them: a folder, a FIFO
  // or a device of an article's name is no article, and its window stays
  // empty.
  ReaderHarness harness;
  for (const auto& entry : std::filesystem::directory_iterator(issue)) {
    files::InputBytes article;
    std::string fault;
    if (files::ReadInputFile(entry.path(), kLargestArticleFile, article, fault)) {
      harness.WriteFile(entry.path().filename().string(), article.bytes);
    }
  }
  TypeKeys(harness, keys);
  if (harness.RunReader().exited) {
    std::fputs("dos_expected: the script ends the program; it must end waiting for a key\n",
               stderr);
    return 1;
  }

  std::string script;
  AppendKeystroke(script, PressOf(NamedKey::kEnter).keystroke);
  for (char letter : keys) {
    if (letter != ' ') AppendKeystroke(script, KeyOf(letter).keystroke);
  }
  std::string screen;
  for (std::uint32_t i = 0; i < TextMemory::DisplayedBytes; ++i) {
    screen += static_cast<char>(TextMemory::LoadByte(i));
  }
  if (!WriteBytes(out / "KEYS.BIN", script) || !WriteBytes(out / "EXPECT.DMP", screen)) {
    std::fprintf(stderr, "dos_expected: cannot write to %s\n", out.c_str());
    return 1;
  }
  return 0;
}
