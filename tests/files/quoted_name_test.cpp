// Names in messages: shown as they are, or in the shell's quoting where a
// terminal would act on their bytes, as GNU ls quotes them.
#include "files/quoted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuotedNameTest, QuotesAndEscapesAsTheGnuToolsDo) {
  const struct {
    std::string name;
    const char* quoted;  // as `ls` quotes it in "cannot access ..."
    const char* shown;   // without quotes where nothing needs escaping
  } kCases[] = {
      {"plain", "'plain'", "plain"},
      {"a b", "'a b'", "a b"},
      {"", "''", ""},
      {"it's", "\"it's\"", "it's"},
      {"it's $x", "'it'\\''s $x'", "it's $x"},
      {"café", "'café'", "café"},
      // An escape sequence, at the start, the end and between.
      {"a\x1b[31mred", "'a'$'\\033''[31mred'", "'a'$'\\033''[31mred'"},
      {"\x1b"
       "a",
       "''$'\\033''a'", "''$'\\033''a'"},
      {"a\x1b", "'a'$'\\033'", "'a'$'\\033'"},
      {"a\x1b\x01"
       "b",
       "'a'$'\\033\\001''b'", "'a'$'\\033\\001''b'"},
      {"t\tb", "'t'$'\\t''b'", "'t'$'\\t''b'"},
      {"n\nl", "'n'$'\\n''l'", "'n'$'\\n''l'"},
      {"\x7f", "''$'\\177'", "''$'\\177'"},
      // C1 controls (CSI, U+009B), bytes that are not UTF-8.
      {"\xc2\x9b", "''$'\\302\\233'", "''$'\\302\\233'"},
      {"x\xffy", "'x'$'\\377''y'", "'x'$'\\377''y'"},
      {"\xc3", "''$'\\303'", "''$'\\303'"},
      // Bidirectional overrides, embeddings, isolates and marks.
      {"b\u202ec", "'b'$'\\342\\200\\256''c'", "'b'$'\\342\\200\\256''c'"},
      {"\u2066x\u2069", "''$'\\342\\201\\246''x'$'\\342\\201\\251'",
       "''$'\\342\\201\\246''x'$'\\342\\201\\251'"},
      {"\u200f", "''$'\\342\\200\\217'", "''$'\\342\\200\\217'"},
      // A single quote among escaped bytes closes and reopens the quote.
      {"'\x1b", "''\\'''$'\\033'", "''\\'''$'\\033'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files::QuotedName(c.name), c.quoted);
    EXPECT_EQ(files::ShownName(c.name), c.shown);
    EXPECT_EQ(files::NeedsEscaping(c.name), std::string(c.shown) != c.name);
  }
}

}  // namespace
