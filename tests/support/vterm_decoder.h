// A terminal emulator for tests: bytes a front end wrote go in, the cells a
// real terminal would show come out.  Built on libvterm.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

struct DecodedCell {
  char32_t character = 0;  // 0 for a cell nothing was written to
  bool foreground_default = true;
  bool background_default = true;
  bool foreground_indexed = false;
  bool background_indexed = false;
  std::uint8_t foreground_index = 0;  // when indexed
  std::uint8_t background_index = 0;
  std::uint32_t foreground_rgb = 0;  // 0xRRGGBB, when not indexed
  std::uint32_t background_rgb = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  int width = 1;
};

// Keys whose bytes depend on the modes the program has set.
enum class TerminalKey { kUp, kDown, kPageUp, kPageDown };

class VtermDecoder {
 public:
  // A terminal of `columns` x `rows`; `utf8` false reads bytes as they come;
  // `alternate_screen` false is a terminal without one, as the Linux console
  // (the cursor is still saved and restored).
  VtermDecoder(int columns, int rows, bool utf8 = true, bool alternate_screen = true);
  ~VtermDecoder();
  VtermDecoder(const VtermDecoder&) = delete;
  VtermDecoder& operator=(const VtermDecoder&) = delete;

  // From now on erasing fills cells with the terminal's own default colours,
  // a white background, and not with the current background, as GNU screen
  // does by default: an erase after a black SGR still shows white.
  void FillErasesWithDefault();

  void Feed(std::string_view bytes);
  DecodedCell CellAt(int row, int column) const;
  // The characters of one row as UTF-8, blanks for empty cells.
  std::string RowText(int row) const;
  // The whole screen as text rows joined by newlines.
  std::string Text() const;
  // Where the cursor is, counted from 0.
  struct Position {
    int row = 0, column = 0;
  };
  Position Cursor() const;
  // The bytes this terminal sends for `key` in the modes the program's
  // output has set so far: Down is ESC [ B, or ESC O B once the program has
  // asked for application cursor keys (ESC [ ? 1 h), as xterm sends it.
  // What the terminal had queued to send before (answers to queries) is
  // dropped.
  std::string KeyBytes(TerminalKey key);
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
  bool erase_default_ = false;
};

// Why `bytes` (the output of a writer) holds a control character that is
// not part of a well-formed escape sequence or a move (CR, LF), or a C1
// control, or malformed UTF-8 (ASCII only when `utf8` is false); empty when
// it holds none.
std::string StrayControlIn(std::string_view bytes, bool utf8);

// Why `bytes` sets, in an SGR sequence, anything but the 16 standard colours
// (30-37, 40-47, 90-97, 100-107), blink, or a reset of all attributes or of
// intensity: a 256-colour or 24-bit colour, for one.  With `console`, also
// why a dim foreground would show bright on the Linux console, where a
// bright one (90-97) sets bold too and only SGR 0 or 22 clears it.  Empty
// when there is nothing wrong.
std::string SgrOutsideTheSixteenColours(std::string_view bytes, bool console = true);
