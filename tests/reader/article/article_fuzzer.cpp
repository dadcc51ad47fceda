// Loads arbitrary bytes as an article and scrolls it with arbitrary keys.
//
// Input: byte 0 chooses the loader (bit 0 set: the hidden article, stored
// scrambled), byte 1 is the number of keys K, the next K bytes are the keys
// and the rest is the file.  Each key byte is one of the main screen's
// scroll keys under their guards, a pull-down opened over the article and
// closed with Esc (the first two in a run), or the same article chosen
// again (the first two in a run).
//
// One virtual PC serves every run: each run draws the screen it checks and
// loads its file afresh.  The run's own checks are sized to the file.
//
// After the load and after every key the target checks what must hold
// whatever the text: the bars, the frame's top border and the first two
// cells of row 3 are as the screen furniture drew them (no page reaches
// them), EndShown tells whether the page now shown reaches the end of the
// text, and ScrollLine stays within the text.  And every redraw, which
// finds its first line from the line start it kept, must leave the whole
// text memory as the reference that counts line ends from byte 0 leaves its
// own (support/reference_window.h), redrawn alike on a machine beside.
// Address and undefined behaviour sanitizers catch any read or write out of
// bounds, and libFuzzer's timeout a redraw that does not finish.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "article/article.h"
#include "article/scramble.h"
#include "data/reader_state.h"
#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"
#include "menu/pulldown.h"
#include "screen/screen.h"
#include "support/reference_window.h"

namespace {

// A folder of this process for the article file, removed at exit.
struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lunacieca-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::filesystem::path& FolderPath() {
  static Folder folder;
  return folder.path;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Writes the article file the loader reads.  The file is overwritten and
// then cut to its new length rather than emptied first: a file system may
// write an emptied and rewritten file out to disk when it is closed.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Check(fd >= 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    Check(written > 0);
    done += static_cast<std::size_t>(written);
  }
  Check(::ftruncate(fd, static_cast<off_t>(size)) == 0);
  ::close(fd);
}

// The cells no page may reach: rows 0 to 2 and row 3's columns 0 and 1.
constexpr std::uint32_t kUnreachableBytes = TextMemory::OffsetOf(3, 2);
using Unreachable = std::array<std::uint8_t, kUnreachableBytes>;

Unreachable ReadUnreachable(const VirtualPc& pc) {
  Unreachable cells{};
  std::memcpy(cells.data(), pc.View().colour_text, kUnreachableBytes);
  return cells;
}

// The article view's furniture with category 1 highlighted, drawn on a
// machine of its own.
const Unreachable& Furniture() {
  static const Unreachable furniture = [] {
    ScriptedFrontEnd front_end;
    VirtualPc pc{front_end};
    MachineScope scope{pc};
    ReaderState = ReaderStateRecord{};
    ClearScreen();
    DrawBars();
    DrawFrame();
    ClearTextArea();
    return ReadUnreachable(pc);
  }();
  return furniture;
}

// What a load leaves behind the bytes read: zeros, and for the hidden
// article the offset table added to them, block after block.
struct Tails {
  std::array<std::uint8_t, ArticleBufferSize> plain{};
  std::array<std::uint8_t, ArticleBufferSize> hidden{};
  Tails() {
    for (std::size_t i = 0; i < ArticleBufferSize; ++i) hidden[i] = ScrambleOffsets[i % 10];
  }
};

// One machine for every run: each run draws the screen it checks and loads
// the article afresh, so nothing of a run before shows through.
struct Machine {
  ScriptedFrontEnd front_end;
  VirtualPc pc{front_end};
  Machine() { pc.SetDirectory(FolderPath()); }
};

// Line ends before the end of the text, counted as the format defines
// them: a CR and the byte after it; the text ends at the end mark or with
// the bytes read.
std::uint32_t LineEndsOfText() {
  std::uint32_t line_ends = 0;
  for (std::uint32_t i = 0; i < ArticleBytesRead; ++i) {
    if (ArticleBuffer[i] == EndMark) break;
    if (ArticleBuffer[i] == LineEnd) {
      ++line_ends;
      ++i;
    }
  }
  return line_ends;
}

void CheckPage(const VirtualPc& pc, std::uint32_t line_ends) {
  const ReaderStateRecord& state = ReaderState;
  Check(ReadUnreachable(pc) == Furniture());
  Check(state.ArticleShown == 1);
  Check(state.ScrollLine <= line_ends);
  Check(state.EndShown == (line_ends - state.ScrollLine < PageLines ? 1 : 0));
  if (line_ends >= PageLines) Check(state.ScrollLine <= line_ends - 12);
}

// The reference beside the reader's machine, as long as the process runs.
ReferenceWindow& Reference() {
  static ReferenceWindow reference;
  return reference;
}

