// Places in the issue: an article the menus open, and the line of it that
// is first in the reading window.
//
//   F32       the article of category 3, item 2, from its first line
//   F32:120   the same article with its line 120 (counted from 1) first
//
// Letters in any case (f32:120).  A place is reached by the keys a person
// presses after the intro, never by setting the reader's state: Enter (the
// intro's end), Right to the category, Enter, Down to the item, Enter, and
// Down until the line is first, so the reader's scroll guards decide where
// a line past the end lands.  The hidden article has no place.
//
// Every front end uses these: the command line's --read and --keys-for, the
// picture, the window, the web page's address, the issue tool's listing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Place {
  std::uint8_t category = 1;  // 1..5
  std::uint8_t item = 1;      // 1..the category's titles
  std::uint32_t line = 1;     // from 1; at most kLastPlaceLine

  friend bool operator==(const Place&, const Place&) = default;
};

// Categories that have places, and the titles of each.
inline constexpr int kPlaceCategories = 5;
inline constexpr std::uint8_t kPlaceItems[kPlaceCategories] = {4, 4, 2, 4, 4};

// Lines beyond this are taken as this one: the first line shown is counted
// in 16 bits, so no larger line can ever be first.
inline constexpr std::uint32_t kLastPlaceLine = 65'536;

// The place written in `text`, or nothing with `error` set to one line that
// names the text and says what a place is, in English, or as `translate`
// gives each of its texts (the user's language, text/messages.h).
std::optional<Place> ParsePlace(std::string_view text, std::string& error,
                                const char* (*translate)(const char*) = nullptr);

// The place as it is written: "F32" from the first line, else "F32:120".
std::string PlaceText(const Place& place);

// The article file of a place as the reader names it ("F32.lc").
std::string PlaceFileName(const Place& place);

// The names of the keys that reach `place`, as key scripts name them,
// beginning with the Enter that ends the intro.  At most `most_downs` Down
// keys scroll the article: more would do nothing (see MostScrollingDowns).
std::vector<std::string_view> PlaceKeys(const Place& place, std::uint32_t most_downs);

// The same keys as one key script, names separated by spaces.
std::string PlaceKeyScript(const Place& place, std::uint32_t most_downs);

// An upper bound on the Down keys that can move the article of `place` in
// the issue's `folder` (its file found in any case): every line the window
// can pass over ends with a carriage return among the bytes the reader
// loads.  0 for a file that is missing or cannot be read.
std::uint32_t MostScrollingDowns(const std::filesystem::path& folder, const Place& place);

// The place that the reader shows: `article_shown` as the reader's state
// has it, the name of the file the shown article was read from and the
// number of lines passed over above the window.  Nothing when no article
// is shown or the article is the hidden one.
std::optional<Place> PlaceShown(bool article_shown, std::string_view file_name,
                                std::uint16_t scroll_line);
