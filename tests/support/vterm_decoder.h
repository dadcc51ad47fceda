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

class VtermDecoder {
 public:
  // A terminal of `columns` x `rows`; `utf8` false reads bytes as they come.
  VtermDecoder(int columns, int rows, bool utf8 = true);
  ~VtermDecoder();
  VtermDecoder(const VtermDecoder&) = delete;
  VtermDecoder& operator=(const VtermDecoder&) = delete;

  void Feed(std::string_view bytes);
  DecodedCell CellAt(int row, int column) const;
  // The characters of one row as UTF-8, blanks for empty cells.
  std::string RowText(int row) const;
  // The whole screen as text rows joined by newlines.
  std::string Text() const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int columns_;
  int rows_;
};

// Why `bytes` (the output of a writer) holds a control character that is
// not part of a well-formed escape sequence or a move (CR LF, LF), or a C1
// control, or malformed UTF-8 (ASCII only when `utf8` is false); empty when
// it holds none.
std::string StrayControlIn(std::string_view bytes, bool utf8);
