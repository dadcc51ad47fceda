#include "machine/pc/virtual_pc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "machine/pc/machine_scope.h"
#include "text/ascii_case.h"

namespace {

constexpr std::uint64_t kNsPerSecond = 1'000'000'000;
// What one read of port 60h costs: a quick poll, and after a long run of
// polls with nothing else between them a longer one, so that a program that
// spins on the port does not spin the host's processor.
constexpr std::uint64_t kPortPollNs = 1'000;
constexpr std::uint64_t kLongPortPollNs = 1'000'000;
constexpr int kPollsBeforeLongPoll = 1000;
// DOS hands out handles from 5 on; 0 to 4 are the standard devices.
constexpr FileHandle kFirstHandle = 5;

// A plain file name: no directory part, nothing that climbs out of the
// directory.
bool IsPlainName(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > 255) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strchr(name, '/') == nullptr;
}

}  // namespace

VirtualPc::VirtualPc(FrontEnd& front_end) : front_end_(front_end) {
  void* memory = ::mmap(nullptr, sizeof(VideoMemory), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  video_ = static_cast<VideoMemory*>(memory);
  colour_filled_ = TextMemory::DisplayedBytes;
  Blank(video_->colour_text, 0, colour_filled_);
}

VirtualPc::~VirtualPc() {
  for (int& fd : files_) {
    if (fd > 0) ::close(fd - 1);
    fd = 0;
  }
  ::munmap(video_, sizeof(VideoMemory));
}

void VirtualPc::Blank(std::uint8_t* memory, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t i = from; i < to; i += 2) {
    memory[i] = 0x20;
    memory[i + 1] = 0x07;
  }
}

void VirtualPc::SetVideoMode(std::uint8_t mode) {
  video_mode_ = mode;
  if (mode == GraphicsMode) {
    for (int page = 0; page < 16; ++page) {
      if ((graphics_pages_written_ >> page & 1) != 0) {
        std::memset(video_->graphics + (page << kPageShift), 0, 1u << kPageShift);
      }
    }
    graphics_pages_written_ = 0;
  } else if (mode == MonoTextMode) {
    mono_filled_ = std::max<std::uint32_t>(mono_filled_, TextMemory::DisplayedBytes);
    Blank(video_->mono_text, 0, mono_filled_);
  } else {
    Blank(video_->colour_text, 0, colour_filled_);
  }
  cursor_row_ = 0;
  cursor_column_ = 0;
  dirty_ = true;
}

void VirtualPc::SetCursorPosition(std::uint8_t /*page*/, std::uint8_t row, std::uint8_t column) {
  cursor_row_ = row;
  cursor_column_ = column;
}

Keystroke VirtualPc::ReadKeystroke() {
  port_polls_in_row_ = 0;
  while (key_count_ == 0) {
    // Before blocking the screen is shown, drawn or not.
    Present(!presented_once_);
    front_end_.WaitForInput(*this, std::nullopt, true);
  }
  const Keystroke key = keys_[key_head_];
  key_head_ = (key_head_ + 1) % kKeyBufferSize;
  --key_count_;
  return key;
}

std::uint8_t VirtualPc::ReadKeyboardPort() {
  const std::uint64_t cost =
      ++port_polls_in_row_ > kPollsBeforeLongPoll ? kLongPortPollNs : kPortPollNs;
  WaitUntil(front_end_.Now() + cost);
  return latch_;
}

std::uint8_t VirtualPc::ReadTimerByte() {
  front_end_.ElapseWork();
  const std::uint64_t now = front_end_.Now();
  const std::uint64_t ticks =
      now / kNsPerSecond * kTimerHz + now % kNsPerSecond * kTimerHz / kNsPerSecond;
  // Channel 0 counts down from 65,536 and starts again.
  const auto counter = static_cast<std::uint16_t>(timer_seed_ - ticks);
  return static_cast<std::uint8_t>(counter & 0xFF);
}

void VirtualPc::BusyWait(std::uint32_t outer, std::uint32_t inner) {
  port_polls_in_row_ = 0;
  const std::uint64_t iterations = static_cast<std::uint64_t>(outer) * inner;
  const std::uint64_t ns = iterations / kIterationsPerSecond * kNsPerSecond +
                           iterations % kIterationsPerSecond * kNsPerSecond / kIterationsPerSecond;
  WaitUntil(front_end_.Now() + ns);
}

