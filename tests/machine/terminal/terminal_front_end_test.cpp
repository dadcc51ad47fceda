// The terminal front end on a pseudo-terminal: a child process runs a small
// program through RunInTerminal while the test plays the terminal, answers
// its queries, types keys and reads every byte it writes.
#include "machine/terminal/terminal_front_end.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/terminal/terminal_sequences.h"
#include "support/vterm_decoder.h"

namespace {

namespace seq = terminal_sequence;

// The program the child runs: "READY" at the top left, then every key's
// character in the cells after it, until 'q' ends it with status 7.
void EchoProgram() {
  const char* ready = "READY";
  for (int i = 0; ready[i]; ++i) {
    TextMemory::StoreCell(TextMemory::OffsetOf(0, i),
                          Cell{static_cast<std::uint8_t>(ready[i]), 0x1E});
  }
  for (int column = 0;; ++column) {
    const std::uint8_t c = CharCodeOf(ReadKeystroke());
    if (c == 'q') ExitProgram(7);
    TextMemory::StoreCell(TextMemory::OffsetOf(1, column % TextColumns), Cell{c, 0x07});
  }
}

// A program that keeps the screen changing and never ends by itself.
void BusyProgram() {
  for (std::uint8_t i = 0;; ++i) {
    TextMemory::StoreCell(0, Cell{static_cast<std::uint8_t>('0' + i % 10), 0x07});
    BusyWait(1, 100'000);
  }
}

// Reads one keystroke, then watches port 60h for a second: "FREE" once it
// no longer shows the press of Enter, "HELD" if it still does; 'q' ends it
// with status 7.
void EnterPortProgram() {
  const auto show = [](const char* text) {
    for (int i = 0; text[i]; ++i) {
      TextMemory::StoreCell(TextMemory::OffsetOf(0, i),
                            Cell{static_cast<std::uint8_t>(text[i]), 0x07});
    }
  };
  ReadKeystroke();
  const char* result = "HELD";
  for (int i = 0; i < 100; ++i) {
    if (ReadKeyboardPort() != 0x1C) {
      result = "FREE";
      break;
    }
    BusyWait(1, 100'000);  // 10 ms
  }
  show(result);
  while (CharCodeOf(ReadKeystroke()) != 'q') {
  }
  ExitProgram(7);
}

// A graphics picture that fills the screen for a moment, then the echo.
void PictureThenEchoProgram() {
  SetVideoMode(GraphicsMode);
  for (int offset = 0; offset < GraphicsWidth * GraphicsHeight; ++offset) {
    GraphicsMemory::StorePixel(static_cast<std::uint16_t>(offset), 15);
  }
  BusyWait(1, 1'000'000);  // 100 ms: the picture is shown
  SetVideoMode(ColourTextMode);
  EchoProgram();
}

// Shows the port's latch as two hex digits at the top left, over and over.
void LatchProgram() {
  for (;;) {
    const std::uint8_t latch = ReadKeyboardPort();
    const char* digits = "0123456789ABCDEF";
    TextMemory::StoreCell(0, Cell{static_cast<std::uint8_t>(digits[latch >> 4]), 0x07});
    TextMemory::StoreCell(2, Cell{static_cast<std::uint8_t>(digits[latch & 15]), 0x07});
    TextMemory::StoreCell(4, Cell{'!', 0x07});
    BusyWait(1, 100'000);
  }
}

class PtyTerminal {
 public:
  // `ignored`, when not 0, is a signal the program starts with ignored;
  // `term` the program's TERM; `options` the front end's.
  explicit PtyTerminal(void (*program)(), int columns = 80, int rows = 25, int ignored = 0,
                       const char* term = "xterm-256color", TerminalOptions options = {}) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ::tcgetattr(slave_, &before_);
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    child_ = ::fork();
    if (child_ == 0) {
      ::dup2(slave_, STDIN_FILENO);
      ::dup2(slave_, STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      ::close(master_);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::setenv("COLORTERM", "truecolor", 1);
      ::setenv("TERM", term, 1);
      ::unsetenv("TMUX");
      const rlimit no_core{0, 0};  // signals that dump core leave no file
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (ignored != 0) ::signal(ignored, SIG_IGN);
      ::_exit(RunInTerminal(program, options));
    }
    ::close(err[1]);
    errors_ = err[0];
  }

  ~PtyTerminal() {
    if (child_ > 0 && !exited_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
    ::close(errors_);
  }

  // Reads what the program writes until `done` holds for it (5 s at most).
  template <typename Done>
  bool ReadUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done(output_)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return done(output_);
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
  }
  bool ReadUntilContains(std::string_view text) {
    return ReadUntil([&](const std::string& out) { return out.find(text) != std::string::npos; });
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads what the child wrote, waiting up to 10 ms for it.
  void DrainOutput() {
    pollfd fd{master_, POLLIN, 0};
    if (master_ >= 0 && ::poll(&fd, 1, 10) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) output_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // Waits for the child to end and returns its exit status.
  int Wait() {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
      // Keep draining the output so that the child never blocks on it.
      DrainOutput();
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (master_ < 0) ::usleep(10'000);
    }
    return -1;
  }

  // Waits until the child has really stopped (a stop handler writes what
  // gives the terminal back before the process stops itself), draining its
  // output meanwhile.
  bool WaitUntilStopped() {
    for (int i = 0; i < 500; ++i) {
      DrainOutput();
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG | WUNTRACED) == child_ && WIFSTOPPED(status)) {
        return true;
      }
    }
    return false;
  }

  // Changes the terminal's size without telling the program (as when it
  // is stopped and the shell has the terminal meanwhile).
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
  }
  pid_t child() const { return child_; }

  void HangUp() {
    ::close(master_);
    master_ = -1;
  }

  std::string Errors() {
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(errors_, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    return text;
  }

  const std::string& output() const { return output_; }
  const termios& before() const { return before_; }
  termios Now() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int errors_ = -1;
  pid_t child_ = -1;
  bool exited_ = false;
  termios before_{};
  std::string output_;
};

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What gives the terminal back, for what the session took: the kitty
// flags, the wheel's scroll mode, the title stack, the margin mode.  The
// scroll region is always given back whole.
std::string Leave(bool kitty, bool wheel = false, bool title = true, bool margins = false,
                  bool updates = false) {
  std::string leave(seq::kCancel);
  if (updates) leave += seq::kEndSynchronizedUpdate;
  if (kitty) leave += seq::kPopKittyKeyboard;
  if (wheel) leave += seq::kResetAlternateScroll;
  leave += seq::kResetScrollRegion;
  if (margins) {
    leave += std::string(seq::kResetLeftRightMargins) + std::string(seq::kLeftRightMarginModeOff);
  }
  leave += std::string(seq::kResetAttributes) + std::string(seq::kAsciiCharset) +
           std::string(seq::kCursorHome) + std::string(seq::kClearScreen) +
           std::string(seq::kAutowrapOn) + std::string(seq::kShowCursor);
  if (title) leave += seq::kPopTitle;
  leave += seq::kLeaveAlternateScreen;
  return leave;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Title(std::string_view title) {
  return std::string(seq::kSetWindowTitle) + std::string(title) +
         std::string(seq::kStringTerminator);
}

TEST(TerminalFrontEndTest, TakesOverShowsTheScreenAndGivesTheTerminalBack) {
  PtyTerminal terminal(EchoProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  const std::string start = terminal.output();
  // The alternate screen, autowrap off and the cursor hidden come first;
  // then the queries, the kitty keyboard one first and DA1 last.
  EXPECT_EQ(start.rfind(std::string(seq::kEnterAlternateScreen) + std::string(seq::kAutowrapOff) +
                            std::string(seq::kHideCursor),
                        0),
            0u);
  const auto kitty_query = start.find(seq::kQueryKittyKeyboard);
  const auto graphics_query = start.find(seq::kQueryKittyGraphics);
  const auto da1 = start.find(seq::kQueryDeviceAttributes);
  EXPECT_NE(kitty_query, std::string::npos);
  EXPECT_NE(graphics_query, std::string::npos);
  EXPECT_LT(kitty_query, da1);
  EXPECT_LT(graphics_query, da1);
  EXPECT_FALSE(SameSettings(terminal.Now(), terminal.before())) << "not in raw mode";

  terminal.Type("\x1b[?62;22c");  // a terminal with neither kitty protocol
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  terminal.Type("ab");
  VtermDecoder decoder(80, 25);
  ASSERT_TRUE(terminal.ReadUntil([&](const std::string& out) {
    VtermDecoder d(80, 25);
    d.Feed(out);
    return d.RowText(1).rfind("ab ", 0) == 0;
  }));
  decoder.Feed(terminal.output());
  const DecodedCell r = decoder.CellAt(0, 0);
  EXPECT_EQ(r.character, U'R');
  EXPECT_EQ(r.foreground_rgb, 0xFFFF55u);
  EXPECT_EQ(r.background_rgb, 0x0000AAu);

  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(), 7);
  const std::string& out = terminal.output();
  EXPECT_EQ(out.find(seq::kPushKittyKeyboard), std::string::npos);
  const std::string leave = Leave(false);
  ASSERT_GE(out.size(), leave.size());
  EXPECT_EQ(out.substr(out.size() - leave.size()), leave);
  EXPECT_TRUE(SameSettings(terminal.Now(), terminal.before()));
  EXPECT_EQ(terminal.Errors(), "");
}

TEST(TerminalFrontEndTest, KittyKeyboardIsPushedOnTheAlternateScreenAndPopped) {
  PtyTerminal terminal(EchoProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  // Keys typed before the answers are kept for the program.
  terminal.Type("x");
  terminal.Type("\x1b[?0u\x1b_Gi=31;OK\x1b\\\x1b[?62;4c");
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  const std::string& out = terminal.output();
  const auto push = out.find(seq::kPushKittyKeyboard);
  ASSERT_NE(push, std::string::npos);
  EXPECT_GT(push, out.find(seq::kEnterAlternateScreen));
  EXPECT_LT(push, out.find("READY"));

  // With kitty flag 8 every key comes as an escape code: 'q' is CSI 113 u.
  terminal.Type("\x1b[113u");
  EXPECT_EQ(terminal.Wait(), 7);
  VtermDecoder decoder(80, 25);
  decoder.Feed(out.substr(0, out.rfind(seq::kCancel)));
  EXPECT_EQ(decoder.RowText(1).substr(0, 2), "x ");
  const std::string leave = Leave(true);
  ASSERT_GE(out.size(), leave.size());
  EXPECT_EQ(out.substr(out.size() - leave.size()), leave);
  EXPECT_TRUE(SameSettings(terminal.Now(), terminal.before()));
}

// A key typed while the terminal is asked what it offers comes in the
// legacy encoding, which never reports its release, even where the kitty
// protocol is pushed afterwards: the machine makes the release itself, so an
// Enter typed then does not stay held down for good.
TEST(TerminalFrontEndTest, KeyTypedBeforeTheKittyFlagsIsReleased) {
  PtyTerminal terminal(EnterPortProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\r");
  terminal.Type("\x1b[?0u\x1b[?62;4c");
  ASSERT_TRUE(terminal.ReadUntil([](const std::string& out) {
    return out.find("FREE") != std::string::npos || out.find("HELD") != std::string::npos;
  }));
  EXPECT_NE(terminal.output().find("FREE"), std::string::npos);
  terminal.Type("\x1b[113u");
  EXPECT_EQ(terminal.Wait(), 7);
}

TEST(TerminalFrontEndTest, TerminalThatGoesAwayEndsTheRunWithAMessage) {
  PtyTerminal terminal(BusyProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?62c");
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kClearScreen));
  terminal.HangUp();
  EXPECT_EQ(terminal.Wait(), 1);
  const std::string errors = terminal.Errors();
  EXPECT_EQ(errors.rfind("lunacieca: lost the terminal: ", 0), 0u) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(TerminalFrontEndTest, TerminalThatGoesAwayWhileTheProgramWaitsForAKeyEndsTheRun) {
  PtyTerminal terminal(EchoProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?62c");
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  terminal.HangUp();
  EXPECT_EQ(terminal.Wait(), 1);
  EXPECT_EQ(terminal.Errors().rfind("lunacieca: lost the terminal: ", 0), 0u);
}

TEST(TerminalFrontEndTest, SizeIsMeasuredAgainWhenContinued) {
  PtyTerminal terminal(EchoProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?62c");
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  // Stopped from outside; the terminal shrinks while the shell has it.
  ::kill(terminal.child(), SIGTSTP);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kLeaveAlternateScreen));
  // Continued only once it has stopped: a SIGCONT that came between the
  // restore and the stop would be lost and leave it stopped.
  ASSERT_TRUE(terminal.WaitUntilStopped());
  terminal.Resize(70, 20);
  ::kill(terminal.child(), SIGCONT);
  EXPECT_TRUE(terminal.ReadUntilContains("this one is 70 x 20."));
  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(), 7);
}

// Every signal whose default action ends the process, sent from outside
// while the kitty flags are pushed: the terminal is given back whole, then
// the process ends by that signal.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,
                              SIGILL,  SIGABRT, SIGTRAP,   SIGSYS,  SIGXCPU, SIGXFSZ, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  if (info.param >= SIGRTMIN) return "RTMIN_" + std::to_string(info.param - SIGRTMIN);
  return ::sigabbrev_np(info.param);
}

class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, GivesTheTerminalBackAndEndsByTheSignal) {
  PtyTerminal terminal(EchoProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?0u\x1b[?62;4c");
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  ASSERT_NE(terminal.output().find(seq::kPushKittyKeyboard), std::string::npos);
  ASSERT_EQ(::kill(terminal.child(), GetParam()), 0);
  EXPECT_EQ(terminal.Wait(), 128 + GetParam());
  const std::string& out = terminal.output();
  const std::string leave = Leave(true);
  ASSERT_GE(out.size(), leave.size());
  EXPECT_EQ(out.substr(out.size() - leave.size()), leave);
  EXPECT_TRUE(SameSettings(terminal.Now(), terminal.before()));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::ValuesIn(EndingSignals()),
                         SignalName);

// A signal the program was started with ignored ends nothing and changes
// nothing; the requests to end are caught all the same.
TEST(TerminalFrontEndTest, SignalStartedIgnoredStaysIgnored) {
  for (const int signal : {SIGUSR1, SIGALRM, SIGRTMIN}) {
    PtyTerminal terminal(EchoProgram, 80, 25, signal);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    terminal.Type("\x1b[?62c");
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));
    ASSERT_EQ(::kill(terminal.child(), signal), 0);
    terminal.Type("a");
    EXPECT_TRUE(terminal.ReadUntil([](const std::string& out) {
      VtermDecoder d(80, 25);
      d.Feed(out);
      return d.RowText(1).rfind("a ", 0) == 0;
    })) << ::sigabbrev_np(signal);
    terminal.Type("q");
    EXPECT_EQ(terminal.Wait(), 7);
  }
  PtyTerminal terminal(EchoProgram, 80, 25, SIGHUP);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?62c");
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  ASSERT_EQ(::kill(terminal.child(), SIGHUP), 0);
  EXPECT_EQ(terminal.Wait(), 128 + SIGHUP);
  EXPECT_TRUE(SameSettings(terminal.Now(), terminal.before()));
}

// Under GNU screen (TERM=screen) an erase fills cells with screen's own
// default colours, white in a default xterm, not with the current
// background: there the margins are read back by a terminal that does the
// same, and must still be black.
TEST(TerminalFrontEndTest, TextScreenAfterThePictureLeavesNoneOfItOnALargerTerminal) {
  for (const char* term : {"xterm-256color", "screen"}) {
    SCOPED_TRACE(term);
    const bool screen = std::string_view(term) == "screen";
    PtyTerminal terminal(PictureThenEchoProgram, 120, 40, 0, term);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    terminal.Type("\x1b[?62c");
    // The picture, all white: blanks in white (24-bit or the cube's).
    ASSERT_TRUE(terminal.ReadUntil([](const std::string& out) {
      return out.find("48;2;255;255;255m ") != std::string::npos ||
             out.find("48;5;231m ") != std::string::npos;
    }));
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));
    const auto decoded = [&](std::string_view output) {
      auto decoder = std::make_unique<VtermDecoder>(120, 40);
      if (screen) decoder->FillErasesWithDefault();
      decoder->Feed(output);
      return decoder;
    };
    const auto black = [](const DecodedCell& cell) {
      return !cell.background_default &&
             (cell.background_indexed ? cell.background_index == 0 || cell.background_index == 16
                                      : cell.background_rgb == 0);
    };
    // While the picture shows, no cell has the terminal's own background:
    // the bars beside it are black.
    // The picture's output ends where the text screen's clear begins.
    const std::string& out = terminal.output();
    std::size_t white = out.find("48;2;255;255;255m ");
    if (white == std::string::npos) white = out.find("48;5;231m ");
    const std::size_t picture_end = out.find(seq::kClearScreen, white);
    ASSERT_NE(picture_end, std::string::npos);
    const auto shown = decoded(std::string_view(out).substr(0, picture_end));
    int black_cells = 0;
    for (int row = 0; row < 40; ++row) {
      for (int column = 0; column < 120; ++column) {
        const DecodedCell cell = shown->CellAt(row, column);
        ASSERT_FALSE(cell.background_default) << "picture, " << row << "," << column;
        black_cells += black(cell);
      }
    }
    EXPECT_GT(black_cells, 0);
    const auto decoder = decoded(out);
    // The text screen is centred at (20, 7); all around it is black.
    EXPECT_EQ(decoder->RowText(7).substr(20, 5), "READY");
    for (int row = 0; row < 40; ++row) {
      for (int column = 0; column < 120; ++column) {
        if (row >= 7 && row < 32 && column >= 20 && column < 100) continue;
        const DecodedCell cell = decoder->CellAt(row, column);
        ASSERT_TRUE(cell.character == 0 || cell.character == U' ') << row << "," << column;
        ASSERT_TRUE(black(cell)) << row << "," << column;
      }
    }
    terminal.Type("q");
    EXPECT_EQ(terminal.Wait(), 7);
  }
}

TEST(TerminalFrontEndTest, KeyTypedBeforeTheKittyFlagsIsReleasedOnItsOwn) {
  PtyTerminal terminal(LatchProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  // Enter as a plain byte, before the terminal answers: no release follows.
  terminal.Type("\r\x1b[?0u\x1b[?62c");
  EXPECT_TRUE(terminal.ReadUntil([](const std::string& out) {
    VtermDecoder d(80, 25);
    d.Feed(out);
    return d.RowText(0).rfind("9C!", 0) == 0;
  }));
}

// The wheel's alternate scroll mode is set only where the terminal said it
// was reset, and then reset on every way out; a terminal that said nothing
// or had it set already is left as it was.
TEST(TerminalFrontEndTest, WheelScrollModeIsLeftAsItWasFound) {
  struct Case {
    const char* reply;
    bool set;
  };
  const Case cases[] = {
      {"\x1b[?1007;2$y", true},
      {"\x1b[?1007;1$y", false},
      {"\x1b[?1007;0$y", false},
      {"\x1b[?1007;4$y", false},
      {"", false},
      {"\x1b[?1004;2$y", false},
  };
  for (const Case& c : cases) {
    for (const int way_out : {0, SIGTERM, SIGHUP}) {
      PtyTerminal terminal(EchoProgram);
      ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
      const std::string& out = terminal.output();
      const auto query = out.find(seq::kQueryAlternateScroll);
      ASSERT_NE(query, std::string::npos);
      EXPECT_LT(query, out.find(seq::kQueryDeviceAttributes));
      terminal.Type(std::string(c.reply) + "\x1b[?62c");
      ASSERT_TRUE(terminal.ReadUntilContains("READY"));
      EXPECT_EQ(out.find(seq::kSetAlternateScroll) != std::string::npos, c.set) << c.reply + 1;
      if (way_out == 0) {
        terminal.Type("q");
        EXPECT_EQ(terminal.Wait(), 7);
      } else {
        ::kill(terminal.child(), way_out);
        EXPECT_EQ(terminal.Wait(), 128 + way_out);
      }
      EXPECT_TRUE(EndsWith(out, Leave(false, c.set))) << c.reply + 1 << " " << way_out;
      EXPECT_EQ(Count(out, seq::kResetAlternateScroll), c.set ? 1u : 0u);
    }
  }
}

// A stop of its own gives the mode and the title back; when continued the
// program takes them again and sets its title anew.
TEST(TerminalFrontEndTest, StopGivesTheWheelModeAndTitleBackAndContinueTakesThemAgain) {
  PtyTerminal terminal(EchoProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?1007;2$y\x1b[?62c");
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  ::kill(terminal.child(), SIGTSTP);
  ASSERT_TRUE(terminal.WaitUntilStopped());
  EXPECT_TRUE(EndsWith(terminal.output(), Leave(false, true)));
  const std::size_t stopped = terminal.output().size();
  ::kill(terminal.child(), SIGCONT);
  ASSERT_TRUE(terminal.ReadUntil(
      [&](const std::string& out) { return out.find("READY", stopped) != std::string::npos; }));
  const std::string again = terminal.output().substr(stopped);
  EXPECT_EQ(again.rfind(std::string(seq::kEnterAlternateScreen) + std::string(seq::kAutowrapOff) +
                            std::string(seq::kHideCursor) + std::string(seq::kSetAlternateScroll) +
                            std::string(seq::kPushTitle),
                        0),
            0u);
  EXPECT_LT(again.find(Title("LUNA CIECA III")), again.find("READY"));
  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(), 7);
  EXPECT_TRUE(EndsWith(terminal.output(), Leave(false, true)));
}

// The titles are pushed once the terminal has answered; the window title
// tells how to go on while the picture shows and names the magazine after
// it.  Where there is no title stack (the Linux console, GNU screen) the
// titles are left alone, and the Linux console is asked nothing about the
// wheel.
TEST(TerminalFrontEndTest, TitleSaysHowToGoOnInTheIntroAndIsGivenBack) {
  struct Case {
    const char* term;
    bool titles;
    bool wheel_query;
  };
  for (const Case& c : {Case{"xterm-256color", true, true}, Case{"xterm", true, true},
                        Case{"linux", false, false}, Case{"screen", false, true}}) {
    PtyTerminal terminal(PictureThenEchoProgram, 80, 25, 0, c.term);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    terminal.Type("\x1b[?62c");
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));
    const std::string& out = terminal.output();
    EXPECT_EQ(out.find(seq::kQueryAlternateScroll) != std::string::npos, c.wheel_query) << c.term;
    const std::string intro = Title("Press Enter \xE2\x80\x94 LUNA CIECA III");
    const std::string reader = Title("LUNA CIECA III");
    if (c.titles) {
      const auto push = out.find(seq::kPushTitle);
      ASSERT_NE(push, std::string::npos) << c.term;
      EXPECT_GT(push, out.find(seq::kQueryDeviceAttributes));
      EXPECT_LT(push, out.find(intro));
      EXPECT_LT(out.find(intro), out.find(reader));
      EXPECT_LT(out.find(reader), out.find("READY"));
      EXPECT_EQ(Count(out, seq::kSetWindowTitle), 2u);
    } else {
      EXPECT_EQ(out.find(seq::kPushTitle), std::string::npos) << c.term;
      EXPECT_EQ(out.find(seq::kSetWindowTitle), std::string::npos) << c.term;
    }
    terminal.Type("q");
    EXPECT_EQ(terminal.Wait(), 7);
    EXPECT_TRUE(EndsWith(out, Leave(false, false, c.titles))) << c.term;
  }
}

// Where the terminal has no alternate screen (the Linux console), what the
// reader drew is cleared on the way out and the cursor is left at the start
// of an empty line, whether the program ends, is ended by a signal or stops.
TEST(TerminalFrontEndTest, WithoutAnAlternateScreenTheWayOutLeavesAnEmptyScreen) {
  for (const int way_out : {0, SIGTERM, SIGQUIT, SIGTSTP}) {
    PtyTerminal terminal(EchoProgram, 80, 25, 0, "linux");
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    terminal.Type("\x1b[?6c");
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));
    terminal.Type("ab");
    ASSERT_TRUE(terminal.ReadUntil([](const std::string& out) {
      VtermDecoder d(80, 25);
      d.Feed(out);
      return d.RowText(1).rfind("ab ", 0) == 0;
    }));
    if (way_out == 0) {
      terminal.Type("q");
      EXPECT_EQ(terminal.Wait(), 7);
    } else if (way_out == SIGTSTP) {
      ::kill(terminal.child(), way_out);
      ASSERT_TRUE(terminal.WaitUntilStopped());
    } else {
      ::kill(terminal.child(), way_out);
      EXPECT_EQ(terminal.Wait(), 128 + way_out);
    }
    VtermDecoder console(80, 25, true, false);
    console.Feed("$ lunacieca\r\n");
    console.Feed(terminal.output());
    EXPECT_EQ(console.Text(), VtermDecoder(80, 25).Text()) << way_out;
    EXPECT_EQ(console.Cursor().column, 0) << way_out;
    if (way_out == SIGTSTP) {
      ::kill(terminal.child(), SIGCONT);
      ASSERT_TRUE(
          terminal.ReadUntil([](const std::string& out) { return Count(out, "READY") > 1; }));
      terminal.Type("q");
      EXPECT_EQ(terminal.Wait(), 7);
    }
  }
}

