#include "tool/issue_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tool/issue_text_support.h"

namespace issue {
namespace {

using namespace std::string_literals;

TEST(ConvertSourceTest, GivesCodePage437WithCrLfAndTheEndMark) {
  const Conversion conversion = ConvertSource("Città è perché\n╔═╗ ║ù║ ╚═╝\n");
  ASSERT_TRUE(conversion.errors.empty());
  // The accented letters take two bytes each in the source and one here: à is 0x85, è 0x8A and é
  // 0x82.
  EXPECT_EQ(conversion.bytes,
            "Citt\x85 \x8A perch\x82\r\n"s + Bytes({0xC9, 0xCD, 0xBB, ' ', 0xBA, 0x97, 0xBA, ' ',
                                                    0xC8, 0xCD, 0xBC, '\r', '\n', 0xF5}));
}

// The two texts of a case differ only where conversion evens out the source: CR LF comes back as
// LF, a byte order mark is dropped and a last line without an end gets one. An empty source stays
// empty and gets no line end.
TEST(ConvertSourceTest, ShowGivesTheSourceBack) {
  // Every case: the source, and the text that showing its article gives.
  const struct {
    const char* source;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"\n", "\n"},
      {"una riga\n", "una riga\n"},
      {"senza a capo", "senza a capo\n"},
      {"CR LF\r\ne LF\nmisti\r\n", "CR LF\ne LF\nmisti\n"},
      {"\xEF\xBB\xBF"
       "con BOM\n",
       "con BOM\n"},
      {"\n\n\nrighe vuote\n\n", "\n\n\nrighe vuote\n\n"},
      {"à è é ì ò ù É Ç ü ñ ß ° ± ½ ² ·\n", "à è é ì ò ù É Ç ü ñ ß ° ± ½ ² ·\n"},
      {"┌─┬─┐ ╔═╦═╗ ░▒▓█ ▀▄ ■\n└─┴─┘ ╚═╩═╝\n", "┌─┬─┐ ╔═╦═╗ ░▒▓█ ▀▄ ■\n└─┴─┘ ╚═╩═╝\n"},
      {"☺ ♥ ► ◄ ↑ ↓ → ← ◙ ○ no\u00A0break\n", "☺ ♥ ► ◄ ↑ ↓ → ← ◙ ○ no\u00A0break\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    for (const bool hidden : {false, true}) {
      // Converted anew on each pass, because Scramble changes the bytes in place and the plain and
      // hidden forms must start from the same article.
      Conversion conversion = ConvertSource(c.source);
      ASSERT_TRUE(conversion.errors.empty());
      if (hidden) Scramble(conversion.bytes);
      const ShownText shown = ShowText(conversion.bytes, hidden);
      EXPECT_TRUE(shown.end_found);
      EXPECT_EQ(shown.utf8, c.shown);
      EXPECT_EQ(CheckArticle(conversion.bytes, conversion.bytes.size(), hidden).problem_count, 0u);
    }
  }
}

// Lines and columns count from 1, and columns count characters, not bytes. In the last case the
// euro sign follows 76 x and one è, so it is in column 78, although it is the 79th byte of the
// line.
TEST(ConvertSourceTest, ErrorsNameLineAndColumn) {
  const struct {
    std::string source;
    int line;
    int column;
    const char* message;
  } cases[] = {
      {"ok\nun “virgolettato”\n", 2, 4, "U+201C '“' has no code page 437 form: write \" instead"},
      {"l’apostrofo", 1, 2, "U+2019 '’' has no code page 437 form: write ' instead"},
      {"\n\nÈ così", 3, 1, "U+00C8 'È' has no code page 437 form: write E' or É instead"},
      {"cafe\u0301", 1, 5, "U+0301 has no code page 437 form: a combining accent"},
      // No glyph a terminal would act on: an override would turn the line.
      {"a\u202Eb", 1, 2, "U+202E has no code page 437 form"},
      {"a\u2066b", 1, 2, "U+2066 has no code page 437 form"},
      {"a\tb", 1, 2, "tab: the reader expands no tabs"},
      {"a\x01"
       "b",
       1, 2, "control character U+0001"},
      {"x\0y"s, 1, 2, "control character U+0000"},
      {"a\rb\n", 1, 2, "carriage return without a line feed"},
      {"nota ♪", 1, 6, "U+266A '♪' is byte 0x0D in code page 437"},
      {"integrale ⌡", 1, 11, "U+2321 '⌡' is byte 0xF5 in code page 437, the end mark"},
      {"ok\nbyte \xE8 latino\n", 2, 6, "invalid UTF-8: byte 0xE8"},
      {"\xC0\xAF", 1, 1, "invalid UTF-8: byte 0xC0"},          // overlong
      {"\xED\xA0\x80", 1, 1, "invalid UTF-8: byte 0xED"},      // surrogate
      {"\xF4\x90\x80\x80", 1, 1, "invalid UTF-8: byte 0xF4"},  // beyond U+10FFFF
      {"ok\n" + std::string(78, 'x') + "\n", 2, 78,
       "line has 78 characters; the reading window shows 77"},
      {std::string(76, 'x') + "è€", 1, 78, "U+20AC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Conversion conversion = ConvertSource(c.source);
    // A source with an error gives no bytes at all, not the part that did convert.
    EXPECT_TRUE(conversion.bytes.empty());
    // This has to be an ASSERT, since errors[0] is read next.
    ASSERT_FALSE(conversion.errors.empty());
    EXPECT_EQ(conversion.errors[0].line, c.line);
    EXPECT_EQ(conversion.errors[0].column, c.column);
    EXPECT_NE(conversion.errors[0].message.find(c.message), std::string::npos)
        << conversion.errors[0].message;
  }
}

TEST(ConvertSourceTest, SeventySevenCharactersFitAndAreCountedAsCharacters) {
  const Conversion conversion = ConvertSource(std::string(75, 'x') + "èé\n");
  EXPECT_TRUE(conversion.errors.empty());
  // The line is 75 x and two accented letters: 79 bytes of UTF-8 but 77 characters, so it fits.
  // CR, LF and the end mark make the other 3 bytes.
  EXPECT_EQ(conversion.bytes.size(), 77u + 3u);
}

TEST(ConvertSourceTest, ReportsEveryErrorAndCountsThoseNotKept) {
  std::string source;
  for (int line = 0; line < 30; ++line) source += "a\tb\tc\n";
  const Conversion conversion = ConvertSource(source);
  EXPECT_EQ(conversion.errors.size(), kMaxProblemsShown);
  // 30 lines with two tabs each give 60 errors. The list stops at kMaxProblemsShown, but the count
  // goes on.
  EXPECT_EQ(conversion.error_count, 60u);
  EXPECT_EQ(conversion.errors[1].line, 1);
  EXPECT_EQ(conversion.errors[1].column, 4);
}

TEST(ConvertSourceTest, ErrorsNoOptionCuresComeBeforeTheRest) {
  // 30 lines with two tabs each, then whatever no option cures.
  std::string tabs;
  for (int line = 0; line < 30; ++line) tabs += "a\tb\tc\n";
  std::string large;
  for (int line = 0; line < 700; ++line) large += std::string(76, 'x') + "\n";
  const struct {
    std::string source;
    std::vector<std::string> first;  // the first errors, in order
    std::size_t count;
  } cases[] = {
      // The text too large for an article, said at its end.
      {tabs + large, {"the text is ", "tab: "}, 61},
      // A byte that is no UTF-8 and a control character, in text order.
      {tabs + "\xFF\n\x01\n", {"invalid UTF-8", "control character", "tab: "}, 62},
      // A drawing too wide no option cures; a paragraph too wide --wrap
      // does; a character with a plain form --transliterate does.
      {tabs + std::string(80, 'p') + "\n" + std::string(80, '=') + "\n\u201Cx\u201D\n",
       {"line has 80", "tab: "},
       64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first.front());
    const Conversion conversion = ConvertSource(c.source);
    EXPECT_EQ(conversion.error_count, c.count);
    ASSERT_EQ(conversion.errors.size(), kMaxProblemsShown);
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(conversion.errors[i].message.rfind(c.first[i], 0), 0u)
          << i << ": " << conversion.errors[i].message;
    }
  }
  // The drawing's line is the one kept first.
  const Conversion wide =
      ConvertSource(tabs + std::string(80, 'p') + "\n" + std::string(80, '=') + "\n");
  ASSERT_FALSE(wide.errors.empty());
  EXPECT_EQ(wide.errors[0].line, 32);
}

TEST(ConvertSourceTest, TheTextWithItsEndMarkFitsInFiftyThousandBytes) {
  // Lines of 76 characters take 78 bytes with their line ends.
  const auto lines = [](int count) {
    std::string source;
    for (int i = 0; i < count; ++i) source += std::string(76, 'x') + "\n";
    return source;
  };
  const std::string longest = std::string(77, 'y') + "\n";
  // 49,999 text bytes: the end mark is the 50,000th byte.
  const Conversion right = ConvertSource(lines(640) + longest);
  ASSERT_TRUE(right.errors.empty());
  EXPECT_EQ(right.bytes.size(), 50000u);
  EXPECT_EQ(static_cast<std::uint8_t>(right.bytes.back()), 0xF5);

  // One byte more: the line feed that ends line 641 stands where the end
  // mark had to be at the latest.
  const Conversion over = ConvertSource(lines(639) + longest + longest);
  ASSERT_EQ(over.errors.size(), 1u);
  EXPECT_EQ(over.errors[0].line, 641);
  EXPECT_EQ(over.errors[0].column, 78);
  EXPECT_NE(over.errors[0].message.find("50,001 bytes"), std::string::npos)
      << over.errors[0].message;
}

TEST(AdaptTest, TabsBecomeBlanksToTheNextStopCountedInCharactersAsShown) {
  // The blanks for a tab are the tab size less the characters shown since the last stop. With
  // stops of 4, "ab" leaves 4 - 2 = 2 blanks; with stops of 8, "abcdefgh" stands on a stop and
  // gets all 8.
  const struct {
    std::string source;
    int tab_size;
    std::string shown;
    // How many tabs were expanded, then the line and column of the first one in the source; all
    // three are 0 when there was none.
    std::size_t count;
    int line;
    int column;
  } cases[] = {
      {"a\tb", 8, "a       b\n", 1, 1, 2},
      {"abcdefgh\tx", 8, "abcdefgh        x\n", 1, 1, 9},  // at a stop: a whole stop
      {"ab\tcd\tef", 4, "ab  cd  ef\n", 2, 1, 3},          // mid-word
      {"èà\tx", 4, "èà  x\n", 1, 1, 3},                    // two characters, four bytes
      {"\t\tx", 2, "    x\n", 2, 1, 1},
      {"no tab\nx\ty", 3, "no tab\nx  y\n", 1, 2, 2},
      {"a\tb", 1, "a b\n", 1, 1, 2},
      {"sans tabs", 8, "sans tabs\n", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Adapting adapting;
    adapting.tab_size = c.tab_size;
    EXPECT_EQ(Adapted(c.source, adapting), c.shown);
    // Adapted gives back only the text, so the source is converted again for its counts.
    const Conversion conversion = ConvertSource(c.source, adapting);
    EXPECT_EQ(conversion.tabs_expanded.count, c.count);
    EXPECT_EQ(conversion.tabs_expanded.line, c.line);
    EXPECT_EQ(conversion.tabs_expanded.column, c.column);
  }
  // Stops are counted after transliteration: the ellipsis shows as three.
  Adapting both;
  both.tab_size = 8;
  both.transliterate = true;
  // Three dots leave 8 - 3 = 5 blanks to the stop; counted as the one character of the source, the
  // ellipsis would leave 7.
  EXPECT_EQ(Adapted("…\tx", both), "...     x\n");
  // A tab that carries a line over the width is an error at the tab.
  Adapting tabs;
  tabs.tab_size = 8;
  const Conversion over = ConvertSource(std::string(76, 'x') + "\ty", tabs);
  ASSERT_EQ(over.errors.size(), 1u);
  EXPECT_EQ(over.errors[0].column, 77);
  // The tab in column 77 fills up to column 80 with four blanks and the y makes 81, but the place
  // given is the column in the source.
  EXPECT_EQ(over.errors[0].message, "line has 81 characters; the reading window shows 77");
}

// The source comes close to each option without needing it: box glyphs and accents the page has,
// no tab, and a line of exactly 77 characters. The bytes have to match those of a conversion
// without options.
TEST(AdaptTest, ATextThatNeedsNoneIsLeftAsItIs) {
  const std::string source = "╔══╗\n║ok║\n╚══╝\nperché « » ┌─┐ ░\n" + std::string(77, 'x') + "\n";
  Adapting all;
  all.tab_size = 4;
  all.wrap = true;
  all.transliterate = true;
  const Conversion plain = ConvertSource(source);
  const Conversion adapted = ConvertSource(source, all);
  ASSERT_TRUE(plain.errors.empty());
  EXPECT_EQ(adapted.bytes, plain.bytes);
  EXPECT_EQ(
      adapted.tabs_expanded.count + adapted.lines_wrapped.count + adapted.transliterated.count, 0u);
}

// Groups of three are counted from the right, so the first group may be shorter: 1234567 gives
// "1,234,567". 999 is the largest number without a comma, and 0 still gives a digit.
TEST(GroupedTest, SetsThousandsApart) {
  EXPECT_EQ(Grouped(0), "0");
  EXPECT_EQ(Grouped(999), "999");
  EXPECT_EQ(Grouped(50000), "50,000");
  EXPECT_EQ(Grouped(1234567), "1,234,567");
}

}  // namespace
}  // namespace issue
