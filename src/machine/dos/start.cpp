// The entry of the .COM program.  DOS loads it at offset 100h of one
// segment with CS = DS = ES = SS and SP at the segment's top; nothing is
// cleared.  The start-up code clears the upper half of ESP (the compiled
// code addresses the stack with it), zeroes the program's uninitialised
// data and runs the reader, which ends through ExitProgram.
#include "machine/dos/dos_machine.h"

extern "C" [[noreturn]] void DosMain() {
  StartMachine();
  RunProgram();
}

asm(R"(
  .pushsection .text.start, "ax"
  .globl _start
_start:
  cld
  movzwl %sp, %esp
  movl $__bss_start, %edi
  movl $_end, %ecx
  subl %edi, %ecx
  xorl %eax, %eax
  rep stosb
  calll DosMain
  .popsection
)");

// The compiler calls these for block copies and fills.
extern "C" void* memset(void* target, int value, unsigned long count) {
  void* start = target;
  asm volatile("rep stosb" : "+D"(target), "+c"(count) : "a"(value) : "memory");
  return start;
}

extern "C" void* memcpy(void* target, const void* source, unsigned long count) {
  void* start = target;
  asm volatile("rep movsb" : "+D"(target), "+S"(source), "+c"(count) : : "memory");
  return start;
}

extern "C" void* memmove(void* target, const void* source, unsigned long count) {
  auto* to = static_cast<unsigned char*>(target);
  const auto* from = static_cast<const unsigned char*>(source);
  if (to <= from) return memcpy(target, source, count);
  // Backwards, one byte at a time.
  while (count-- != 0) to[count] = from[count];
  return target;
}

extern "C" int memcmp(const void* left, const void* right, unsigned long count) {
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  for (unsigned long i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}
