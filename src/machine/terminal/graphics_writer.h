// Shows the 320 x 200 graphics screen on a terminal.
//
// Four ways, best first, chosen from what the terminal answered at start:
//
//  - kitty graphics: the whole picture as one 24-bit RGB image, compressed;
//    after that only the rectangle around the pixels that changed, as an
//    edit of the image in RGBA with only those pixels opaque, so the
//    terminal changes them in place; the terminal scales the picture to the
//    cells given.
//  - sixel: the picture scaled to the terminal's pixels; of each change only
//    the band of cell rows that holds changed pixels is sent, and of the
//    first picture only the pixels that are not black.
//  - half blocks in true colour, in the xterm 256-colour palette, or in the
//    16 standard colours: every cell shows two pixels, the upper one as the
//    foreground of U+2580 and the lower one as its background, or U+2584,
//    U+2588 or a blank where that needs fewer colour changes; only cells
//    that changed are written, and of the first picture only the cells that
//    are not black.  Where the terminal takes no UTF-8 a cell is a blank in
//    the colour of its upper pixel, or of the lower one where the upper is
//    black.
//
// Neither image protocol is used inside tmux, which passes neither through,
// nor where the user chose the 16 colours.
//
// In the 16 colours each palette colour is the nearest text colour
// (NearestTextColour), not a dithered pair: a half-block cell already holds
// two pixels of the picture as its two colours, so a pair could be had only
// by giving one of them up (a shade glyph mixes the two over the whole cell)
// or by alternating neighbouring pixels, which breaks the intro's one-pixel
// outlines into dashes of two colours that change with every frame.  The
// bright colours go in the foreground where the cell allows it, since the
// Linux console shows bright backgrounds dim.
//
// The first picture (and the first after Invalidate or a change of the
// terminal's size) begins by clearing the whole terminal to the picture's
// black, so that black needs no writing: the intro's first picture, a
// banner on black, goes out in a few hundred bytes at any size.
//
// Scaling.  The picture keeps the 4:3 shape a VGA monitor gives it (its
// pixels are 1.2 times as tall as wide) and fills as much of the terminal
// as that allows, centred, with black around it; on a terminal larger than
// 480 x 135 cells (a 4K screen's in cells of 8 x 16 pixels) it fills that
// much at the middle, so that a caller who claims any size gets a picture
// of bounded cost.  In half blocks a cell
// counts as one pixel wide and two high (square pixels), so 80 x 25 cells
// show the picture at 66 x 49 from column 7 and 240 x 70 cells at 186 x 139
// from column 27.  Only the blocks of the plane that changed are scaled
// again.  Where a terminal
// pixel covers several of the screen's pixels it takes the colour that most
// of them show, black counting only when all of them are black, so that the
// one-pixel lines of the picture survive the scaling down.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/vga_palette.h"

// What the terminal can do for graphics: its facts as found out at start
// (terminal_facts.h), the colours of the output style, and its size.
struct TerminalGraphics {
  bool kitty = false;              // kitty graphics protocol
  bool sixel = false;              // sixel graphics
  bool truecolour = false;         // 24-bit colour in SGR
  bool colours16 = false;          // not 24-bit: the 16 standard colours, not the 256
  bool bright_means_bold = false;  // as on the Linux console (output_style.h)
  bool images = true;              // kitty and sixel pictures may be used where offered
  bool utf8 = true;                // the terminal takes UTF-8 (else plain bytes only)
  bool inside_tmux = false;
  // Erasing fills cells with the current background (output_style.h); where
  // it does not, as in GNU screen, black is written into every cell.
  bool erase_fills_background = true;
  int columns = 80;  // terminal size in cells
  int rows = 25;
  int cell_width_px = 0;  // pixel size of a cell, 0 when unknown
  int cell_height_px = 0;
};

class GraphicsWriter {
 public:
  enum class Method : std::uint8_t {
    kKitty,
    kSixel,
    kHalfBlocksTrueColour,
    kHalfBlocks256,
    kHalfBlocks16
  };

