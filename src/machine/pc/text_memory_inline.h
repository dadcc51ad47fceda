// The hosted PC's cell store, inline: the reader draws the reading window
// cell by cell on every key, and a call for each cell cost more than the
// store itself.  Every file that reaches machine.h through lc_machine_api
// gets this first (-include), as every file of the DOS program gets that
// program's own, so that machine.h itself names no header of one machine.
#pragma once

#include <cstdint>

#include "machine/machine.h"

// Where a cell of the colour text memory goes in the machine in place: its
// memory as far as it is filled with blanks, and the flag that the screen
// changed.  MachineScope points it at its PC; with none in place nothing is
// filled, and every store takes the long way, which says so.
struct ColourTextStores {
  std::uint8_t* memory = nullptr;
  const std::uint32_t* filled = nullptr;
  bool* dirty = nullptr;
};
extern ColourTextStores colour_text_stores;

// A store the inline one does not make: to the monochrome memory, beyond
// what is filled, or at the memory's last byte.
void StoreCellTheLongWay(std::uint32_t offset, Cell cell, TextSegment segment);

[[gnu::always_inline]] inline void TextMemory::StoreCell(std::uint32_t offset, Cell cell,
                                                         TextSegment segment) {
  const ColourTextStores& stores = colour_text_stores;
  // What is filled lies within the memory, so the whole cell is inside it.
  if (segment == TextSegment::kColour && offset + 1 < *stores.filled) {
    stores.memory[offset] = cell.character;
    stores.memory[offset + 1] = cell.attribute;
    if (offset < DisplayedBytes) *stores.dirty = true;
    return;
  }
  StoreCellTheLongWay(offset, cell, segment);
}
