/*
 * Relates Unicode characters to code page 437 and finds plain substitutes for those the page
 * lacks. Cp437Of is the base: HasForm and Transliteration both ask it first, so a character with a
 * byte of its own gets no substitute. Transliteration then tries the two dense Latin tables by
 * index and the sparse one by binary search, while Composed reads the Latin-1 tables the other
 * way, from letter and mark to character. The tables are constant; Cp437Of builds its own on the
 * first call that gets past ASCII.
 */
#include "tool/transliteration.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "text/cp437.h"
#include "text/messages.h"
#include "tool/text_messages.h"

namespace issue {
namespace {

// Letters of the Latin-1 range and the mark each carries, from U+00C0: the
// plain forms for those code page 437 lacks, and the letters a combining
// mark may join into.  Marks: g grave, a acute, c circumflex, t tilde,
// d diaeresis, r ring, e cedilla, - none.
constexpr const char* kLatin1Plain[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "/", "o", "u", "u", "u", "u", "y", "th", "y"};
// Runs in step with kLatin1Plain, one mark for each of its 64 places: place 9 holds 'a' here and
// "E" there, which makes U+00C9. An entry added to or dropped from one alone would shift all the
// letters behind it.
constexpr std::string_view kLatin1Marks =
    "gactdr-egacdgacd-tgactd--gacda--"
    "gactdr-egacdgacd-tgactd--gacda-d";

// The plain letters of U+0100 to U+017F.
constexpr const char* kLatinExtendedPlain[128] = {
    "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c",  "C", "c", "C", "c", "D", "d",  //
    "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e",  "E", "e", "G", "g", "G", "g",  //
    "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i",  "I", "i", "I", "i", "I", "i",  //
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L",  "l", "L", "l", "L", "l", "L",  //
    "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o",  //
    "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r",  "S", "s", "S", "s", "S", "s",  //
    "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u",  "U", "u", "U", "u", "U", "u",  //
    "U", "u", "U",  "u",  "W", "w", "Y", "y", "Y", "Z",  "z", "Z", "z", "Z", "z", "s"};

// Everything else that has a near plain form, in the order of the code points.
struct Plain {
  char32_t code_point;
  // An empty text drops the character, which is not the same as the null Transliteration returns
  // when it has no substitute to give.
  const char* text;
};
// Transliteration finds its entry by binary search, so a new row must go in at its place in
// ascending order; one out of order could hide itself and its neighbours.
constexpr Plain kPlainForms[] = {
    {0x00A6, "|"},    {0x00A8, "\""}, {0x00A9, "(c)"}, {0x00AD, ""},     {0x00AE, "(R)"},
    {0x00AF, "-"},    {0x00B3, "3"},  {0x00B4, "'"},   {0x00B8, ","},    {0x00B9, "1"},
    {0x00BE, "3/4"},  {0x02B9, "'"},  {0x02BA, "\""},  {0x02BB, "'"},    {0x02BC, "'"},
    {0x02C6, "^"},    {0x02C8, "'"},  {0x02CB, "`"},   {0x02DC, "~"},    {0x2000, " "},
    {0x2001, " "},    {0x2002, " "},  {0x2003, " "},   {0x2004, " "},    {0x2005, " "},
    {0x2006, " "},    {0x2007, " "},  {0x2008, " "},   {0x2009, " "},    {0x200A, " "},
    {0x200B, ""},     {0x200C, ""},   {0x200D, ""},    {0x200E, ""},     {0x200F, ""},
    {0x2010, "-"},    {0x2011, "-"},  {0x2012, "-"},   {0x2013, "-"},    {0x2014, "-"},
    {0x2015, "-"},    {0x2016, "||"}, {0x2017, "_"},   {0x2018, "'"},    {0x2019, "'"},
    {0x201A, "'"},    {0x201B, "'"},  {0x201C, "\""},  {0x201D, "\""},   {0x201E, "\""},
    {0x201F, "\""},   {0x2020, "+"},  {0x2021, "+"},   {0x2024, "."},    {0x2025, ".."},
    {0x2026, "..."},  {0x2027, "-"},  {0x202F, " "},   {0x2030, "o/oo"}, {0x2032, "'"},
    {0x2033, "\""},   {0x2035, "`"},  {0x2039, "<"},   {0x203A, ">"},    {0x2043, "-"},
    {0x2044, "/"},    {0x205F, " "},  {0x2060, ""},    {0x20AC, "EUR"},  {0x2116, "No"},
    {0x2122, "(TM)"}, {0x2212, "-"},  {0x2215, "/"},   {0x2217, "*"},    {0x2223, "|"},
    {0x2236, ":"},    {0x223C, "~"},  {0x2605, "*"},   {0x2606, "*"},    {0xFB00, "ff"},
    {0xFB01, "fi"},   {0xFB02, "fl"}, {0xFB03, "ffi"}, {0xFB04, "ffl"},  {0xFEFF, ""},
};

}  // namespace

// UnicodeToCp437 with a sorted table of the characters beyond ASCII, since
// a build asks for every character of every source.
int Cp437Of(char32_t code_point) {
  // The same bound as in Table below: what is answered here is left out there, so the two must
  // change together.
  if (code_point < 0x7F) return UnicodeToCp437(code_point);
  struct Entry {
    char32_t code_point;
    int byte;
  };
  struct Table {
    Entry entries[256] = {};
    int size = 0;
    Table() {
      for (int byte = 1; byte < 256; ++byte) {
        // Byte 0 is never entered, and characters below 0x7F are answered before the search, so
        // the 256 places cannot run out.
        if (Cp437ToUnicode(static_cast<std::uint8_t>(byte)) < 0x7F) continue;
        entries[size++] = {Cp437ToUnicode(static_cast<std::uint8_t>(byte)), byte};
      }
      // Stable, so that if two bytes show the same character the lower byte stays in front, and
      // lower_bound finds that one.
      std::stable_sort(entries, entries + size,
                       [](const Entry& a, const Entry& b) { return a.code_point < b.code_point; });
    }
  };
  // Built once, on the first call that gets here, and shared by the later ones; the language makes
  // that first construction safe between threads.
  static const Table table;
  const Entry* end = table.entries + table.size;
  const Entry* found = std::lower_bound(
      table.entries, end, code_point,
      [](const Entry& entry, char32_t wanted) { return entry.code_point < wanted; });
  // lower_bound stops at the first entry not below the wanted one, which may be the next larger
  // character, so equality has to be checked.
  return found != end && found->code_point == code_point ? found->byte : -1;
}

bool HasForm(char32_t code_point) {
  const int byte = Cp437Of(code_point);
  return byte >= 0 && byte != kCr && byte != EndMark;
}

int MisreadByte(char32_t code_point) {
  // The continuation bytes of UTF-8, which Latin-1 reads as the code points of the same number.
  // U+00E9 is C3 A9 in UTF-8; misread, its second half is U+00A9, and this gives back 0xA9.
  if (code_point >= 0x80 && code_point <= 0xBF) return static_cast<int>(code_point);
  // What the Windows code page shows for the bytes 0x80 to 0x9F, where it differs from Latin-1; 0
  // fills the places of bytes it leaves undefined. From 0xA0 up the two agree, so the test above
  // covers both.
  static constexpr char32_t kWindows[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) {
    // The place in the table is the distance from 0x80: U+2122 stands at 25 and gives 0x99.
    if (kWindows[i] == code_point) return 0x80 + i;
  }
  return -1;
}

char32_t Composed(char letter, char32_t mark) {
  // The letter that stands for the mark in kLatin1Marks. Marks without one there end the search at
  // once with 0.
  char code;
  switch (mark) {
    case 0x0300:
      code = 'g';
      break;
    case 0x0301:
      code = 'a';
      break;
    case 0x0302:
      code = 'c';
      break;
    case 0x0303:
      code = 't';
      break;
    case 0x0308:
      code = 'd';
      break;
    case 0x030A:
      code = 'r';
      break;
    case 0x0327:
      code = 'e';
      break;
    default:
      return 0;
  }
  for (int i = 0; i < 64; ++i) {
    // Both tables must agree at the same place. For 'e' with U+0301 the code is 'a', place 41
    // matches, and 0xC0 + 41 is U+00E9. The length test keeps two-letter forms such as "ae" from
    // passing as their first letter.
    if (kLatin1Marks[static_cast<std::size_t>(i)] == code && kLatin1Plain[i][0] == letter &&
        kLatin1Plain[i][1] == '\0') {
      return static_cast<char32_t>(0xC0 + i);
    }
  }
  return 0;
}

const char* HintFor(char32_t code_point) {
  switch (code_point) {
    case 0x2018:
    case 0x2019:
    case 0x00B4:
      return N_("write ' instead");
    case 0x201C:
    case 0x201D:
      return N_("write \" instead");
    case 0x2013:
    case 0x2014:
      return N_("write - instead");
    case 0x2026:
      return N_("write ... instead");
    case 0x20AC:
      return N_("write EUR or L. instead");
    case 0x00C0:
      return N_("write A' instead");
    case 0x00C8:
      return N_("write E' or \u00C9 instead");
    case 0x00CC:
      return N_("write I' instead");
    case 0x00D2:
      return N_("write O' instead");
    case 0x00D9:
      return N_("write U' instead");
    case 0xFEFF:
      return N_("a byte order mark is allowed only at the very start");
  }
  // Checked after the switch, since the range is too long for cases. Transliteration drops such a
  // mark silently, so this hint is what tells a writer about it.
  if (code_point >= 0x0300 && code_point <= 0x036F) {
    return N_("a combining accent: write the accented letter as one character");
  }
  return nullptr;
}

const char* Transliteration(char32_t code_point) {
  // Null here means that the character needs no substitute; the null at the end means that none is
  // known.
  if (Cp437Of(code_point) >= 0) return nullptr;
  // The table covers the whole range, so the difference is the index: U+00C0 takes place 0, "A".
  if (code_point >= 0xC0 && code_point <= 0xFF) return kLatin1Plain[code_point - 0xC0];
  if (code_point >= 0x100 && code_point <= 0x17F) return kLatinExtendedPlain[code_point - 0x100];
  if (code_point >= 0x0300 && code_point <= 0x036F) return "";  // a combining mark alone
  if (code_point >= 0xFF01 && code_point <= 0xFF5E) {
    // Full-width forms of the ASCII characters.
    struct Ascii {
      // Each character has a terminating zero of its own, so a pointer to a row is a complete
      // one-letter string.
      char text[128][2] = {};
      constexpr Ascii() {
        for (int i = 0; i < 128; ++i) text[i][0] = static_cast<char>(i);
      }
    };
    // Static, because the caller keeps a pointer into it after the return.
    static constexpr Ascii kAscii;
    // U+FF01 is the full-width form of 0x21 and the rest follow in ASCII order: U+FF21 is 0x20
    // further on and gives 0x41, "A".
    return kAscii.text[code_point - 0xFF01 + 0x21];
  }
  const auto found = std::lower_bound(
      std::begin(kPlainForms), std::end(kPlainForms), code_point,
      [](const Plain& plain, char32_t wanted) { return plain.code_point < wanted; });
  if (found != std::end(kPlainForms) && found->code_point == code_point) return found->text;
  return nullptr;
}

}  // namespace issue