  // Where the picture lies on the terminal: its top-left cell, its size in
  // cells and the size of the scaled picture in the method's pixels
  // (terminal pixels for half blocks and sixel, 320 x 200 for kitty).
  struct Placement {
    int column = 0, row = 0;
    int columns = 0, rows = 0;
    int width = 0, height = 0;
    // Half blocks: terminal pixels from the top of the terminal to the
    // picture's first row (the picture may begin in a cell's lower half).
    int top = 0;
  };

  // The most cells a picture covers, centred on a larger terminal: what a
  // 4K screen (3840 x 2160) shows in cells of 8 x 16 pixels.  Its cost
  // stays that of this size whatever size a terminal claims.
  static constexpr int kMaxPictureColumns = 480;
  static constexpr int kMaxPictureRows = 135;
  // The most terminal pixels a sixel picture's area has (a 4K screen's),
  // and the largest cell size believed; a larger one counts as unknown.
  static constexpr int kMaxAreaWidthPx = 3840;
  static constexpr int kMaxAreaHeightPx = 2160;
  static constexpr int kMaxCellWidthPx = 256;
  static constexpr int kMaxCellHeightPx = 512;

  static Method MethodFor(const TerminalGraphics& terminal);
  static Placement PlacementFor(Method method, const TerminalGraphics& terminal);

  // Appends to `out` what shows `plane` (the graphics plane; its first
  // 64,000 bytes are the pixels) on the terminal: only what changed since
  // the last call, or everything after Invalidate.
  void Write(const std::uint8_t* plane, const TerminalGraphics& terminal, std::string& out);
  // The next Write paints the whole picture (after a resize or a repaint).
  void Invalidate();
  // Appends what removes the picture from the terminal when the text screen
  // comes back: the kitty image is deleted; sixel and half-block pictures
  // are cells, which the front end clears with the rest of the terminal
  // before it repaints the text screen.
  void Clear(const TerminalGraphics& terminal, std::string& out);

 private:
  static constexpr int kPixels = 320 * 200;
  static constexpr int kKittyImageId = 1;  // the one kitty image, replaced in place

  // Clears the terminal to the picture's black before a first picture.
  static void AppendBlackClear(const TerminalGraphics& terminal, std::string& out);

  // The encoders, each in a file of its own.
  void WriteHalfBlocks(const TerminalGraphics& terminal, std::string& out);
  void WriteKitty(const std::uint8_t* plane, std::string& out);
  void WriteSixel(std::string& out);
  // Scales `plane` into canvas_ at the placement's width and height: all of
  // it when `full`, else the blocks that hold a changed pixel.
  void Scale(const std::uint8_t* plane, bool full);

  Method method_ = Method::kHalfBlocks256;
  TerminalGraphics terminal_;
  Placement placement_;
  bool painted_ = false;
  bool kitty_image_shown_ = false;
  bool sixel_mode_saved_ = false;  // sixel display mode saved and reset
  // Of each row of the plane, a hash of each band of 40 pixels as the last
  // Write saw it, by which a Write finds what changed without keeping a copy
  // of the plane (64,000 bytes the terminal reader would carry for the intro
  // alone), to the band.
  static constexpr int kHashBandWidth = 40;
  static constexpr int kHashBands = 320 / kHashBandWidth;
  std::array<std::array<std::uint64_t, kHashBands>, 200> row_hashes_{};
  // Of each row of the plane, the first and last pixel that changed in the
  // last Write (first > last: none): exactly, where the kitty picture the
  // terminal shows is kept (kitty_shown_), else to the bands whose hash
  // changed.
  std::array<std::int16_t, 200> changed_lo_{};
  std::array<std::int16_t, 200> changed_hi_{};
  std::vector<std::uint8_t> canvas_;  // the scaled picture, colour indices
  // Kitty: the pixels of one transmission, packed, and in base64.
  std::vector<std::uint8_t> kitty_rgb_;
  std::vector<std::uint8_t> kitty_shown_;  // the plane the terminal shows
  std::vector<std::uint8_t> kitty_packed_;
  std::string kitty_payload_;
  std::vector<std::uint8_t> shown_;  // what the terminal shows: canvas or cell colours
  // Sixel: the columns and six-bit columns of each colour of one band.
  std::array<std::vector<std::pair<int, std::uint8_t>>, 256> band_columns_;
};
