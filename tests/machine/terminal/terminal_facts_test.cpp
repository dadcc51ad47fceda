// What the terminal is, by TERM, TMUX, its terminfo entry and its answers.
#include "machine/terminal/terminal_facts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

// The facts of TERM `term`, inside tmux or not, without a terminfo entry.
TerminalFacts FactsOf(const char* term, bool tmux) {
  // Only TERM and the tmux flag are set by hand and ReadTerminalEnvironment is not called, so the
  // terminfo fields keep the struct's defaults and the variables of the shell that runs the tests
  // are not read here.
  TerminalEnvironment environment;
  environment.term = term;
  environment.inside_tmux = tmux;
  return FactsOfEnvironment(environment);
}

TEST(TerminalFactsTest, FactsFollowTermTmuxAndTerminfo) {
  struct Case {
    const char* term;
    bool tmux;
    // -1 in either column is what ReadTerminalEnvironment reports when no entry is found. For the
    // erase column 1 says that the terminal fills with the background and 0 that it does not.
    int terminfo_colours, terminfo_erase_fills;
    // title stack, graphics query, mode queries, erase fills, bright bold,
    // 256 colours
    bool title, graphics_query, mode_queries, erase_fills, bright_bold, colours256;
  };
  // A name can be enough for 256 colours: "xterm-256color" has them at -1, while plain "xterm"
  // needs 256 from terminfo and fails with 8. Tmux outranks terminfo on erasing: "xterm" with 0
  // does not fill, yet with 0 inside tmux it does. The console's name outranks tmux in turn, so
  // "linux" keeps the same facts with the flag set.
  const Case cases[] = {
      {"xterm-256color", false, -1, -1, true, true, true, true, false, true},
      {"xterm", false, 8, 1, true, true, true, true, false, false},
      {"xterm", false, 256, 0, true, true, true, false, false, true},
      {"xterm-kitty", false, 256, 1, true, true, true, true, false, true},
      {"xterm", true, 8, 0, true, false, true, true, false, false},
      // GNU screen, and tmux that names itself screen or tmux.
      {"screen", false, -1, -1, false, false, true, false, false, false},
      {"screen", false, 8, 1, false, false, true, true, false, false},
      {"screen-256color", false, 256, -1, false, false, true, false, false, true},
      {"screen", true, -1, -1, true, false, true, true, false, false},
      {"screen-256color", true, 256, 0, true, false, true, true, false, true},
      {"tmux-256color", true, 256, 1, true, false, true, true, false, true},
      {"tmux-256color", false, -1, -1, true, false, true, true, false, true},
      // The Linux console.
      {"linux", false, 8, 1, false, false, false, true, true, false},
      {"linux-16color", false, -1, -1, false, false, false, true, true, false},
      {"linux", true, 8, 1, false, false, false, true, true, false},
      // No TERM at all.
      {nullptr, false, -1, -1, true, true, true, true, false, false},
      {"", false, -1, -1, true, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    TerminalEnvironment environment;
    environment.term = c.term;
    environment.inside_tmux = c.tmux;
    environment.terminfo.colours = c.terminfo_colours;
    environment.terminfo.erase_fills_background = c.terminfo_erase_fills;
    const TerminalFacts facts = FactsOfEnvironment(environment);
    // Several rows share a TERM, so the label carries the other inputs too, as in "screen in tmux
    // terminfo -1/-1". A null TERM is replaced first, since a std::string must not be built from a
    // null pointer.
    const std::string name = std::string(c.term != nullptr ? c.term : "(unset)") +
                             (c.tmux ? " in tmux" : "") + " terminfo " +
                             std::to_string(c.terminfo_colours) + "/" +
                             std::to_string(c.terminfo_erase_fills);
    // This fact follows the flag alone. "tmux-256color" without the flag still gets tmux's title
    // stack and no graphics query, but inside_tmux stays false.
    EXPECT_EQ(facts.inside_tmux, c.tmux) << name;
    EXPECT_EQ(facts.title_stack, c.title) << name;
    EXPECT_EQ(facts.graphics_query, c.graphics_query) << name;
    EXPECT_EQ(facts.mode_queries, c.mode_queries) << name;
    EXPECT_EQ(facts.erase_fills_background, c.erase_fills) << name;
    EXPECT_EQ(facts.bright_means_bold, c.bright_bold) << name;
    EXPECT_EQ(facts.colours256, c.colours256) << name;
    // Nothing has answered yet.
    EXPECT_FALSE(facts.kitty_keyboard || facts.kitty_graphics || facts.sixel ||
                 facts.alternate_scroll_reset || facts.left_right_margins ||
                 facts.synchronised_output)
        << name;
  }
}

// Which terminal the size notice tells how to grow: kitty, by TERM or the
// window it was started in; xterm itself; neither inside tmux or screen.
TEST(TerminalFactsTest, KittyAndXtermAreKnownForTheSizeNotice) {
  // No row expects both facts. A kitty window wins over an xterm name, and tmux or a "screen" name
  // cancels both. "xtermish" shows that beginning with "xterm" is not enough to be taken for
  // xterm, while the suffix in "xterm-256color" is accepted.
  const struct {
    const char* term;
    bool tmux, kitty_window;
    bool kitty, xterm;
  } cases[] = {
      {"xterm-kitty", false, false, true, false},
      {"xterm-256color", false, true, true, false},  // kitty with TERM changed
      {"xterm-kitty", true, true, false, false},     // tmux inside kitty
      {"screen", false, true, false, false},         // GNU screen inside kitty
      {"xterm", false, false, false, true},
      {"xterm-256color", false, false, false, true},
      {"xterm-256color", true, false, false, false},
      {"xtermish", false, false, false, false},
      {"rxvt-unicode-256color", false, false, false, false},
      {"linux", false, false, false, false},
      {nullptr, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term != nullptr ? c.term : "(unset)");
    TerminalEnvironment environment;
    environment.term = c.term;
    environment.inside_tmux = c.tmux;
    environment.kitty_window = c.kitty_window;
    const TerminalFacts facts = FactsOfEnvironment(environment);
    EXPECT_EQ(facts.kitty, c.kitty);
    EXPECT_EQ(facts.xterm, c.xterm);
  }
}

TEST(TerminalFactsTest, StartQueriesAreThoseTheFactsAllow) {
  // The strings are compared whole, so the order of the queries is tested as well as their choice.
  // The device attributes query stands last in all three: its answer ends the wait, and whatever
  // was asked after it could be answered too late to count.
  const std::string all =
      std::string(seq::kQueryKittyKeyboard) + std::string(seq::kQueryKittyGraphics) +
      std::string(seq::kQueryAlternateScroll) + std::string(seq::kQueryLeftRightMarginMode) +
      std::string(seq::kQuerySynchronizedOutput) + std::string(seq::kQueryDeviceAttributes);
  // For terminals whose facts have graphics_query false but mode_queries true, which here are tmux
  // and GNU screen.
  const std::string no_graphics =
      std::string(seq::kQueryKittyKeyboard) + std::string(seq::kQueryAlternateScroll) +
      std::string(seq::kQueryLeftRightMarginMode) + std::string(seq::kQuerySynchronizedOutput) +
      std::string(seq::kQueryDeviceAttributes);
  // With graphics_query and mode_queries both false, the three mode queries drop out as well and
  // two queries remain.
  const std::string console =
      std::string(seq::kQueryKittyKeyboard) + std::string(seq::kQueryDeviceAttributes);
  struct Case {
    const char* term;
    bool tmux;
    // A reference to one of the three strings above, which must therefore be declared before the
    // table and outlive it.
    const std::string& queries;
  };
  const Case cases[] = {
      {"xterm-256color", false, all},        {nullptr, false, all},
      {"xterm-256color", true, no_graphics}, {"screen", false, no_graphics},
      {"tmux-256color", false, no_graphics}, {"linux", false, console},
  };
  for (const Case& c : cases) {
    // Text already in the buffer shows that the queries are appended and that nothing written
    // earlier is lost.
    std::string out = "before";
    AppendStartQueries(FactsOf(c.term, c.tmux), out);
    EXPECT_EQ(out, "before" + c.queries) << (c.term != nullptr ? c.term : "(unset)");
  }
}

// Builds an already parsed answer, so these tests need no InputParser. What `value` means depends
// on the kind: a state for a mode report, yes or no for a graphics reply. `mode` matters only to
// mode reports and stays 0 for the others.
TerminalInput Answer(TerminalInput::Kind kind, std::uint32_t value, std::uint32_t mode = 0) {
  TerminalInput input;
  input.kind = kind;
  input.value = value;
  input.mode = mode;
  return input;
}

TEST(TerminalFactsTest, AnswersAtStartAddTheirFacts) {
  using K = TerminalInput::Kind;
  struct Expected {
    // Rows fill these by position, so a new field belongs at the end. wheel_reset is compared with
    // alternate_scroll_reset and margins with left_right_margins.
    bool kitty_keyboard, kitty_graphics, sixel, wheel_reset, margins;
    // The default lets rows that are not about synchronised output list five values and still
    // expect false.
    bool synchronised = false;
  };
  struct Case {
    const char* what;
    bool tmux;
    std::vector<TerminalInput> answers;
    Expected facts;
  };
  // For device attributes the value tells whether sixel was among them: 1 sets facts.sixel outside
  // tmux, 0 leaves it false.
  const TerminalInput da_sixel = Answer(K::kDeviceAttributes, 1);
  const TerminalInput da_plain = Answer(K::kDeviceAttributes, 0);
  // A mode report's value is 0 for an unknown mode, 1 set, 2 reset, 3 always set and 4 always
  // reset. Margins count as available for 1, 2 and 3, since the mode exists and can be on. The
  // wheel fact is narrower: mode 1007 gives it for 2, but not for 1 or 4.
  const Case cases[] = {
      {"nothing but the attributes", false, {da_plain}, {false, false, false, false, false}},
      {"kitty",
       false,
       {Answer(K::kKittyKeyboardFlags, 0), Answer(K::kKittyGraphicsReply, 1),
        Answer(K::kModeReport, 2, 1007), Answer(K::kModeReport, 0, 69), da_plain},
       {true, true, false, true, false}},
      {"a graphics query refused",
       false,
       {Answer(K::kKittyGraphicsReply, 0), da_plain},
       {false, false, false, false, false}},
      {"xterm with sixel and margins",
       false,
       {Answer(K::kModeReport, 1, 1007), Answer(K::kModeReport, 2, 69), da_sixel},
       {false, false, true, false, true}},
      {"margins set", false, {Answer(K::kModeReport, 1, 69)}, {false, false, false, false, true}},
      {"margins always set",
       false,
       {Answer(K::kModeReport, 3, 69)},
       {false, false, false, false, true}},
      {"margins never",
       false,
       {Answer(K::kModeReport, 4, 69)},
       {false, false, false, false, false}},
      {"wheel always reset",
       false,
       {Answer(K::kModeReport, 4, 1007)},
       {false, false, false, false, false}},
      {"another mode",
       false,
       {Answer(K::kModeReport, 2, 2004)},
       {false, false, false, false, false}},
      {"synchronised output",
       false,
       {Answer(K::kModeReport, 2, 2026), da_plain},
       {false, false, false, false, false, true}},
      {"synchronised output always on",
       false,
       {Answer(K::kModeReport, 3, 2026)},
       {false, false, false, false, false, true}},
      {"synchronised output never or unknown",
       false,
       {Answer(K::kModeReport, 4, 2026), Answer(K::kModeReport, 0, 2026)},
       {false, false, false, false, false, false}},
      // tmux passes no pictures on, whatever the terminal behind it says.
      {"inside tmux",
       true,
       {Answer(K::kKittyKeyboardFlags, 1), Answer(K::kKittyGraphicsReply, 1),
        Answer(K::kModeReport, 2, 1007), Answer(K::kModeReport, 1, 69), da_sixel},
       {true, false, false, true, true}},
  };
  for (const Case& c : cases) {
    TerminalFacts facts = FactsOf("xterm", c.tmux);
    const TerminalFacts before = facts;
    // Index of the first answer for which NoteAnswer returned true, or empty if none did.
    std::optional<std::size_t> ended;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      // NoteAnswer stands first in the condition so that it runs for each answer, even once
      // `ended` is set; swapped, the short circuit would skip the later ones.
      if (NoteAnswer(c.answers[i], facts) && !ended) ended = i;
    }
    EXPECT_EQ(facts.kitty_keyboard, c.facts.kitty_keyboard) << c.what;
    EXPECT_EQ(facts.kitty_graphics, c.facts.kitty_graphics) << c.what;
    EXPECT_EQ(facts.sixel, c.facts.sixel) << c.what;
    EXPECT_EQ(facts.alternate_scroll_reset, c.facts.wheel_reset) << c.what;
    EXPECT_EQ(facts.left_right_margins, c.facts.margins) << c.what;
    EXPECT_EQ(facts.synchronised_output, c.facts.synchronised) << c.what;
    // The answers leave what the environment said alone.
    EXPECT_EQ(facts.title_stack, before.title_stack) << c.what;
    EXPECT_EQ(facts.erase_fills_background, before.erase_fills_background) << c.what;
    // Only the device attributes end the wait, and they come last.
    const bool has_attributes = c.answers.back().kind == K::kDeviceAttributes;
    // For "xterm with sixel and margins" the attributes are the third answer, so `ended` must be
    // 2. Rows without attributes must leave it empty, which also proves that mode reports and
    // graphics replies do not end the wait. back() needs at least one answer in each row.
    EXPECT_EQ(ended, has_attributes ? std::optional(c.answers.size() - 1) : std::nullopt) << c.what;
  }
  // A key is no answer.
  TerminalFacts facts;
  const TerminalFacts before = facts;
  EXPECT_FALSE(NoteAnswer(TerminalInput{}, facts));
  // Compares the facts as a whole instead of field by field, unlike the loop above.
  EXPECT_EQ(facts, before);
}

