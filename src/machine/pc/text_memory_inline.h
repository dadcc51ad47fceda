// The hosted PC's cell store, inline: the reader draws the reading window
// cell by cell on every key, and a call for each cell cost more than the
// store itself.  Every file that reaches machine.h through lc_machine_api
// gets this first (-include), as every file of the DOS program gets that
// program's own, so that machine.h itself names no header of one machine.
#pragma once

#include <cstdint>

#include "machine/machine.h"

// Where a cell of the colour text memory goes in the machine in place: its
// memory, the flag that the screen changed, and the offsets below which a
// whole cell lies in the displayed part, which is always filled with blanks
// (DisplayedBytes - 1).  MachineScope points it at its PC; with none in
// place no offset is below the limit, and every store takes the long way,
// which says so.
struct ColourTextStores {
  std::uint8_t* memory = nullptr;
  bool* dirty = nullptr;
  std::uint32_t limit = 0;
};
extern ColourTextStores colour_text_stores;

// A store the inline one does not make: to the monochrome memory, beyond
// the displayed part, or with no PC in place.
void StoreCellTheLongWay(std::uint32_t offset, Cell cell, TextSegment segment);

[[gnu::always_inline]] inline void TextMemory::StoreCell(std::uint32_t offset, Cell cell,
                                                         TextSegment segment) {
  const ColourTextStores& stores = colour_text_stores;
  if (segment == TextSegment::kColour && offset < stores.limit) {
    stores.memory[offset] = cell.character;
    stores.memory[offset + 1] = cell.attribute;
    *stores.dirty = true;
    return;
  }
  StoreCellTheLongWay(offset, cell, segment);
}