// A terminal of exactly 24 rows shows the screen's rows 0 to 23 from its
// top row and nothing of row 24; one row fewer shows the notice.
TEST(TerminalFrontEndTest, TwentyFourRowsShowAllButTheLastRow) {
  const auto bottom_row_program = [] {
    for (int row = 0; row < TextRows; ++row) {
      TextMemory::StoreCell(TextMemory::OffsetOf(static_cast<std::uint8_t>(row), 0),
                            Cell{static_cast<std::uint8_t>('A' + row), 0x07});
    }
    EchoProgram();
  };
  PtyTerminal terminal(bottom_row_program, 100, 24);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?62c");
  ASSERT_TRUE(terminal.ReadUntilContains("READY"));
  terminal.Type("ab");
  VtermDecoder decoder(100, 24);
  ASSERT_TRUE(terminal.ReadUntil([&](const std::string& out) {
    VtermDecoder d(100, 24);
    d.Feed(out);
    return d.RowText(1).substr(10, 3) == "ab ";
  }));
  decoder.Feed(terminal.output());
  EXPECT_EQ(decoder.RowText(0).substr(10, 5), "READY");
  for (int row = 2; row < 24; ++row) {
    EXPECT_EQ(decoder.CellAt(row, 10).character, static_cast<char32_t>('A' + row)) << row;
  }
  EXPECT_EQ(terminal.output().find('Y', terminal.output().find("READY") + 5), std::string::npos)
      << "row 24 was written";
  terminal.Resize(100, 23);
  ::kill(terminal.child(), SIGWINCH);
  EXPECT_TRUE(terminal.ReadUntilContains("100 x 23."));
  terminal.Type("q");
  EXPECT_EQ(terminal.Wait(), 7);
}

