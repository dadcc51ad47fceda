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
// terminal offers 24-bit colour, as the nearest colours of the xterm
// 256-colour cube and grey ramp where it offers 256 colours (those do not
// change with the theme), else as the 16 standard colours (bright
// foregrounds as SGR 90-97, never as bold).  Bit 7 blinks.
//
// Fewer bytes.  When rows moved up or down as a block (an article scrolled)
// the writer scrolls that band of the terminal inside a scroll region and
// then writes only the cells that still differ.  Where the terminal fills
// erased cells with the current background, runs of blanks are erased
// rather than written, and the rows a scroll brings in arrive blank in the
// colours they need.
//
// The writer assumes autowrap is off.  The screen's top-left cell sits at
// the origin given to Place (the top left of the terminal unless told).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "machine/machine.h"
#include "machine/vga_palette.h"

// How cells are written, chosen once from the locale and the terminal.
struct OutputStyle {
  bool utf8 = true;         // glyphs in UTF-8; otherwise line drawing and ASCII
  bool truecolour = false;  // colours as 24-bit RGB; otherwise as below
  bool xterm256 = false;    // not 24-bit: the 256-colour cube; else the 16 colours
  // Erasing (erase-characters, scrolling) fills cells with the current
  // background colour, as xterm, VTE, kitty, tmux, rxvt and the Linux
  // console do; GNU screen by default fills them with its own.
  bool erase_fills_background = true;

  friend bool operator==(const OutputStyle&, const OutputStyle&) = default;
};

// The style for a locale whose character set is `codeset` (as nl_langinfo
// gives it) and a COLORTERM of `colorterm` (null when unset).
OutputStyle ChooseOutputStyle(const char* codeset, const char* colorterm);

// The character set a locale's name gives, as in "it_IT.UTF-8@euro"
// (between the dot and any '@'), from the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty (passed in that order; null when unset).
// For a locale the C library cannot load, such as one named in the
// environment but never generated on this system: the terminal still
// expects the character set the name says.  Empty when no name gives one.
std::string CodesetOfLocaleName(const char* lc_all, const char* lc_ctype, const char* lang);

// How many colours the user asked for: as the terminal says, or one of the
// three ways whatever it says.
enum class ColourChoice : std::uint8_t { kAsTerminalSays, k16, k256, k24Bit };

// What the environment tells of the terminal.  Null strings are unset;
// `terminfo_colours` and `terminfo_erase_fills` are what the terminal's
// terminfo entry says (-1: no entry found).
struct TerminalDescription {
  const char* codeset = nullptr;
  const char* colorterm = nullptr;
  const char* term = nullptr;
  bool inside_tmux = false;
  int terminfo_colours = -1;
  int terminfo_erase_fills = -1;
};

// The style for `terminal` and the user's `choice`: 24-bit colour where
// COLORTERM says truecolor or 24bit; else 256 colours where TERM ends in
// -256color or terminfo gives 256 colours or more; else the 16 colours.  An
// explicit choice overrides all of that.
OutputStyle ChooseOutputStyle(const TerminalDescription& terminal, ColourChoice choice);

// The xterm 256-colour index (16-255, cube or grey ramp) nearest to text
// colour `colour` (0-15).
std::uint8_t NearestXtermTextColour(std::uint8_t colour);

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

  // Puts the screen's top-left cell at terminal cell (`column`, `row`),
  // counted from 0, on a terminal `terminal_columns` wide.  Invalidates.
  void Place(int column, int row, int terminal_columns);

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
  // Scrolls a band of rows when that saves bytes; updates shown_.
  void ScrollMovedRows(const std::uint8_t* text, std::string& out);
  // Erases the run of blanks that starts at (row, column) when that costs
  // fewer bytes than writing it; returns the cells erased (0 if none).
  int EraseBlanks(int row, int column, const std::uint8_t* text, std::string& out);

  OutputStyle style_;
  bool valid_ = false;
  std::array<std::uint8_t, TextMemory::DisplayedBytes> shown_{};
  // Rows whose every cell must be written (a scroll brought them in blank
  // in colours the writer cannot name).
  std::array<bool, TextRows> rewrite_row_{};
  int origin_column_ = 0;
  int origin_row_ = 0;
  int terminal_columns_ = TextColumns;
  // The terminal's state after what was written so far.
  Pen pen_;
  bool line_drawing_ = false;
  bool cursor_known_ = false;
  // The cursor's row is known even where its column is not (after the
  // screen's last column).
  bool row_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
};

// Appends the SGR parameters (without CSI and `m`) that set foreground
// colour `colour` (0-15), or background colour when `background`.
void AppendColourParameters(std::uint8_t colour, bool background, const OutputStyle& style,
                            std::string& out);

// Appends the SGR sequence that sets black, the screen's colour 0, as the
// background (what lies around the screen on a larger terminal).
void AppendBlackBackground(const OutputStyle& style, std::string& out);

// Appends what makes every cell of a `columns` x `rows` terminal black
// outside the rectangle of `width` x `height` cells at (`left`, `top`) and
// leaves the inside erased; the cursor is not known afterwards.
void WriteBlackSurround(int columns, int rows, int left, int top, int width, int height,
                        const OutputStyle& style, std::string& out);

// Appends what shows, on a terminal of `columns` x `rows` that is too small
// for the screen, a short notice that 80 x 25 is needed and that Esc leaves.
// Clears the terminal first; the caller invalidates its writers.
void WriteSizeNotice(int columns, int rows, const OutputStyle& style, std::string& out);
