/*
 * Converts a place between the text a user writes, the Place value and the key presses that lead
 * to it. ParsePlace checks the text and builds a Place, which PlaceText writes back in its
 * shortest form and PlaceKeys turns into key names. MostScrollingDowns reads the article's file to
 * give a limit that suits the `most_downs` of PlaceKeys and PlaceKeyScript. PlaceShown goes the
 * other way, from what the reader displays to a Place. No state is kept between calls.
 */
#include "machine/pc/place.h"

#include <cstdio>
#include <initializer_list>
#include <system_error>

#include "files/quoted_name.h"
#include "text/ascii_case.h"
#include "text/messages.h"

namespace {

// What a place looks like, for the messages.
constexpr const char* kPlaceForm =
    N_("a place is F, a category 1 to 5, one of its titles and :LINE if wanted, such as F32:120");

// Takes the place of a null `translate`, so that the code after that check can call it
// unconditionally.
const char* AsIs(const char* english) { return english; }

// `pattern` with each "%s" replaced by the next of `values`.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string filled;
  auto value = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A "%s" left when the values run out is copied as it stands. Inserted values are not scanned
    // again, so a "%s" within the user's quoted text stays literal.
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' &&
        value != values.end()) {
      filled += *value++;
      ++i;
    } else {
      filled += pattern[i];
    }
  }
  return filled;
}

// The bytes of an article the reader loads at most.
constexpr std::size_t kLoadedBytes = 50'000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "F32": built by appending, which g++ 12's optimiser does not mistake for
// overlapping copies.
std::string ArticleName(int category, int item) {
  std::string name = "F";
  // One digit each, so both numbers must be 0 to 9.
  name += static_cast<char>('0' + category);
  name += static_cast<char>('0' + item);
  return name;
}

std::string TitlesOf(int category, const char* (*translate)(const char*)) {
  // The category must already be known to lie in 1 to kPlaceCategories. Category 3 gives "F31 or
  // F32", category 1 "F11, F12, F13 or F14".
  const int items = kPlaceItems[category - 1];
  std::string titles;
  for (int item = 1; item <= items; ++item) {
    // TRANSLATORS: between the last two titles of a list, as in "F31 or F32".
    if (!titles.empty()) titles += item == items ? translate(N_(" or ")) : ", ";
    titles += ArticleName(category, item);
  }
  return titles;
}

}  // namespace

std::optional<Place> ParsePlace(std::string_view text, std::string& error,
                                const char* (*translate)(const char*)) {
  if (translate == nullptr) translate = AsIs;
  const std::string quoted = files::QuotedName(text);
  const auto refuse = [&](const std::string& why) {
    error = Fill(translate(N_("no place %s: %s")), {quoted, why});
    return std::nullopt;
  };
  const std::string form = translate(kPlaceForm);
  const std::size_t colon = text.find(':');
  // Without a colon the count is npos, and substr takes the whole text.
  const std::string_view article = text.substr(0, colon);
  if (article.size() != 3 || AsciiUpper(article[0]) != 'F' || !IsDigit(article[1]) ||
      !IsDigit(article[2])) {
    return refuse(form);
  }
  const int category = article[1] - '0';
  const int item = article[2] - '0';
  // Tested before the range checks, which would otherwise answer F99 or F61 with the general
  // message.
  if (category == 6 || (category == 9 && item == 9)) {
    return refuse(
        Fill(translate(
                 N_("the hidden article has no place, it opens only by its code and its game; %s")),
             {form}));
  }
  // Must come before kPlaceItems is indexed by the category.
  if (category < 1 || category > kPlaceCategories) return refuse(form);
  if (item < 1 || item > kPlaceItems[category - 1]) {
    return refuse(Fill(translate(N_("category %s has the titles %s")),
                       {std::to_string(category), TitlesOf(category, translate)}));
  }
  Place place{static_cast<std::uint8_t>(category), static_cast<std::uint8_t>(item), 1};
  if (colon == std::string_view::npos) return place;
  const std::string_view digits = text.substr(colon + 1);
  // Without this test an empty number would pass the loop as 0 and get the message meant for ":0".
  if (digits.empty())
    return refuse(translate(N_("the line after ':' is missing; lines count from 1")));
  std::uint32_t line = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return refuse(translate(N_("the line is not a number; lines count from 1")));
    line = line * 10 + static_cast<std::uint32_t>(c - '0');
    // Holding the value at 65,537 keeps the next step within 32 bits, while the loop goes on to
    // reject a later character that is no digit. "70000" becomes 65,537 here and 65,536 below.
    if (line > kLastPlaceLine) line = kLastPlaceLine + 1;
  }
  if (line == 0) return refuse(translate(N_("lines count from 1")));
  place.line = line > kLastPlaceLine ? kLastPlaceLine : line;
  return place;
}