// The left and right margin mode is asked for before the device attributes
// and set where the terminal says it knows it (set, reset or always set);
// every way out resets the region, the margins and the mode, and a stop
// and continue sets the mode again.
TEST(TerminalFrontEndTest, MarginModeIsSetWhereTheTerminalHasItAndResetOnEveryWayOut) {
  struct Case {
    const char* reply;
    bool margins;
  };
  const Case cases[] = {
      {"\x1b[?69;2$y", true},  {"\x1b[?69;1$y", true},  {"\x1b[?69;3$y", true},
      {"\x1b[?69;0$y", false}, {"\x1b[?69;4$y", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply[0] != '\0' ? c.reply + 1 : "no reply");
    PtyTerminal terminal(EchoProgram);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    const std::string start = terminal.output();
    const auto query = start.find(seq::kQueryLeftRightMarginMode);
    ASSERT_NE(query, std::string::npos);
    EXPECT_LT(query, start.find(seq::kQueryDeviceAttributes));
    terminal.Type(std::string(c.reply) + "\x1b[?62c");
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));
    const std::string& out = terminal.output();
    const auto set = out.find(seq::kLeftRightMarginModeOn);
    EXPECT_EQ(set != std::string::npos, c.margins);
    if (c.margins) {
      EXPECT_LT(set, out.find("READY"));
    }
    // Stopped and continued from outside: the mode is set again.
    ::kill(terminal.child(), SIGTSTP);
    ASSERT_TRUE(terminal.ReadUntilContains(Leave(false, false, true, c.margins)));
    ASSERT_TRUE(terminal.WaitUntilStopped());
    const std::size_t stopped_at = out.size();
    ::kill(terminal.child(), SIGCONT);
    ASSERT_TRUE(terminal.ReadUntil([&](const std::string& now) {
      return now.find("READY", stopped_at) != std::string::npos;
    }));
    EXPECT_EQ(out.find(seq::kLeftRightMarginModeOn, stopped_at) != std::string::npos, c.margins);
    terminal.Type("q");
    EXPECT_EQ(terminal.Wait(), 7);
    const std::string leave = Leave(false, false, true, c.margins);
    ASSERT_GE(out.size(), leave.size());
    EXPECT_EQ(out.substr(out.size() - leave.size()), leave);
    EXPECT_TRUE(SameSettings(terminal.Now(), terminal.before()));
  }
}

