// The PC as the reader sees it: video, keyboard, timer, files and exit.
//
// Every part of the reader reaches the machine through this header alone.
// The operations are the BIOS and DOS services and the memory and ports a
// real-mode program of the magazine's time would use.  Two machines stand
// behind them: on a host, the virtual PC (machine/pc) that keeps the video
// memories, the keyboard buffer, the port-60h latch and the timer, with a
// front end that shows the screen and delivers keys (the terminal, a window,
// a web page, a script); in the DOS program (machine/dos), the real BIOS
// and DOS services, one call each, and the PC's own memory and ports.
// machine/README.md maps both.
#pragma once

#include <cstdint>

// One character cell of a text screen: a code page 437 character and its
// attribute (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t character;
  std::uint8_t attribute;
};

// ---------------------------------------------------------------------------
// Video (INT 10h)

inline constexpr std::uint8_t ColourTextMode = 0x03;  // 80 x 25, 16 colours
inline constexpr std::uint8_t MonoTextMode = 0x07;    // 80 x 25 monochrome
inline constexpr std::uint8_t GraphicsMode = 0x13;    // 320 x 200, 256 colours

// Sets the video mode.  0x13 leaves an all-black graphics plane, 0x03 a blank
// 80 x 25 colour text screen.
void SetVideoMode(std::uint8_t mode);
// The current video mode; 7 means a monochrome text screen.
std::uint8_t GetVideoMode();
// Moves the text cursor.  Row 26 parks it below the last row, out of sight.
void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column);

// ---------------------------------------------------------------------------
// Text and graphics memory

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;
inline constexpr int TextCellCount = TextColumns * TextRows;  // 2000
inline constexpr int TextRowBytes = TextColumns * 2;          // 160
inline constexpr int GraphicsWidth = 320;
inline constexpr int GraphicsHeight = 200;

// Which text memory a store goes to: the colour one at segment B800h or the
// monochrome one at B000h.
enum class TextSegment : std::uint16_t { kColour = 0xB800, kMono = 0xB000 };

// The text memories.  Cell (row, column) lies at byte offset
// row * 160 + column * 2, character byte first.  Each memory is 32 KiB as on
// a VGA: offsets 4000 and above are memory that is not displayed, a store at
// 32 KiB or beyond is dropped, so no store ever reaches anything else, and a
// load there gives 0xFF, as a bus that nothing answers on reads.
struct TextMemory {
  static constexpr std::uint32_t Size = 0x8000;
  static constexpr std::uint32_t DisplayedBytes = TextCellCount * 2;  // 4000

  static void StoreByte(std::uint32_t offset, std::uint8_t value,
                        TextSegment segment = TextSegment::kColour);
  static void StoreCell(std::uint32_t offset, Cell cell,
                        TextSegment segment = TextSegment::kColour);
  static std::uint8_t LoadByte(std::uint32_t offset, TextSegment segment = TextSegment::kColour);
  static Cell LoadCell(std::uint32_t offset, TextSegment segment = TextSegment::kColour);

  // Offset of cell (row, column).
  static constexpr std::uint32_t OffsetOf(int row, int column) {
    return static_cast<std::uint32_t>(row * TextRowBytes + column * 2);
  }
};

// The 64 KiB plane at segment A000h.  Pixel (x, y) lies at offset
// y * 320 + x; offsets wrap modulo 65,536 by their type, and offsets 64,000
// and above are not displayed.
struct GraphicsMemory {
  static void StorePixel(std::uint16_t offset, std::uint8_t colour);
  static std::uint8_t LoadPixel(std::uint16_t offset);
};

// ---------------------------------------------------------------------------
// Keyboard (INT 16h and port 60h)

// A keystroke as the BIOS keyboard service returns it: scan code in the high
// byte, character code in the low byte (0 for cursor and page keys).
using Keystroke = std::uint16_t;

constexpr std::uint8_t ScanCodeOf(Keystroke key) { return static_cast<std::uint8_t>(key >> 8); }
constexpr std::uint8_t CharCodeOf(Keystroke key) { return static_cast<std::uint8_t>(key & 0xFF); }

// BIOS scan codes of the keys the reader dispatches on.
inline constexpr std::uint8_t ScanEsc = 0x01;
inline constexpr std::uint8_t ScanEnter = 0x1C;
inline constexpr std::uint8_t ScanUp = 0x48;
inline constexpr std::uint8_t ScanPageUp = 0x49;
inline constexpr std::uint8_t ScanLeft = 0x4B;
inline constexpr std::uint8_t ScanRight = 0x4D;
inline constexpr std::uint8_t ScanDown = 0x50;
inline constexpr std::uint8_t ScanPageDown = 0x51;

// Character codes the reader looks at.
inline constexpr std::uint8_t CharCtrlA = 0x01;
inline constexpr std::uint8_t CharDigitZero = 0x30;  // '0'

// Waits for a keystroke and removes it from the keyboard buffer.
Keystroke ReadKeystroke();
// The last code the keyboard sent: a press code below 0x80 or a release
// code with bit 7 set.  Takes nothing from the keyboard buffer.
std::uint8_t ReadKeyboardPort();

// ---------------------------------------------------------------------------
// Timer (port 40h)

// One byte of the running counter of timer channel 0 (1,193,182 Hz).  It
// changes many times between two calls and serves as a random byte.
std::uint8_t ReadTimerByte();

// An empty counted loop of outer * inner iterations.  The machine turns the
// count into time at its CPU speed; keys pressed meanwhile go on filling the
// keyboard buffer.
void BusyWait(std::uint32_t outer, std::uint32_t inner);

// ---------------------------------------------------------------------------
// Files (INT 21h)

using FileHandle = std::int16_t;
inline constexpr FileHandle NoFile = -1;

enum class FileAccess : std::uint8_t { kRead = 0 };

// Opens an existing regular file of the current directory.  The name is a
// plain file name (no drive, no directory) and matches without regard to
// case.  Returns NoFile when there is no such file or it cannot be opened.
FileHandle OpenFile(const char* name, FileAccess access);
// Reads up to `count` bytes from the file's current position into `buffer`
// and returns how many were read (0 at the end, on error or for NoFile).
std::uint16_t ReadFile(FileHandle handle, std::uint16_t count, std::uint8_t* buffer);
// Releases the handle; NoFile is ignored.
void CloseFile(FileHandle handle);

// ---------------------------------------------------------------------------
// Exit (INT 21h, function 4Ch)

[[noreturn]] void ExitProgram(std::uint8_t code);
