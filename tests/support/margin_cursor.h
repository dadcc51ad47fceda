// Where a writer's glyphs land on two kinds of terminal that have left and
// right margins: one that keeps the cursor in them for moves that are not
// CUP or CHA (xterm: CR goes to the left margin, CUF stops at the right
// one, a glyph written on the right margin leaves the cursor there), and
// one whose moves ignore them (libvterm, which the tests read back with).
// A glyph that lands in different cells on the two is a fault no emulator
// of the tests would show.  Autowrap is taken to be off.
#pragma once

#include <string>
#include <string_view>

class MarginCursorCheck {
 public:
  MarginCursorCheck(int columns, int rows) : columns_(columns), rows_(rows) { Reset(); }

  // Follows `bytes`; the first glyph that lands apart, described, or empty.
  std::string Feed(std::string_view bytes);

 private:
  struct Cursor {
    int row = 0, column = 0;
  };
  void Reset();
  void Home();
  void Csi(std::string_view parameters, char final_byte);
  int Parameter(std::string_view parameters, int index, int fallback) const;

  int columns_, rows_;
  bool mode_ = false;  // DECLRMM
  int left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  Cursor keeping_, ignoring_;
  std::size_t glyphs_ = 0;
};
