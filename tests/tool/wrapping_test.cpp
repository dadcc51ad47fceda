#include "tool/wrapping.h"

#include <gtest/gtest.h>

#include <string>

#include "tool/issue_text.h"
#include "tool/issue_text_support.h"

namespace issue {
namespace {

using namespace std::string_literals;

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

// A text laid out in lines of 78 to 80 characters: every paragraph of prose
// with a line too long is filled anew to 77; drawings, tables, lists and
// code keep their lines.
TEST(AdaptTest, WrappingFillsParagraphsOfProseAndKeepsWhatIsLaidOutByHand) {
  // Words of four letters parted by a blank: 16 of them make 79 characters.
  const auto words = [](int count, char letter = 'a') {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(4, letter);
    return text;
  };
  const std::string w15 = words(15);  // 74 characters
  const std::string w16 = words(16);  // 79
  const struct {
    const char* what;
    std::string source;
    std::string shown;
  } cases[] = {
      // Three lines of 79: filled to 15 words a line, no word left alone.
      {"prose", w16 + "\n" + w16 + "\n" + w16 + "\n",
       w15 + "\n" + w15 + "\n" + w15 + "\n" + words(3) + "\n"},
      // A first line indented further, the paragraph's indent after it.
      {"indented paragraph", "   " + w16 + "\n" + w16 + "\n",
       "   " + w15 + "\n" + w15 + "\n" + words(2) + "\n"},
      // A line that ends short ends its paragraph: the next one stays apart,
      // and so does a paragraph after a blank line whose lines all fit.
      {"paragraphs", w16 + "\naaaa aaaa.\n" + w16 + "\n\nbbbb\ncccc\n",
       w15 + "\naaaa aaaa aaaa.\n" + w15 + "\naaaa\n\nbbbb\ncccc\n"},
      // A box drawn in ASCII and one drawn with box characters.
      {"drawing", w16 + "\n+--------+\n| LUNA   |\n+--------+\n╔══╗\n" + w16 + "\n",
       w15 + "\naaaa\n+--------+\n| LUNA   |\n+--------+\n╔══╗\n" + w15 + "\naaaa\n"},
      // A table's rows are columns parted by runs of blanks.
      {"table", w16 + "\nNome        Citta       Anno\nRossi       Roma        1994\n" + w16 + "\n",
       w15 + "\naaaa\nNome        Citta       Anno\nRossi       Roma        1994\n" + w15 +
           "\naaaa\n"},
      // Each item is a paragraph, going on under its words.
      {"list", "- " + w16 + "\n  " + w15 + "\n- " + words(3, 'b') + "\n12) " + w16 + "\n",
       "- " + words(15) + "\n  " + words(15) + "\n  " + words(1) + "\n- " + words(3, 'b') +
           "\n12) " + words(14) + "\n    " + words(2) + "\n"},
      // Code keeps its lines, its blanks and its braces.
      {"code", w16 + "\nint main() {\n  printf(\"ciao\");\n}\n" + w16 + "\n",
       w15 + "\naaaa\nint main() {\n  printf(\"ciao\");\n}\n" + w15 + "\naaaa\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Adapting adapting;
    adapting.wrap = true;
    EXPECT_EQ(Adapted(c.source, adapting), c.shown);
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

}  // namespace
}  // namespace issue
