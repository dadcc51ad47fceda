/*
 * Turns locale and terminal facts into the settings the screen is written with. The codeset is
 * read from the locale's name where possible, and a loader callback runs only when a name is set
 * but gives none. The two-argument style function reads the codeset and COLORTERM; the other
 * starts from its result, then applies the user's choice and the terminal's facts.
 */
#include "machine/terminal/output_style.h"

#include <cstring>
#include <string_view>

#include "text/ascii_case.h"

OutputStyle ChooseOutputStyle(const char* codeset, const char* colorterm) {
  OutputStyle style;
  // The null test comes first, so an unset value matches no name.
  const auto is = [](const char* value, const char* name) {
    return value != nullptr && SameIgnoringCase(value, name);
  };
  style.utf8 = is(codeset, "UTF-8") || is(codeset, "UTF8");
  style.truecolour = is(colorterm, "truecolor") || is(colorterm, "24bit");
  return style;
}

namespace {

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty, which
// names the locale of the character type; null when none is.
const char* LocaleName(const char* lc_all, const char* lc_ctype, const char* lang) {
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

std::string CodesetOfLocaleName(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = LocaleName(lc_all, lc_ctype, lang);
  if (name == nullptr) return {};
  const std::string_view text(name);
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return {};
  // In "it_IT.UTF-8@euro" the dot is at 5 and the '@' at 11, so 5 characters are taken: "UTF-8".
  // Without an '@', npos makes the count huge and substr stops at the end.
  const std::string_view codeset = text.substr(dot + 1, text.find('@', dot) - dot - 1);
  return std::string(codeset);
}

std::string LocaleCodeset(const char* lc_all, const char* lc_ctype, const char* lang,
                          const char* (*load)()) {
  std::string codeset = CodesetOfLocaleName(lc_all, lc_ctype, lang);
  if (!codeset.empty()) return codeset;
  // An empty codeset may mean no name or a name without one, so the name is looked up again to
  // tell them apart.
  const char* name = LocaleName(lc_all, lc_ctype, lang);
  if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
    return "ANSI_X3.4-1968";
  }
  const char* loaded = load();
  // A std::string must not be built from null, so a failed load becomes an empty string.
  return loaded != nullptr ? loaded : "";
}

OutputStyle ChooseOutputStyle(const TerminalDescription& terminal, ColourChoice choice) {
  OutputStyle style = ChooseOutputStyle(terminal.codeset, terminal.colorterm);
  switch (choice) {
    case ColourChoice::k16:
      style.truecolour = false;
      break;
    case ColourChoice::k256:
      style.truecolour = false;
      style.xterm256 = true;
      break;
    case ColourChoice::k24Bit:
      style.truecolour = true;
      break;
    case ColourChoice::kAsTerminalSays:
      // Here truecolour still holds what COLORTERM said, and it wins over the 256 colours.
      style.xterm256 = !style.truecolour && terminal.facts.colours256;
      break;
  }
  if (style.truecolour) style.xterm256 = false;
  style.bright_means_bold = terminal.facts.bright_means_bold;
  style.erase_fills_background = terminal.facts.erase_fills_background;
  return style;
}
