// The reader and `less` side by side on the same text, in the same run:
// each runs on a pseudo-terminal whose output a terminal emulator
// (libvterm) reads back, and gets the same keys, as that terminal sends
// them in the modes the program has set (less asks for application cursor
// keys, so its Down is ESC O B, terminfo's kcud1 for xterm).
//
//   side_by_side READER ISSUE_DIR TEXT [16|256|24bit] [COLUMNSxROWS] [margins]
//
// With `margins` the terminal says it has DEC left and right margins when
// the reader asks, and the reader scrolls inside them.
// READER is started in ISSUE_DIR, taken past its intro and into the first
// article (F11), whose text TEXT holds in UTF-8 for `less`.  Beside it run
// `less -z8`, whose PgDn moves 8 lines as the reader's does (the same work),
// and plain `less`, whose PgDn moves a screen less one line.  Each gets
// PgDn and then Down keys; for each key the bytes written, the cells that
// changed on the emulated screen and the time from the key to the last byte
// are noted, and the screen is read back to check that it moved by the
// lines that key moves: a key a program rejects (it rings the bell, or
// echoes it) stops the run rather than being measured.  The time on the
// CPU a key is the program's own (its schedstat) from the key to the
// screen's last byte, the median over the keys of a kind: on a shared
// machine a key now and then takes a timer's or another process's toll,
// which a mean of twenty keys carries whole.  Peak memory is the
// process's VmHWM after the keys, with its proportional set size (PSS)
// then: VmHWM counts the shared libraries' pages whole, PSS by this
// process's share of them.  The first screen is the time from the start to
// the last byte of the first output that shows anything (for the reader
// its first intro picture), when 5 ms pass without more.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/vterm_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuiet = std::chrono::milliseconds(150);
constexpr auto kFirstScreenQuiet = std::chrono::milliseconds(5);
constexpr int kPresses = 20;
constexpr int kReaderPageLines = 8;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The key as it goes over the wire, escapes spelled out.
std::string Spelled(const std::string& bytes) {
  std::string spelled;
  for (const char c : bytes) {
    if (c == '\x1b') {
      spelled += "ESC ";
    } else {
      spelled += c;
      spelled += ' ';
    }
  }
  if (!spelled.empty()) spelled.pop_back();
  return spelled;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines of the article, to tell which of them a screen row shows: each
// line that occurs once in the text, trimmed, by its number.
class ArticleLines {
 public:
  explicit ArticleLines(const char* path) {
    std::ifstream in(path);
    std::map<std::string, int> seen;
    std::string line;
    for (int number = 0; std::getline(in, line); ++number) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line = Trimmed(line);
      if (line.empty()) continue;
      if (seen.count(line) != 0) {
        seen[line] = -1;
      } else {
        seen[line] = number;
      }
    }
    for (const auto& [text, number] : seen) {
      if (number >= 0) unique_[text] = number;
    }
    count_ = static_cast<int>(unique_.size());
  }
  // The number of the line that `row` shows, frame and blanks around it
  // left out; -1 when it shows no line or one that occurs more than once.
  int Of(const std::string& row) const {
    std::string text;
    for (std::size_t i = 0; i < row.size();) {
      // The frame's vertical bars (U+2551, and U+2502 where a terminal has
      // no double lines) are not text.
      if (row.compare(i, 3, "\xE2\x95\x91") == 0 || row.compare(i, 3, "\xE2\x94\x82") == 0) {
        text += ' ';
        i += 3;
      } else {
        text += row[i++];
      }
    }
    const auto found = unique_.find(Trimmed(text));
    return found == unique_.end() ? -1 : found->second;
  }
  int count() const { return count_; }

 private:
  std::map<std::string, int> unique_;
  int count_ = 0;
};