std::string PlaceText(const Place& place) {
  std::string text = ArticleName(place.category, place.item);
  if (place.line != 1) {
    text += ':';
    text += std::to_string(place.line);
  }
  return text;
}

std::string PlaceFileName(const Place& place) {
  std::string name = ArticleName(place.category, place.item);
  name += ".lc";
  return name;
}

std::vector<std::string_view> PlaceKeys(const Place& place, std::uint32_t most_downs) {
  std::vector<std::string_view> keys;
  keys.emplace_back("Enter");  // the end of the intro
  // Counts one press fewer than the number, as the menus start on the first entry. F32:120 gives
  // Enter, Right twice, Enter, Down, Enter, then up to 119 Downs.
  for (int c = 1; c < place.category; ++c) keys.emplace_back("Right");
  keys.emplace_back("Enter");
  for (int i = 1; i < place.item; ++i) keys.emplace_back("Down");
  keys.emplace_back("Enter");
  // The line must be at least 1, since the unsigned subtraction would wrap at 0.
  const std::uint32_t downs = place.line - 1 < most_downs ? place.line - 1 : most_downs;
  keys.insert(keys.end(), downs, "Down");
  return keys;
}

std::string PlaceKeyScript(const Place& place, std::uint32_t most_downs) {
  std::string script;
  for (const std::string_view key : PlaceKeys(place, most_downs)) {
    if (!script.empty()) script += ' ';
    script += key;
  }
  return script;
}

std::uint32_t MostScrollingDowns(const std::filesystem::path& folder, const Place& place) {
  const std::string wanted = PlaceFileName(place);
  std::error_code error;
  std::filesystem::path found;
  // With the error code a folder that cannot be listed ends the loop instead of throwing, and the
  // result is 0.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (SameIgnoringCase(entry->path().filename().string(), wanted)) {
      found = entry->path();
      break;
    }
  }
  if (found.empty()) return 0;
  std::FILE* file = std::fopen(found.c_str(), "rb");
  if (file == nullptr) return 0;
  std::uint32_t line_ends = 0;
  std::size_t read = 0;
  // The limit is tested before each read, and `c` is an int so that a byte FFh differs from EOF.
  for (int c = 0; read < kLoadedBytes && (c = std::fgetc(file)) != EOF; ++read) {
    if (c == 0x0D) ++line_ends;
  }
  std::fclose(file);
  return line_ends;
}

std::optional<Place> PlaceShown(bool article_shown, std::string_view file_name,
                                std::uint16_t scroll_line) {
  if (!article_shown || file_name.size() < 3 || AsciiUpper(file_name[0]) != 'F') {
    return std::nullopt;
  }
  // Characters that are no digits need no test of their own: they give numbers outside the ranges
  // checked next.
  const int category = file_name[1] - '0';
  const int item = file_name[2] - '0';
  if (category < 1 || category > kPlaceCategories || item < 1 || item > kPlaceItems[category - 1]) {
    return std::nullopt;
  }
  return Place{static_cast<std::uint8_t>(category), static_cast<std::uint8_t>(item),
               static_cast<std::uint32_t>(scroll_line) + 1};
}
