#include "machine/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

// Everything the handlers touch: plain data, made before they are installed.
struct SessionState {
  volatile sig_atomic_t active = 0;    // the terminal is taken over
  volatile sig_atomic_t kitty = 0;     // the kitty keyboard flags are pushed
  volatile sig_atomic_t wheel = 0;     // alternate scroll mode set by us
  volatile sig_atomic_t title = 0;     // the title stack pushed
  volatile sig_atomic_t margins = 0;   // the left and right margin mode is set
  volatile sig_atomic_t updates = 0;   // synchronised updates may be open
  volatile sig_atomic_t stopping = 0;  // SIGTSTP stops the process itself
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};
  termios raw{};
  int pipe_read = -1;
  int pipe_write = -1;
};

SessionState g_session;

// Signals whose default action ends the process.  Each of them gives the
// terminal back first, then ends the process by its default action.  The
// real-time signals, which end it too, are added when the handlers go in.
// SIGKILL cannot be caught; SIGPIPE is ignored (see Install).
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGHUP, SIGINT,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT,
    SIGTRAP,   SIGSYS, SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The requests to end and the faults are caught whatever the process was
// started with.  Any other signal it was started with ignored stays ignored:
// it ends nothing, so there is nothing to give back.
constexpr int kAlwaysCaught[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT};
// The previous action of every signal with a handler of ours, by number.
struct sigaction g_previous[NSIG];
bool g_caught[NSIG] = {};
struct sigaction g_previous_pipe;
bool g_installed = false;

constexpr char kResizedNote = 'W';
constexpr char kResumedNote = 'C';

// Room for what gives the terminal back or takes it over.
constexpr std::size_t kSequencesSize = 160;

// Appends `parts` to a fixed buffer; the buffers are large enough for them.
// Only memcpy: the handlers compose with it too.
template <std::size_t N>
std::size_t Compose(char (&buffer)[N], std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) {
    if (part.empty()) continue;  // an absent part has no data to copy
    if (size + part.size() > N) break;
    std::memcpy(buffer + size, part.data(), part.size());
    size += part.size();
  }
  return size;
}

std::string_view If(bool condition, std::string_view part) {
  return condition ? part : std::string_view();
}

// What gives the terminal back, for what the session has taken.  The cancel
// comes first in case a handler cuts a sequence short; the kitty flags
// belong to the alternate screen and are popped before leaving it.  The
// screen is cleared and the cursor put at its top left before the
// alternate screen is left: where there is one that clear is never seen,
// and where there is none (the Linux console, GNU screen without its
// altscreen) the shell's prompt comes on an empty screen rather than in the
// middle of the reader's last one.
std::size_t ComposeLeave(char (&buffer)[kSequencesSize]) {
  const SessionState& s = g_session;
  return Compose(buffer,
                 {seq::kCancel, If(s.updates, seq::kEndSynchronizedUpdate),
                  If(s.kitty, seq::kPopKittyKeyboard), If(s.wheel, seq::kResetAlternateScroll),
                  seq::kResetScrollRegion, If(s.margins, seq::kResetLeftRightMargins),
                  If(s.margins, seq::kLeftRightMarginModeOff), seq::kResetAttributes,
                  seq::kAsciiCharset, seq::kCursorHome, seq::kClearScreen, seq::kAutowrapOn,
                  seq::kShowCursor, If(s.title, seq::kPopTitle), seq::kLeaveAlternateScreen});
}

// What takes the terminal over: at the start, and again after a stop, when
// `again` pushes what the stop popped.
std::size_t ComposeEnter(char (&buffer)[kSequencesSize], bool again) {
  const SessionState& s = g_session;
  return Compose(
      buffer, {seq::kEnterAlternateScreen, seq::kAutowrapOff, seq::kHideCursor,
               If(again && s.kitty, seq::kPushKittyKeyboard), If(s.wheel, seq::kSetAlternateScroll),
               If(s.margins, seq::kLeftRightMarginModeOn), If(again && s.title, seq::kPushTitle)});
}