// TERM, TMUX and the terminfo entry come from the environment; an empty
// TMUX is no tmux.
TEST(TerminalFactsTest, EnvironmentIsReadFromTermTmuxAndTerminfo) {
  struct Saved {
    const char* name;
    // Empty means that the variable was not set, which must be told apart from one set to "". The
    // text is copied because later setenv calls may invalidate the pointer from getenv.
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  // The environment belongs to the whole process, so other tests run in it would see the changes.
  // A further variable changed below has to be added to this list to be restored.
  for (const char* name : {"TERM", "TMUX", "TERMINFO"}) {
    const char* value = ::getenv(name);
    saved.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
  }
  // No entry for this name anywhere.
  ::setenv("TERM", "lunacieca-no-such-terminal", 1);
  ::setenv("TMUX", "/tmp/tmux-1000/default,1,0", 1);
  TerminalEnvironment environment = ReadTerminalEnvironment();
  EXPECT_STREQ(environment.term, "lunacieca-no-such-terminal");
  EXPECT_TRUE(environment.inside_tmux);
  EXPECT_EQ(environment.terminfo.colours, -1);
  EXPECT_EQ(environment.terminfo.erase_fills_background, -1);
  ::setenv("TMUX", "", 1);
  EXPECT_FALSE(ReadTerminalEnvironment().inside_tmux);
  ::unsetenv("TMUX");
  ::unsetenv("TERM");
  environment = ReadTerminalEnvironment();
  // An unset TERM arrives as a null pointer, not as an empty string, hence the null rows in the
  // tables above.
  EXPECT_EQ(environment.term, nullptr);
  EXPECT_FALSE(environment.inside_tmux);
  // An entry of our own, found through TERMINFO: 256 colours and bce.
  const std::string directory = ::testing::TempDir() + "lunacieca-terminfo";
  // Terminfo files entries under the first letter of their name, so "lc-test" is looked for in
  // "l". An existing directory from an earlier run is no error.
  std::filesystem::create_directories(directory + "/l");
  {
    // Names are separated by "|", and the last one is the description.
    const std::string names = "lc-test|a terminal of the tests";
    std::string entry;
    // Numbers in the file are 16 bits, low byte first, whatever the host's order: 256 becomes the
    // bytes 00 01.
    const auto put_short = [&entry](int value) {
      entry += static_cast<char>(value & 0xFF);
      entry += static_cast<char>(value >> 8 & 0xFF);
    };
    // Just enough of each to reach the capabilities wanted, which are found by position: bce is
    // boolean 28 and colors is number 13, both counted from 0.
    const int booleans = 29, numbers = 14;
    put_short(0432);  // the legacy format
    // The size counts the closing NUL written after the names: 31 characters make 32.
    put_short(static_cast<int>(names.size()) + 1);
    put_short(booleans);
    put_short(numbers);
    put_short(0);  // strings
    put_short(0);  // string table
    entry += names;
    entry += '\0';
    for (int i = 0; i < booleans; ++i) entry += static_cast<char>(i == 28 ? 1 : 0);  // bce
    // The numbers must start at an even offset. Here 12 bytes of header, 32 of names and 29
    // booleans make 73, so one byte is added; without it each number would be read one byte off.
    if (entry.size() % 2 != 0) entry += '\0';
    // & binds tighter than ?:, so number 13 is 256 and the others are 0xFFFF, the format's -1 for
    // an absent capability.
    for (int i = 0; i < numbers; ++i) put_short(i == 13 ? 256 : -1 & 0xFFFF);  // colors
    // The temporary stream is closed at the end of this statement, so the entry is complete on
    // disk before it is read below.
    std::ofstream(directory + "/l/lc-test", std::ios::binary) << entry;
  }
  ::setenv("TERMINFO", directory.c_str(), 1);
  ::setenv("TERM", "lc-test", 1);
  environment = ReadTerminalEnvironment();
  EXPECT_EQ(environment.terminfo.colours, 256);
  EXPECT_EQ(environment.terminfo.erase_fills_background, 1);
  // The name "lc-test" says nothing about colours, so this fact can only come from the 256 in the
  // entry.
  EXPECT_TRUE(FactsOfEnvironment(environment).colours256);
  // The checks above are EXPECTs, which do not leave the test when they fail, so this loop still
  // runs. An ASSERT placed before it would return early and leave the changed variables behind.
  for (const Saved& s : saved) {
    if (s.value) {
      ::setenv(s.name, s.value->c_str(), 1);
    } else {
      ::unsetenv(s.name);
    }
  }
}

}  // namespace
