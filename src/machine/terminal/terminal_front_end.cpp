// The terminal front end: the virtual PC on the terminal the program was
// started in.
//
// Start.  Nothing is written unless standard input and output are both
// terminals.  What TERM, TMUX and the terminfo entry say of the terminal
// is read once, as the facts of terminal_facts.h, which the output style
// follows.  The session (terminal_session.h) saves the settings and takes
// the terminal over; then the front end asks the terminal what it offers,
// as far as those facts allow: the kitty keyboard flags, kitty graphics
// (where such a query cannot show as text), the setting of the wheel's
// alternate scroll mode, the left and right margin mode and the primary
// device attributes; the answers complete the facts.  Nearly every
// terminal answers the last, so its reply ends the wait; a terminal that
// answers nothing costs kDetectionTimeoutNs.  Keys typed meanwhile are kept
// and handed on at the first wait.  Where the terminal reported alternate
// scroll mode reset, the session sets it, so that the wheel sends Up and
// Down as the keys do; a terminal that does not say leaves it as it is.
// Where the terminal knows the margin mode, the session sets it and the
// screen writer scrolls inside the reading window's frame.  The terminal's
// titles are pushed on its title stack, except on the Linux console and in
// GNU screen, which have none.
//
// Running.  Time is the monotonic clock.  A wait for input polls standard
// input and the session's notice pipe until a key event is due, the
// program's deadline passes or the parser must decide about a lone Esc.
// Each presentation is one write: the changed text cells through the
// ScreenWriter, or the graphics screen through the GraphicsWriter in mode
// 13h.  On a larger terminal the screen is centred and everything around it
// is black.  A presentation the program does not wait on is skipped while
// the terminal has not yet read what was sent before (its output queue is
// not empty), so a slow terminal is not flooded with frames it would show
// late.  A terminal of 24 rows shows the screen's rows 0 to 23 from its top
// row, leaving out row 24, the frame's bottom border.  A terminal smaller
// than 80 x 24 shows a notice instead while the program goes on, and Esc
// then ends the run; any resize, and a continue after a stop, clears the
// terminal and repaints everything.  The window title tells how to go on
// while the graphics screen shows, and names the magazine after it.
//
// Keys.  Keys that arrive together (a paste, or keys the terminal sent in
// one go) are handed to the machine one at a time, one each time the
// program waits, as if typed in quick succession: a program that reads the
// keyboard takes every one, and the 15-key buffer fills only while the
// program does not read it.
//
// End.  ExitProgram's ProgramExit ends the run with its code; a write that
// fails ends it with status 1 and a message; the session gives the
// terminal back in both cases, and on signals by itself.
#include "machine/terminal/terminal_front_end.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "machine/pc/first_keys.h"
#include "machine/pc/monotonic_clock.h"
#include "machine/pc/virtual_pc.h"
#include "machine/terminal/braille_cursor.h"
#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/input_parser.h"
#include "machine/terminal/screen_surround.h"
#include "machine/terminal/screen_writer.h"
#include "machine/terminal/terminal_facts.h"
#include "machine/terminal/terminal_sequences.h"
#include "machine/terminal/terminal_session.h"
#include "text/messages.h"

