#include "text/messages.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace text {
namespace {

constexpr const char kDomain[] = "lunacieca";

struct ScreenText {
  const char* english;
  const char* translated;
};

// The build's table of the texts shown while the reader runs (from
// po/it.po's entries marked "shown while the reader runs").
constexpr ScreenText kItalianScreenTexts[] = {
#include "text/screen_texts_it.inc"
};

struct Catalogue {
  std::string (*find_folder)() = nullptr;
  bool loaded = false;
};

Catalogue& TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

// The language part of a locale name or of LANGUAGE's first entry: "it"
// of "it_IT.UTF-8@euro" and of "it:en".
std::string LanguagePart(std::string_view name) {
  return std::string(name.substr(0, name.find_first_of("_.@:")));
}

}  // namespace

void SetMessageFolderFinder(std::string (*find)()) { TheCatalogue().find_folder = find; }

const char* Translated(const char* english) {
  Catalogue& catalogue = TheCatalogue();
  if (!catalogue.loaded) {
    catalogue.loaded = true;
    // The whole locale, not only its messages: gettext gives the text in
    // the character set of LC_CTYPE.
    std::setlocale(LC_ALL, "");
    const std::string folder =
        catalogue.find_folder != nullptr ? catalogue.find_folder() : std::string();
    if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
    textdomain(kDomain);
  }
  return gettext(english);
}

std::string LanguageOf(const char* language, const char* lc_all, const char* lc_messages,
                       const char* lang) {
  const char* name = nullptr;
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (Set(value)) {
      name = value;
      break;
    }
  }
  // gettext takes no translation for the C locale itself, whatever
  // LANGUAGE says (C.UTF-8 is another locale, and LANGUAGE holds there).
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
    return {};
  }
  if (Set(language)) return LanguagePart(language);
  return LanguagePart(name);
}

const char* OnScreenIn(const char* english, const char* language, const char* lc_all,
                       const char* lc_messages, const char* lang) {
  if (LanguageOf(language, lc_all, lc_messages, lang) != "it") return english;
  for (const ScreenText& entry : kItalianScreenTexts) {
    if (std::strcmp(entry.english, english) == 0) return entry.translated;
  }
  return english;
}

const char* OnScreen(const char* english) {
  return OnScreenIn(english, std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                    std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace text
