// Characters of a source against code page 437: the byte a character has
// there, the nearest plain form of one it lacks, the halves of a letter
// encoded twice, a letter joined with its combining mark, and advice for
// the characters editors put into texts most often.  Transliteration
// itself is declared in issue_text.h.
#pragma once

#include "tool/issue_text.h"

namespace issue {

// The code page 437 byte of a character, or -1 when it has none.
int Cp437Of(char32_t code_point);

// Whether a character can stand in an article as itself: it has a byte,
// and that byte is neither a line end's CR nor the end mark.
bool HasForm(char32_t code_point);

// The byte a character stood for when UTF-8 was read as Latin-1 or as the
// Windows code page, or -1: the second half of a doubly encoded letter.
int MisreadByte(char32_t code_point);

// A letter with the combining mark `mark` over it, in the Latin-1 range, or 0.
char32_t Composed(char letter, char32_t mark);

// What to write instead of a character that code page 437 lacks, for the
// characters that editors put into texts most often; null for the others.
// In English, marked for translation: the message that gives it
// translates it.
const char* HintFor(char32_t code_point);

}  // namespace issue