class Session {
 public:
  // `colours`: 16, 256 or 24 (bit); `margins`: the terminal says it has DEC
  // left and right margins when asked (libvterm, which reads the output
  // back, has them).
  Session(const std::string& name, const std::vector<std::string>& argv, const char* directory,
          int colours, int columns, int rows, bool margins = false)
      : name_(name), decoder_(columns, rows), columns_(columns), rows_(rows), margins_(margins) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    start_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (directory != nullptr && chdir(directory) != 0) _exit(127);
      setenv("TERM", colours == 16 ? "xterm" : "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("TMUX");
      unsetenv("LESS");
      if (colours == 24) {
        setenv("COLORTERM", "truecolor", 1);
      } else {
        unsetenv("COLORTERM");
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  // Reads what comes within `wait`; answers the query of the margin mode
  // (where the terminal has margins) and the device attributes query.
  // Returns whether anything came.
  bool ReadFor(Clock::duration wait) {
    pollfd fd{master_, POLLIN, 0};
    const int ms =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
    if (poll(&fd, 1, ms) <= 0) return false;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    last_byte_ = Clock::now();
    const std::string chunk(buffer, static_cast<std::size_t>(got));
    output_ += chunk;
    decoder_.Feed(chunk);
    if (margins_ && chunk.find("\x1b[?69$p") != std::string::npos) Type("\x1b[?69;2$y");
    if (chunk.find("\x1b[c") != std::string::npos) Type("\x1b[?62;22c");
    return true;
  }
  // Reads until nothing came for `quiet`.
  void Settle(Clock::duration quiet = kQuiet) {
    while (ReadFor(quiet)) {
    }
  }
  bool WaitFor(const std::string& text, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() > end) return false;
      ReadFor(std::chrono::milliseconds(20));
    }
    return true;
  }
  // The time from the start to the last byte of the first output that shows
  // a character, once 5 ms pass without more; -1 when nothing shows within
  // `limit`.
  double FirstScreenMs(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (!ShowsText()) {
      if (Clock::now() > end) return -1;
      ReadFor(std::chrono::milliseconds(5));
    }
    Settle(kFirstScreenQuiet);
    return Ms(last_byte_ - start_);
  }
  void Type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) < 0) std::perror("write");
  }

  struct Step {
    std::size_t bytes = 0;
    int changed = 0;
    double ms = 0;
    int moved = 0;  // lines the text moved up
    long long cpu_ns = 0;
  };
  // One key, as the terminal sends it now: bytes, changed cells, time to
  // the last byte and how far the text moved.  False, with a message, when
  // the text did not move by `lines`.
  bool Press(TerminalKey key, const char* key_name, int lines, const ArticleLines& article,
             Step& step) {
    Settle();
    const std::vector<DecodedCell> before = Cells();
    const std::vector<int> lines_before = RowLines(article);
    const std::size_t start_bytes = output_.size();
    const std::string bytes = decoder_.KeyBytes(key);
    sent_[key_name] = bytes;
    const auto sent = Clock::now();
    last_byte_ = sent;
    const long long cpu_before = CpuNs();
    Type(bytes);
    Settle();
    step = Step{};
    step.cpu_ns = CpuNs() - cpu_before;
    step.bytes = output_.size() - start_bytes;
    step.ms = Ms(last_byte_ - sent);
    const std::vector<DecodedCell> after = Cells();
    for (std::size_t i = 0; i < after.size(); ++i) {
      const DecodedCell& a = before[i];
      const DecodedCell& b = after[i];
      const char32_t ca = a.character == 0 ? U' ' : a.character;
      const char32_t cb = b.character == 0 ? U' ' : b.character;
      if (ca != cb || a.background_rgb != b.background_rgb ||
          a.background_index != b.background_index ||
          (cb != U' ' &&
           (a.foreground_rgb != b.foreground_rgb || a.foreground_index != b.foreground_index))) {
        ++step.changed;
      }
    }
    // Every row that shows one article line before and after the key tells
    // how far the text moved; they must agree, and on `lines`.
    const std::vector<int> lines_after = RowLines(article);
    int rows = 0;
    bool agree = true;
    for (std::size_t r = 0; r < lines_after.size(); ++r) {
      if (lines_before[r] < 0 || lines_after[r] < 0) continue;
      const int moved = lines_after[r] - lines_before[r];
      if (rows++ == 0) step.moved = moved;
      agree = agree && moved == step.moved;
    }
    if (rows == 0 || !agree || step.moved != lines) {
      std::fprintf(stderr,
                   "side_by_side: %s did not move %d lines on %s (sent %s): %s; the screen "
                   "then:\n%s\n",
                   name_.c_str(), lines, key_name, Spelled(bytes).c_str(),
                   rows == 0 ? "no article line on the screen"
                   : !agree  ? "its rows moved by different amounts"
                             : ("it moved " + std::to_string(step.moved)).c_str(),
                   decoder_.Text().c_str());
      return false;
    }
    return true;
  }

  // The nanoseconds the program has spent on a CPU so far.
  long long CpuNs() const {
    std::ifstream schedstat("/proc/" + std::to_string(pid_) + "/schedstat");
    long long ns = -1;
    schedstat >> ns;
    return ns;
  }
  long PeakKb() const { return ProcField("status", "VmHWM:"); }
  // The proportional set size now: the pages of shared libraries count by
  // the share of them this process has, not whole as in VmHWM.
  long PssKb() const { return ProcField("smaps_rollup", "Pss:"); }
  const std::string& name() const { return name_; }
  const std::map<std::string, std::string>& sent() const { return sent_; }

 private:
  // The number after `field` in /proc/PID/`file`, in kB; -1 if none.
  long ProcField(const char* file, const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/" + file);
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
      if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    }
    return -1;
  }
  std::vector<DecodedCell> Cells() const {
    std::vector<DecodedCell> cells;
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) cells.push_back(decoder_.CellAt(r, c));
    }
    return cells;
  }
  std::vector<int> RowLines(const ArticleLines& article) const {
    std::vector<int> lines;
    for (int r = 0; r < rows_; ++r) lines.push_back(article.Of(decoder_.RowText(r)));
    return lines;
  }
  bool ShowsText() const {
    for (int r = 0; r < rows_; ++r) {
      for (int c = 0; c < columns_; ++c) {
        const char32_t character = decoder_.CellAt(r, c).character;
        if (character != 0 && character != U' ') return true;
      }
    }
    return false;
  }

  std::string name_;
  VtermDecoder decoder_;
  int columns_;
  int rows_;
  bool margins_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  Clock::time_point start_, last_byte_;
  std::map<std::string, std::string> sent_;
};

