// The virtual PC behind machine.h.
//
// The virtual PC owns everything a program could observe of the machine:
// the video mode, both text memories, the graphics plane, the cursor, the
// 15-key BIOS keyboard buffer, the port-60h latch, timer channel 0 and the
// open files.  It owns no clock and no input of its own: a FrontEnd gives it
// time, key events and a place to show the screen.
//
// Time.  The front end's clock is the machine's clock, in nanoseconds.  The
// terminal runs it on the real monotonic clock; the scripted front end runs
// a virtual clock that moves only when the program waits, so tests neither
// sleep nor depend on the speed of the host.
//
// Waiting.  The program waits in three ways: for a keystroke, in a counted
// busy wait, and when it polls port 60h.  At each of them the virtual PC
// takes the key events that are due, presents the screen (always before it
// blocks; otherwise once a frame of the front end's, 60 a second unless it
// says otherwise, on a steady beat counted from when each presentation was
// due, not from when the last one ended) and lets time pass.
//
// Memory.  The video memories (128 KiB) are mapped zeroed from the system
// and come into the process page by page as they are used: the reader
// writes the first 4,000 bytes of the colour text memory and never shows
// the monochrome one, and a page of the graphics plane the intro never
// draws on costs nothing.  What a program could observe is as on the PC: a
// text memory's bytes beyond those filled with blanks so far are filled at
// the first store or load there.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "machine/machine.h"
#include "machine/pc/front_end.h"
#include "machine/pc/key_event.h"
#include "machine/pc/text_memory_inline.h"

class VirtualPc {
 public:
  // Iterations of an empty loop per second: 60,000 x 50 iterations, the
  // memory game's pause, last 0.3 s.
  static constexpr std::uint64_t kIterationsPerSecond = 10'000'000;
  // Release code sent this long after the last press where the front end
  // reports no releases.
  static constexpr std::uint64_t kSynthesisedReleaseNs = 120'000'000;
  // Time between two presentations while the program runs, unless the
  // front end gives another (FrontEnd::FrameIntervalNs).
  static constexpr std::uint64_t kFrameIntervalNs = kDefaultFrameIntervalNs;
  static constexpr int kKeyBufferSize = 15;
  static constexpr std::uint32_t kTimerHz = 1'193'182;

  explicit VirtualPc(FrontEnd& front_end);
  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;
  ~VirtualPc();

  // Where OpenFile looks for names; the process's current directory unless
  // set.
  void SetDirectory(std::filesystem::path directory) { directory_ = std::move(directory); }
  // Start value of the timer counter, so that scripted runs repeat.
  void SetTimerSeed(std::uint16_t seed) { timer_seed_ = seed; }

  // --- the operations of machine.h --------------------------------------
  void SetVideoMode(std::uint8_t mode);
  std::uint8_t GetVideoMode() const { return video_mode_; }
  void SetCursorPosition(std::uint8_t page, std::uint8_t row, std::uint8_t column);
  Keystroke ReadKeystroke();
  std::uint8_t ReadKeyboardPort();
  std::uint8_t ReadTimerByte();
  void BusyWait(std::uint32_t outer, std::uint32_t inner);
  // Defined here so that the text memory functions of machine.h, which the
  // screen code calls for every cell it draws, compile to plain stores.
  void StoreText(TextSegment segment, std::uint32_t offset, std::uint8_t value) {
    if (offset >= TextMemory::Size) return;
    TextAt(segment, offset)[offset] = value;
    if (offset < TextMemory::DisplayedBytes) dirty_ = true;
  }
  // A cell, both bytes at once where the memory is filled that far.
  void StoreCell(TextSegment segment, std::uint32_t offset, Cell cell) {
    const bool mono = segment == TextSegment::kMono;
    if (offset >= TextMemory::Size - 1 || offset + 1 >= (mono ? mono_filled_ : colour_filled_)) {
      StoreCellByBytes(segment, offset, cell);
      return;
    }
    std::uint8_t* memory = mono ? video_->mono_text : video_->colour_text;
    memory[offset] = cell.character;
    memory[offset + 1] = cell.attribute;
    if (offset < TextMemory::DisplayedBytes) dirty_ = true;
  }
  // Where the inline store of machine.h puts a cell of the colour memory
  // (text_memory_inline.h).
  ColourTextStores ColourStores() {
    return ColourTextStores{video_->colour_text, &dirty_, TextMemory::DisplayedBytes - 1};
  }
  std::uint8_t LoadText(TextSegment segment, std::uint32_t offset) const {
    if (offset >= TextMemory::Size) return 0xFF;  // nothing answers there
    return TextAt(segment, offset)[offset];
  }
  void StorePixel(std::uint16_t offset, std::uint8_t colour) {
    video_->graphics[offset] = colour;
    graphics_pages_written_ |= static_cast<std::uint16_t>(1u << (offset >> kPageShift));
    if (offset < GraphicsWidth * GraphicsHeight) dirty_ = true;
  }
  std::uint8_t LoadPixel(std::uint16_t offset) const { return video_->graphics[offset]; }
  FileHandle OpenFile(const char* name);
  std::uint16_t ReadFile(FileHandle handle, std::uint16_t count, std::uint8_t* buffer);
  void CloseFile(FileHandle handle);
  [[noreturn]] void ExitProgram(std::uint8_t code);

