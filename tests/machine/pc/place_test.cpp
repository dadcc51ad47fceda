/*
 * Checks the text form of a place, a category, a title and a line written as F32:120, against the
 * reader that shows it. The first tests go through ParsePlace and PlaceText and the one-line
 * errors for what is refused, in English and in translation. The next ones turn places into keys,
 * and the state of the reader back into a place. The last test joins the two directions: Reach
 * types the keys of a place into a fresh reader on the sample issue, and the place read back from
 * ReaderState must be the one asked for.
 */
#include "machine/pc/place.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "article/article.h"
#include "data/reader_state.h"
#include "machine/pc/key_names.h"
#include "menu/pulldown.h"
#include "support/reader_harness.h"

namespace {

TEST(PlaceTest, PlacesAreReadInAnyCaseAndWrittenBack) {
  struct Case {
    const char* text;
    Place place;
    const char* written;
  };
  const Case cases[] = {
      {"F32", {3, 2, 1}, "F32"},
      {"f32:120", {3, 2, 120}, "F32:120"},
      {"F11:1", {1, 1, 1}, "F11"},
      {"F54:2", {5, 4, 2}, "F54:2"},
      {"F41:007", {4, 1, 7}, "F41:7"},
      {"F24:65536", {2, 4, 65'536}, "F24:65536"},
      // No line past this one can be first in the window.
      {"F24:65537", {2, 4, 65'536}, "F24:65536"},
      {"F24:99999999999999999999", {2, 4, 65'536}, "F24:65536"},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<Place> place = ParsePlace(c.text, error);
    ASSERT_TRUE(place) << c.text << ": " << error;
    EXPECT_EQ(*place, c.place) << c.text;
    EXPECT_EQ(PlaceText(*place), c.written) << c.text;
  }
}

TEST(PlaceTest, EveryTitleOfTheMenusHasItsPlace) {
  // The places' table of titles is the menus' own.
  ASSERT_EQ(kPlaceCategories, ListCategories);
  for (int category = 1; category <= kPlaceCategories; ++category) {
    int titles = 0;
    // A list has one carriage return for each title and ends in a zero byte. Category 3 counts 2,
    // for F31 and F32.
    for (const char* c = ItemLists[category - 1]; *c != '\0'; ++c) titles += *c == '\r';
    EXPECT_EQ(kPlaceItems[category - 1], titles) << category;
    for (int item = 1; item <= titles; ++item) {
      // Category and title take one digit each, so the texts built here are places only while a
      // category has fewer than ten titles.
      const std::string text = 'F' + std::to_string(category) + std::to_string(item);
      std::string error;
      const std::optional<Place> place = ParsePlace(text, error);
      ASSERT_TRUE(place) << text << ": " << error;
      EXPECT_EQ(PlaceText(*place), text);
      EXPECT_EQ(PlaceFileName(*place), text + ".lc");
    }
  }
}

TEST(PlaceTest, WhatIsNoPlaceIsRefusedInOneLineThatSaysWhatWouldBe) {
  struct Case {
    const char* text;
    const char* says;  // besides the place itself
  };
  const Case cases[] = {
      {"F99", "hidden article has no place"},
      {"f99:3", "hidden article has no place"},
      {"F61", "hidden article has no place"},
      {"F6x", "F32:120"},
      {"F35", "category 3 has the titles F31 or F32"},
      {"F15", "category 1 has the titles F11, F12, F13 or F14"},
      {"F30", "category 3 has the titles F31 or F32"},
      {"F05", "F32:120"},
      {"F71", "F32:120"},
      {"F91", "F32:120"},
      {"F32:0", "lines count from 1"},
      {"F32:000", "lines count from 1"},
      {"F32:", "lines count from 1"},
      {"F32:abc", "not a number"},
      {"F32:-1", "not a number"},
      {"F32:+5", "not a number"},
      {"F32:1.5", "not a number"},
      {"F32:12 ", "not a number"},
      {"F32:1:2", "not a number"},
      {"", "F32:120"},
      {"F", "F32:120"},
      {"F3", "F32:120"},
      {"F321", "F32:120"},
      {"G32", "F32:120"},
      {" F32", "F32:120"},
      {"F32.lc", "F32:120"},
      {"F\xC3\xA8"
       "2",
       "F32:120"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParsePlace(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the error begins with these words.
    EXPECT_EQ(error.rfind("no place ", 0), 0u) << error;
  }
  // The error quotes the refused text, so an escape character in it must not come through: a
  // terminal showing the error would obey it.
  std::string error;
  ParsePlace(
      "F\x1b"
      "[31m",
      error);
  EXPECT_EQ(error.find('\x1b'), std::string::npos) << error;
}

// Each text of the refusals as a translation gives it.
const char* Bracketed(const char* english) {
  // The caller gets a bare pointer, so each text stays allocated for the rest of the run. The
  // strings are held by pointer because a short one stored directly in the vector would move its
  // characters when the vector grows.
  static std::vector<std::unique_ptr<std::string>> kept;
  const std::string_view text = english;
  // The translated format keeps both conversions in their order but changes the words and marks
  // around them, so an error put together without it would show.
  if (text == "no place %s: %s") return "niente %s (%s)";
  if (text == " or ") return " o ";
  kept.push_back(std::make_unique<std::string>("[" + std::string(text) + "]"));
  return kept.back()->c_str();
}

TEST(PlaceTest, RefusalsAreInTheLanguageTheyAreTranslatedInto) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Brackets mark each text that was translated on its own. F61 has a pair inside another: the
  // sentence on how a place is written is translated separately and then put into the refusal.
  const Case cases[] = {
      {"F35", "niente 'F35' ([category 3 has the titles F31 o F32])"},
      {"F32:0", "niente 'F32:0' ([lines count from 1])"},
      {"F32:x", "niente 'F32:x' ([the line is not a number; lines count from 1])"},
      {"F61",
       "niente 'F61' ([the hidden article has no place, it opens only by its code and its "
       "game; [a place is F, a category 1 to 5, one of its titles and :LINE if wanted, "
       "such as F32:120]])"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParsePlace(c.text, error, Bracketed)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

// The script is an Enter for the intro, category - 1 Rights, an Enter, item - 1 Downs, an Enter,
// then line - 1 Downs. For {3, 2, 4} that is two Rights, one Down and at the end three Downs. The
// second argument limits only those last Downs.
TEST(PlaceTest, KeysGoToTheCategoryTheTitleAndTheLine) {
  EXPECT_EQ(PlaceKeyScript({1, 1, 1}, 100), "Enter Enter Enter");
  EXPECT_EQ(PlaceKeyScript({3, 2, 1}, 100), "Enter Right Right Enter Down Enter");
  EXPECT_EQ(PlaceKeyScript({3, 2, 4}, 100), "Enter Right Right Enter Down Enter Down Down Down");
  EXPECT_EQ(PlaceKeyScript({5, 4, 3}, 100),
            "Enter Right Right Right Right Enter Down Down Down Enter Down Down");
  // Downs that could not move the article any more are left out.
  EXPECT_EQ(PlaceKeyScript({3, 2, 120}, 2), "Enter Right Right Enter Down Enter Down Down");
  // Three Enters, one Right for category 2, no Down for title 1, and 65,535 Downs for the line,
  // with a limit too high to cut them.
  EXPECT_EQ(PlaceKeys({2, 1, 65'536}, 0xFFFF'FFFF).size(), 3 + 1 + 65'535u);
  // Every key is one a key script names.
  for (const std::string_view key : PlaceKeys({5, 4, 3}, 100)) EXPECT_TRUE(ParseKeyName(key));
}

TEST(PlaceTest, TheMostScrollingDownsAreTheLineEndsTheReaderLoads) {
  ReaderHarness harness;
  // The file has three line ends before its last byte, and its name differs in case from the one
  // looked for. The folder has no F31, which counts as 0 and is no error.
  harness.WriteFile("f32.LC", "a\r\nb\r\nc\r\n\xF5");
  EXPECT_EQ(MostScrollingDowns(harness.Directory(), {3, 2, 1}), 3u);
  EXPECT_EQ(MostScrollingDowns(harness.Directory(), {3, 1, 1}), 0u);
  // Of a longer file only what the reader loads.
  std::string long_text;
  // 30,000 line ends make 60,000 bytes; the 25,000 expected below take up the first 50,000 of
  // them.
  for (int i = 0; i < 30'000; ++i) long_text += "\r\n";
  harness.WriteFile("F11.lc", long_text);
  EXPECT_EQ(MostScrollingDowns(harness.Directory(), {1, 1, 1}), 25'000u);
  EXPECT_EQ(MostScrollingDowns(harness.Directory() / "none", {1, 1, 1}), 0u);
}

TEST(PlaceTest, PlaceShownIsTheArticlesFileAndTheFirstLine) {
  // The scroll line counts from 0 and a place's line from 1, so 119 gives 120. For 0xFFFF the sum
  // is 65,536, which no longer fits in 16 bits.
  EXPECT_EQ(PlaceShown(true, "F32.lc", 119), (Place{3, 2, 120}));
  EXPECT_EQ(PlaceShown(true, "F11.lc", 0), (Place{1, 1, 1}));
  EXPECT_EQ(PlaceShown(true, "F54.lc", 0xFFFF), (Place{5, 4, 65'536}));
  EXPECT_FALSE(PlaceShown(false, "F32.lc", 3));
  EXPECT_FALSE(PlaceShown(true, "F99.LC", 3));
  EXPECT_FALSE(PlaceShown(true, "", 0));
  EXPECT_FALSE(PlaceShown(true, "F35.lc", 0));
}

// The reader after the keys of `place`, in the sample issue.
struct Reached {
  std::vector<std::uint8_t> text;
  std::uint16_t scroll_line = 0;
  std::optional<Place> shown;
};

Reached Reach(const Place& place, std::uint32_t most_downs) {
  ReaderHarness harness;  // presses the intro's Enter itself
  harness.pc().SetDirectory(LUNACIECA_SAMPLE_ISSUE);
  const std::vector<std::string_view> keys = PlaceKeys(place, most_downs);
  // Starts at 1 because the first key is the intro's Enter, which the harness has already typed; a
  // second one would shift the keys after it.
  for (std::size_t k = 1; k < keys.size(); ++k) harness.script().Type(*ParseKeyName(keys[k]));
  harness.RunReader();
  // A page of 25 rows by 80 columns at two bytes a cell is 4,000 bytes. They are copied because
  // the harness and its PC end with this function.
  const std::uint8_t* text = harness.pc().View().colour_text;
  return Reached{std::vector<std::uint8_t>(text, text + 4000), ReaderState.ScrollLine,
                 PlaceShown(ReaderState.ArticleShown != 0,
                            ShownFileName != nullptr ? ShownFileName : "", ReaderState.ScrollLine)};
}

// Counts the line ends from the file itself, as a check on MostScrollingDowns that does not use
// it. A file that cannot be opened gives 0, which the caller's lower bound catches.
std::uint32_t LineEndsOf(const Place& place) {
  std::ifstream file(std::string(LUNACIECA_SAMPLE_ISSUE) + "/" + PlaceFileName(place),
                     std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  std::uint32_t line_ends = 0;
  for (const char c : bytes) line_ends += c == '\r';
  return line_ends;
}

TEST(PlaceTest, EveryArticleOfTheSampleIssueIsReachedAtItsFirstAndLastLines) {
  for (std::uint8_t category = 1; category <= kPlaceCategories; ++category) {
    for (std::uint8_t item = 1; item <= kPlaceItems[category - 1]; ++item) {
      const Place first{category, item, 1};
      const std::string name = PlaceText(first);
      const std::uint32_t line_ends = LineEndsOf(first);
      ASSERT_GT(line_ends, 40u) << name;
      const std::uint32_t most = MostScrollingDowns(LUNACIECA_SAMPLE_ISSUE, first);
      EXPECT_EQ(most, line_ends) << name;

      const Reached top = Reach(first, most);
      EXPECT_EQ(top.scroll_line, 0) << name;
      EXPECT_EQ(top.shown, first) << name;

      // Down stops once the end mark is on the page: the last line first
      // in the window is the one 19 lines before the last line end.
      const Place past{category, item, kLastPlaceLine};
      const Reached end = Reach(past, most);
      EXPECT_EQ(end.scroll_line, line_ends - 19) << name;
      const Place last{category, item, line_ends - 18};
      EXPECT_EQ(end.shown, last) << name;
      // Typing just the Downs the last line needs must give the same screen as typing too many.
      const Reached at_last = Reach(last, most);
      EXPECT_EQ(at_last.text, end.text) << name;
      EXPECT_EQ(at_last.shown, last) << name;

      const Place middle{category, item, 20};
      const Reached at_middle = Reach(middle, most);
      EXPECT_EQ(at_middle.scroll_line, 19) << name;
      EXPECT_EQ(at_middle.shown, middle) << name;
    }
  }
  // Without the bound every Down is typed, and those past the end do nothing.
  EXPECT_EQ(
      Reach({4, 1, kLastPlaceLine}, 0xFFFF'FFFF).text,
      Reach({4, 1, kLastPlaceLine}, MostScrollingDowns(LUNACIECA_SAMPLE_ISSUE, {4, 1, 1})).text);
}

}  // namespace
