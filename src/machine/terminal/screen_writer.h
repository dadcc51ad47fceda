// Turns the 80 x 25 text screen into the bytes that show it on a terminal.
//
// The writer is pure: text memory goes in, bytes come out, and it knows the
// terminal only through what it wrote before.  It remembers the cells the
// terminal shows, the terminal's cursor and its current colours, so that
// each Write sends only the cells that changed, moves the cursor only over
// cells it does not rewrite, and changes colours only where they differ.
//
// Cells.  Each cell is its code page 437 glyph: in UTF-8 where the locale is
// UTF-8, else a readable stand-in (DEC line drawing for the box characters,
// plain ASCII for the rest).  No byte of a cell ever reaches the terminal as
// a control character: control codes show as their graphic glyphs, 0x00 and
// 0xFF as blanks.
//
// Colours.  The attribute's 16 foreground and 8 background colours are sent
// explicitly for every cell, never left to the terminal's own defaults, so
// the screen looks the same on a light theme: as exact VGA RGB where the
// terminal offers 24-bit colour, else as the 16 standard colours (bright
// foregrounds as SGR 90-97, never as bold).  Bit 7 blinks.
//
// The writer assumes autowrap is off and places the screen at the top left.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/machine.h"

// How cells are written, chosen once from the locale and the terminal.
struct OutputStyle {
  bool utf8 = true;         // glyphs in UTF-8; otherwise line drawing and ASCII
  bool truecolour = false;  // colours as 24-bit RGB; otherwise the 16 colours

  friend bool operator==(const OutputStyle&, const OutputStyle&) = default;
};

// The style for a locale whose character set is `codeset` (as nl_langinfo
// gives it) and a COLORTERM of `colorterm` (null when unset).
OutputStyle ChooseOutputStyle(const char* codeset, const char* colorterm);

// The 16 colours of the VGA text palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kVgaTextPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The standard terminal colour (0-7: black, red, green, yellow, blue,
// magenta, cyan, white) of a VGA colour's low three bits.
inline constexpr std::array<std::uint8_t, 8> kVgaToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// What stands for a cell's character where the terminal gets no UTF-8.
struct FallbackGlyph {
  char character;     // printable ASCII
  bool line_drawing;  // shown in the DEC line drawing character set
  bool solid;         // a full block: a blank in the foreground colour
};
FallbackGlyph FallbackGlyphOf(std::uint8_t character);

class ScreenWriter {
 public:
  explicit ScreenWriter(OutputStyle style = {}) : style_(style) {}

  const OutputStyle& style() const { return style_; }

  // Appends to `out` the bytes that bring the terminal from what it shows to
  // `text` (the displayed text memory: TextCellCount cells, character byte
  // first).  After Invalidate, or the first time, every cell is written.
  void Write(const std::uint8_t* text, std::string& out);

  // Forgets what the terminal shows: the next Write repaints every cell and
  // sets colours and character set afresh.  For a terminal that was cleared,
  // resized or written to by anything else.
  void Invalidate() { valid_ = false; }

 private:
  // The colours and blink a cell is written with.  kUnknown stands for a
  // colour the terminal may have from before.
  struct Pen {
    static constexpr std::uint8_t kUnknown = 0xFF;
    std::uint8_t foreground = kUnknown;
    std::uint8_t background = kUnknown;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  void MoveTo(int row, int column, const std::uint8_t* text, std::string& out);
  void PutCell(std::uint8_t character, std::uint8_t attribute, std::string& out);
  void SetPen(const Pen& pen, std::string& out);

  OutputStyle style_;
  bool valid_ = false;
  std::array<std::uint8_t, TextMemory::DisplayedBytes> shown_{};
  // The terminal's state after what was written so far.
  Pen pen_;
  bool line_drawing_ = false;
  bool cursor_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

// Appends the SGR parameters (without CSI and `m`) that set foreground
// colour `colour` (0-15), or background colour when `background`.
void AppendColourParameters(std::uint8_t colour, bool background, const OutputStyle& style,
                            std::string& out);

// Appends what shows, on a terminal of `columns` x `rows` that is too small
// for the screen, a short notice that 80 x 25 is needed.  Clears the
// terminal first; the caller invalidates its writers.
void WriteSizeNotice(int columns, int rows, const OutputStyle& style, std::string& out);