  // --- for front ends -----------------------------------------------------
  // Runs `program` with this PC behind machine.h until it calls ExitProgram
  // and returns the exit code (0 should it return).  Anything else it
  // throws, a front end's own failure or the end of a script, passes on.
  int Run(void (*program)());
  // A key event arrives: a press sets the port-60h latch to its make code and
  // puts its keystroke in the buffer (dropped when the buffer is full); a
  // release sets the latch to the release code.
  void DeliverKey(const KeyEvent& event);
  ScreenView View() const;
  // Presents the screen now if anything changed since the last presentation
  // (or always, when `force`).
  void Present(bool force = false);

  // --- for tests and tools ------------------------------------------------
  int KeysBuffered() const { return key_count_; }
  std::uint8_t KeyboardLatch() const { return latch_; }
  FrontEnd& front_end() { return front_end_; }

 private:
  // A cell beyond what is filled, or at the memory's last byte: byte by byte.
  [[gnu::noinline]] void StoreCellByBytes(TextSegment segment, std::uint32_t offset, Cell cell) {
    StoreText(segment, offset, cell.character);
    StoreText(segment, offset + 1, cell.attribute);
  }
  void TakeDueRelease();
  void WaitUntil(std::uint64_t deadline);
  // The text memory of `segment`, filled with blanks at least up to
  // `offset`.
  std::uint8_t* TextAt(TextSegment segment, std::uint32_t offset) const {
    const bool mono = segment == TextSegment::kMono;
    std::uint8_t* memory = mono ? video_->mono_text : video_->colour_text;
    std::uint32_t& filled = mono ? mono_filled_ : colour_filled_;
    if (offset >= filled) FillRest(memory, filled);
    return memory;
  }
  // Blanks what is not filled yet of a text memory, once: out of line, so
  // that the stores above stay plain stores.
  [[gnu::noinline]] static void FillRest(std::uint8_t* memory, std::uint32_t& filled) {
    Blank(memory, filled, TextMemory::Size);
    filled = TextMemory::Size;
  }
  // Blanks (0x20 on 0x07) from byte `from` to byte `to` of a text memory.
  static void Blank(std::uint8_t* memory, std::uint32_t from, std::uint32_t to);

  static constexpr int kPageShift = 12;  // 4 KiB, the host's page
  struct VideoMemory {
    std::uint8_t colour_text[TextMemory::Size];
    std::uint8_t mono_text[TextMemory::Size];
    std::uint8_t graphics[65536];
  };

  FrontEnd& front_end_;
  std::filesystem::path directory_ = ".";
  std::uint8_t video_mode_ = ColourTextMode;
  std::uint8_t cursor_row_ = 0;
  std::uint8_t cursor_column_ = 0;
  // Mapped in the constructor, zeroed, and given back in the destructor.
  VideoMemory* video_ = nullptr;
  // Bytes of each text memory filled with blanks so far, from byte 0.  A
  // mode set blanks what is filled; the rest is blank when it is first
  // used.
  mutable std::uint32_t colour_filled_ = 0;
  mutable std::uint32_t mono_filled_ = 0;
  // The 4 KiB pages of the graphics plane ever written, a bit each: a mode
  // set clears those, the others still hold the system's zeros.
  std::uint16_t graphics_pages_written_ = 0;
  // Nothing is shown until the program has drawn something: the first
  // presentation is then made at once.
  bool dirty_ = false;
  // When the next presentation is due while the program runs.
  std::uint64_t next_present_ = 0;
  bool presented_once_ = false;

  std::array<Keystroke, kKeyBufferSize> keys_{};
  int key_head_ = 0;
  int key_count_ = 0;
  std::uint8_t latch_ = 0;
  std::optional<std::uint64_t> release_due_;
  std::uint8_t release_code_ = 0;
  int port_polls_in_row_ = 0;

  std::uint16_t timer_seed_ = 0;

  static constexpr int kMaxFiles = 8;
  std::array<int, kMaxFiles> files_{};
};

// The exception that ends a run: ExitProgram throws it and the process entry
// (or a test) catches it once every frame between has been unwound.
struct ProgramExit {
  std::uint8_t code;
};
