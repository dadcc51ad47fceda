// Writes the table of the texts shown while the reader runs, from a
// translation (.po) file: each entry whose extracted comment says "shown
// while the reader runs", translated and not fuzzy, as one line
//   {"english", "translation"},
// of C++.  The strings of a .po file are C string literals already, so
// they are copied as they stand.
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr const char kMark[] = "shown while the reader runs";

struct Entry {
  bool marked = false;
  bool fuzzy = false;
  bool has_context = false;
  std::string msgid;  // literals as written, one after another
  std::string msgstr;
  std::string* open = nullptr;  // the string that continuation lines extend
};

bool Empty(const std::string& literals) {
  for (char c : literals) {
    if (c != '"' && c != ' ') return false;
  }
  return true;
}

void Write(const Entry& entry, std::ostream& out, int& written) {
  if (!entry.marked || entry.fuzzy || entry.has_context || Empty(entry.msgid) ||
      Empty(entry.msgstr)) {
    return;
  }
  out << "{" << entry.msgid << ", " << entry.msgstr << "},\n";
  ++written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_screen_texts PO OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_screen_texts: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ofstream out(argv[2]);
  int written = 0;
  Entry entry;
  std::string line;
  const auto finish = [&] {
    Write(entry, out, written);
    entry = Entry{};
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      finish();
    } else if (line.rfind("#.", 0) == 0) {
      if (line.find(kMark) != std::string::npos) entry.marked = true;
    } else if (line.rfind("#,", 0) == 0) {
      if (line.find("fuzzy") != std::string::npos) entry.fuzzy = true;
    } else if (line.rfind("msgctxt ", 0) == 0) {
      entry.has_context = true;
      entry.open = nullptr;
    } else if (line.rfind("msgid ", 0) == 0) {
      entry.msgid = line.substr(6);
      entry.open = &entry.msgid;
    } else if (line.rfind("msgstr ", 0) == 0) {
      entry.msgstr = line.substr(7);
      entry.open = &entry.msgstr;
    } else if (line[0] == '"' && entry.open != nullptr) {
      *entry.open += " " + line;
    }
  }
  finish();
  // An empty table would be no array at all.
  if (written == 0) out << "{\"\", \"\"},\n";
  return out ? 0 : 1;
}
