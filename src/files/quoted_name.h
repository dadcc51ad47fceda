// File names and other words from outside as messages show them.
//
// A name may hold bytes that a terminal acts on instead of showing: an
// escape sequence turns the rest of the line red, a right-to-left override
// shows what follows backwards.  Such a name is shown in the quoting of the
// shell, as `ls` and the GNU tools quote names in their messages: each run of
// those bytes as $'...' with C escapes (\t, \n, \033 ...) between the
// single-quoted plain parts, so that the name can be read and pasted back:
//
//   a<ESC>[31mred   'a'$'\033''[31mred'
//   b<U+202E>c      'b'$'\342\200\256''c'
//
// Escaped are the control characters (C0, DEL and C1), the bidirectional
// formatting characters (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069) and bytes that are not UTF-8.  Other characters are shown as they
// are.
#pragma once

#include <string>
#include <string_view>

namespace files {

// Whether `name` holds any byte that must be escaped (see above).
bool NeedsEscaping(std::string_view name);

// `name` in quotes: 'name', or "name" when it holds a single quote, and in
// the escaped form above when it needs escaping.
std::string QuotedName(std::string_view name);

// `name` as it is when it needs no escaping, else QuotedName(name): for
// messages that show names without quotes, such as `DIR: no such folder`.
std::string ShownName(std::string_view name);

}  // namespace files