TEST(TerminalFrontEndTest, SignalsResetTheMarginsAndTheirMode) {
  for (const int signal : {SIGTERM, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(::sigabbrev_np(signal));
    PtyTerminal terminal(EchoProgram);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    terminal.Type("\x1b[?0u\x1b[?69;2$y\x1b[?62;4c");
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));
    ASSERT_EQ(::kill(terminal.child(), signal), 0);
    EXPECT_EQ(terminal.Wait(), 128 + signal);
    const std::string& out = terminal.output();
    const std::string leave = Leave(true, false, true, true);
    ASSERT_GE(out.size(), leave.size());
    EXPECT_EQ(out.substr(out.size() - leave.size()), leave);
    EXPECT_TRUE(SameSettings(terminal.Now(), terminal.before()));
  }
}

// With an idle limit the last row counts the final seconds down in the
// frame's colours; a key takes the warning away, gives the row back and is
// the program's; with no key at all the run ends with status 0 and the
// terminal given back.
TEST(TerminalFrontEndTest, IdleLimitWarnsOnTheLastRowAKeyCancelsAndThenTheRunEnds) {
  TerminalOptions options;
  options.idle_exit_ns = 3'000'000'000;
  options.idle_warning_ns = 2'000'000'000;
  const auto last_row_program = [] {
    TextMemory::StoreCell(TextMemory::OffsetOf(24, 0), Cell{'Z', 0x0A});
    EchoProgram();
  };
  PtyTerminal terminal(last_row_program, 80, 25, 0, "xterm-256color", options);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?62c");
  const auto row_of = [](const std::string& out, int row) {
    VtermDecoder d(80, 25);
    d.Feed(out);
    return d.RowText(row);
  };
  const std::string warning = "No key for 3 seconds: the reader ends in ";
  ASSERT_TRUE(terminal.ReadUntil(
      [&](const std::string& out) { return row_of(out, 24).rfind(warning + "2 s.", 0) == 0; }));
  {
    VtermDecoder decoder(80, 25);
    decoder.Feed(terminal.output());
    EXPECT_EQ(decoder.RowText(0).substr(0, 5), "READY");
    const DecodedCell cell = decoder.CellAt(24, 0);
    EXPECT_EQ(cell.foreground_rgb, 0x55FF55u);
    EXPECT_EQ(cell.background_rgb, 0x000000u);
  }
  ASSERT_TRUE(terminal.ReadUntil(
      [&](const std::string& out) { return row_of(out, 24).rfind(warning + "1 s.", 0) == 0; }));
  terminal.Type("a");
  ASSERT_TRUE(terminal.ReadUntil([&](const std::string& out) {
    return row_of(out, 1).rfind("a ", 0) == 0 && row_of(out, 24).rfind("Z ", 0) == 0;
  }));
  // The limit counts again from the key.
  ASSERT_TRUE(terminal.ReadUntil(
      [&](const std::string& out) { return row_of(out, 24).rfind(warning + "2 s.", 0) == 0; }));
  EXPECT_EQ(terminal.Wait(), 0);
  EXPECT_TRUE(EndsWith(terminal.output(), Leave(false)));
  EXPECT_TRUE(SameSettings(terminal.Now(), terminal.before()));
  EXPECT_EQ(terminal.Errors(), "");
}