void VirtualPc::WaitUntil(std::uint64_t deadline) {
  for (;;) {
    TakeDueRelease();
    const std::uint64_t now = front_end_.Now();
    if (dirty_ && (!presented_once_ || now >= next_present_)) {
      if (front_end_.ReadyToPresent()) {
        Present();
      } else {
        next_present_ = now + front_end_.FrameIntervalNs();  // the next try a frame later
      }
    }
    if (now >= deadline) break;
    std::uint64_t until = deadline;
    if (dirty_) until = std::min(until, next_present_);
    if (release_due_) until = std::min(until, *release_due_);
    front_end_.WaitForInput(*this, std::max(until, now + 1), false);
  }
  TakeDueRelease();
}

void VirtualPc::TakeDueRelease() {
  if (release_due_ && front_end_.Now() >= *release_due_) {
    latch_ = release_code_;
    release_due_.reset();
  }
}

FileHandle VirtualPc::OpenFile(const char* name) {
  if (name == nullptr || !IsPlainName(name)) return NoFile;
  int slot = 0;
  while (slot < kMaxFiles && files_[slot] != 0) ++slot;
  if (slot == kMaxFiles) return NoFile;

  // The exact name first; otherwise the names that differ from it in case
  // only, in byte order, so that the choice among several never varies.
  std::string found;
  struct stat info {};
  const std::string exact = (directory_ / name).string();
  if (::stat(exact.c_str(), &info) == 0) {
    found = exact;
  } else {
    std::vector<std::string> variants;
    if (DIR* dir = ::opendir(directory_.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        if (SameIgnoringCase(entry->d_name, name)) variants.emplace_back(entry->d_name);
      }
      ::closedir(dir);
    }
    std::sort(variants.begin(), variants.end());
    for (const std::string& variant : variants) {
      const std::string path = (directory_ / variant).string();
      if (::stat(path.c_str(), &info) == 0) {
        found = path;
        break;
      }
    }
  }
  // Regular files only: a directory, FIFO or device of that name cannot be
  // opened, and nothing about opening it may block.
  if (found.empty() || !S_ISREG(info.st_mode)) return NoFile;
  const int fd = ::open(found.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return NoFile;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return NoFile;
  }
  files_[slot] = fd + 1;
  return static_cast<FileHandle>(kFirstHandle + slot);
}

std::uint16_t VirtualPc::ReadFile(FileHandle handle, std::uint16_t count, std::uint8_t* buffer) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxFiles || files_[slot] == 0 || buffer == nullptr) return 0;
  const int fd = files_[slot] - 1;
  std::uint16_t total = 0;
  while (total < count) {
    const ssize_t got = ::read(fd, buffer + total, count - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total = static_cast<std::uint16_t>(total + got);
  }
  return total;
}

void VirtualPc::CloseFile(FileHandle handle) {
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxFiles || files_[slot] == 0) return;
  ::close(files_[slot] - 1);
  files_[slot] = 0;
}

void VirtualPc::ExitProgram(std::uint8_t code) { throw ProgramExit{code}; }

int VirtualPc::Run(void (*program)()) {
  try {
    MachineScope scope(*this);
    program();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}

void VirtualPc::DeliverKey(const KeyEvent& event) {
  if (event.kind == KeyEvent::Kind::kRelease) {
    if (event.make_code != 0) {
      latch_ = event.make_code | 0x80;
      if (front_end_.ReportsReleases()) release_due_.reset();
    }
    return;
  }
  if (event.make_code != 0) {
    latch_ = event.make_code & 0x7F;
    if (!front_end_.ReportsReleases()) {
      release_due_ = front_end_.Now() + kSynthesisedReleaseNs;
      release_code_ = latch_ | 0x80;
    } else {
      // A reported press outdates a release still to be made for an earlier
      // key whose release could not be reported.
      release_due_.reset();
    }
  }
  // A keystroke that arrives while the buffer is full is lost, as on the PC.
  if (event.keystroke != 0 && key_count_ < kKeyBufferSize) {
    keys_[(key_head_ + key_count_) % kKeyBufferSize] = event.keystroke;
    ++key_count_;
  }
}

ScreenView VirtualPc::View() const {
  return ScreenView{video_mode_,      video_->colour_text, video_->mono_text,
                    video_->graphics, cursor_row_,         cursor_column_};
}

void VirtualPc::Present(bool force) {
  if (!dirty_ && !force) return;
  const std::uint64_t start = front_end_.Now();
  front_end_.Present(View());
  dirty_ = false;
  // The next one a frame after this one was due, so that the time the
  // presentation takes does not slow the beat; a presentation made early
  // (before a wait for a key) or more than a frame late starts a new beat.
  const std::uint64_t interval = front_end_.FrameIntervalNs();
  const bool on_beat =
      presented_once_ && start >= next_present_ && start - next_present_ < interval;
  next_present_ = (on_beat ? next_present_ : start) + interval;
  presented_once_ = true;
}
