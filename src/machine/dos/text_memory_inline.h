// The DOS program's cell store, inline: the reader draws a page cell by
// cell, and a call for each cell would cost more than the store itself on
// the PCs the program is for.  The store goes straight into the text memory
// at its own segment, and one at 32 KiB or beyond is dropped, as machine.h
// promises.  The DOS build puts this before every file it compiles
// (-include), so that machine.h itself names no header of one machine.
#pragma once

#include "machine/dos/io.h"
#include "machine/machine.h"

// The character of a cell at the last byte of the memory, the only one of
// the cell that is there; out of line, so that the usual store keeps its
// registers.
[[gnu::cold, gnu::noinline]] inline void StoreLastCharacter(TextSegment segment,
                                                            std::uint8_t character) {
  FarStoreByte(static_cast<std::uint16_t>(segment), TextMemory::Size - 1, character);
}

[[gnu::always_inline]] inline void TextMemory::StoreCell(std::uint32_t offset, Cell cell,
                                                         TextSegment segment) {
  if (offset < Size - 1) {
    FarStoreWord(static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset),
                 static_cast<std::uint16_t>(cell.character | cell.attribute << 8));
  } else if (offset == Size - 1) {
    StoreLastCharacter(segment, cell.character);
  }
}
