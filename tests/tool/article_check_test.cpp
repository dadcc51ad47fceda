#include <gtest/gtest.h>

#include <string>

#include "tool/issue_text.h"
#include "tool/issue_text_support.h"

namespace issue {
namespace {

using namespace std::string_literals;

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
  // The reader's buffer holds 50,000 bytes.
  ASSERT_EQ(buffer.size(), 50000u);
  EXPECT_EQ(buffer.substr(0, 25), std::string(25, 'a'));
  for (std::size_t i = 25; i < 50000; i += 997) {
    EXPECT_EQ(static_cast<std::uint8_t>(buffer[i]), ScrambleOffsets[i % 10]);
  }
  EXPECT_EQ(ReaderBuffer(std::string(60000, 'b'), false), std::string(50000, 'b'));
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

}  // namespace
}  // namespace issue
