/*
 * Works out what the terminal can do, first from the environment and then from the terminal's own
 * answers. FactsOfEnvironment turns the variables and terminfo that ReadTerminalEnvironment
 * gathered into facts, without asking the terminal anything. AppendStartQueries reads those facts
 * to choose its queries, so they must be filled in first. NoteAnswer then writes each answer into
 * the same facts and returns true once the last query is answered.
 */
#include "machine/terminal/terminal_facts.h"

#include <cstdlib>
#include <cstring>

#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

// The DEC private modes asked about at start, and the settings of a mode
// report: reset, and set, reset or always set (the mode is known).
constexpr std::uint32_t kAlternateScrollMode = 1007;
constexpr std::uint32_t kLeftRightMarginMode = 69;
constexpr std::uint32_t kSynchronisedOutputMode = 2026;
constexpr std::uint32_t kModeReset = 2;
constexpr std::uint32_t kModeKnownFirst = 1;
constexpr std::uint32_t kModeKnownLast = 3;

bool StartsWith(const char* value, const char* prefix) {
  return value != nullptr && std::strncmp(value, prefix, std::strlen(prefix)) == 0;
}

bool EndsWith(const char* value, const char* suffix) {
  if (value == nullptr) return false;
  const std::size_t length = std::strlen(value), suffix_length = std::strlen(suffix);
  // The length test comes first so that the subtraction cannot point before the string: "xterm"
  // (5) against "-256color" (9) is false at once.
  return length >= suffix_length && std::strcmp(value + length - suffix_length, suffix) == 0;
}

}  // namespace

TerminalEnvironment ReadTerminalEnvironment() {
  TerminalEnvironment environment;
  // Null when TERM is unset; otherwise a pointer into the process environment, not a copy, so
  // changing TERM later may invalidate it.
  environment.term = std::getenv("TERM");
  const char* tmux = std::getenv("TMUX");
  environment.inside_tmux = tmux != nullptr && *tmux != '\0';
  const char* kitty = std::getenv("KITTY_WINDOW_ID");
  environment.kitty_window = kitty != nullptr && *kitty != '\0';
  environment.terminfo = ReadTerminfo(environment.term);
  return environment;
}

TerminalFacts FactsOfEnvironment(const TerminalEnvironment& environment) {
  const char* term = environment.term;
  const bool tmux = environment.inside_tmux;
  // tmux sets TERM to screen or tmux; GNU screen to screen.
  const bool screen = StartsWith(term, "screen");
  const bool linux_console = StartsWith(term, "linux");
  TerminalFacts facts;
  facts.inside_tmux = tmux;
  // TERM alone cannot tell tmux from GNU screen: "screen-256color" gives true with TMUX set and
  // false without it.
  facts.title_stack = !linux_console && (tmux || !screen);
  facts.graphics_query = !tmux && !screen && !StartsWith(term, "tmux") && !linux_console;
  facts.mode_queries = !linux_console;
  if (tmux) {
    facts.erase_fills_background = true;
  } else if (environment.terminfo.erase_fills_background >= 0) {
    // A negative terminfo value means no answer and falls through to the guess below; 0 is a real
    // "no".
    facts.erase_fills_background = environment.terminfo.erase_fills_background != 0;
  } else {
    facts.erase_fills_background = !screen;
  }
  facts.bright_means_bold = linux_console;
  facts.braille_cursor = linux_console;
  facts.colours256 = EndsWith(term, "-256color") || environment.terminfo.colours >= 256;
  facts.kitty = !tmux && !screen && (StartsWith(term, "xterm-kitty") || environment.kitty_window);
  // Needs facts.kitty already set, since "xterm-kitty" also starts with "xterm-".
  facts.xterm = !tmux && !facts.kitty &&
                (std::strcmp(term ? term : "", "xterm") == 0 || StartsWith(term, "xterm-"));
  return facts;
}

void AppendStartQueries(const TerminalFacts& facts, std::string& out) {
  out += seq::kQueryKittyKeyboard;
  if (facts.graphics_query) out += seq::kQueryKittyGraphics;
  if (facts.mode_queries) {
    out += seq::kQueryAlternateScroll;
    out += seq::kQueryLeftRightMarginMode;
    out += seq::kQuerySynchronizedOutput;
  }
  // Sent last and to every terminal: its answer is the one for which NoteAnswer returns true,
  // which marks the end of the answers.
  out += seq::kQueryDeviceAttributes;
}

bool NoteAnswer(const TerminalInput& answer, TerminalFacts& facts) {
  switch (answer.kind) {
    case TerminalInput::Kind::kKittyKeyboardFlags:
      facts.kitty_keyboard = true;
      return false;
    case TerminalInput::Kind::kKittyGraphicsReply:
      // Inside tmux even an OK does not count.
      facts.kitty_graphics = answer.value == 1 && !facts.inside_tmux;
      return false;
    case TerminalInput::Kind::kDeviceAttributes:
      facts.sixel = (answer.value & 1) != 0 && !facts.inside_tmux;
      return true;
    case TerminalInput::Kind::kModeReport:
      if (answer.mode == kAlternateScrollMode) {
        facts.alternate_scroll_reset = answer.value == kModeReset;
      }
      if (answer.mode == kLeftRightMarginMode) {
        // Settings 1 to 3 give true; 0 (not recognised) and 4 (permanently reset) give false.
        facts.left_right_margins =
            answer.value >= kModeKnownFirst && answer.value <= kModeKnownLast;
      }
      if (answer.mode == kSynchronisedOutputMode) {
        facts.synchronised_output =
            answer.value >= kModeKnownFirst && answer.value <= kModeKnownLast;
      }
      return false;
    case TerminalInput::Kind::kKey:
      return false;
  }
  return false;
}
