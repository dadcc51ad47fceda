// The services of machine.h on a real PC under DOS: BIOS video calls, the
// text and graphics memories at their own segments, timer channel 0, the
// DOS file calls and exit.  The keyboard is in bios_keyboard.cpp (or, for
// the test build, script_keyboard.cpp).
//
// BIOS calls get BP saved around them: some video BIOSes do not keep it.
#include "machine/dos/dos_machine.h"

#include "machine/dos/io.h"
#include "machine/machine.h"

namespace {

constexpr std::uint16_t GraphicsSegment = 0xA000;

// Timer channel 0 counts down 1,193,182 times a second.
constexpr std::uint8_t TimerControlPort = 0x43;
constexpr std::uint8_t TimerChannel0Port = 0x40;
constexpr std::uint8_t LatchChannel0 = 0x00;
// Channel 0, low byte then high byte, rate generator (mode 2), binary.
constexpr std::uint8_t RateGeneratorMode = 0x34;
// The same in the square-wave mode (mode 3) the BIOS sets up.
constexpr std::uint8_t SquareWaveMode = 0x36;

// Channel 0 with a full 65,536-count period, as the BIOS has it, so the
// BIOS clock keeps its 18.2 ticks a second.
void SetTimerMode(std::uint8_t mode) {
  OutPort(TimerControlPort, mode);
  OutPort(TimerChannel0Port, 0);
  OutPort(TimerChannel0Port, 0);
}

// The counts of channel 0 that `iterations` empty-loop iterations take at
// the reader's CPU speed of 10,000,000 iterations a second: 0.1193182
// counts an iteration, in 32-bit arithmetic for any count up to 2^32.
std::uint32_t TimerCountsOf(std::uint32_t iterations) {
  const std::uint32_t hundred_thousands = iterations / 100000;  // 11,931.82 counts each
  const std::uint32_t rest = iterations % 100000;
  return hundred_thousands * 11932 + rest * 1193 / 10000;
}

}  // namespace

// Read through a latch.  Both bytes are read, so that the latch is free
// again for the next read.
std::uint16_t ReadTimerCounter() {
  OutPort(TimerControlPort, LatchChannel0);
  const std::uint8_t low = InPort(TimerChannel0Port);
  const std::uint8_t high = InPort(TimerChannel0Port);
  return static_cast<std::uint16_t>(low | high << 8);
}

void StartMachine() {
  // In the square-wave mode the counter steps by two and its low byte is
  // always even; the rate generator steps by one, so every counter byte
  // can come up and elapsed counts are plain differences.
  SetTimerMode(RateGeneratorMode);
}

void SetVideoMode(std::uint8_t mode) {
  std::uint16_t ax = mode;  // function 00h
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax)
               :
               : "bx", "cx", "dx", "si", "di", "cc", "memory");
}

std::uint8_t GetVideoMode() {
  std::uint16_t ax = 0x0F00;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax)
               :
               : "bx", "cx", "dx", "si", "di", "cc", "memory");
  return static_cast<std::uint8_t>(ax);
}

void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  std::uint16_t ax = 0x0200;
  std::uint16_t bx = static_cast<std::uint16_t>(page << 8);
  std::uint16_t dx = static_cast<std::uint16_t>(row << 8 | column);
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+d"(dx)
               :
               : "cx", "si", "di", "cc", "memory");
}

// The text memories are used where they are, at B800h and B000h; stores at
// 32 KiB or beyond are dropped, as the machine promises.  The cell store is
// inline, in text_memory_inline.h.
void TextMemory::StoreByte(std::uint32_t offset, std::uint8_t value, TextSegment segment) {
  if (offset < Size) {
    FarStoreByte(static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset), value);
  }
}

std::uint8_t TextMemory::LoadByte(std::uint32_t offset, TextSegment segment) {
  if (offset >= Size) return 0xFF;  // nothing answers there (machine.h)
  return FarLoadByte(static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset));
}

Cell TextMemory::LoadCell(std::uint32_t offset, TextSegment segment) {
  return Cell{LoadByte(offset, segment), LoadByte(offset + 1, segment)};
}

