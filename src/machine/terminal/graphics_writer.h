// Shows the 320 x 200 graphics screen on a terminal.
#pragma once

#include <cstdint>
#include <string>

// What the terminal can do for graphics, found out at start.
struct TerminalGraphics {
  bool kitty = false;       // kitty graphics protocol
  bool sixel = false;       // sixel graphics
  bool truecolour = false;  // 24-bit colour in SGR
  bool inside_tmux = false;
  int columns = 80;         // terminal size in cells
  int rows = 25;
  int cell_width_px = 0;    // pixel size of a cell, 0 when unknown
  int cell_height_px = 0;
};

class GraphicsWriter {
 public:
  // Appends to `out` what shows `plane` (the graphics plane; its first
  // 64,000 bytes are the pixels) on the terminal: only what changed since
  // the last call, or everything after Invalidate.
  void Write(const std::uint8_t* plane, const TerminalGraphics& terminal, std::string& out);
  // The next Write paints the whole picture (after a resize or a repaint).
  void Invalidate();
  // Appends what removes the picture from the terminal when the text screen
  // comes back.
  void Clear(const TerminalGraphics& terminal, std::string& out);

 private:
  bool painted_ = false;
};
