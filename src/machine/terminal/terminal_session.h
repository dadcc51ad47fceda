// The terminal as the program found it, and every way of giving it back.
//
// A session takes the terminal over (raw mode, alternate screen, autowrap
// off, cursor hidden; where the front end asks, the kitty keyboard flags,
// the wheel's alternate scroll mode, the left and right margin mode and the
// title stack) and gives it back exactly as it was: settings, cursor, main
// screen, autowrap, colours, keyboard flags, scroll mode, margins and scroll
// region, title, and no synchronised update left open.  Where the terminal
// has no alternate screen, what the reader drew is cleared and the cursor
// left at the top left.  It does so
// when it ends, and also from its signal handlers, with nothing but
// tcsetattr, memcpy and one write, so that it is safe at any moment:
//
//   SIGTERM, SIGHUP, SIGINT, SIGQUIT  give back, then die of the signal
//   SIGSEGV, SIGBUS, SIGFPE, SIGILL,  with its default action (a core
//   SIGABRT                           dump where that is one)
//   every other signal whose default  the same, unless the process was
//   action ends the process: SIGTRAP, started with it ignored: then it
//   SIGSYS, SIGXCPU, SIGXFSZ, SIGUSR1, stays ignored, as it ends nothing
//   SIGUSR2, SIGALRM, SIGVTALRM,
//   SIGPROF, SIGPOLL, SIGPWR,
//   SIGSTKFLT, the real-time signals
//   SIGTSTP, SIGTTIN, SIGTTOU         give back, stop; when continued take
//   (the last two unless the process  the terminal over again
//   was started with them ignored)
//   SIGCONT (after a stop from        take the raw mode and the alternate
//   outside)                          screen again
//   SIGWINCH                          noted for the front end
//
// In raw mode the terminal sends no signals of its own (Ctrl+C and Ctrl+Z
// arrive as keys, as on the PC); these signals come from other programs.
// The handlers tell the front end what it must redraw through a pipe, so
// that its wait for input wakes up.  One session exists at a time.
#pragma once

#include <cstddef>

class TerminalSession {
 public:
  TerminalSession() = default;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Gives the terminal back and removes the handlers.
  ~TerminalSession();

  // Saves the terminal settings of `input_fd`, installs the handlers, sets
  // raw mode and enters the alternate screen on `output_fd`.  Returns false,
  // with errno set and nothing written, when the settings cannot be read or
  // set; false with something written when the first write fails.
  bool Open(int input_fd, int output_fd);

  // Pushes the kitty keyboard flags; every way out pops them.
  bool EnableKittyKeyboard();
  // Sets alternate scroll mode, which the terminal reported reset; every way
  // out resets it.
  bool EnableAlternateScroll();
  // Pushes the terminal's titles on its title stack; every way out pops
  // them, so that the titles the reader sets go with it.
  bool PushTitle();

  // Sets the left and right margin mode (DECLRMM), which lets the screen
  // writer scroll inside margins it may leave set between its writes; every
  // way out resets the scroll region, the margins and the mode, and taking
  // the terminal over again after a stop sets the mode again.
  bool EnableLeftRightMargins();

  // Notes that the front end sends synchronised updates: every way out
  // ends one that a cut write may have left open.
  void NoteSynchronizedUpdates();

  // Gives the terminal back now.  Later calls do nothing.
  void Restore();

  // What the handlers noted since the last call.
  struct Notices {
    bool resized = false;  // SIGWINCH
    bool resumed = false;  // continued after a stop: the screen must be redrawn
  };
  Notices TakeNotices();
  // The end of the pipe that becomes readable when there are notices.
  int notice_fd() const;
};

// Writes all of `data` to `fd`, waiting while the terminal is slow.  Returns
// false, with errno set, when the write fails.
bool WriteFully(int fd, const char* data, std::size_t size);