namespace {

namespace seq = terminal_sequence;

// How long the front end waits at start for the terminal's answers.
constexpr std::uint64_t kDetectionTimeoutNs = 250'000'000;

// The terminal cannot be written to or read from any more: the run ends.
struct TerminalFailure {
  int error;
};

// The keystroke of a lone Esc, which ends the run while the terminal is too
// small to show the screen.
constexpr Keystroke kEscKeystroke = 0x011B;

// The window title while the intro shows, and after it.  In English, as
// every other word of the front end's own is (the notice, the messages);
// the screen itself is the magazine's.
constexpr std::string_view kReaderTitle = "LUNA CIECA III";

// The title during the intro, in the user's language: the key that ends it
// first, so that a status line that keeps only the title's start (tmux's
// keeps 21 characters) keeps it.
std::string_view IntroTitle(bool utf8) {
  return utf8 ? text::OnScreen("Press Enter — LUNA CIECA III")
              : text::OnScreen("Press Enter - LUNA CIECA III");
}

class TerminalFrontEnd final : public FrontEnd {
 public:
  // `facts`: what TERM, TMUX and terminfo say; `images`: the intro may go
  // out as a kitty or sixel picture.
  TerminalFrontEnd(TerminalSession& session, int input_fd, int output_fd,
                   const TerminalFacts& facts, OutputStyle style, bool images)
      : session_(session), input_fd_(input_fd), output_fd_(output_fd), text_(style), facts_(facts) {
    graphics_info_.truecolour = style.truecolour;
    graphics_info_.colours16 = !style.truecolour && !style.xterm256;
    graphics_info_.bright_means_bold = style.bright_means_bold;
    graphics_info_.images = images;
    graphics_info_.utf8 = style.utf8;
    graphics_info_.inside_tmux = facts.inside_tmux;
    MeasureSize();
  }

  // Sends the queries and collects the answers (see the top of the file).
  void Detect();
  // Keys to type before the user's, and what tells the place shown.
  void SetFirstKeys(FirstKeys keys) { first_keys_ = std::move(keys); }
  void SetShownPlace(void (*shown_place)(std::string&)) { shown_place_ = shown_place; }

  std::uint64_t Now() override { return MonotonicNs(); }
  void WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                    bool for_keystroke) override;
  void Present(const ScreenView& screen) override;
  bool ReadyToPresent() override;
  // Keys typed before the kitty flags were pushed came in the legacy
  // encoding, whose releases never come: the machine makes those itself.
  bool ReportsReleases() const override { return kitty_keyboard_ && !delivering_legacy_keys_; }

 private:
  void MeasureSize();
  void Send(const std::string& bytes);
  // Reads what standard input holds and decodes it into inputs_; returns
  // whether there was anything to read.
  bool ReadInput();
  // Moves the keys among inputs_ to the keys waiting to be handed on.
  void QueueKeys();
  // Hands the first waiting key to `pc`; returns whether there was one.
  bool DeliverKey(VirtualPc& pc);
  bool BigEnough() const {
    return graphics_info_.columns >= TextColumns && graphics_info_.rows >= kShortestView;
  }
  // Appends what sets the window title for `screen`, where it changes.
  void UpdateTitle(const ScreenView& screen);

  TerminalSession& session_;
  const int input_fd_;
  const int output_fd_;
  ScreenWriter text_;
  // What the terminal is: from the environment, and from its answers once
  // Detect has run.
  TerminalFacts facts_;
  GraphicsWriter graphics_;
  TerminalGraphics graphics_info_;
  InputParser parser_;
  std::vector<TerminalInput> inputs_;
  std::deque<KeyEvent> waiting_keys_;
  FirstKeys first_keys_;
  // How many of the first waiting keys came before the kitty flags were
  // pushed.
  std::size_t legacy_keys_ = 0;
  bool kitty_keyboard_ = false;
  bool delivering_legacy_keys_ = false;

  // What the terminal shows.
  bool repaint_all_ = true;       // clear it and paint everything
  bool notice_shown_ = false;     // the terminal is too small
  bool graphics_shown_ = false;   // the graphics screen is on it
  bool titles_ = false;           // the titles were pushed: the reader sets its own
  std::string title_;             // the title set last; empty: none since the start
  std::string_view intro_title_;  // the intro's, chosen when the titles are pushed
  void (*shown_place_)(std::string&) = nullptr;
  std::string out_;
};

void TerminalFrontEnd::UpdateTitle(const ScreenView& screen) {
  if (!titles_) return;
  std::string title(kReaderTitle);
  if (screen.video_mode == GraphicsMode) {
    title = intro_title_;
  } else if (shown_place_ != nullptr) {
    // The place of the article read, to be given to someone or opened
    // again with --read: first, so that a status line that shows the
    // title's beginning shows it.
    std::string place;
    shown_place_(place);
    if (!place.empty())
      title = place + (text_.style().utf8 ? " \xE2\x80\x94 " : " - ") + title;  // U+2014
  }
  if (title == title_) return;
  out_ += seq::kSetWindowTitle;
  out_ += title;
  out_ += seq::kStringTerminator;
  title_ = title;
}

