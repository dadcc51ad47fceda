/*
 * Checks how text outside code page 437 is replaced by plain forms. Two table-driven tests run
 * UTF-8 sources through the converter with transliteration on: one compares the adapted text and
 * the tally of replacements, the other the errors left for characters with no plain form. A last
 * test sweeps the replacement table itself, so that a bad entry shows up even if no sample uses
 * it.
 */
#include "tool/transliteration.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"
#include "tool/issue_text.h"
#include "tool/issue_text_support.h"

namespace issue {
namespace {

using namespace std::string_literals;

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
    // The sources have no final line feed; the adapted text ends with one, so it is added here.
    EXPECT_EQ(Adapted(c.source, adapting), std::string(c.shown) + "\n");
  }
  Adapting adapting;
  adapting.transliterate = true;
  // Three replacements: the quote, the ellipsis, and the pair Ã¨, which counts once because its
  // two characters become one è. Line and column start at 1 and give the first of them, the quote
  // behind "x ".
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
    // With every adaptation set here switched on, the error must still come through.
    Adapting all;
    all.tab_size = 8;
    all.wrap = true;
    all.transliterate = true;
    const Conversion conversion = ConvertSource(c.source, all);
    if (*c.message == '\0') {
      EXPECT_TRUE(conversion.errors.empty());
      continue;
    }
    // ASSERT stops the test here, since the lines below index the first error.
    ASSERT_EQ(conversion.errors.size(), 1u);
    EXPECT_EQ(conversion.errors[0].column, c.column);
    // rfind from position 0 matches only at the start, so a row may give just the beginning of its
    // message.
    EXPECT_EQ(conversion.errors[0].message.rfind(c.message, 0), 0u) << conversion.errors[0].message;
  }
}

TEST(AdaptTest, EveryPlainFormIsMadeOfCharactersThePageHas) {
  for (char32_t code_point = 0; code_point < 0x30000; ++code_point) {
    const char* plain = Transliteration(code_point);
    if (plain == nullptr) continue;
    const auto number = static_cast<unsigned>(code_point);
    // A negative result means the page lacks the character; one it has must not be replaced.
    EXPECT_LT(UnicodeToCp437(code_point), 0) << std::hex << number;
    // Converted without an Adapting argument, so the plain form has to pass as it stands.
    Conversion conversion = ConvertSource(plain);
    EXPECT_TRUE(conversion.errors.empty()) << std::hex << number;
    // A line feed converts without an error, so the check above would miss it.
    EXPECT_EQ(std::string(plain).find_first_of("\t\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace issue