// The reference redraws from ScrollLine after `repaint`, if any; the two
// text memories must then agree, and EndShown with the page the reference
// drew, or with `end_shown_before` where the redraw may not clear it.
void CheckAgainstReference(const VirtualPc& pc, bool redrawn, bool repaint = false,
                           int end_shown_before = 0) {
  ReferenceWindow& reference = Reference();
  if (repaint) reference.Repaint();
  const ReaderStateRecord& state = ReaderState;
  if (redrawn) {
    const bool reached = reference.Render(state.ScrollLine);
    Check(state.EndShown == ((reached || end_shown_before == 1) ? 1 : 0));
  } else {
    Check(state.EndShown == end_shown_before);
  }
  Check(std::memcmp(pc.View().colour_text, reference.text(), TextMemory::Size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const Unreachable& furniture = Furniture();
  (void)furniture;
  static const Tails tails;
  static Machine machine;
  const bool hidden = (data[0] & 1) != 0;
  const std::size_t keys = data[1] < size - 2 ? data[1] : size - 2;
  const std::uint8_t* key = data + 2;
  const std::uint8_t* file = key + keys;
  const std::size_t file_size = size - 2 - keys;

  static const std::string plain_path = (FolderPath() / "F11.lc").string();
  static const std::string hidden_path = (FolderPath() / "F99.LC").string();
  WriteFile(hidden ? hidden_path : plain_path, file, file_size);

  ScriptedFrontEnd& front_end = machine.front_end;
  VirtualPc& pc = machine.pc;
  MachineScope scope{pc};
  ReaderState = ReaderStateRecord{};
  ReaderState.CurrentCategory = 1;
  ReaderState.CurrentItem = 1;
  DrawBars();
  DrawFrame();
  Reference().Paint(DrawBars);
  Reference().Paint(DrawFrame);

  auto load = [&] {
    if (hidden) {
      OpenSecretArticle();
    } else {
      OpenArticle();
    }
  };
  load();

  // The buffer holds what was read, unscrambled for the hidden article, and
  // zeros (or copies of the offset table) behind it.
  const std::size_t read = file_size < ArticleBufferSize ? file_size : ArticleBufferSize;
  Check(ArticleBytesRead == read);
  if (hidden) {
    for (std::size_t i = 0; i < read; ++i) {
      Check(ArticleBuffer[i] == static_cast<std::uint8_t>(file[i] + ScrambleOffsets[i % 10]));
    }
  } else {
    Check(std::memcmp(ArticleBuffer, file, read) == 0);
  }
  const std::uint8_t* tail = hidden ? tails.hidden.data() : tails.plain.data();
  Check(std::memcmp(ArticleBuffer + read, tail + read, ArticleBufferSize - read) == 0);
  const std::uint32_t line_ends = LineEndsOfText();
  Check(ReaderState.ScrollLine == 0);
  CheckPage(pc, line_ends);
  CheckAgainstReference(pc, true, true);

  constexpr int kMaxReloads = 2;
  constexpr int kMaxPulldowns = 2;
  int reloads = 0;
  int pulldowns = 0;
  for (std::size_t k = 0; k < keys; ++k) {
    const std::uint16_t line_before = ReaderState.ScrollLine;
    const std::uint8_t end_shown_before = ReaderState.EndShown;
    switch (key[k] % 8) {
      case 0:
      case 4:
        ScrollByKey(ScanPageDown);
        break;
      case 1:
        ScrollByKey(ScanPageUp);
        break;
      case 2:
      case 5:
        ScrollByKey(ScanDown);
        break;
      case 3:
        ScrollByKey(ScanUp);
        break;
      case 6: {
        // A pull-down over the article, closed with Esc: the same page.  The
        // box and the repaint behind it cost as much as several scroll
        // keys; two at the pages a run reaches show what closing one does.
        if (pulldowns == kMaxPulldowns) break;
        ++pulldowns;
        ReaderStateRecord& state = ReaderState;
        const std::uint16_t line = state.ScrollLine;
        const std::uint8_t end_shown = state.EndShown;
        state.ReturnToArticle = 1;
        state.ArticleShown = 0;
        state.CurrentItem = 1;
        DrawBars();
        front_end.Type(PressOf(NamedKey::kEsc));
        try {
          Check(!RunPulldown().present);
        } catch (const ScriptEnded&) {
          __builtin_trap();  // the box asked for a key more than it was given
        }
        Check(state.ScrollLine == line && state.EndShown == end_shown);
        Check(state.ReturnToArticle == 0);
        CheckAgainstReference(pc, true, true, end_shown);
        break;
      }
      case 7:
        // A load clears and fills the whole buffer whatever the file: two
        // in a run show all a reload can, more would only repeat them.
        if (reloads == kMaxReloads) break;
        ++reloads;
        load();
        Check(ReaderState.ScrollLine == 0);
        CheckAgainstReference(pc, true, true);
        break;
    }
    // A scroll key redraws when it passes its guard, and then it always
    // moves the window.
    if (key[k] % 8 != 6 && key[k] % 8 != 7) {
      const bool moved = ReaderState.ScrollLine != line_before;
      CheckAgainstReference(pc, moved, false, moved ? 0 : end_shown_before);
    }
    CheckPage(pc, line_ends);
  }
  return 0;
}
