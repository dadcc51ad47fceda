// The operations of machine.h, carried out by the virtual PC that a
// MachineScope put in charge.
#include "machine/pc/machine_scope.h"

#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"
#include "machine/pc/virtual_pc.h"
#include "text/messages.h"

namespace {

// The machine in charge, or null outside any MachineScope. It is not owned here.
VirtualPc* current_pc = nullptr;

// Every service below reaches the machine through this check, so a call made outside a scope stops
// with a message instead of following a null pointer.
VirtualPc& Pc() {
  if (current_pc == nullptr) {
    std::fputs(_("lunacieca: machine service used with no machine in place\n"), stderr);
    std::abort();
  }
  return *current_pc;
}

// With no machine in place every store takes the long way, to Pc(), which
// says so.
ColourTextStores StoresOf(VirtualPc* pc) {
  return pc != nullptr ? pc->ColourStores() : ColourTextStores{};
}

}  // namespace

// Derived from `current_pc`, so the two must change together. constinit guarantees it is set
// before any code runs, static constructors in other files included.
constinit ColourTextStores colour_text_stores{};

// Scopes nest: the machine in charge before is kept here and put back at the end. `pc` must
// outlive the scope, which holds no more than its address.
MachineScope::MachineScope(VirtualPc& pc) : previous_(current_pc) {
  current_pc = &pc;
  colour_text_stores = StoresOf(current_pc);
}
// Scopes must end in the reverse of the order they began, or an outer one ending first would have
// its machine put back by the inner one.
MachineScope::~MachineScope() {
  current_pc = previous_;
  // Worked out afresh from the restored machine; after the outermost scope that is null, which
  // gives empty stores.
  colour_text_stores = StoresOf(current_pc);
}

void SetVideoMode(std::uint8_t mode) { Pc().SetVideoMode(mode); }
std::uint8_t GetVideoMode() { return Pc().GetVideoMode(); }
void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  Pc().SetCursorPosition(page, row, column);
}

void TextMemory::StoreByte(std::uint32_t offset, std::uint8_t value, TextSegment segment) {
  Pc().StoreText(segment, offset, value);
}
void StoreCellTheLongWay(std::uint32_t offset, Cell cell, TextSegment segment) {
  Pc().StoreCell(segment, offset, cell);
}
std::uint8_t TextMemory::LoadByte(std::uint32_t offset, TextSegment segment) {
  return Pc().LoadText(segment, offset);
}
// The cell's first byte lies at `offset` and its second at the next one. The sum is 32 bits wide,
// so it does not wrap at 64 KB here.
Cell TextMemory::LoadCell(std::uint32_t offset, TextSegment segment) {
  VirtualPc& pc = Pc();
  return Cell{pc.LoadText(segment, offset), pc.LoadText(segment, offset + 1)};
}

void GraphicsMemory::StorePixel(std::uint16_t offset, std::uint8_t colour) {
  Pc().StorePixel(offset, colour);
}
std::uint8_t GraphicsMemory::LoadPixel(std::uint16_t offset) { return Pc().LoadPixel(offset); }

Keystroke ReadKeystroke() { return Pc().ReadKeystroke(); }
std::uint8_t ReadKeyboardPort() { return Pc().ReadKeyboardPort(); }
std::uint8_t ReadTimerByte() { return Pc().ReadTimerByte(); }
void BusyWait(std::uint32_t outer, std::uint32_t inner) { Pc().BusyWait(outer, inner); }

FileHandle OpenFile(const char* name, FileAccess /*access: reading is all there is*/) {
  return Pc().OpenFile(name);
}
std::uint16_t ReadFile(FileHandle handle, std::uint16_t count, std::uint8_t* buffer) {
  return Pc().ReadFile(handle, count, buffer);
}
void CloseFile(FileHandle handle) { Pc().CloseFile(handle); }

void ExitProgram(std::uint8_t code) { Pc().ExitProgram(code); }