TEST(TerminalFrontEndTest, IdleDurationsAreSecondsMinutesOrHours) {
  struct Case {
    const char* text;
    bool good;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {"90s", true, 90},   {"10m", true, 600},
      {"1h", true, 3600},  {"8784h", true, 8784 * 3600},
      {"8785h", false, 0}, {"0s", false, 0},
      {"15", false, 0},    {"m", false, 0},
      {"1.5h", false, 0},  {"-1s", false, 0},
      {"10 m", false, 0},  {"10ms", false, 0},
      {"", false, 0},      {"99999999999999999999s", false, 0},
  };
  for (const Case& c : cases) {
    std::uint64_t ns = 0;
    EXPECT_EQ(ParseIdleDuration(c.text, ns), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(ns, c.seconds * 1'000'000'000) << c.text;
    }
  }
}

// The peak memory of process `pid` in kB, as the kernel counts it.
long PeakMemoryKb(pid_t pid) {
  FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

// The last cursor position (CUP) written before `at`, as it was written.
std::string LastCupBefore(const std::string& out, std::size_t at) {
  for (std::size_t h = out.rfind('H', at); h != std::string::npos && h > 0;
       h = out.rfind('H', h - 1)) {
    const std::size_t csi = out.rfind(seq::kCsi, h);
    if (csi == std::string::npos) break;
    const std::string between = out.substr(csi + 2, h - csi - 2);
    if (between.find_first_not_of("0123456789;") == std::string::npos) {
      return out.substr(csi, h - csi + 1);
    }
  }
  return "";
}

// Whatever size the terminal claims, the intro and the text screen cost
// what they cost at 480 x 135, the screen lies at the middle, a terminal
// too small shows the notice, and a key is answered at once.
TEST(TerminalFrontEndTest, ClaimedSizesCostNoMoreThanAFourKScreen) {
  struct Case {
    int columns, rows;
    bool notice;
  };
  const Case cases[] = {{480, 135, false},     {0, 0, false},     {1, 1, true},
                        {80, 24, false},       {481, 136, false}, {4000, 4000, false},
                        {65535, 65535, false}, {65535, 1, true}};
  long bound_kb = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
    PtyTerminal terminal(PictureThenEchoProgram, c.columns, c.rows);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    terminal.Type("\x1b[?62c");
    // The notice's first row, cut to the terminal's width.
    const std::string notice =
        std::string(seq::kCursorHome) + std::string("This screen needs").substr(0, c.columns);
    const std::string shown = c.notice ? notice : "READY";
    ASSERT_TRUE(terminal.ReadUntilContains(shown));
    const long peak_kb = PeakMemoryKb(terminal.child());
    ASSERT_GT(peak_kb, 0);
    if (bound_kb == 0) {
      bound_kb = peak_kb + 2048;  // 480 x 135, and room for the system's noise
    } else {
      EXPECT_LE(peak_kb, bound_kb);
    }
    if (!c.notice) {
      // A terminal that claims 0 x 0 is taken to be 80 x 25.
      const int columns = c.columns == 0 ? TextColumns : c.columns;
      const int rows = c.rows == 0 ? TextRows : c.rows;
      std::string cup;
      seq::AppendCup(std::max(0, (rows - TextRows) / 2), (columns - TextColumns) / 2, cup);
      EXPECT_EQ(LastCupBefore(terminal.output(), terminal.output().find("READY")), cup);
    }
    terminal.Type("q");
    EXPECT_EQ(terminal.Wait(), 7);
  }
}

// Every key repaints the whole screen in colours that differ cell by cell,
// so that the program is busy writing while the terminal does not read;
// Esc ends it with status 5, PgDn with status 6.
void RepaintingProgram() {
  for (std::uint8_t round = 1;; ++round) {
    for (int cell = 0; cell < TextColumns * TextRows; ++cell) {
      const auto attribute = static_cast<std::uint8_t>((cell + round) % 127 + 1);
      TextMemory::StoreCell(static_cast<std::uint32_t>(cell * 2), Cell{'#', attribute});
    }
    const Keystroke key = ReadKeystroke();
    if (key == 0x011B) ExitProgram(5);
    if (key >> 8 == 0x51) ExitProgram(6);
  }
}

// An escape sequence whose first byte came with a key that kept the program
// busy, and whose rest came a moment later, is that key once the program
// looks again, however long it was busy: never a lone Esc.
TEST(TerminalFrontEndTest, SequenceCutByAReadIsNotALoneEscAfterABusySpell) {
  PtyTerminal terminal(RepaintingProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  terminal.Type("\x1b[?62c");
  // The first screen whole: its last cell, then nothing more.
  ASSERT_TRUE(terminal.ReadUntil([](const std::string& out) {
    VtermDecoder d(80, 25);
    d.Feed(out);
    return d.CellAt(24, 79).character == U'#';
  }));
  for (std::size_t before = 0; before != terminal.output().size();) {
    before = terminal.output().size();
    ::usleep(20'000);
    terminal.DrainOutput();
  }
  // A key and the first byte of PgDn, then the rest 1 ms later; the
  // terminal reads nothing for 150 ms, so the program's repaint blocks.
  terminal.Type("x\x1b");
  ::usleep(1'000);
  terminal.Type("[6~");
  ::usleep(150'000);
  EXPECT_EQ(terminal.Wait(), 6);
}

// Answers to the start-up queries that come after the wait for them has
// ended (a slow link) are recognised and dropped, never typed as keys:
// every answer the program asks for, the kitty ones and the sixel one
// among them, whole or cut in two.
TEST(TerminalFrontEndTest, LateAnswersAreDroppedNotTyped) {
  const std::string answers[] = {
      "\x1b[?0u",             // kitty keyboard flags
      "\x1b_Gi=31;OK\x1b\\",  // kitty graphics
      "\x1b[?1007;2$y",       // the wheel's mode
      "\x1b[?69;2$y",         // the margins' mode
      "\x1b[?2026;2$y",       // synchronised output
      "\x1b[?62;4;22c",       // device attributes, with sixel
  };
  for (const int late_ms : {400, 2000}) {
    SCOPED_TRACE(late_ms);
    PtyTerminal terminal(EchoProgram);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));  // the wait gave up
    ::usleep(static_cast<useconds_t>(late_ms) * 1000);
    std::string all;
    for (const std::string& answer : answers) all += answer;
    terminal.Type(all);
    // Cut in two within a packet's time: the second half 5 ms later.
    for (const std::string& answer : answers) {
      terminal.Type(answer.substr(0, answer.size() / 2));
      ::usleep(5'000);
      terminal.Type(answer.substr(answer.size() / 2));
    }
    ::usleep(100'000);
    terminal.Type("ab");
    ASSERT_TRUE(terminal.ReadUntil([](const std::string& out) {
      VtermDecoder d(80, 25);
      d.Feed(out);
      return d.RowText(1).find('b') != std::string::npos;
    }));
    VtermDecoder decoder(80, 25);
    decoder.Feed(terminal.output());
    EXPECT_EQ(decoder.RowText(1).substr(0, 3), "ab ");
    // Nothing the terminal offered late is taken up.
    EXPECT_EQ(terminal.output().find(seq::kPushKittyKeyboard), std::string::npos);
    terminal.Type("q");
    EXPECT_EQ(terminal.Wait(), 7);
  }
}

// Where the terminal reports synchronised output (asked with the other
// modes, before the device attributes), every presentation of the picture
// and every redraw of several rows goes inside an update, a change within
// one row does not, and every way out ends an update; elsewhere no update
// is ever sent.
TEST(TerminalFrontEndTest, SynchronisedOutputWhereReportedAndNotElsewhere) {
  for (const char* reply : {"\x1b[?2026;2$y", "\x1b[?2026;0$y", "\x1b[?2026;4$y", ""}) {
    const bool reported = std::string_view(reply) == "\x1b[?2026;2$y";
    SCOPED_TRACE(reply[0] != '\0' ? reply + 1 : "no reply");
    PtyTerminal terminal(PictureThenEchoProgram);
    ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
    const std::string& out = terminal.output();
    const auto query = out.find(seq::kQuerySynchronizedOutput);
    ASSERT_NE(query, std::string::npos);
    EXPECT_LT(query, out.find(seq::kQueryDeviceAttributes));
    terminal.Type(std::string(reply) + "\x1b[?62c");
    ASSERT_TRUE(terminal.ReadUntilContains("READY"));
    const std::size_t ready = out.find("READY");
    if (reported) {
      // The picture and the text screen after it, each inside an update.
      for (const std::size_t at : {out.find("48;2;255;255;255m "), ready}) {
        ASSERT_NE(at, std::string::npos);
        const std::size_t begin = out.rfind(seq::kBeginSynchronizedUpdate, at);
        ASSERT_NE(begin, std::string::npos);
        const std::size_t end = out.rfind(seq::kEndSynchronizedUpdate, at);
        EXPECT_TRUE(end == std::string::npos || end < begin);
        EXPECT_GT(out.find(seq::kEndSynchronizedUpdate, at), at);
      }
      EXPECT_EQ(Count(out, seq::kBeginSynchronizedUpdate), Count(out, seq::kEndSynchronizedUpdate));
    } else {
      EXPECT_EQ(out.find(seq::kBeginSynchronizedUpdate), std::string::npos);
    }
    // A key's echo changes one row: no update.
    terminal.DrainOutput();
    const std::size_t before_key = out.size();
    terminal.Type("a");
    ASSERT_TRUE(terminal.ReadUntil([](const std::string& now) {
      VtermDecoder d(80, 25);
      d.Feed(now);
      return d.RowText(1).rfind("a ", 0) == 0;
    }));
    EXPECT_EQ(out.find(seq::kBeginSynchronizedUpdate, before_key), std::string::npos);
    ::kill(terminal.child(), SIGTERM);
    EXPECT_EQ(terminal.Wait(), 128 + SIGTERM);
    EXPECT_TRUE(EndsWith(out, Leave(false, false, true, false, reported)));
  }
}

// A frame the program does not wait on ends with a query of the device
// attributes, and the next one goes only once the terminal has answered:
// while a slow terminal has not, the program's frames are skipped, however
// many it draws.  An answer that never comes holds the frames back for two
// seconds at most.
TEST(TerminalFrontEndTest, FramesWaitForTheTerminalsAnswerToTheFrameBefore) {
  PtyTerminal terminal(BusyProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  const std::size_t start = terminal.output().size();
  terminal.Type("\x1b[?62c");
  const auto queries_since = [&](std::size_t from) {
    return Count(terminal.output().substr(from), seq::kQueryDeviceAttributes);
  };
  ASSERT_TRUE(terminal.ReadUntil([&](const std::string&) { return queries_since(start) >= 1; }));
  // Half a second of a screen that changes 100 times a second: one frame.
  const auto half_second = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < half_second) terminal.DrainOutput();
  EXPECT_EQ(queries_since(start), 1u);
  // The answer lets the next frame go, and that one waits for its own.
  const std::size_t answered = terminal.output().size();
  terminal.Type("\x1b[?62c");
  ASSERT_TRUE(terminal.ReadUntil([&](const std::string&) { return queries_since(answered) >= 1; }));
  const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < later) terminal.DrainOutput();
  EXPECT_EQ(queries_since(answered), 1u);
  // Unanswered, the next frame goes two seconds after it.
  const auto fallback = std::chrono::steady_clock::now() + std::chrono::milliseconds(2200);
  while (std::chrono::steady_clock::now() < fallback) terminal.DrainOutput();
  EXPECT_EQ(queries_since(answered), 2u);
}

// A terminal whose answer to the start's device attributes comes after the
// wait for it has given up (a slow link) has its frames paced from then on.
TEST(TerminalFrontEndTest, LateAnswerToTheStartPacesTheFramesFromThen) {
  PtyTerminal terminal(BusyProgram);
  ASSERT_TRUE(terminal.ReadUntilContains(seq::kQueryDeviceAttributes));
  const std::size_t start = terminal.output().size();
  const auto wait = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < wait) terminal.DrainOutput();
  EXPECT_EQ(Count(terminal.output().substr(start), seq::kQueryDeviceAttributes), 0u);
  const std::size_t answered = terminal.output().size();
  terminal.Type("\x1b[?62c");
  const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < later) terminal.DrainOutput();
  EXPECT_EQ(Count(terminal.output().substr(answered), seq::kQueryDeviceAttributes), 1u);
}

}  // namespace
