// The web page's entry: the reader on the virtual PC in the page.  The page
// passes the font files, best first, as the arguments, and before them
// --read=PLACE when its address names a place.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "article/article.h"
#include "data/reader_state.h"
#include "machine/pc/key_names.h"
#include "machine/pc/place.h"
#include "machine/web/web_front_end.h"
#include "menu/pulldown.h"
#include "shell/main_loop.h"

extern "C" void lc_page_no_place(const char* message);

namespace {

constexpr std::string_view kReadOption = "--read=";

// The title of a place's article, as its list in the menus shows it.
std::string TitleOf(const Place& place) {
  std::string_view list = ItemLists[place.category - 1];
  for (int item = 1; item < place.item; ++item) list.remove_prefix(list.find('\r') + 1);
  return std::string(list.substr(0, list.find('\r')));
}

void ShownPlace(std::string& place, std::string& title) {
  const std::optional<Place> shown =
      PlaceShown(ReaderState.ArticleShown != 0, ShownFileName != nullptr ? ShownFileName : "",
                 ReaderState.ScrollLine);
  place = shown ? PlaceText(*shown) : "";
  title = shown ? TitleOf(*shown) : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> fonts;
  WebPlaces places;
  places.shown = ShownPlace;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.rfind(kReadOption, 0) != 0) {
      fonts.emplace_back(argument);
      continue;
    }
    std::string error;
    std::vector<std::string_view> keys{"Enter"};  // the title screen at least
    if (const std::optional<Place> place = ParsePlace(argument.substr(kReadOption.size()), error)) {
      keys = PlaceKeys(*place, MostScrollingDowns(kWebIssueFolder, *place));
    } else {
      lc_page_no_place(error.c_str());
    }
    for (const std::string_view key : keys) places.first_keys.push_back(*ParseKeyName(key));
  }
  return RunInBrowser(MainLoop, fonts, places);
}
