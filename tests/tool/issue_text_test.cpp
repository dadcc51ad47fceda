#include "tool/issue_text.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/cp437.h"

namespace issue {
namespace {

using namespace std::string_literals;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

TEST(ConvertSourceTest, GivesCodePage437WithCrLfAndTheEndMark) {
  const Conversion conversion = ConvertSource("Città è perché\n╔═╗ ║ù║ ╚═╝\n");
  ASSERT_TRUE(conversion.errors.empty());
  EXPECT_EQ(conversion.bytes,
            "Citt\x85 \x8A perch\x82\r\n"s + Bytes({0xC9, 0xCD, 0xBB, ' ', 0xBA, 0x97, 0xBA, ' ',
                                                    0xC8, 0xCD, 0xBC, '\r', '\n', 0xF5}));
}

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
    EXPECT_TRUE(conversion.bytes.empty());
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
  EXPECT_EQ(conversion.bytes.size(), 77u + 3u);
}

TEST(ConvertSourceTest, ReportsEveryErrorAndCountsThoseNotKept) {
  std::string source;
  for (int line = 0; line < 30; ++line) source += "a\tb\tc\n";
  const Conversion conversion = ConvertSource(source);
  EXPECT_EQ(conversion.errors.size(), kMaxProblemsShown);
  EXPECT_EQ(conversion.error_count, 60u);
  EXPECT_EQ(conversion.errors[1].line, 1);
  EXPECT_EQ(conversion.errors[1].column, 4);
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
  EXPECT_EQ(right.bytes.size(), kTextLimit);
  EXPECT_EQ(static_cast<std::uint8_t>(right.bytes.back()), EndMark);

  // One byte more: the line feed that ends line 641 stands where the end
  // mark had to be at the latest.
  const Conversion over = ConvertSource(lines(639) + longest + longest);
  ASSERT_EQ(over.errors.size(), 1u);
  EXPECT_EQ(over.errors[0].line, 641);
  EXPECT_EQ(over.errors[0].column, 78);
  EXPECT_NE(over.errors[0].message.find("50,001 bytes"), std::string::npos)
      << over.errors[0].message;
}

// What the reader shows of a source converted with `adapting`; empty when
// the conversion failed.
std::string Adapted(const std::string& source, const Adapting& adapting) {
  const Conversion conversion = ConvertSource(source, adapting);
  if (!conversion.errors.empty()) return "error: " + conversion.errors[0].message;
  EXPECT_EQ(CheckArticle(conversion.bytes, conversion.bytes.size(), false).problem_count, 0u);
  return ShowText(conversion.bytes, false).utf8;
}

TEST(AdaptTest, TabsBecomeBlanksToTheNextStopCountedInCharactersAsShown) {
  const struct {
    std::string source;
    int tab_size;
    std::string shown;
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
    const Conversion conversion = ConvertSource(c.source, adapting);
    EXPECT_EQ(conversion.tabs_expanded.count, c.count);
    EXPECT_EQ(conversion.tabs_expanded.line, c.line);
    EXPECT_EQ(conversion.tabs_expanded.column, c.column);
  }
  // Stops are counted after transliteration: the ellipsis shows as three.
  Adapting both;
  both.tab_size = 8;
  both.transliterate = true;
  EXPECT_EQ(Adapted("…\tx", both), "...     x\n");
  // A tab that carries a line over the width is an error at the tab.
  Adapting tabs;
  tabs.tab_size = 8;
  const Conversion over = ConvertSource(std::string(76, 'x') + "\ty", tabs);
  ASSERT_EQ(over.errors.size(), 1u);
  EXPECT_EQ(over.errors[0].column, 77);
  EXPECT_EQ(over.errors[0].message, "line has 81 characters; the reading window shows 77");
}

TEST(AdaptTest, LongLinesBreakAtTheLastBlankThatFitsAndKeepTheirIndent) {
  const std::string w70(70, 'w');
  const std::string x77(77, 'x');
  const std::string indented = "    " + std::string(60, 'i') + " " + std::string(30, 'j');
  const struct {
    std::string source;
    std::string shown;  // or the first error
    std::size_t count;
    int column;  // of the first wrap
  } cases[] = {
      {x77, x77 + "\n", 0, 0},                                  // exactly 77
      {w70 + " abcdefg", w70 + "\nabcdefg\n", 1, 78},           // 78
      {x77 + " yy", x77 + "\nyy\n", 1, 78},                     // the blank right behind
      {w70 + " ab cd ef gh", w70 + " ab cd\nef gh\n", 1, 78},   // the last blank that fits
      {w70 + "   " + "abcdefgh", w70 + "\nabcdefgh\n", 1, 78},  // blanks at a break go
      {indented, "    " + std::string(60, 'i') + "\n    " + std::string(30, 'j') + "\n", 1, 78},
      {std::string(100, 'z'), std::string(77, 'z') + "\n" + std::string(23, 'z') + "\n", 1, 78},
      {"  " + std::string(100, 'z'),
       "  " + std::string(75, 'z') + "\n  " + std::string(25, 'z') + "\n", 1, 78},
      {x77 + "     ", x77 + "\n", 1, 78},  // trailing blanks only
      {std::string(90, ' '), "\n", 1, 78},
      // Deep indentation is kept only as far as 20 characters still fit.
      {std::string(60, ' ') + "aaaaaaaaaa bbbbbbbbbb ccccccccc",
       std::string(60, ' ') + "aaaaaaaaaa\n" + std::string(57, ' ') + "bbbbbbbbbb ccccccccc\n", 1,
       78},
      // A word that fills several lines.
      {"a " + std::string(200, 'q'),
       "a\n" + std::string(77, 'q') + "\n" + std::string(77, 'q') + "\n" + std::string(46, 'q') +
           "\n",
       1, 78},
      {"ok\n" + w70 + " abcdefg\n" + w70 + " abcdefg\n",
       "ok\n" + w70 + "\nabcdefg\n" + w70 + "\nabcdefg\n", 2, 78},
      // Lines of a drawing stay errors.
      {"║" + std::string(78, ' ') + "║",
       "error: line has 80 characters; the reading window shows 77", 0, 0},
      {"╔" + std::string(40, '=') + " titolo " + std::string(40, '=') + "╗",
       "error: line has 90 characters; the reading window shows 77", 0, 0},
      {"| cella uno " + std::string(70, ' ') + "| cella due |",
       "error: line has 95 characters; the reading window shows 77", 0, 0},
      {w70 + "    " + "abcdefgh",  // columns
       "error: line has 82 characters; the reading window shows 77", 0, 0},
      {"+" + std::string(78, '-') + "+",
       "error: line has 80 characters; the reading window shows 77", 0, 0},
      {std::string(40, '=') + " " + std::string(40, '='),
       "error: line has 81 characters; the reading window shows 77", 0, 0},
      {std::string(39, '-') + " " + std::string(39, '-') + " ░",
       "error: line has 81 characters; the reading window shows 77", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Adapting adapting;
    adapting.wrap = true;
    EXPECT_EQ(Adapted(c.source, adapting), c.shown);
    const Conversion conversion = ConvertSource(c.source, adapting);
    EXPECT_EQ(conversion.lines_wrapped.count, c.count);
    EXPECT_EQ(conversion.lines_wrapped.column, c.column);
    if (c.count > 0) {
      EXPECT_EQ(conversion.lines_wrapped.line, c.source.rfind("ok\n", 0) == 0 ? 2 : 1);
    }
  }
}

TEST(AdaptTest, ATextOverTheLimitAfterWrappingSaysByHowMuch) {
  // 490 indented lines of 99 characters would take 49,491 bytes; wrapped in
  // two, each keeping the indent, 51,941.
  std::string source;
  for (int i = 0; i < 490; ++i) {
    source += "    " + std::string(50, 'w') + " " + std::string(44, 'v') + "\n";
  }
  Adapting adapting;
  adapting.wrap = true;
  const Conversion conversion = ConvertSource(source, adapting);
  EXPECT_EQ(conversion.lines_wrapped.count, 490u);
  ASSERT_EQ(conversion.errors.size(), 1u);
  EXPECT_EQ(conversion.errors[0].message,
            "the text is 51,941 bytes after wrapping, with its line ends and end mark, 1,941 "
            "bytes over the reader's limit of 50,000 bytes, which it reaches here");
  // The place is in the source: 471 lines of 106 bytes, 58 of the first
  // half of line 472 and 4 of the indent of its second; byte 49,999 is the
  // 14th v, in column 56 + 13.
  EXPECT_EQ(conversion.errors[0].line, 472);
  EXPECT_EQ(conversion.errors[0].column, 69);
  EXPECT_TRUE(conversion.bytes.empty());
}

TEST(AdaptTest, MissingCharactersBecomeTheirNearestPlainForm) {
  const struct {
    const char* source;
    const char* shown;
  } cases[] = {
      {"‘a’ “b” ‚c„ ‹d› ′e″", "'a' \"b\" 'c\" <d> 'e\""},          // quotes
      {"a–b—c‐d−e―f", "a-b-c-d-e-f"},                              // dashes
      {"e poi…", "e poi..."},                                      // ellipsis
      {"© ® ™ € ¾ × ¹ ³", "(c) (R) (TM) EUR 3/4 x 1 3"},           // signs
      {"À È Ì Ò Ù Á Í Ó Ú Ê Õ õ ø", "A E I O U A I O U E O o o"},  // marks the page lacks
      {"ā ć Ł ő ś ž Œ œ", "a c L o s z OE oe"},
      {"à è é ì ò ù Ä ñ ç « »", "à è é ì ò ù Ä ñ ç « »"},      // letters it has stay
      {"perche\u0301 citta\u0300 o\u0304", "perché città o"},  // combining accents
      {"Ã¨ Ã© Ã\u00A0 Ã¹ Â° Ãˆ", "è é à ù ° E"},               // encoded twice
      {"a\u2009b\u2003c\u00A0d", "a b c\u00A0d"},              // blanks
      {"a\u200Bb\u00ADc\u2060d\uFEFFe", "abcde"},              // zero-width, soft hyphen
      {"ＡＢＣ１２", "ABC12"},                                 // full-width forms
      {"ﬁne ﬂusso", "fine flusso"},                            // ligatures
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Adapting adapting;
    adapting.transliterate = true;
    EXPECT_EQ(Adapted(c.source, adapting), std::string(c.shown) + "\n");
  }
  Adapting adapting;
  adapting.transliterate = true;
  const Conversion counted = ConvertSource("ok\nx ’ y … z Ã¨\n", adapting);
  EXPECT_EQ(counted.transliterated.count, 3u);
  EXPECT_EQ(counted.transliterated.line, 2);
  EXPECT_EQ(counted.transliterated.column, 3);
  EXPECT_EQ(counted.transliterated.first, "U+2019 '’' as '");
}

TEST(AdaptTest, ACharacterWithoutAPlainFormStaysAnError) {
  const struct {
    const char* source;
    int column;
    const char* message;
  } cases[] = {
      {"ab中", 3, "character U+4E2D '中' has no code page 437 form"},
      {"a 😀", 3, "character U+1F600 '😀' has no code page 437 form"},
      {"nota ♪", 6, "character U+266A '♪' is byte 0x0D in code page 437"},
      {"x\x01", 2, "control character U+0001"},
      {"a\rb", 2, "carriage return without a line feed"},
      {"Ã", 1, ""},  // no error: the lone letter is an A
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Adapting all;
    all.tab_size = 8;
    all.wrap = true;
    all.transliterate = true;
    const Conversion conversion = ConvertSource(c.source, all);
    if (*c.message == '\0') {
      EXPECT_TRUE(conversion.errors.empty());
      continue;
    }
    ASSERT_EQ(conversion.errors.size(), 1u);
    EXPECT_EQ(conversion.errors[0].column, c.column);
    EXPECT_EQ(conversion.errors[0].message.rfind(c.message, 0), 0u) << conversion.errors[0].message;
  }
}

TEST(AdaptTest, EveryPlainFormIsMadeOfCharactersThePageHas) {
  for (char32_t code_point = 0; code_point < 0x30000; ++code_point) {
    const char* plain = Transliteration(code_point);
    if (plain == nullptr) continue;
    const auto number = static_cast<unsigned>(code_point);
    EXPECT_LT(UnicodeToCp437(code_point), 0) << std::hex << number;
    Conversion conversion = ConvertSource(plain);
    EXPECT_TRUE(conversion.errors.empty()) << std::hex << number;
    EXPECT_EQ(std::string(plain).find_first_of("\t\r\n"), std::string::npos);
  }
}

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

TEST(ScrambleTest, AFixtureWithTheReadersOffsetsUnscramblesToItsText) {
  // "CIAO", CR LF, "ok", CR LF, end mark, each byte less the offset of its
  // place (the eleventh byte takes the first offset again).
  const std::string file = "\xF7\x32\x9E\xF1\x04\x38\xFE\x30\x25\xE4\xA9";
  const ShownText shown = ShowText(file, true);
  EXPECT_TRUE(shown.end_found);
  EXPECT_EQ(shown.utf8, "CIAO\nok\n");
  EXPECT_EQ(CheckArticle(file, file.size(), true).problem_count, 0u);

  std::string text = file;
  Unscramble(text);
  EXPECT_EQ(text, "CIAO\r\nok\r\n\xF5");
  Scramble(text);
  EXPECT_EQ(text, file);
}

TEST(ScrambleTest, OtherOffsetsScrambleByTheSameRule) {
  const Offsets offsets = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFF};
  std::string bytes = Bytes({0x00, 0x02, 0x41, 0xF5, 0x05, 0x06, 0x07, 0x08, 0x09, 0x00, 0x10});
  Scramble(bytes, offsets);
  EXPECT_EQ(bytes, Bytes({0xFF, 0x00, 0x3E, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x0F}));
  Unscramble(bytes, offsets);
  EXPECT_EQ(bytes, Bytes({0x00, 0x02, 0x41, 0xF5, 0x05, 0x06, 0x07, 0x08, 0x09, 0x00, 0x10}));
}

TEST(ReaderBufferTest, ZerosBehindAShortFileBecomeTheOffsetsWhenUnscrambled) {
  std::string file(25, 'a');
  Scramble(file);
  const std::string buffer = ReaderBuffer(file, true);
  ASSERT_EQ(buffer.size(), kTextLimit);
  EXPECT_EQ(buffer.substr(0, 25), std::string(25, 'a'));
  for (std::size_t i = 25; i < kTextLimit; i += 997) {
    EXPECT_EQ(static_cast<std::uint8_t>(buffer[i]), ScrambleOffsets[i % 10]);
  }
  EXPECT_EQ(ReaderBuffer(std::string(60000, 'b'), false), std::string(kTextLimit, 'b'));
}

TEST(ShowTextTest, ShowsWhatTheReaderShows) {
  // A zero byte shows blank, a lone LF and a tab as their glyphs, the byte
  // after a CR is not shown, and nothing after the end mark.
  const ShownText shown = ShowText("a\0b\nc\td\r\rX\rYz\xF5tail"s, false);
  EXPECT_TRUE(shown.end_found);
  EXPECT_EQ(shown.utf8, "a b◙c○d\nX\nz");
  EXPECT_FALSE(ShowText("no end", false).end_found);
  EXPECT_EQ(ShowText("no end", false).utf8, "no end");
}

// The problems of a plain text, as line numbers and the start of the message.
struct Expected {
  int line;
  const char* message;
};
void ExpectProblems(const std::string& file, bool hidden,
                    std::initializer_list<Expected> expected) {
  const CheckResult result = CheckArticle(file, file.size(), hidden);
  ASSERT_EQ(result.problems.size(), expected.size());
  EXPECT_EQ(result.problem_count, expected.size());
  std::size_t i = 0;
  for (const Expected& e : expected) {
    EXPECT_EQ(result.problems[i].line, e.line);
    EXPECT_EQ(result.problems[i].message.rfind(e.message, 0), 0u) << result.problems[i].message;
    ++i;
  }
}

TEST(CheckArticleTest, ACleanTextHasNoProblem) {
  ExpectProblems(std::string(77, 'x') + "\r\n\r\n\x01\x0A\x09\x00\xFF\r\n\xF5"s, false, {});
  // Bytes after the end mark and after the first 50,000 are not looked at.
  ExpectProblems("ok\r\n\xF5\r\r\xF5" + std::string(100, 'x'), false, {});
}

TEST(CheckArticleTest, ReportsEachProblemAtItsLine) {
  ExpectProblems("one\r\n" + std::string(78, 'x') + "\r\nthree\r\n\xF5", false,
                 {{2, "line has 78 glyphs; the reading window shows 77"}});
  ExpectProblems("one\r\ntwo\r\rthree\r\n\xF5", false, {{2, "CR right after a CR"}});
  ExpectProblems("one\r\ntwo\r\xF5three\r\n\xF5", false, {{2, "end mark right after a CR"}});
  ExpectProblems("one\rtwo\r\n\xF5", false, {{1, "CR followed by byte 0x74 instead of LF"}});
  // The end mark after the CR is consumed, the text runs on.
  ExpectProblems(
      "one\r\xF5", false,
      {{0, "no end mark (0xF5): the text does not end"}, {1, "end mark right after a CR"}});
  ExpectProblems("", false, {{0, "empty file: no end mark"}});
  ExpectProblems("no end\r\n", false, {{0, "no end mark (0xF5)"}});
  ExpectProblems(std::string(60000, 'x'), false,
                 {{0, "no end mark within the first 50,000 bytes (the file has 60,000;"},
                  {1, "line has 50000 glyphs"}});
  ExpectProblems(std::string(49999, 'x') + "\xF5" + "\r\r", false, {{1, "line has 49999 glyphs"}});
}

// What lies behind the file's own bytes in the reader's buffer (zeros, or
// the offsets for the hidden article) ends no line and no text: a line end
// as the file's last byte, and a last line without an end, are judged by
// the file's bytes alone.
TEST(CheckArticleTest, NothingBehindTheFileEndsALineOrTheText) {
  ExpectProblems("ab\r", false, {{0, "no end mark (0xF5)"}});
  ExpectProblems("ab\r\n" + std::string(80, 'x'), false,
                 {{0, "no end mark (0xF5)"}, {2, "line has 80 glyphs"}});
  std::string cr_last = "segreto\r\n\xF5\r";
  Scramble(cr_last);
  ExpectProblems(cr_last, true, {});
  std::string no_end = "segreto\r";
  Scramble(no_end);
  ExpectProblems(no_end, true, {{0, "does not unscramble to a text with its end mark (scrambled"}});
}

TEST(CheckArticleTest, ListsTwentyProblemsAndCountsTheRest) {
  std::string file;
  for (int i = 0; i < 25; ++i) file += std::string(80, 'x') + "\r\n";
  const CheckResult result = CheckArticle(file + "\xF5", file.size() + 1, false);
  EXPECT_EQ(result.problems.size(), kMaxProblemsShown);
  EXPECT_EQ(result.problem_count, 25u);
  EXPECT_EQ(result.problems.back().line, 20);
}

TEST(CheckArticleTest, TheHiddenArticleMustUnscrambleToATextWithItsEndMark) {
  std::string text = "segreto\r\n" + std::string(78, 's') + "\r\n\xF5";
  std::string scrambled = text;
  Scramble(scrambled);
  ExpectProblems(scrambled, true, {{2, "line has 78 glyphs"}});
  ExpectProblems("segreto\r\n\xF5", true,
                 {{0,
                   "does not unscramble to a text with its end mark (it reads as a plain "
                   "text: it was not scrambled)"}});
  ExpectProblems("", true,
                 {{0,
                   "does not unscramble to a text with its end mark (the file is "
                   "empty)"}});
  std::string cut = std::string(50000, 'a') + "\xF5";
  Scramble(cut);
  ExpectProblems(cut, true,
                 {{0,
                   "does not unscramble to a text with its end mark within the first 50,000 "
                   "bytes (the file has 50,001;"}});
  const Offsets others = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  std::string wrong = "abcdefghijklmnopqrstuvwxyz\r\n\xF5";
  Scramble(wrong, others);
  ExpectProblems(wrong, true,
                 {{0,
                   "does not unscramble to a text with its end mark (scrambled with other "
                   "offsets"}});
}

TEST(GroupedTest, SetsThousandsApart) {
  EXPECT_EQ(Grouped(0), "0");
  EXPECT_EQ(Grouped(999), "999");
  EXPECT_EQ(Grouped(50000), "50,000");
  EXPECT_EQ(Grouped(1234567), "1,234,567");
}

}  // namespace
}  // namespace issue
