// How the text screen is written, chosen from the locale, COLORTERM, the
// terminal's facts and --colours.
#include "machine/terminal/output_style.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/terminal/terminal_facts.h"

namespace {

// Checks the choice of output style by running tables of inputs through the code and comparing
// results. Locale variables are reduced to a codeset name, which together with COLORTERM decides
// UTF-8 and 24-bit colour. A fuller form of the choice takes a terminal description, with facts
// worked out from an environment, and the user's colour option. The rows of a table don't depend
// on each other; the one piece of shared state, a count of locale loads, is reset before each row.
TEST(OutputStyleTest, StyleFollowsTheLocaleAndColorterm) {
  struct Case {
    const char* codeset;
    const char* colorterm;
    // The rows fill utf8 first and truecolour second; fields left out keep their defaults.
    OutputStyle style;
  };
  const Case cases[] = {
      {"UTF-8", "truecolor", {true, true}},
      {"UTF-8", "24bit", {true, true}},
      {"utf8", nullptr, {true, false}},
      {"UTF-8", "", {true, false}},
      {"ANSI_X3.4-1968", "truecolor", {false, true}},
      {"ISO-8859-1", "yes", {false, false}},
  };
  for (const Case& c : cases) {
    // The failure message swaps a null colorterm for a word, because streaming a null char pointer
    // is undefined behaviour.
    EXPECT_EQ(ChooseOutputStyle(c.codeset, c.colorterm), c.style)
        << c.codeset << " " << (c.colorterm ? c.colorterm : "(unset)");
  }
}

TEST(OutputStyleTest, CodesetOfALocaleNameThatCannotBeLoaded) {
  struct Case {
    // Listed in order of precedence: in the third row lc_all's ISO-8859-15 wins over lc_ctype's
    // UTF-8.
    const char *lc_all, *lc_ctype, *lang;
    const char* codeset;
  };
  // The codeset is what stands between the dot and any @ modifier, with its spelling kept:
  // "it_IT.utf8@euro" gives "utf8", not "UTF-8".
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "UTF-8"},
      {nullptr, "it_IT.utf8@euro", "en_US.ISO-8859-1", "utf8"},
      {"de_DE.ISO-8859-15", "it_IT.UTF-8", nullptr, "ISO-8859-15"},
      {"", "", "C.UTF-8", "UTF-8"},            // empty counts as unset
      {"it_IT@euro", nullptr, "C.UTF-8", ""},  // the first name set decides
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodesetOfLocaleName(c.lc_all, c.lc_ctype, c.lang), c.codeset)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
  // The temporary string lives until the end of the full expression, so its c_str() stays valid
  // during the call.
  EXPECT_TRUE(
      ChooseOutputStyle(CodesetOfLocaleName(nullptr, nullptr, "xx_YY.UTF-8").c_str(), nullptr)
          .utf8);
}

// The locale is loaded only where its name does not say its character set.
TEST(OutputStyleTest, LocaleCodesetLoadsOnlyWhatItsNameDoesNotTell) {
  // Static, so that the lambdas below can count without capturing; a lambda with a capture would
  // not convert to the plain function pointer in Case.
  static int loads;
  const auto loaded_latin1 = []() -> const char* {
    ++loads;
    return "ISO-8859-1";
  };
  const auto not_loadable = []() -> const char* {
    ++loads;
    return nullptr;
  };
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    const char* (*load)();
    const char* codeset;
    int loads;
  };
  // C, POSIX and no name at all give the ASCII codeset without a load. A bare "it_IT" costs one
  // load, and a load that returns null gives an empty codeset.
  const Case cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", loaded_latin1, "UTF-8", 0},
      {"", "", "C.UTF-8", loaded_latin1, "UTF-8", 0},
      {nullptr, "de_DE.ISO-8859-15", nullptr, loaded_latin1, "ISO-8859-15", 0},
      {nullptr, nullptr, "C", loaded_latin1, "ANSI_X3.4-1968", 0},
      {"POSIX", nullptr, "en_US.UTF-8", loaded_latin1, "ANSI_X3.4-1968", 0},
      {nullptr, nullptr, nullptr, loaded_latin1, "ANSI_X3.4-1968", 0},
      {"", "", "", loaded_latin1, "ANSI_X3.4-1968", 0},
      {nullptr, nullptr, "it_IT", loaded_latin1, "ISO-8859-1", 1},
      {nullptr, "it_IT@euro", "en_US.UTF-8", loaded_latin1, "ISO-8859-1", 1},
      {nullptr, nullptr, "xx_YY", not_loadable, "", 1},
  };
  for (const Case& c : cases) {
    // Without this reset the count would carry over from the row before.
    loads = 0;
    const std::string codeset = LocaleCodeset(c.lc_all, c.lc_ctype, c.lang, c.load);
    EXPECT_EQ(codeset, c.codeset) << (c.lang ? c.lang : "-");
    EXPECT_EQ(loads, c.loads) << (c.lang ? c.lang : "-");
    // Comparing with "UTF-8" alone is enough while no row expects another spelling; a row
    // expecting "utf8" would break this check.
    EXPECT_EQ(ChooseOutputStyle(codeset.c_str(), nullptr).utf8, std::string(c.codeset) == "UTF-8")
        << (c.lang ? c.lang : "-");
  }
}

