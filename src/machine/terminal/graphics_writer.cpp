#include "machine/terminal/graphics_writer.h"

// A first writer: the graphics screen shows as a black terminal.
void GraphicsWriter::Write(const std::uint8_t* /*plane*/, const TerminalGraphics& /*terminal*/,
                           std::string& out) {
  if (painted_) return;
  out += "\x1b[0;40m\x1b[2J";
  painted_ = true;
}

void GraphicsWriter::Invalidate() { painted_ = false; }

void GraphicsWriter::Clear(const TerminalGraphics& /*terminal*/, std::string& /*out*/) {
  painted_ = false;
}
