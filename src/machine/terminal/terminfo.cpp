/*
 * Looks up a terminal's compiled terminfo entry on disk and decodes its colour count and
 * background-erase flag. ReadTerminfo tries the directories in order of precedence until FindIn
 * yields a file of acceptable size, then passes the bytes to ParseTerminfo. The first such file
 * ends the search even when it turns out malformed. Failures raise no error: they leave the facts
 * at their -1 defaults.
 */
#include "machine/terminal/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Positions in the boolean and number sections of a compiled entry.
constexpr int kBackColourErase = 28;  // bce
constexpr int kMaxColours = 13;       // colors
constexpr int kLegacyMagic = 0432;
constexpr int kExtendedMagic = 01036;
// Entries are small; anything larger is not one.
constexpr std::size_t kMaxEntrySize = 1 << 16;

// Little-endian and unsigned, 0 to 65535, so a caller that needs the sign must narrow the result
// to 16 bits.
int Short(const unsigned char* p) { return p[0] | p[1] << 8; }

bool ReadEntry(const std::string& path, std::string& data) {
  // O_NONBLOCK keeps the open from hanging on a FIFO. A directory opens, but its first read fails
  // and leaves `data` empty, which counts as not found.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  data.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
    if (data.size() > kMaxEntrySize) break;
  }
  ::close(fd);
  return !data.empty() && data.size() <= kMaxEntrySize;
}

// Tries `directory`/c/`term` and `directory`/hex(c)/`term`.
bool FindIn(const std::string& directory, const char* term, std::string& data) {
  if (directory.empty()) return false;
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  return ReadEntry(directory + '/' + term[0] + '/' + term, data) ||
         ReadEntry(directory + '/' + hex + '/' + term, data);
}

}  // namespace

TerminfoFacts ParseTerminfo(const unsigned char* data, unsigned long size) {
  TerminfoFacts facts;
  if (data == nullptr || size < 12) return facts;
  const int magic = Short(data);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return facts;
  const int names = Short(data + 2), booleans = Short(data + 4), numbers = Short(data + 6);
  if (names < 0 || booleans < 0 || numbers < 0 || names > 0x7FFF || booleans > 0x7FFF ||
      numbers > 0x7FFF) {
    return facts;
  }
  const int number_size = magic == kExtendedMagic ? 4 : 2;
  std::size_t at = 12 + static_cast<std::size_t>(names);
  if (at + static_cast<std::size_t>(booleans) > size) return facts;
  // The size check above must come first: it keeps this index inside the data. An entry with 28 or
  // fewer booleans gives false.
  const bool bce = booleans > kBackColourErase && data[at + kBackColourErase] == 1;
  at += static_cast<std::size_t>(booleans);
  // With 21 name bytes and 38 booleans the section would start at 71, so it starts at 72; number
  // 13 is then at 98 with 2-byte numbers and at 124 with 4-byte ones.
  if (at % 2 != 0) ++at;  // numbers start on an even byte
  if (at + static_cast<std::size_t>(numbers) * number_size > size) return facts;
  facts.erase_fills_background = bce ? 1 : 0;
  if (numbers > kMaxColours) {
    const unsigned char* p = data + at + static_cast<std::size_t>(kMaxColours) * number_size;
    // Both widths are signed, so 0xFFFF in a legacy entry becomes -1 and not 65535. The top byte
    // is shifted as unsigned because 0x80 or more would not fit an int.
    long value = number_size == 4 ? static_cast<long>(static_cast<std::int32_t>(
                                        static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) |
                                        static_cast<std::uint32_t>(p[3]) << 24))
                                  : static_cast<long>(static_cast<std::int16_t>(Short(p)));
    facts.colours = value >= 0 && value <= (1L << 24) ? static_cast<int>(value) : -1;
  }
  return facts;
}

TerminfoFacts ReadTerminfo(const char* term) {
  if (term == nullptr || *term == '\0' || std::strchr(term, '/') != nullptr ||
      std::strlen(term) > 255) {
    return {};
  }
  std::string data;
  bool found = false;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr) found = FindIn(own, term, data);
  if (const char* home = std::getenv("HOME"); !found && home != nullptr) {
    found = FindIn(std::string(home) + "/.terminfo", term, data);
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); !found && dirs != nullptr) {
    std::string list(dirs);
    std::size_t start = 0;
    // `<=` gives a trailing empty element its turn: for "/a:" the second pass has start and end at
    // 3. An empty variable likewise makes one pass.
    while (!found && start <= list.size()) {
      const std::size_t end = std::min(list.find(':', start), list.size());
      // An empty element stands for the system's own directory.
      const std::string directory =
          end == start ? "/usr/share/terminfo" : list.substr(start, end - start);
      found = FindIn(directory, term, data);
      start = end + 1;
    }
  }
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    if (!found) found = FindIn(directory, term, data);
  }
  if (!found) return {};
  return ParseTerminfo(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}