void GraphicsMemory::StorePixel(std::uint16_t offset, std::uint8_t colour) {
  FarStoreByte(GraphicsSegment, offset, colour);
}

std::uint8_t GraphicsMemory::LoadPixel(std::uint16_t offset) {
  return FarLoadByte(GraphicsSegment, offset);
}

std::uint32_t ReadBiosTicks() {
  // The BIOS data area's tick count at 0040:006Ch, read twice over in case
  // the timer interrupt changed it in between.
  std::uint32_t ticks;
  std::uint32_t again;
  do {
    ticks = static_cast<std::uint32_t>(FarLoadWord(0x0040, 0x6C)) |
            static_cast<std::uint32_t>(FarLoadWord(0x0040, 0x6E)) << 16;
    again = static_cast<std::uint32_t>(FarLoadWord(0x0040, 0x6C)) |
            static_cast<std::uint32_t>(FarLoadWord(0x0040, 0x6E)) << 16;
  } while (ticks != again);
  return ticks;
}

std::uint8_t ReadTimerByte() { return static_cast<std::uint8_t>(ReadTimerCounter()); }

// The count is turned into the time it takes at the reader's CPU speed, and
// that time is waited out on timer channel 0: the counter is read again and
// again and the counts that passed between two reads are added up.  The
// counter goes round every 54.9 ms, so a pause is exact as long as one
// pass of the loop takes less than that, which any PC does by far.
void BusyWait(std::uint32_t outer, std::uint32_t inner) {
  const std::uint32_t wanted = TimerCountsOf(outer * inner);
  std::uint32_t passed = 0;
  std::uint16_t last = ReadTimerCounter();
  while (passed < wanted) {
    const std::uint16_t now = ReadTimerCounter();
    passed += static_cast<std::uint16_t>(last - now);  // the counter counts down
    last = now;
  }
}

// The file calls of INT 21h.  Names go to DOS as they are; DOS takes them
// in any case.
FileHandle OpenFile(const char* name, FileAccess access) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x3D00 | static_cast<std::uint8_t>(access));
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "d"(reinterpret_cast<std::uintptr_t>(name))
               : "memory");
  return failed ? NoFile : static_cast<FileHandle>(ax);
}

std::uint16_t ReadFile(FileHandle handle, std::uint16_t count, std::uint8_t* buffer) {
  if (handle == NoFile) return 0;
  std::uint16_t ax = 0x3F00;
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(count), "d"(reinterpret_cast<std::uintptr_t>(buffer))
               : "memory");
  return failed ? 0 : ax;
}

void CloseFile(FileHandle handle) {
  if (handle == NoFile) return;
  std::uint16_t ax = 0x3E00;
  asm volatile("int $0x21" : "+a"(ax) : "b"(handle) : "cc", "memory");
}

std::uint16_t OwnSegment() {
  std::uint16_t segment;
  asm("movw %%ds, %w0" : "=r"(segment));
  return segment;
}

bool WriteNewFile(const char* name, std::uint16_t segment, std::uint16_t offset,
                  std::uint16_t count) {
  std::uint16_t ax = 0x3C00;  // create with normal attributes
  bool failed;
  asm volatile("int $0x21"
               : "+a"(ax), "=@ccc"(failed)
               : "c"(0), "d"(reinterpret_cast<std::uintptr_t>(name))
               : "memory");
  if (failed) return false;
  const std::uint16_t handle = ax;
  ax = 0x4000;  // write from DS:DX, DS the given segment for this call
  asm volatile("pushw %%ds\n\tmovw %w4, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax), "=@ccc"(failed)
               : "b"(handle), "c"(count), "r"(segment), "d"(offset)
               : "memory");
  const bool written = !failed && ax == count;
  CloseFile(static_cast<FileHandle>(handle));
  return written;
}

void ExitProgram(std::uint8_t code) {
  SetTimerMode(SquareWaveMode);
  asm volatile("int $0x21" : : "a"(static_cast<std::uint16_t>(0x4C00 | code)) : "memory");
  __builtin_unreachable();
}
