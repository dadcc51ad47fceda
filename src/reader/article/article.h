// Article files, the article buffer, the reading window and scrolling.
//
// An article is a plain run of bytes: a CR (0x0D) ends a line together with
// the one byte after it, the end mark (0xF5) ends the text, and every other
// byte is a glyph.  The loaders read a whole file into ArticleBuffer; the
// renderer draws 20 lines of it from line ScrollLine into rows 3 to 22 of the
// text screen, finding line ScrollLine from the start of the line it drew
// from last by the line ends between the two.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t ArticleBufferSize = 50000;
inline constexpr std::uint8_t EndMark = 0xF5;
inline constexpr std::uint8_t LineEnd = 0x0D;

// Lines of the reading window, and how far a page key moves.
inline constexpr std::uint16_t PageLines = 20;
inline constexpr std::uint16_t PageStep = 8;

// The text of the open article: byte i is byte i of its file.
extern std::uint8_t ArticleBuffer[ArticleBufferSize];
// How many bytes the last load read into ArticleBuffer.  The text ends
// there at the latest: the renderer reads nothing beyond it, and reaching it
// counts as reaching the end mark.
extern std::uint16_t ArticleBytesRead;
// Where one line of the text begins, kept beside the buffer from one redraw
// to the next: line KeptLine begins at byte KeptLineStart, as counting line
// ends from byte 0 finds it.  ClearArticleBuffer puts it back to line 0 at
// byte 0, which holds for any text, so whatever fills the buffer afterwards
// (a read, the unscrambling) leaves it true; the buffer changes in no other
// way.  The redraw moves it to the line it draws from.
extern std::uint16_t KeptLine;
extern std::uint16_t KeptLineStart;

// File names as stored: seven bytes, the last of them 0.
inline constexpr int FileNameSize = 7;
// The name OpenArticle built last ("F", category digit, item digit, ".lc").
extern char ArticleFileName[FileNameSize];
// The hidden article's file, stored scrambled.
extern const char SecretFileName[FileNameSize];
// The name of the file the text in the buffer was read from last, one of
// the two above; null before the first load.  Only those who look at the
// reader from outside read it: the place it shows is this file's.
extern const char* ShownFileName;

// Zeros the whole buffer; the text is then empty, and the kept line start
// is line 0's.
void ClearArticleBuffer();
// Loads the article of CurrentCategory and CurrentItem and shows its first
// page in a freshly painted screen.
void OpenArticle();
// Loads and unscrambles the hidden article and shows its first page.
void OpenSecretArticle();
// Redraws the reading window from line ScrollLine; sets EndShown when the
// page reaches the end of the text.
void RenderArticle();
void LineDown();
void PageDown();
void LineUp();
void PageUp();

// Applies one of the scroll keys (Down, PgDn, Up, PgUp; by scan code) of the
// main screen under its guard: only on a shown article, never past the page
// that reached the end of the text, never above line 0.  Any other scan code
// does nothing.
void ScrollByKey(std::uint8_t scan);
