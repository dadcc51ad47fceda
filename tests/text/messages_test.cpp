#include "text/messages.h"

#include <gtest/gtest.h>

namespace {

struct LanguageCase {
  const char* language;
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  const char* expected;
};

TEST(MessagesTest, LanguageIsReadFromTheLocaleNameAsGettextReadsIt) {
  const LanguageCase cases[] = {
      {nullptr, nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, nullptr, "it_IT.UTF-8", "it"},
      {nullptr, nullptr, nullptr, "it_IT@euro", "it"},
      {nullptr, nullptr, nullptr, "it", "it"},
      {nullptr, "", "", "it_IT.UTF-8", "it"},                  // empty values are unset
      {nullptr, "en_GB.UTF-8", nullptr, "it_IT.UTF-8", "en"},  // LC_ALL first
      {nullptr, nullptr, "it_CH.UTF-8", "en_US.UTF-8", "it"},  // then LC_MESSAGES
      {"it:en", nullptr, nullptr, "en_US.UTF-8", "it"},        // LANGUAGE over the locale
      {"it", nullptr, nullptr, "C.UTF-8", "it"},               // C.UTF-8 is a locale of its own
      {"it", nullptr, nullptr, "C", ""},                       // the C locale ignores LANGUAGE
      {"it", "POSIX", nullptr, "it_IT.UTF-8", ""},
      {nullptr, nullptr, nullptr, "C.UTF-8", "C"},
  };
  for (const LanguageCase& c : cases) {
    EXPECT_EQ(text::LanguageOf(c.language, c.lc_all, c.lc_messages, c.lang), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
        << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(MessagesTest, FilledPutsEachValueInTurnAndKeepsWhatIsNoPlaceholder) {
  EXPECT_EQ(text::Filled("%s: no such folder", {"'x'"}), "'x': no such folder");
  EXPECT_EQ(text::Filled("%s needs %s, %s", {"a", "b", "c"}), "a needs b, c");
  EXPECT_EQ(text::Filled("100%% of %s", {"it"}), "100% of it");
  EXPECT_EQ(text::Filled("%s and %s", {"one"}), "one and ");  // too few values: nothing
  EXPECT_EQ(text::Filled("ends in %", {}), "ends in %");
  EXPECT_EQ(text::Filled("%d stays", {"x"}), "%d stays");
  // A value is put in as it is, never read as a pattern.
  EXPECT_EQ(text::Filled("[%s]", {"%s%%"}), "[%s%%]");
}

}  // namespace