// The writes of the handlers: whatever fails, nothing more can be done.
void WriteFromHandler(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(g_session.output_fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void Note(char note) {
  if (g_session.pipe_write >= 0) {
    [[maybe_unused]] const ssize_t ignored = ::write(g_session.pipe_write, &note, 1);
  }
}

// Async-signal-safe: tcsetattr and write only.
void GiveBackFromHandler() {
  if (!g_session.active) return;
  g_session.active = 0;
  char leave[kSequencesSize];
  WriteFromHandler(leave, ComposeLeave(leave));
  ::tcsetattr(g_session.input_fd, TCSAFLUSH, &g_session.saved);
}

// `again`: after a stop of our own, which popped the kitty flags and the
// title; a stop from outside left them pushed.
void TakeOverFromHandler(bool again) {
  ::tcsetattr(g_session.input_fd, TCSAFLUSH, &g_session.raw);
  char enter[kSequencesSize];
  WriteFromHandler(enter, ComposeEnter(enter, again));
  g_session.active = 1;
}

// Installed with SA_RESETHAND | SA_NODEFER: raising the signal again gives
// it its default action at once.
void OnEndingSignal(int signal) {
  GiveBackFromHandler();
  ::raise(signal);
}

void OnStop(int /*signal*/) {
  const int saved_errno = errno;
  const bool was_active = g_session.active;
  GiveBackFromHandler();
  g_session.stopping = 1;
  ::raise(SIGSTOP);
  // Continued.
  g_session.stopping = 0;
  if (was_active) {
    TakeOverFromHandler(true);
    Note(kResumedNote);
  }
  errno = saved_errno;
}

void OnContinue(int /*signal*/) {
  const int saved_errno = errno;
  // After a stop of our own, OnStop takes over again once it resumes.
  if (!g_session.stopping && g_session.active) {
    // Stopped from outside: the shell may have set its own modes meanwhile.
    TakeOverFromHandler(false);
    Note(kResumedNote);
  }
  errno = saved_errno;
}

void OnResize(int /*signal*/) {
  const int saved_errno = errno;
  Note(kResizedNote);
  errno = saved_errno;
}

bool AlwaysCaught(int signal) {
  for (int always : kAlwaysCaught) {
    if (always == signal) return true;
  }
  return false;
}

void Catch(int signal, void (*handler)(int), int flags) {
  if (signal <= 0 || signal >= NSIG || g_caught[signal]) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (::sigaction(signal, &action, &g_previous[signal]) == 0) g_caught[signal] = true;
}

void CatchEnding(int signal) {
  if (signal <= 0 || signal >= NSIG) return;
  if (!AlwaysCaught(signal)) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  }
  Catch(signal, OnEndingSignal, SA_RESETHAND | SA_NODEFER);
}

void Install() {
  for (int signal : kEndingSignals) CatchEnding(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) CatchEnding(signal);
  Catch(SIGWINCH, OnResize, SA_RESTART);
  Catch(SIGCONT, OnContinue, SA_RESTART);
  Catch(SIGTSTP, OnStop, SA_RESTART);
  // The stops of a process that reads or writes a terminal it does not
  // own, sent by the terminal or from outside, give it back the same way;
  // one the process was started with ignored stays ignored.
  for (const int signal : {SIGTTIN, SIGTTOU}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      Catch(signal, OnStop, SA_RESTART);
    }
  }
  // A write to a terminal that went away fails with EPIPE instead of
  // killing the process, so that it can still give back what it can.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &g_previous_pipe);
  g_installed = true;
}

void Uninstall() {
  if (!g_installed) return;
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!g_caught[signal]) continue;
    ::sigaction(signal, &g_previous[signal], nullptr);
    g_caught[signal] = false;
  }
  ::sigaction(SIGPIPE, &g_previous_pipe, nullptr);
  g_installed = false;
}

termios RawFrom(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // Reads return what has arrived, without waiting: the front end waits in
  // poll.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

bool WriteFully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd out{fd, POLLOUT, 0};
        ::poll(&out, 1, -1);
        continue;
      }
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool TerminalSession::Open(int input_fd, int output_fd) {
  SessionState& s = g_session;
  if (::tcgetattr(input_fd, &s.saved) != 0) return false;
  s.raw = RawFrom(s.saved);
  s.input_fd = input_fd;
  s.output_fd = output_fd;

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  s.pipe_read = fds[0];
  s.pipe_write = fds[1];

  Install();
  s.active = 1;
  if (::tcsetattr(input_fd, TCSAFLUSH, &s.raw) != 0) {
    const int error = errno;
    s.active = 0;
    Uninstall();
    errno = error;
    return false;
  }
  char enter[kSequencesSize];
  return WriteFully(output_fd, enter, ComposeEnter(enter, false));
}

namespace {

// Notes that the session took `flag` over, then sends `sequence`: a signal
// between the two gives back something not yet taken, which does no harm.
bool Take(volatile sig_atomic_t& flag, std::string_view sequence) {
  flag = 1;
  return WriteFully(g_session.output_fd, sequence.data(), sequence.size());
}

}  // namespace

bool TerminalSession::EnableKittyKeyboard() {
  return Take(g_session.kitty, seq::kPushKittyKeyboard);
}

bool TerminalSession::EnableAlternateScroll() {
  return Take(g_session.wheel, seq::kSetAlternateScroll);
}

bool TerminalSession::PushTitle() { return Take(g_session.title, seq::kPushTitle); }

bool TerminalSession::EnableLeftRightMargins() {
  return Take(g_session.margins, seq::kLeftRightMarginModeOn);
}

void TerminalSession::NoteSynchronizedUpdates() { g_session.updates = 1; }

void TerminalSession::Restore() {
  SessionState& s = g_session;
  if (!s.active) return;
  s.active = 0;
  char leave[kSequencesSize];
  WriteFully(s.output_fd, leave, ComposeLeave(leave));
  ::tcsetattr(s.input_fd, TCSAFLUSH, &s.saved);
}

TerminalSession::~TerminalSession() {
  Restore();
  Uninstall();
  SessionState& s = g_session;
  if (s.pipe_read >= 0) ::close(s.pipe_read);
  if (s.pipe_write >= 0) ::close(s.pipe_write);
  s.pipe_read = s.pipe_write = -1;
  s.kitty = 0;
  s.wheel = 0;
  s.title = 0;
  s.margins = 0;
  s.updates = 0;
}

TerminalSession::Notices TerminalSession::TakeNotices() {
  Notices notices;
  char notes[64];
  for (;;) {
    const ssize_t got = ::read(g_session.pipe_read, notes, sizeof notes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (notes[i] == kResizedNote) notices.resized = true;
      if (notes[i] == kResumedNote) notices.resumed = true;
    }
  }
  return notices;
}

int TerminalSession::notice_fd() const { return g_session.pipe_read; }
