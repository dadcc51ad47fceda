// The reader and `less` side by side on the same text, in the same run:
// each runs on a pseudo-terminal of 80 x 25 whose output a terminal
// emulator (libvterm) reads back, and gets the same keys.
//
//   side_by_side READER ISSUE_DIR TEXT [16|256|24bit]
//
// READER is started in ISSUE_DIR, taken past its intro and into the first
// article (F11), whose text TEXT holds in UTF-8 for `less`.  Then both get
// PgDn and Down keys; for each key the bytes written, the cells that
// changed on the emulated screen and the time from the key to the last byte
// are noted.  Peak memory is the process's VmHWM after the keys.  The time
// from the start to the first intro picture is given for the reader.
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
#include <string>
#include <vector>

#include "support/vterm_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 80, kRows = 25;
constexpr auto kQuiet = std::chrono::milliseconds(150);
constexpr int kPresses = 20;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class Session {
 public:
  // `colours`: 16, 256 or 24 (bit).
  Session(const std::vector<std::string>& argv, const char* directory, int colours)
      : decoder_(kColumns, kRows) {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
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

  // Reads what comes within `wait`; answers the device attributes query.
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
    if (chunk.find("\x1b[c") != std::string::npos) Type("\x1b[?62;22c");
    return true;
  }
  // Reads until nothing came for kQuiet.
  void Settle() {
    while (ReadFor(kQuiet)) {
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
  void Type(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) < 0) std::perror("write");
  }

  struct Step {
    std::size_t bytes = 0;
    int changed = 0;
    double ms = 0;
  };
  // One key: bytes, changed cells and time to the last byte.
  Step Press(const std::string& key) {
    Settle();
    std::vector<DecodedCell> before = Cells();
    const std::size_t start_bytes = output_.size();
    const auto sent = Clock::now();
    last_byte_ = sent;
    Type(key);
    Settle();
    Step step;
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
    return step;
  }

  long PeakKb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
  }
  const std::string& output() const { return output_; }
  Clock::time_point start() const { return start_; }
  Clock::time_point last_byte() const { return last_byte_; }

 private:
  std::vector<DecodedCell> Cells() const {
    std::vector<DecodedCell> cells;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) cells.push_back(decoder_.CellAt(r, c));
    }
    return cells;
  }

  VtermDecoder decoder_;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  Clock::time_point start_, last_byte_;
};

struct Figures {
  double pgdn_bytes_per_cell = 0, pgdn_ms = 0, down_bytes = 0, down_ms = 0;
  long peak_kb = 0;
};

Figures Measure(Session& s) {
  Figures f;
  std::size_t bytes = 0;
  int cells = 0;
  std::vector<double> times;
  for (int i = 0; i < kPresses; ++i) {
    const Session::Step step = s.Press("\x1b[6~");
    bytes += step.bytes;
    cells += step.changed;
    times.push_back(step.ms);
  }
  std::sort(times.begin(), times.end());
  f.pgdn_bytes_per_cell = cells > 0 ? static_cast<double>(bytes) / cells : 0;
  f.pgdn_ms = times[times.size() / 2];
  bytes = 0;
  times.clear();
  for (int i = 0; i < kPresses; ++i) {
    const Session::Step step = s.Press("\x1b[B");
    bytes += step.bytes;
    times.push_back(step.ms);
  }
  std::sort(times.begin(), times.end());
  f.down_bytes = static_cast<double>(bytes) / kPresses;
  f.down_ms = times[times.size() / 2];
  f.peak_kb = s.PeakKb();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: side_by_side READER ISSUE_DIR TEXT [16|256|24bit]\n");
    return 2;
  }
  const int colours = argc <= 4 || std::strcmp(argv[4], "16") == 0 ? 16
                      : std::strcmp(argv[4], "24bit") == 0         ? 24
                                                                   : 256;
  char reader[4096];
  if (realpath(argv[1], reader) == nullptr) {
    std::perror(argv[1]);
    return 2;
  }

  Session lc({reader}, argv[2], colours);
  // The intro: its first picture, then Enter; the title screen; the first
  // article of the first category.
  const char* blocks[] = {"\xE2\x96\x80", "\xE2\x96\x84", "\xE2\x96\x88"};
  double first_frame_ms = -1;
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (first_frame_ms < 0 && Clock::now() < end) {
    lc.ReadFor(std::chrono::milliseconds(5));
    for (const char* b : blocks) {
      if (lc.output().find(b) != std::string::npos)
        first_frame_ms = Ms(lc.last_byte() - lc.start());
    }
  }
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
  const Figures reader_figures = Measure(lc);

  Session less({"/usr/bin/less", argv[3]}, nullptr, colours);
  less.Settle();
  const Figures less_figures = Measure(less);

  std::printf("%-32s %12s %12s\n", "", "lunacieca", "less");
  std::printf("%-32s %12.3f %12.3f\n", "PgDn: bytes per changed cell",
              reader_figures.pgdn_bytes_per_cell, less_figures.pgdn_bytes_per_cell);
  std::printf("%-32s %12.1f %12.1f\n", "Down: bytes", reader_figures.down_bytes,
              less_figures.down_bytes);
  std::printf("%-32s %12ld %12ld\n", "peak RSS (kB)", reader_figures.peak_kb, less_figures.peak_kb);
  std::printf("%-32s %12.2f %12.2f\n", "PgDn: key to last byte (ms)", reader_figures.pgdn_ms,
              less_figures.pgdn_ms);
  std::printf("%-32s %12.2f %12.2f\n", "Down: key to last byte (ms)", reader_figures.down_ms,
              less_figures.down_ms);
  std::printf(
      "%-32s %12.3f\n", "peak RSS, reader / less",
      static_cast<double>(reader_figures.peak_kb) / static_cast<double>(less_figures.peak_kb));
  std::printf("%-32s %12.1f\n", "first intro picture (ms)", first_frame_ms);
  return 0;
}