struct Figures {
  int pgdn_lines = 0;
  double pgdn_bytes = 0, pgdn_bytes_per_cell = 0, pgdn_ms = 0;
  double down_bytes = 0, down_bytes_per_cell = 0, down_ms = 0;
  double pgdn_cpu_us = 0, down_cpu_us = 0;
  long peak_kb = 0;
  long pss_kb = 0;
  double first_screen_ms = 0;
};

// kPresses PgDn, each moving `page_lines`, then kPresses Down.
bool Measure(Session& s, int page_lines, const ArticleLines& article, Figures& f) {
  struct Run {
    TerminalKey key;
    const char* name;
    int lines;
    double* bytes;
    double* per_cell;
    double* ms;
    double* cpu_us;
  };
  const Run runs[] = {
      {TerminalKey::kPageDown, "PgDn", page_lines, &f.pgdn_bytes, &f.pgdn_bytes_per_cell,
       &f.pgdn_ms, &f.pgdn_cpu_us},
      {TerminalKey::kDown, "Down", 1, &f.down_bytes, &f.down_bytes_per_cell, &f.down_ms,
       &f.down_cpu_us},
  };
  f.pgdn_lines = page_lines;
  for (const Run& run : runs) {
    std::size_t bytes = 0;
    int cells = 0;
    std::vector<double> times;
    std::vector<long long> cpu_ns;
    for (int i = 0; i < kPresses; ++i) {
      Session::Step step;
      if (!s.Press(run.key, run.name, run.lines, article, step)) return false;
      bytes += step.bytes;
      cells += step.changed;
      times.push_back(step.ms);
      cpu_ns.push_back(step.cpu_ns);
    }
    std::sort(cpu_ns.begin(), cpu_ns.end());
    *run.cpu_us = static_cast<double>(cpu_ns[cpu_ns.size() / 2]) / 1000.0;
    std::sort(times.begin(), times.end());
    *run.bytes = static_cast<double>(bytes) / kPresses;
    *run.per_cell = cells > 0 ? static_cast<double>(bytes) / cells : 0;
    *run.ms = times[times.size() / 2];
  }
  f.peak_kb = s.PeakKb();
  f.pss_kb = s.PssKb();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: side_by_side READER ISSUE_DIR TEXT [16|256|24bit] [COLUMNSxROWS] "
                 "[margins]\n");
    return 2;
  }
  const int colours = argc <= 4 || std::strcmp(argv[4], "16") == 0 ? 16
                      : std::strcmp(argv[4], "24bit") == 0         ? 24
                                                                   : 256;
  int columns = 80;
  int rows = 25;
  if (argc > 5 && (std::sscanf(argv[5], "%dx%d", &columns, &rows) != 2 || columns < 80 ||
                   rows < 25 || columns > 500 || rows > 200)) {
    std::fprintf(stderr, "side_by_side: %s is no size of 80x25 or more\n", argv[5]);
    return 2;
  }
  const bool margins = argc > 6 && std::strcmp(argv[6], "margins") == 0;
  char reader[4096];
  if (realpath(argv[1], reader) == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  const ArticleLines article(argv[3]);
  if (article.count() == 0) {
    std::fprintf(stderr, "side_by_side: %s holds no line to follow\n", argv[3]);
    return 2;
  }

  Figures reader_figures, paged_less_figures, less_figures;
  std::map<std::string, std::string> reader_sent, less_sent;
  {
    Session lc("the reader", {reader}, argv[2], colours, columns, rows, margins);
    // The intro: its first picture, then Enter; the title screen; the first
    // article of the first category.
    reader_figures.first_screen_ms = lc.FirstScreenMs(std::chrono::seconds(5));
    lc.ReadFor(std::chrono::milliseconds(300));
    lc.Type("\r");
    if (!lc.WaitFor("LUNA CIECA III", std::chrono::seconds(5))) {
      std::fprintf(stderr, "side_by_side: the reader did not reach its title screen\n");
      return 1;
    }
    lc.Settle();
    lc.Type("\r");
    lc.Settle();
    lc.Type("\r");
    lc.Settle();
    if (!Measure(lc, kReaderPageLines, article, reader_figures)) return 1;
    reader_sent = lc.sent();
  }
  {
    Session less("less -z8", {"/usr/bin/less", "-z8", argv[3]}, nullptr, colours, columns, rows);
    paged_less_figures.first_screen_ms = less.FirstScreenMs(std::chrono::seconds(5));
    if (!Measure(less, kReaderPageLines, article, paged_less_figures)) return 1;
  }
  {
    Session less("less", {"/usr/bin/less", argv[3]}, nullptr, colours, columns, rows);
    less_figures.first_screen_ms = less.FirstScreenMs(std::chrono::seconds(5));
    // A screen less its prompt row.
    if (!Measure(less, rows - 1, article, less_figures)) return 1;
    less_sent = less.sent();
  }

  const Figures& r = reader_figures;
  const Figures& z = paged_less_figures;
  const Figures& l = less_figures;
  std::printf("%d x %d, a terminal %s left and right margins\n", columns, rows,
              margins ? "with" : "without");
  std::printf("%-32s %12s %12s %12s\n", "", "lunacieca", "less -z8", "less");
  std::printf("%-32s %12d %12d %12d\n", "PgDn: lines moved", r.pgdn_lines, z.pgdn_lines,
              l.pgdn_lines);
  std::printf("%-32s %12.1f %12.1f %12.1f\n", "PgDn: bytes", r.pgdn_bytes, z.pgdn_bytes,
              l.pgdn_bytes);
  std::printf("%-32s %12.3f %12.3f %12.3f\n", "PgDn: bytes per changed cell", r.pgdn_bytes_per_cell,
              z.pgdn_bytes_per_cell, l.pgdn_bytes_per_cell);
  std::printf("%-32s %12.1f %12.1f %12.1f\n", "Down: bytes", r.down_bytes, z.down_bytes,
              l.down_bytes);
  std::printf("%-32s %12.3f %12.3f %12.3f\n", "Down: bytes per changed cell", r.down_bytes_per_cell,
              z.down_bytes_per_cell, l.down_bytes_per_cell);
  std::printf("%-32s %12.2f %12.2f %12.2f\n", "PgDn: key to last byte (ms)", r.pgdn_ms, z.pgdn_ms,
              l.pgdn_ms);
  std::printf("%-32s %12.2f %12.2f %12.2f\n", "Down: key to last byte (ms)", r.down_ms, z.down_ms,
              l.down_ms);
  std::printf("%-32s %12.1f %12.1f %12.1f\n", "PgDn: on the CPU (us)", r.pgdn_cpu_us, z.pgdn_cpu_us,
              l.pgdn_cpu_us);
  std::printf("%-32s %12.1f %12.1f %12.1f\n", "Down: on the CPU (us)", r.down_cpu_us, z.down_cpu_us,
              l.down_cpu_us);
  std::printf("%-32s %12ld %12ld %12ld\n", "peak RSS (kB)", r.peak_kb, z.peak_kb, l.peak_kb);
  std::printf("%-32s %12ld %12ld %12ld\n", "PSS after the keys (kB)", r.pss_kb, z.pss_kb, l.pss_kb);
  std::printf("%-32s %12.1f %12.1f %12.1f\n", "first screen (ms)", r.first_screen_ms,
              z.first_screen_ms, l.first_screen_ms);
  std::printf("%-32s %12.3f\n", "PgDn bytes, reader / less -z8", r.pgdn_bytes / z.pgdn_bytes);
  std::printf("%-32s %12.3f\n", "Down bytes, reader / less", r.down_bytes / l.down_bytes);
  std::printf("%-32s %12.3f\n", "PgDn CPU, reader / less -z8", r.pgdn_cpu_us / z.pgdn_cpu_us);
  std::printf("%-32s %12.3f\n", "Down CPU, reader / less -z8", r.down_cpu_us / z.down_cpu_us);
  std::printf("%-32s %12.3f\n", "peak RSS, reader / less",
              static_cast<double>(r.peak_kb) / static_cast<double>(l.peak_kb));
  std::printf("%-32s %12.3f\n", "PSS, reader / less",
              static_cast<double>(r.pss_kb) / static_cast<double>(l.pss_kb));
  std::printf("keys sent: the reader PgDn %s, Down %s; less PgDn %s, Down %s\n",
              Spelled(reader_sent["PgDn"]).c_str(), Spelled(reader_sent["Down"]).c_str(),
              Spelled(less_sent["PgDn"]).c_str(), Spelled(less_sent["Down"]).c_str());
  return 0;
}
