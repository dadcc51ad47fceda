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
// is black.  A presentation the program does not wait on (the intro's
// frames) is skipped while the terminal has not shown the one before: where
// it answered the device attributes at start, such a frame ends with that
// query, and the next goes only once the answer has come back (or is late
// by two seconds and the frame's time at 1,000 bytes a second), so that a
// slow link, whose backlog sits in sshd and TCP out of any ioctl's reach,
// holds at most one frame; after the answer the link is left idle three
// times as long as the frame's bytes took on it.  Elsewhere a frame is
// skipped while the output's queue is not empty.  A presentation made
// before the program waits for a key always goes, and carries no query.
// A terminal of 24 rows shows the screen's rows 0 to 23 from its top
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
// Idle limit.  Where one is set, a run with no key for that long ends as
// Esc on the main screen does, with status 0.  For its final 30 seconds a
// warning on the last row shown (in the frame's colours, light green on
// black) counts them down; any key takes it away and is the program's as
// every key is.
//
// End.  ExitProgram's ProgramExit ends the run with its code; a write that
// fails ends it with status 1 and a message; the session gives the
// terminal back in both cases, and on signals by itself.
#include "machine/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
#include "machine/terminal/terminal_colours.h"
#include "machine/terminal/terminal_facts.h"
#include "machine/terminal/terminal_sequences.h"
#include "machine/terminal/terminal_session.h"
#include "text/cp437.h"
#include "text/messages.h"

