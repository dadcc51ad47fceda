// The reading window as counting line ends from byte 0 of the buffer draws
// it, on a virtual PC of its own: the reference the reader's redraws, which
// find their first line from the line start they kept, are held to.
#pragma once

#include <cstdint>

#include "article/article.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/virtual_pc.h"
#include "screen/screen.h"

class ReferenceWindow {
 public:
  // Redraws the window from `line` of the text in ArticleBuffer: ClearTextArea
  // and DrawBars, the lines above the page passed over from byte 0, then the
  // page glyph by glyph up to its 20th line end or the end of the text (the
  // end mark or the bytes read).  True when the page reached the end.  What
  // pages leave outside the cleared area builds up as on the reader's
  // machine, so long as every redraw of the reader is made here too.
  bool Render(std::uint16_t line) {
    MachineScope scope{pc_};
    ClearTextArea();
    DrawBars();
    const std::uint32_t end = ArticleBytesRead;
    std::uint32_t read = 0;
    for (std::uint16_t passed = 0; passed != line;) {
      if (read >= end) return true;
      if (ArticleBuffer[read++] == LineEnd) {
        ++read;
        ++passed;
      }
    }
    std::uint32_t write = TextMemory::OffsetOf(3, 2);
    for (int lines = 0; lines != PageLines;) {
      if (read >= end) return true;
      const std::uint8_t byte = ArticleBuffer[read++];
      if (byte == EndMark) return true;
      if (byte == LineEnd) {
        ++read;
        write = write - write % TextRowBytes + TextRowBytes + 4;
        ++lines;
      } else {
        if (write < TextMemory::Size) TextMemory::StoreCell(write, Cell{byte, 0x07});
        write += 2;
      }
    }
    return false;
  }
  // Runs a routine of the screen furniture on this machine.
  void Paint(void (*routine)()) {
    MachineScope scope{pc_};
    routine();
  }
  // What a load or a closed pull-down paints before the page.
  void Repaint() {
    Paint(ClearScreen);
    Paint(DrawBars);
    Paint(DrawFrame);
  }
  // The colour text memory, all TextMemory::Size bytes.
  const std::uint8_t* text() const { return pc_.View().colour_text; }

 private:
  ScriptedFrontEnd front_end_;
  VirtualPc pc_{front_end_};
};
