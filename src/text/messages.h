// Messages in the user's language.  The English text is the key (gettext's
// msgid); po/it.po holds the Italian.  Two ways in, because loading a
// locale maps in its tables (about 370 kB), which the reader's screen must
// not pay for:
//  - Translated(): through gettext, for what is printed (help, errors, and
//    notices before the screen is taken or after it is given back); the
//    first call loads the locale;
//  - OnScreen(): for the few texts a front end shows while the reader runs
//    (notices, titles), from a table the build makes of the same po/it.po,
//    in the language the locale's name says, loading nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace text {

// How the folder of the compiled catalogues (holding it/LC_MESSAGES/...)
// is found.  Only noted: `find` runs at the first Translated(), and an
// empty answer leaves gettext's own folder.
void SetMessageFolderFinder(std::string (*find)());

// `english` in the language of the user's locale (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, as gettext takes them); `english` itself where there
// is no translation.
const char* Translated(const char* english);

// `english` for a screen shown while the reader runs, from the build's
// table: the same translation as Translated() gives, without loading the
// locale.  The arguments are the environment's values (null when unset).
const char* OnScreen(const char* english);
// OnScreen(english) where `translate` (a terminal that takes UTF-8, as the
// translations may need), else `english` itself.
inline const char* OnScreenOr(bool translate, const char* english) {
  return translate ? OnScreen(english) : english;
}
const char* OnScreenIn(const char* english, const char* language, const char* lc_all,
                       const char* lc_messages, const char* lang);

// The language a locale's environment asks for, as gettext reads it: none
// ("") without a locale and for the C and POSIX locales, else LANGUAGE's
// first entry or the language of the first of LC_ALL, LC_MESSAGES and
// LANG that is set ("it" for it_IT.UTF-8, "C" for C.UTF-8).
std::string LanguageOf(const char* language, const char* lc_all, const char* lc_messages,
                       const char* lang);

// `pattern` with each "%s" replaced by the next of `values` ("%%" is one
// '%'), the form every message with a name or number in it is written in,
// so that a translation can put them where its language needs them.
std::string Filled(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace text

// The marks xgettext looks for: _() translates, N_() only marks a text
// that is translated later, where it is used.
#define _(english) ::text::Translated(english)
#define N_(english) english
