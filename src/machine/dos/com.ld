/* A .COM program: one 64 KiB segment, loaded at offset 100h, the start-up
   code first.  Code, data and the uninitialised data (the article buffer
   among them) must leave at least 4 KiB below the segment's top for the
   stack, which DOS starts at FFFEh. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

StackReserve = 4096;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .init_array : { KEEP(*(.init_array .init_array.* .ctors .ctors.*)) }
  __bss_start = .;
  .bss : { *(.bss .bss.*) *(COMMON) }
  _end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.gnu.hash) *(.hash) *(.dynsym) *(.dynstr) }
}

ASSERT(SIZEOF(.init_array) == 0,
       "LUNACIEC.COM: static constructors in the program; the DOS build runs none")
ASSERT(_end <= 0x10000 - StackReserve,
       "LUNACIEC.COM: less than 4 KiB of stack would remain below the top of the 64 KiB segment")