void TerminalFrontEnd::MeasureSize() {
  winsize size{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    // A terminal that does not say its size is taken to be big enough.
    size.ws_col = TextColumns;
    size.ws_row = TextRows;
    size.ws_xpixel = size.ws_ypixel = 0;
  }
  graphics_info_.columns = size.ws_col;
  graphics_info_.rows = size.ws_row;
  graphics_info_.cell_width_px = size.ws_xpixel / size.ws_col;
  graphics_info_.cell_height_px = size.ws_ypixel / size.ws_row;
}

void TerminalFrontEnd::Send(const std::string& bytes) {
  if (bytes.empty()) return;
  if (!WriteFully(output_fd_, bytes.data(), bytes.size())) throw TerminalFailure{errno};
}

bool TerminalFrontEnd::ReadInput() {
  std::uint8_t buffer[4096];
  bool any = false;
  for (;;) {
    const ssize_t got = ::read(input_fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return any;
    if (got < 0) throw TerminalFailure{errno};
    if (got == 0) return any;
    any = true;
    parser_.Feed(buffer, static_cast<std::size_t>(got), Now(), inputs_);
    if (static_cast<std::size_t>(got) < sizeof buffer) return any;
  }
}

void TerminalFrontEnd::QueueKeys() {
  for (const TerminalInput& input : inputs_) {
    if (input.kind != TerminalInput::Kind::kKey) continue;  // a late reply
    waiting_keys_.push_back(input.key);
  }
  inputs_.clear();
}

bool TerminalFrontEnd::DeliverKey(VirtualPc& pc) {
  QueueKeys();
  if (waiting_keys_.empty()) return false;
  const KeyEvent key = waiting_keys_.front();
  waiting_keys_.pop_front();
  delivering_legacy_keys_ = legacy_keys_ > 0;
  if (legacy_keys_ > 0) --legacy_keys_;
  if (notice_shown_ && key.kind == KeyEvent::Kind::kPress && key.keystroke == kEscKeystroke) {
    // Nothing of the screen can be seen: Esc leaves, as the notice says.
    throw ProgramExit{0};
  }
  pc.DeliverKey(key);
  delivering_legacy_keys_ = false;
  return true;
}

void TerminalFrontEnd::Detect() {
  std::string query;
  AppendStartQueries(facts_, query);
  Send(query);

  std::vector<TerminalInput> keys;
  const std::uint64_t end = Now() + kDetectionTimeoutNs;
  bool answered = false;
  while (!answered) {
    const std::uint64_t now = Now();
    if (now >= end) break;
    const std::uint64_t left = end - now;
    timespec timeout{static_cast<time_t>(left / 1'000'000'000u),
                     static_cast<long>(left % 1'000'000'000u)};
    pollfd input{input_fd_, POLLIN, 0};
    const int ready = ::ppoll(&input, 1, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    // A terminal that hung up stays readable with nothing to read.
    const bool hung_up = (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!ReadInput() && hung_up) throw TerminalFailure{EIO};
    for (const TerminalInput& reply : inputs_) {
      if (reply.kind == TerminalInput::Kind::kKey) {
        keys.push_back(reply);
      } else if (NoteAnswer(reply, facts_)) {
        answered = true;
      }
    }
    inputs_.clear();
  }
  inputs_ = std::move(keys);
  QueueKeys();
  legacy_keys_ = waiting_keys_.size();

  graphics_info_.kitty = facts_.kitty_graphics;
  graphics_info_.sixel = facts_.sixel;
  if (facts_.kitty_keyboard) {
    if (!session_.EnableKittyKeyboard()) throw TerminalFailure{errno};
    kitty_keyboard_ = true;
  }
  if (facts_.alternate_scroll_reset && !session_.EnableAlternateScroll()) {
    throw TerminalFailure{errno};
  }
  if (facts_.left_right_margins) {
    if (!session_.EnableLeftRightMargins()) throw TerminalFailure{errno};
    OutputStyle style = text_.style();
    style.left_right_margins = true;
    text_ = ScreenWriter(style);
  }
  if (facts_.title_stack) {
    if (!session_.PushTitle()) throw TerminalFailure{errno};
    titles_ = true;
    intro_title_ = IntroTitle(text_.style().utf8);
  }
}

void TerminalFrontEnd::WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                                    bool for_keystroke) {
  if (first_keys_.Deliver(pc, Now(), for_keystroke, ReportsReleases())) return;
  deadline = first_keys_.Deadline(deadline);
  // Keys that came together, one a wait.
  if (DeliverKey(pc)) return;
  for (;;) {
    std::uint64_t now = Now();
    if (const auto held = parser_.Deadline(); held && now >= *held) {
      parser_.Expire(now, inputs_);
      if (DeliverKey(pc)) return;
    }
    if (deadline && now >= *deadline) return;

    std::optional<std::uint64_t> until = deadline;
    if (const auto held = parser_.Deadline()) until = until ? std::min(*until, *held) : *held;
    timespec timeout{};
    if (until) {
      const std::uint64_t left = *until > now ? *until - now : 0;
      timeout.tv_sec = static_cast<time_t>(left / 1'000'000'000u);
      timeout.tv_nsec = static_cast<long>(left % 1'000'000'000u);
    }
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {session_.notice_fd(), POLLIN, 0}};
    const int ready = ::ppoll(fds, 2, until ? &timeout : nullptr, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw TerminalFailure{errno};
    }
    if (fds[1].revents & POLLIN) {
      const TerminalSession::Notices notices = session_.TakeNotices();
      // A resize while the program was stopped went to the shell: measure
      // again after a stop too.
      if (notices.resized || notices.resumed) {
        MeasureSize();
        repaint_all_ = true;
        // A stop of our own gave the title back: set it again.
        if (notices.resumed) title_ = {};
        pc.Present(true);
      }
    }
    // A terminal that hung up stays readable with nothing to read.
    const bool hung_up = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    const bool read_any = (fds[0].revents & POLLIN) != 0 && ReadInput();
    if (DeliverKey(pc)) return;
    if (hung_up && !read_any) throw TerminalFailure{EIO};
  }
}

bool TerminalFrontEnd::ReadyToPresent() {
  int queued = 0;
  if (::ioctl(output_fd_, TIOCOUTQ, &queued) != 0) return true;
  return queued <= 0;
}

void TerminalFrontEnd::Present(const ScreenView& screen) {
  out_.clear();
  UpdateTitle(screen);
  const bool big_enough = BigEnough();
  // Anything but the text writer's next write needs the whole terminal: the
  // writer gives back the scroll region and margins it may have left set.
  const bool text_write_only = !repaint_all_ && big_enough && !notice_shown_ && !graphics_shown_ &&
                               screen.video_mode != GraphicsMode;
  if (!text_write_only) text_.ReleaseMargins(out_);
  // The screen's place: centred, black all around; on 24 rows from the top
  // row, without the last row of the screen.
  const int rows_shown = std::min(graphics_info_.rows, TextRows);
  const int left = std::max(0, (graphics_info_.columns - TextColumns) / 2);
  const int top = std::max(0, (graphics_info_.rows - TextRows) / 2);
  const auto clear_around = [&] {
    WriteBlackSurround(graphics_info_.columns, graphics_info_.rows, left, top, TextColumns,
                       rows_shown, text_.style(), out_);
    text_.Place(left, top, graphics_info_.columns, rows_shown);
  };
  if (repaint_all_) {
    if (graphics_shown_) graphics_.Clear(graphics_info_, out_);
    graphics_shown_ = false;
    notice_shown_ = false;
    clear_around();
    text_.Invalidate();
    graphics_.Invalidate();
    repaint_all_ = false;
  }

  if (!big_enough) {
    if (!notice_shown_) {
      if (graphics_shown_) graphics_.Clear(graphics_info_, out_);
      graphics_shown_ = false;
      WriteSizeNotice(graphics_info_.columns, graphics_info_.rows, graphics_info_.inside_tmux,
                      text_.style(), out_);
      notice_shown_ = true;
      text_.Invalidate();
      graphics_.Invalidate();
    }
  } else {
    if (notice_shown_) {
      clear_around();
      notice_shown_ = false;
    }
    if (screen.video_mode == GraphicsMode) {
      if (!graphics_shown_) {
        // A mode set blanks the screen: no text stays around the picture.
        out_ += seq::kResetAttributes;
        out_ += seq::kClearScreen;
        graphics_.Invalidate();
        graphics_shown_ = true;
      }
      graphics_.Write(screen.graphics, graphics_info_, out_);
      text_.Invalidate();
    } else {
      if (graphics_shown_) {
        // A mode set blanks the screen: the picture may reach beyond the
        // 80 x 25 cells that the text screen writes over.
        graphics_.Clear(graphics_info_, out_);
        graphics_shown_ = false;
        clear_around();
      }
      text_.Write(screen.displayed_text(), out_);
      if (facts_.braille_cursor) {
        if (const std::optional<CellPlace> rest = BrailleCursorOf(screen.displayed_text())) {
          if (rest->row < rows_shown)
            text_.RestCursorAt(rest->row, rest->column, screen.displayed_text(), out_);
        }
      }
    }
  }
  Send(out_);
}

}  // namespace

bool ParseColourChoice(const char* text, ColourChoice& choice) {
  if (text == nullptr) return false;
  if (std::strcmp(text, "16") == 0) {
    choice = ColourChoice::k16;
  } else if (std::strcmp(text, "256") == 0) {
    choice = ColourChoice::k256;
  } else if (std::strcmp(text, "24bit") == 0 || std::strcmp(text, "truecolor") == 0) {
    choice = ColourChoice::k24Bit;
  } else {
    return false;
  }
  return true;
}

int RunInTerminal(void (*program)(), const TerminalOptions& options) {
  // Before anything else: with no terminal to take over, write nothing.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fputs(_("lunacieca: standard input and output must be a terminal\n"), stderr);
    return 1;
  }
  TerminalDescription terminal;
  const std::string codeset = LocaleCodeset(
      std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"), []() -> const char* {
        return std::setlocale(LC_CTYPE, "") != nullptr ? nl_langinfo(CODESET) : nullptr;
      });
  terminal.codeset = codeset.c_str();
  terminal.colorterm = std::getenv("COLORTERM");
  terminal.facts = FactsOfEnvironment(ReadTerminalEnvironment());
  if (options.braille) terminal.facts.braille_cursor = true;
  // NO_COLOR is not followed: the colours are the content of the screen
  // (highlights, the hidden game's lamps), as on the PC.
  const OutputStyle style = ChooseOutputStyle(terminal, options.colours);

  TerminalSession session;
  if (!session.Open(STDIN_FILENO, STDOUT_FILENO)) {
    const int error = errno;
    session.Restore();
    std::fprintf(stderr, _("lunacieca: cannot take over the terminal: %s\n"), std::strerror(error));
    return 1;
  }
  try {
    TerminalFrontEnd front_end(session, STDIN_FILENO, STDOUT_FILENO, terminal.facts, style,
                               options.colours != ColourChoice::k16);
    front_end.Detect();
    front_end.SetFirstKeys(FirstKeys(options.first_keys));
    front_end.SetShownPlace(options.shown_place);
    VirtualPc pc(front_end);
    pc.SetDirectory(options.directory);
    return pc.Run(program);
  } catch (const TerminalFailure& failure) {
    session.Restore();
    std::fprintf(stderr, _("lunacieca: lost the terminal: %s\n"), std::strerror(failure.error));
    return 1;
  }
}