namespace {

namespace seq = terminal_sequence;

// How long the front end waits at start for the terminal's answers.
constexpr std::uint64_t kDetectionTimeoutNs = 250'000'000;
// How long a frame's round trip may take before it counts as lost and the
// next frame goes without its answer: two seconds, and the time of the
// frame's bytes over a link of 1,000 bytes a second.
constexpr std::uint64_t kRoundTripTimeoutNs = 2'000'000'000;
constexpr std::uint64_t kSlowestLinkBytesPerSecond = 1'000;
// After a frame's answer the link is left idle this many times as long as
// the frame's bytes took on it (its round trip less the start's, which
// carried next to nothing), so that a key typed at any moment finds the link
// busy with a frame a quarter of the time: on a slow link the intro shows
// fewer frames, and the screen a key brings comes sooner.
constexpr std::uint64_t kIdleLinkShare = 3;

// How long the size notice waits for tmux to say what it shows.
constexpr int kTmuxAnswerTimeoutMs = 300;

// What tmux says of this pane's status line and window, asked of the tmux
// that runs the program (its command line, by TMUX and TMUX_PANE): only
// when the size notice is shown inside tmux.  A tmux that is missing, fails
// or does not answer in time leaves the facts unknown.
void AskTmux(NoticePlace& place) {
  int answer[2];
  if (::pipe2(answer, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const char* pane = std::getenv("TMUX_PANE");
  std::vector<const char*> words = {"tmux", "display-message", "-p"};
  if (pane != nullptr && *pane != '\0') words.insert(words.end(), {"-t", pane});
  words.push_back(kTmuxNoticeFormat);
  words.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "tmux", &actions, nullptr,
                                   const_cast<char* const*>(words.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(answer[1]);
  std::string said;
  if (spawned == 0) {
    const std::uint64_t end = MonotonicNs() + kTmuxAnswerTimeoutMs * 1'000'000ull;
    while (said.size() < 64) {
      const std::uint64_t now = MonotonicNs();
      if (now >= end) break;
      pollfd fd{answer[0], POLLIN, 0};
      const int ready = ::poll(&fd, 1, static_cast<int>((end - now) / 1'000'000 + 1));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[64];
      const ssize_t got = ::read(answer[0], buffer, sizeof buffer);
      if (got <= 0) break;
      said.append(buffer, static_cast<std::size_t>(got));
    }
    if (::waitpid(child, nullptr, WNOHANG) != child) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }
  ::close(answer[0]);
  if (said.find('\n') != std::string::npos) NoteTmuxAnswer(said, place);
}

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

constexpr std::uint64_t kNsPerSecond = 1'000'000'000;

// How long the keys must have stopped before the title names the place
// read (a scroll changes it at every key).
constexpr std::uint64_t kTitleSettleNs = 500'000'000;

// The idle warning's colours: the frame's, light green on black.
constexpr std::uint8_t kIdleWarningAttribute = 0x0A;

// An idle limit in words: "90 seconds", "15 minutes", "1 hour"; in the
// user's language where the terminal takes UTF-8, else in English.
std::string DescribeDuration(std::uint64_t ns, bool utf8) {
  std::uint64_t count = ns / kNsPerSecond;
  const char* pattern =
      count == 1 ? text::OnScreenOr(utf8, "%s second") : text::OnScreenOr(utf8, "%s seconds");
  if (count % 3600 == 0) {
    count /= 3600;
    pattern = count == 1 ? text::OnScreenOr(utf8, "%s hour") : text::OnScreenOr(utf8, "%s hours");
  } else if (count % 60 == 0) {
    count /= 60;
    pattern =
        count == 1 ? text::OnScreenOr(utf8, "%s minute") : text::OnScreenOr(utf8, "%s minutes");
  }
  return text::Filled(pattern, {std::to_string(count)});
}

// The warning of the idle limit `limit_ns`, `seconds` before the end, as
// UTF-8 (ASCII where the terminal takes no UTF-8).
std::string IdleWarningText(std::uint64_t limit_ns, int seconds, bool utf8) {
  return text::Filled(
      text::OnScreenOr(utf8, "No key for %s: the reader ends in %s s. Any key keeps it open."),
      {DescribeDuration(limit_ns, utf8), std::to_string(seconds)});
}

// `utf8` cut or padded with blanks to `columns` characters.
std::string FitToColumns(const std::string& utf8, int columns) {
  std::string out;
  int shown = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const bool starts = (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80;
    if (starts && shown == columns) break;
    if (starts) ++shown;
    out += utf8[at];
  }
  out.append(static_cast<std::size_t>(std::max(0, columns - shown)), ' ');
  return out;
}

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
  // out as a kitty or sixel picture; `idle_exit_ns`: the idle limit, 0 for
  // none, warned of for its final `idle_warning_ns`.
  TerminalFrontEnd(TerminalSession& session, int input_fd, int output_fd,
                   const TerminalFacts& facts, OutputStyle style, bool images,
                   std::uint64_t idle_exit_ns, std::uint64_t idle_warning_ns)
      : session_(session),
        input_fd_(input_fd),
        output_fd_(output_fd),
        text_(style),
        facts_(facts),
        idle_exit_ns_(idle_exit_ns),
        idle_warning_ns_(idle_warning_ns) {
    graphics_info_.truecolour = style.truecolour;
    graphics_info_.colours16 = !style.truecolour && !style.xterm256;
    graphics_info_.bright_means_bold = style.bright_means_bold;
    graphics_info_.images = images;
    graphics_info_.utf8 = style.utf8;
    graphics_info_.inside_tmux = facts.inside_tmux;
    graphics_info_.erase_fills_background = style.erase_fills_background;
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
  // Whether standard input has bytes to read now.
  bool InputWaiting();
  // Decides the bytes the parser holds once their deadline has passed at
  // `now` and nothing more is waiting; what is waiting is read instead.
  void ExpireHeld(std::uint64_t now);
  // Moves the keys among inputs_ to the keys waiting to be handed on.
  void QueueKeys();
  // Hands the first waiting key to `pc`; returns whether there was one.
  bool DeliverKey(VirtualPc& pc);
  bool BigEnough() const {
    return graphics_info_.columns >= TextColumns && graphics_info_.rows >= kShortestView;
  }
  // Appends what sets the window title for `screen`, where it changes.
  void UpdateTitle(const ScreenView& screen);
  void AppendTitle(const std::string& title, std::string& out);
  // Ends the run once the idle limit has passed, and shows the warning's
  // count where it changed; `pc` presents it.
  void CheckIdle(VirtualPc& pc, std::uint64_t now);
  // When CheckIdle has something to do next, if ever.
  std::optional<std::uint64_t> NextIdleChange(std::uint64_t now) const;
  // Appends the idle warning on terminal row `row` from column `column`, in
  // at most `width` cells.
  void AppendIdleWarning(int row, int column, int width);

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
  // Frames paced by a round trip: the terminal answered the device
  // attributes at start, so a frame the program does not wait on carries
  // that query, and the next such frame goes once it is answered (or the
  // answer is late, kRoundTripTimeoutNs and the frame's time on the
  // slowest link).
  bool paced_ = false;
  bool probe_next_frame_ = false;  // the frame about to be presented carries the query
  bool round_trip_open_ = false;   // a frame's query is not answered yet
  std::uint64_t round_trip_sent_ = 0;
  std::uint64_t round_trip_timeout_ = 0;
  std::uint64_t start_round_trip_ = 0;       // the start's queries and their answers
  std::uint64_t detect_sent_ = 0;            // when the start's queries went
  std::uint64_t next_frame_not_before_ = 0;  // the link's idle share after a frame

  // What the terminal shows.
  bool repaint_all_ = true;      // clear it and paint everything
  bool notice_shown_ = false;    // the terminal is too small
  bool graphics_shown_ = false;  // the graphics screen is on it
  bool titles_ = false;          // the titles were pushed: the reader sets its own
  std::string title_;            // the title set last; empty: none since the start
  // A title that names the place read, set once the keys have stopped for
  // kTitleSettleNs: a scroll changes the place at every key, and the
  // title's bytes would cost more than the scroll's.
  std::string settling_title_;
  std::optional<std::uint64_t> title_due_;
  std::string_view intro_title_;  // the intro's, chosen when the titles are pushed
  void (*shown_place_)(std::string&) = nullptr;
  std::string out_;

  // The idle limit (0: none), when the last key came, and the seconds the
  // warning shows (0: no warning).
  const std::uint64_t idle_exit_ns_;
  const std::uint64_t idle_warning_ns_;
  std::uint64_t last_key_ns_ = 0;
  int warning_seconds_ = 0;
  // The text screen with the warning over its last row shown.
  std::array<std::uint8_t, TextMemory::DisplayedBytes> warned_text_{};
  // The text last written, to tell a redraw of several rows from a change
  // within one; valid only while the writer's picture of the terminal is.
  std::array<std::uint8_t, TextMemory::DisplayedBytes> written_text_{};
  bool written_text_valid_ = false;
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
  const bool names_place = screen.video_mode != GraphicsMode && title != kReaderTitle;
  if (names_place && title != title_) {
    // Set when the reading stops a moment (WaitForInput).
    settling_title_ = title;
    title_due_ = Now() + kTitleSettleNs;
    return;
  }
  title_due_.reset();
  if (title == title_) return;
  AppendTitle(title, out_);
}

void TerminalFrontEnd::AppendTitle(const std::string& title, std::string& out) {
  out += seq::kSetWindowTitle;
  out += title;
  out += seq::kStringTerminator;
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
  // A cell size beyond any screen's is not believed: the picture is then
  // placed as where the terminal gives none.
  const int cell_width = size.ws_xpixel / size.ws_col, cell_height = size.ws_ypixel / size.ws_row;
  const bool believable = cell_width <= GraphicsWriter::kMaxCellWidthPx &&
                          cell_height <= GraphicsWriter::kMaxCellHeightPx;
  graphics_info_.cell_width_px = believable ? cell_width : 0;
  graphics_info_.cell_height_px = believable ? cell_height : 0;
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
    // What was waiting may have come long before (the program was busy, or
    // the link delivered a sequence in two packets): it continues what the
    // parser holds, which is decided only once nothing more is waiting.
    parser_.FeedWaiting(buffer, static_cast<std::size_t>(got), Now(), inputs_);
    if (static_cast<std::size_t>(got) < sizeof buffer) return any;
  }
}

bool TerminalFrontEnd::InputWaiting() {
  pollfd input{input_fd_, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (input.revents & POLLIN) != 0;
  }
}

void TerminalFrontEnd::ExpireHeld(std::uint64_t now) {
  const auto held = parser_.Deadline();
  if (!held || now < *held) return;
  // The bytes held are decided only when nothing that may continue them is
  // waiting to be read.
  if (InputWaiting() && ReadInput()) return;
  parser_.Expire(now, inputs_);
}

void TerminalFrontEnd::QueueKeys() {
  bool any = false;
  for (const TerminalInput& input : inputs_) {
    // The answer to a frame's query: the terminal has shown the frame.
    if (input.kind == TerminalInput::Kind::kDeviceAttributes && round_trip_open_) {
      round_trip_open_ = false;
      const std::uint64_t now = Now();
      const std::uint64_t trip = now - round_trip_sent_;
      const std::uint64_t bytes_time = trip > start_round_trip_ ? trip - start_round_trip_ : 0;
      next_frame_not_before_ = now + kIdleLinkShare * bytes_time;
    } else if (input.kind == TerminalInput::Kind::kDeviceAttributes && !paced_ &&
               detect_sent_ != 0) {
      // The start's answer, after the wait for it had given up: a slow
      // link, whose frames are paced from now on.
      paced_ = true;
      start_round_trip_ = Now() - detect_sent_;
    }
    if (input.kind != TerminalInput::Kind::kKey) continue;  // a late reply
    waiting_keys_.push_back(input.key);
    any = true;
  }
  inputs_.clear();
  if (any) last_key_ns_ = Now();
}

void TerminalFrontEnd::CheckIdle(VirtualPc& pc, std::uint64_t now) {
  if (idle_exit_ns_ == 0) return;
  const std::uint64_t end = last_key_ns_ + idle_exit_ns_;
  if (now >= end) throw ProgramExit{0};  // as Esc on the main screen
  const std::uint64_t left = end - now;
  const int seconds =
      left <= idle_warning_ns_ ? static_cast<int>((left + kNsPerSecond - 1) / kNsPerSecond) : 0;
  if (seconds == warning_seconds_) return;
  if (seconds == 0) {
    // A key took the warning away: what it covered comes back.  The text
    // screen's writer sees the row change; a picture or the notice is
    // painted again.
    if (graphics_shown_) graphics_.Invalidate();
    if (notice_shown_) notice_shown_ = false;
  }
  warning_seconds_ = seconds;
  pc.Present(true);
}

std::optional<std::uint64_t> TerminalFrontEnd::NextIdleChange(std::uint64_t now) const {
  if (idle_exit_ns_ == 0) return std::nullopt;
  const std::uint64_t end = last_key_ns_ + idle_exit_ns_;
  if (now >= end) return now;
  const std::uint64_t left = end - now;
  if (left > idle_warning_ns_) return end - idle_warning_ns_;
  // The count shows whole seconds, rounded up: it changes as each is used.
  const std::uint64_t seconds = (left + kNsPerSecond - 1) / kNsPerSecond;
  return end - (seconds - 1) * kNsPerSecond;
}

void TerminalFrontEnd::AppendIdleWarning(int row, int column, int width) {
  if (width <= 0 || row < 0) return;
  const std::string text =
      FitToColumns(IdleWarningText(idle_exit_ns_, warning_seconds_, text_.style().utf8),
                   std::min(width, TextColumns));
  seq::AppendCup(row, column, out_);
  out_ += seq::kAsciiCharset;
  out_ += seq::kCsi;
  AppendColourParameters(kIdleWarningAttribute & 0x0F, false, text_.style(), out_);
  out_ += ';';
  AppendColourParameters(kIdleWarningAttribute >> 4, true, text_.style(), out_);
  out_ += seq::kSgrFinal;
  out_ += text;
  out_ += seq::kResetAttributes;
}

bool TerminalFrontEnd::DeliverKey(VirtualPc& pc) {
  QueueKeys();
  if (waiting_keys_.empty()) return false;
  // A key ends the idle warning before the program sees it.
  CheckIdle(pc, Now());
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
  const std::uint64_t sent = Now();
  const std::uint64_t end = sent + kDetectionTimeoutNs;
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
  last_key_ns_ = Now();  // the idle limit counts from here

  graphics_info_.kitty = facts_.kitty_graphics;
  graphics_info_.sixel = facts_.sixel;
  if (facts_.kitty_keyboard) {
    if (!session_.EnableKittyKeyboard()) throw TerminalFailure{errno};
    kitty_keyboard_ = true;
  }
  if (facts_.alternate_scroll_reset && !session_.EnableAlternateScroll()) {
    throw TerminalFailure{errno};
  }
  // Frames are paced by the device attributes where they were answered
  // (or once a late answer comes).
  paced_ = answered;
  start_round_trip_ = Now() - sent;
  detect_sent_ = answered ? 0 : sent;
  if (facts_.synchronised_output) session_.NoteSynchronizedUpdates();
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
      ExpireHeld(now);
      if (DeliverKey(pc)) return;
    }
    CheckIdle(pc, now);
    if (title_due_ && now >= *title_due_) {
      title_due_.reset();
      std::string out;
      AppendTitle(settling_title_, out);
      Send(out);
    }
    if (deadline && now >= *deadline) return;

    std::optional<std::uint64_t> until = deadline;
    if (const auto held = parser_.Deadline()) until = until ? std::min(*until, *held) : *held;
    if (const auto idle = NextIdleChange(now)) until = until ? std::min(*until, *idle) : *idle;
    if (title_due_) until = until ? std::min(*until, *title_due_) : *title_due_;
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
  if (paced_) {
    // What stdin holds may be the answer.
    if (round_trip_open_ && InputWaiting()) {
      ReadInput();
      QueueKeys();
    }
    const std::uint64_t now = Now();
    if (round_trip_open_ && now - round_trip_sent_ < round_trip_timeout_) return false;
    if (!round_trip_open_ && now < next_frame_not_before_) return false;
    round_trip_open_ = false;
    probe_next_frame_ = true;
    return true;
  }
  int queued = 0;
  if (::ioctl(output_fd_, TIOCOUTQ, &queued) != 0) return true;
  return queued <= 0;
}

void TerminalFrontEnd::Present(const ScreenView& screen) {
  out_.clear();
  // Where the terminal has synchronised output, a presentation of the
  // graphics screen, a repaint and a redraw of more than one row go inside
  // one update, so that a slow link never shows half a frame; a change
  // within one row (a key's usual cost) goes as it is.
  const std::size_t update_begin = out_.size();
  if (facts_.synchronised_output) out_ += seq::kBeginSynchronizedUpdate;
  const std::size_t content_begin = out_.size();
  bool whole_frame = screen.video_mode == GraphicsMode || repaint_all_;
  UpdateTitle(screen);
  const bool big_enough = BigEnough();
  // Anything but the text writer's next write needs the whole terminal: the
  // writer gives back the scroll region and margins it may have left set.
  const bool text_write_only = !repaint_all_ && big_enough && !notice_shown_ && !graphics_shown_ &&
                               screen.video_mode != GraphicsMode;
  if (!text_write_only) whole_frame = true;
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
      NoticePlace place;
      if (facts_.inside_tmux) {
        place.terminal = NoticePlace::Terminal::kTmux;
        AskTmux(place);
      } else if (facts_.kitty) {
        place.terminal = NoticePlace::Terminal::kKitty;
      } else if (facts_.xterm) {
        place.terminal = NoticePlace::Terminal::kXterm;
      }
      WriteSizeNotice(graphics_info_.columns, graphics_info_.rows, place, text_.style(), out_);
      notice_shown_ = true;
      text_.Invalidate();
      graphics_.Invalidate();
    }
    if (warning_seconds_ > 0) {
      AppendIdleWarning(graphics_info_.rows - 1, 0, graphics_info_.columns);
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
      // Over the picture, which is painted again once the warning goes.
      if (warning_seconds_ > 0) AppendIdleWarning(top + rows_shown - 1, left, TextColumns);
    } else {
      if (graphics_shown_) {
        // A mode set blanks the screen: the picture may reach beyond the
        // 80 x 25 cells that the text screen writes over.
        graphics_.Clear(graphics_info_, out_);
        graphics_shown_ = false;
        clear_around();
      }
      const std::uint8_t* text = screen.displayed_text();
      if (warning_seconds_ > 0) {
        // The warning over the last row shown, as cells of the screen, so
        // that the writer sends only the count's changes and gives the
        // row back when the warning goes.
        std::memcpy(warned_text_.data(), text, warned_text_.size());
        // The words as the screen's code page 437 cells.
        const std::string words = IdleWarningText(idle_exit_ns_, warning_seconds_, true);
        std::uint8_t* row = warned_text_.data() + (rows_shown - 1) * TextColumns * 2;
        std::size_t at = 0;
        for (int column = 0; column < TextColumns; ++column) {
          char32_t code_point = U' ';
          if (at < words.size()) {
            const std::size_t length = DecodeUtf8(words.data() + at, words.size() - at, code_point);
            if (length == 0) code_point = U'?';
            at += std::max<std::size_t>(length, 1);
          }
          const int byte = UnicodeToCp437(code_point);
          row[column * 2] = byte > 0 ? static_cast<std::uint8_t>(byte) : '?';
          row[column * 2 + 1] = kIdleWarningAttribute;
        }
        text = warned_text_.data();
      }
      if (text_write_only && written_text_valid_) {
        int rows_changed = 0;
        for (int row = 0; row < TextRows && rows_changed < 2; ++row) {
          const std::size_t at = static_cast<std::size_t>(row) * TextColumns * 2;
          if (std::memcmp(text + at, written_text_.data() + at, TextColumns * 2) != 0) {
            ++rows_changed;
          }
        }
        if (rows_changed >= 2) whole_frame = true;
      } else {
        whole_frame = true;
      }
      text_.Write(text, out_);
      std::memcpy(written_text_.data(), text, written_text_.size());
      written_text_valid_ = true;
      if (facts_.braille_cursor) {
        if (const std::optional<CellPlace> rest = BrailleCursorOf(screen.displayed_text())) {
          if (rest->row < rows_shown) text_.RestCursorAt(rest->row, rest->column, text, out_);
        }
      }
    }
  }
  if (screen.video_mode == GraphicsMode || !big_enough) written_text_valid_ = false;
  if (facts_.synchronised_output) {
    if (out_.size() == content_begin || !whole_frame) {
      out_.erase(update_begin, content_begin - update_begin);  // nothing, or one row
    } else {
      out_ += seq::kEndSynchronizedUpdate;
    }
  }
  if (probe_next_frame_ && !out_.empty()) {
    // The terminal answers once it has taken in the frame before it.
    out_ += seq::kQueryDeviceAttributes;
    round_trip_open_ = true;
    round_trip_sent_ = Now();
    round_trip_timeout_ =
        kRoundTripTimeoutNs + out_.size() * kNsPerSecond / kSlowestLinkBytesPerSecond;
  }
  probe_next_frame_ = false;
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

bool ParseIdleDuration(const char* text, std::uint64_t& ns) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  std::uint64_t count = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    count = count * 10 + static_cast<std::uint64_t>(*text - '0');
    if (count > kLongestIdleExitNs / kNsPerSecond) return false;
  }
  std::uint64_t unit = 0;
  if (std::strcmp(text, "s") == 0) unit = 1;
  if (std::strcmp(text, "m") == 0) unit = 60;
  if (std::strcmp(text, "h") == 0) unit = 3600;
  if (unit == 0 || count == 0 || count > kLongestIdleExitNs / kNsPerSecond / unit) return false;
  ns = count * unit * kNsPerSecond;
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
                               options.colours != ColourChoice::k16, options.idle_exit_ns,
                               options.idle_warning_ns);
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