TEST(OutputStyleTest, ColourChoiceFollowsTermColortermAndTheOption) {
  struct Case {
    const char* term;
    const char* colorterm;
    int terminfo_colours;
    ColourChoice choice;
    bool truecolour, xterm256;
  };
  constexpr auto kAuto = ColourChoice::kAsTerminalSays;
  // No row expects both flags: truecolor in COLORTERM displaces the 256 colours. An explicit
  // choice overrides the terminal both ways, so k16 drops truecolour and k256 gives "linux" with 8
  // colours the larger palette.
  const Case cases[] = {
      {"xterm", nullptr, 8, kAuto, false, false},
      {"xterm-256color", nullptr, -1, kAuto, false, true},
      {"xterm", nullptr, 256, kAuto, false, true},
      {"screen-256color", nullptr, 256, kAuto, false, true},
      {"xterm-kitty", nullptr, 256, kAuto, false, true},
      {"xterm-256color", "truecolor", 256, kAuto, true, false},
      {"linux", "24bit", 8, kAuto, true, false},
      {"linux", nullptr, 8, kAuto, false, false},
      {nullptr, nullptr, -1, kAuto, false, false},
      {"xterm-256color", "truecolor", 256, ColourChoice::k16, false, false},
      {"xterm-256color", "truecolor", 256, ColourChoice::k256, false, true},
      {"linux", nullptr, 8, ColourChoice::k256, false, true},
      {"xterm", nullptr, 8, ColourChoice::k24Bit, true, false},
  };
  for (const Case& c : cases) {
    TerminalDescription terminal;
    terminal.codeset = "UTF-8";
    terminal.colorterm = c.colorterm;
    TerminalEnvironment environment;
    environment.term = c.term;
    environment.terminfo.colours = c.terminfo_colours;
    terminal.facts = FactsOfEnvironment(environment);
    const OutputStyle style = ChooseOutputStyle(terminal, c.choice);
    EXPECT_EQ(style.truecolour, c.truecolour) << (c.term ? c.term : "(unset)");
    EXPECT_EQ(style.xterm256, c.xterm256) << (c.term ? c.term : "(unset)");
  }
  // Leaves codeset and colorterm at their defaults, since the checks below depend only on the
  // environment's facts.
  const auto described = [](TerminalEnvironment environment) {
    TerminalDescription terminal;
    terminal.facts = FactsOfEnvironment(environment);
    return terminal;
  };
  // Erasing: GNU screen fills with its own colours, tmux with the current.
  TerminalEnvironment screen;
  screen.term = "screen";
  EXPECT_FALSE(ChooseOutputStyle(described(screen), kAuto).erase_fills_background);
  // TERM stays "screen"; this flag alone turns the answer round.
  screen.inside_tmux = true;
  EXPECT_TRUE(ChooseOutputStyle(described(screen), kAuto).erase_fills_background);
  TerminalEnvironment xterm;
  xterm.term = "xterm";
  EXPECT_TRUE(ChooseOutputStyle(described(xterm), kAuto).erase_fills_background);
  // An explicit 0 from terminfo outweighs what the name "xterm" gave just above.
  xterm.terminfo.erase_fills_background = 0;
  EXPECT_FALSE(ChooseOutputStyle(described(xterm), kAuto).erase_fills_background);
  // Only the Linux console shows bright foregrounds bold and keeps them so.
  EXPECT_FALSE(ChooseOutputStyle(described(xterm), kAuto).bright_means_bold);
  TerminalEnvironment console;
  console.term = "linux";
  EXPECT_TRUE(ChooseOutputStyle(described(console), kAuto).bright_means_bold);
  // A longer name beginning with "linux" still counts as the console, here also with the 16
  // colours forced.
  console.term = "linux-16color";
  EXPECT_TRUE(ChooseOutputStyle(described(console), ColourChoice::k16).bright_means_bold);
}

}  // namespace
