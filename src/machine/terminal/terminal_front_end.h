// Runs a program on the virtual PC with the terminal it was started in as
// screen and keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/pc/key_event.h"
#include "machine/terminal/output_style.h"

// How long before the idle limit its warning shows, counting down.
inline constexpr std::uint64_t kIdleWarningNs = 30'000'000'000;

// Settings of the terminal front end that the user may give.
struct TerminalOptions {
  // How many colours to use; as the terminal says unless told (see
  // ChooseOutputStyle).
  ColourChoice colours = ColourChoice::kAsTerminalSays;
  // Where the program's files are looked up.
  const char* directory = ".";
  // Keys typed before the user's: those that reach a place (first_keys.h).
  std::vector<KeyEvent> first_keys;
  // Sets its argument to the place the reader shows (F32:120), which the
  // terminal's title then names; empty while no article is shown.
  void (*shown_place)(std::string& place) = nullptr;
  // With no key for this long the run ends as Esc on the main screen does,
  // after a warning on the last row for the final `idle_warning_ns`; 0:
  // never.
  std::uint64_t idle_exit_ns = 0;
  std::uint64_t idle_warning_ns = kIdleWarningNs;
  // The cursor rests on what is chosen, for a braille display, on every
  // terminal (the Linux console has it anyway).
  bool braille = false;
};
// The longest idle limit: a year.
inline constexpr std::uint64_t kLongestIdleExitNs = 366ull * 24 * 3600 * 1'000'000'000;

// Reads an idle limit, a whole number followed by s, m or h ("90s", "10m",
// "1h"), into `ns`; false for anything else, for none at all and for more
// than kLongestIdleExitNs.
bool ParseIdleDuration(const char* text, std::uint64_t& ns);

// Reads "16", "256" or "24bit" (also "truecolor") into `choice`; false for
// anything else.
bool ParseColourChoice(const char* text, ColourChoice& choice);

// Takes over the terminal, runs `program` until it calls ExitProgram, gives
// the terminal back exactly as it was and returns the exit code.  The
// program's files are looked up in `options.directory`.  Returns 1, with a
// one-line message on standard error and nothing written to standard
// output, when standard input or output is not a terminal.
int RunInTerminal(void (*program)(), const TerminalOptions& options = {});
