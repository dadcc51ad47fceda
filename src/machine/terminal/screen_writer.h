// Turns the 80 x 25 text screen into the bytes that show it on a terminal.
//
// The writer is pure: text memory goes in, bytes come out, and it knows the
// terminal only through what it wrote before.  It remembers the cells the
// terminal shows, the terminal's cursor and its current colours, so that
// each Write sends only the cells that changed, moves the cursor only over
// cells it does not rewrite, and changes colours only where they differ.
//
// Cells.  Each cell is its code page 437 glyph, in UTF-8 or as a stand-in
// (cell_glyphs.h), in the style chosen at start (output_style.h).
//
// Colours.  The attribute's 16 foreground and 8 background colours are sent
// explicitly for every cell, never left to the terminal's own defaults, so
// the screen looks the same on a light theme: as exact VGA RGB, as the
// nearest colours of the xterm 256-colour palette, or as the 16 standard
// colours (terminal_colours.h; bright foregrounds as SGR 90-97, never as
// bold).  Bit 7 blinks.
//
// Fewer bytes.  When rows moved up or down as a block (an article scrolled)
// the writer scrolls that band of the terminal inside a scroll region
// (moved_rows.h finds it) and then writes only the cells that still differ.
// It leaves the region set after the write, so that the next scroll of the
// same rows costs a line feed on its bottom row (or the line command), and
// never lets a line feed of its own moves fall on that row.  The rows a
// scroll brings in are erased in the background they need with the
// foreground left as it was, so that each write starts in the colour the
// last one ended with and writes the cells of that colour first.  Where the terminal
// fills erased cells with the current background, runs of blanks are erased rather than written,
// and the rows a scroll brings in arrive blank in the colours they need.
//
// Margins.  Where the terminal has left and right margins (the style says
// so), a scroll may move only the inside of the reading window's frame,
// columns 1 to 78: the frame's borders stay, so the rows brought in need
// neither borders nor their colours, and on a larger terminal the black
// around the screen stays untouched.  Of that and a scroll of whole rows
// (or none) the writer keeps what costs fewer bytes.  It leaves the region
// and the margins set after such a write, so that the next scroll of the
// same rows costs only a move and the line command, and writes every other
// cell with moves that land alike on every terminal whatever the margins
// (CUP and CHA across them; no CR, which some terminals take to the left
// margin and others to column 0).  ReleaseMargins gives the whole terminal
// back before anything else writes to it.
//
// The writer assumes autowrap is off, so that after a glyph in the
// terminal's last column the cursor stays there: where the screen reaches
// that column (Place says how wide the terminal is) and no margins are
// set, the writer counts on it, and writes the cells of its first and
// last columns that lie one above the other, a frame's borders, down the
// column with line feeds.  The screen's top-left cell sits at the origin
// given to Place (the top left of the terminal unless told); a terminal
// too short for the whole screen shows the rows Place says, and the writer
// sends nothing of the rows below them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "machine/terminal/moved_rows.h"
#include "machine/terminal/output_style.h"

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
  // Moves the (hidden) cursor to `row`, `column` of the screen `text` as
  // written last, where a braille display should rest (braille_cursor.h),
  // by the shortest way; nothing where it is already there.
  void RestCursorAt(int row, int column, const std::uint8_t* text, std::string& out) {
    MoveTo(row, column, text, out);
  }

  // Puts the screen's top-left cell at terminal cell (`column`, `row`),
  // counted from 0, on a terminal `terminal_columns` wide that shows the
  // screen's first `rows_shown` rows.  Invalidates.
  void Place(int column, int row, int terminal_columns, int rows_shown = TextRows);

  // Appends what resets the scroll region and the margins a write left set
  // (nothing if none are), so that others may write anywhere.  Whatever
  // gives the terminal back resets the region too.
  void ReleaseMargins(std::string& out);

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

  // How a write scrolled: not inside the margins, inside them after setting
  // them or the region, or inside them as they were.
  enum class InsideScroll : std::uint8_t { kNone, kSetUp, kKept };
  // Write, with scrolls of whole rows only or also inside the margins.
  InsideScroll WriteWith(const std::uint8_t* text, bool inside_scrolls, std::string& out);
  void MoveTo(int row, int column, const std::uint8_t* text, std::string& out);
  // Sends one cell's bytes at the cursor: the pen its attribute needs and
  // its glyph.
  void SendCell(std::uint8_t character, std::uint8_t attribute, std::string& out);
  void SetPen(const Pen& pen, std::string& out);
  // Scrolls a band of rows when that saves bytes; updates shown_.
  InsideScroll ScrollMovedRows(const std::uint8_t* text, bool inside_scrolls, std::string& out);
  // Sets the pen to the colours of the blanks most of the rows a scroll
  // brings in show, columns `first` to `last`, or to black.
  void ChooseErasePen(const std::uint8_t* text, const MovedBand& band, int first, int last,
                      bool black, std::string& out);
  // Scrolls `band` of whole rows, or of the inside of the frame.
  void ScrollRows(const MovedBand& band, std::string& out);
  void ScrollInside(const MovedBand& band, std::string& out);
  // What the terminal shows after `band` was scrolled in columns `first` to
  // `last`.
  void NoteScrolled(const MovedBand& band, int first, int last);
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
  int rows_shown_ = TextRows;
  // The terminal's state after what was written so far.
  Pen pen_;
  bool line_drawing_ = false;
  bool cursor_known_ = false;
  // The cursor's row is known even where its column is not (after the
  // screen's last column).
  bool row_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  // The terminal's scroll region holds rows region_top_ to region_bottom_,
  // and with margins_set_ its left and right margins are at the inside of
  // the frame.
  bool region_set_ = false;
  bool margins_set_ = false;
  int region_top_ = 0;
  int region_bottom_ = 0;
  // The distance of the last scroll: the one the next is likely to have.
  int last_shift_ = 0;
  // The screens the band searches read, kept from one key to the next;
  // shared by a copy of the writer, which reads the same screens.
  std::shared_ptr<ScreenDescriptions> descriptions_ = std::make_shared<ScreenDescriptions>();
  // The name of the screen shown_ holds for those descriptions: one more
  // with every write, so that a copy of the writer names its next screen as
  // the writer itself does.
  std::uint64_t shown_id_ = 1;
};
