// The keyboard of the DOS program: the BIOS keyboard service and the
// keyboard controller's data port.
#include "machine/dos/io.h"
#include "machine/machine.h"

Keystroke ReadKeystroke() {
  std::uint16_t ax = 0x0000;  // INT 16h function 00h: wait for a keystroke
  asm volatile("int $0x16" : "+a"(ax) : : "cc", "memory");
  return ax;
}

std::uint8_t ReadKeyboardPort() { return InPort(0x60); }
