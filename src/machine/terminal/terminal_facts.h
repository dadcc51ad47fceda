// What the terminal is, decided once at start.  Two steps: before anything
// is sent, from TERM, TMUX and the terminal's terminfo entry
// (FactsOfEnvironment); then from the terminal's answers to the queries
// those facts allow (NoteAnswer).  The rest of the front end (the start of
// the session, the output style, the graphics writer) reads these named
// facts and never TERM or TMUX itself.
#pragma once

#include <string>

#include "machine/terminal/input_parser.h"
#include "machine/terminal/terminfo.h"

// What the environment says of the terminal, read once.
struct TerminalEnvironment {
  const char* term = nullptr;  // TERM; null when unset
  bool inside_tmux = false;    // TMUX is set and not empty
  bool kitty_window = false;   // KITTY_WINDOW_ID is set and not empty
  TerminfoFacts terminfo;      // the entry of TERM
};

// Reads TERM, TMUX and the terminfo entry of TERM from this process's
// environment.  `term` points into the environment.
TerminalEnvironment ReadTerminalEnvironment();

struct TerminalFacts {
  // From the environment.

  // The program runs inside tmux, which passes neither kitty nor sixel
  // pictures on, fills erased cells with the current background whatever
  // TERM says, and has a status line a small-terminal notice may mention.
  bool inside_tmux = false;
  // The terminal keeps a stack of window titles (XTWINOPS 22 and 23): the
  // Linux console and GNU screen keep none and might show the sequence as
  // text.
  bool title_stack = true;
  // The kitty graphics query, an APC string, may be sent: inside tmux or
  // GNU screen it could become the window title, and the Linux console may
  // print it.
  bool graphics_query = true;
  // The DEC private modes may be asked about (DECRQM): the Linux console
  // has no mouse wheel, no margins and no modes to ask about.
  bool mode_queries = true;
  // Erasing (erase-characters, scrolling) fills cells with the current
  // background colour, as xterm, VTE, kitty, tmux, rxvt and the Linux
  // console do; GNU screen by default fills them with its own.  The
  // terminfo entry's bce decides where there is one, except inside tmux.
  bool erase_fills_background = true;
  // A bright foreground (SGR 90-97) shows bold and stays bold for a dim one
  // after it, as on the Linux console.
  bool bright_means_bold = false;
  // TERM ends in -256color or the terminfo entry gives 256 colours or more.
  bool colours256 = false;
  // What makes the terminal larger, for the size notice: kitty (TERM
  // xterm-kitty, or a kitty window outside tmux) has font size keys; xterm
  // (TERM xterm or xterm-...) follows resize -s.
  bool kitty = false;
  bool xterm = false;
  // The cursor rests on what is chosen after each presentation
  // (braille_cursor.h): on the Linux console, where braille displays and
  // speech follow it (BRLTTY, speakup), and where asked for (--braille).
  bool braille_cursor = false;

  // From the answers at start.

  bool kitty_keyboard = false;  // the terminal reported its kitty keyboard flags
  // Kitty graphics and sixel pictures reach the terminal: it offered them
  // and the program is not inside tmux.
  bool kitty_graphics = false;
  bool sixel = false;
  // The wheel's alternate scroll mode was reported reset (so the session
  // may set it); a terminal that does not say leaves it as it is.
  bool alternate_scroll_reset = false;
  // The terminal has DEC left and right margins (DECLRMM and DECSLRM).
  bool left_right_margins = false;
  // The terminal applies synchronised updates (DEC private mode 2026 was
  // reported set, reset or always set), so that frames may go inside them.
  bool synchronised_output = false;

  friend bool operator==(const TerminalFacts&, const TerminalFacts&) = default;
};

// The facts `environment` gives; the answers' facts are all false.
TerminalFacts FactsOfEnvironment(const TerminalEnvironment& environment);

// Appends the queries sent at start, which `facts` allow: the kitty
// keyboard flags, kitty graphics, the alternate scroll, margin and
// synchronised output modes, and last the primary device attributes, which nearly every terminal
// answers, so that its answer ends the wait.
void AppendStartQueries(const TerminalFacts& facts, std::string& out);

// Notes in `facts` what the answer `answer` to a start query says (keys
// are no answers and change nothing).  Returns whether it is the answer to
// the device attributes, which ends the wait.
bool NoteAnswer(const TerminalInput& answer, TerminalFacts& facts);
