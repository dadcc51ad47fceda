// The terminal's answers at start and the sizes it claims, as a caller who
// controls the terminal may send them.  The input's first eight bytes are a
// claimed size (columns, rows, and the pixels of the window, 16 bits each,
// as TIOCGWINSZ gives them), the next eight a second one that a resize
// brings, one byte chooses the colours and whether pictures may be used,
// and the rest is what the terminal answers, cut into pieces by its bytes.
//
// Checked on every call: a key is no answer and changes no fact; the
// intro's picture lies inside the terminal in at most 480 x 135 cells and
// a 4K screen's pixels; and the bytes of a picture, of the text screen, of
// the black around it and of the size notice stay within fixed bounds at
// either size, the second after the first as after a resize.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/input_parser.h"
#include "machine/terminal/output_style.h"
#include "machine/terminal/screen_surround.h"
#include "machine/terminal/screen_writer.h"
#include "machine/terminal/terminal_facts.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The most bytes any one of these writes may take: a whole picture in
// 24-bit half blocks over 480 x 135 cells, or a whole sixel picture of a
// 4K screen, with room to spare.
constexpr std::size_t kMaxWriteBytes = 16u << 20;

struct ClaimedSize {
  int columns, rows, cell_width, cell_height;
};

ClaimedSize ReadSize(const std::uint8_t* data) {
  const auto word = [&](int i) { return data[2 * i] | data[2 * i + 1] << 8; };
  ClaimedSize size{word(0), word(1), 0, 0};
  if (size.columns > 0 && size.rows > 0) {
    size.cell_width = word(2) / size.columns;
    size.cell_height = word(3) / size.rows;
  }
  return size;
}

void WriteAt(const ClaimedSize& size, const TerminalFacts& facts, std::uint8_t choice,
             const std::vector<std::uint8_t>& plane, const std::vector<std::uint8_t>& text,
             GraphicsWriter& graphics, ScreenWriter& screen) {
  TerminalGraphics terminal;
  terminal.columns = size.columns;
  terminal.rows = size.rows;
  terminal.cell_width_px = size.cell_width;
  terminal.cell_height_px = size.cell_height;
  terminal.kitty = facts.kitty_graphics;
  terminal.sixel = facts.sixel;
  terminal.truecolour = (choice & 1) != 0;
  terminal.colours16 = (choice & 2) != 0;
  terminal.images = (choice & 4) != 0;
  terminal.utf8 = (choice & 8) != 0;

  const GraphicsWriter::Method method = GraphicsWriter::MethodFor(terminal);
  const GraphicsWriter::Placement p = GraphicsWriter::PlacementFor(method, terminal);
  Check(p.columns <= GraphicsWriter::kMaxPictureColumns);
  Check(p.rows <= GraphicsWriter::kMaxPictureRows);
  Check(static_cast<long>(p.width) * p.height <= 3840L * 2160);
  Check(p.column >= 0 && p.row >= 0);

  std::string out;
  graphics.Write(plane.data(), terminal, out);
  Check(out.size() <= kMaxWriteBytes);

  OutputStyle style;
  style.truecolour = terminal.truecolour;
  style.utf8 = terminal.utf8;
  style.erase_fills_background = (choice & 16) != 0;
  style.left_right_margins = facts.left_right_margins;
  out.clear();
  if (size.columns >= TextColumns && size.rows >= kShortestView) {
    const int rows_shown = std::min(size.rows, TextRows);
    const int left = (size.columns - TextColumns) / 2;
    const int top = std::max(0, (size.rows - TextRows) / 2);
    WriteBlackSurround(size.columns, size.rows, left, top, TextColumns, rows_shown, style, out);
    screen.Place(left, top, size.columns, rows_shown);
    screen.Write(text.data(), out);
  } else {
    const NoticePlace place{(choice & 32) != 0 ? NoticePlace::Terminal::kTmux
                                               : NoticePlace::Terminal::kXterm};
    WriteSizeNotice(size.columns, size.rows, place, style, out);
  }
  Check(out.size() <= kMaxWriteBytes / 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 17) return 0;
  const ClaimedSize first = ReadSize(data);
  const ClaimedSize second = ReadSize(data + 8);
  const std::uint8_t choice = data[16];
  data += 17;
  size -= 17;

  InputParser parser;
  TerminalFacts facts;
  std::vector<TerminalInput> inputs;
  std::uint64_t now = 0;
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = std::min<std::size_t>(size - at, 1 + data[at] % 64);
    parser.FeedWaiting(data + at, piece, now, inputs);
    at += piece;
    now += 1'000'000;
  }
  if (const auto deadline = parser.Deadline()) parser.Expire(*deadline, inputs);
  for (const TerminalInput& input : inputs) {
    const TerminalFacts before = facts;
    const bool device_attributes = NoteAnswer(input, facts);
    Check(device_attributes == (input.kind == TerminalInput::Kind::kDeviceAttributes));
    if (input.kind == TerminalInput::Kind::kKey) Check(facts == before);
  }

  // A picture and a text screen made of the answers' bytes.
  static std::vector<std::uint8_t> plane(65536), text(TextMemory::DisplayedBytes);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = size > 0 ? data[i % size] : 0;
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = size > 0 ? data[(i * 7) % size] : 0;

  GraphicsWriter graphics;
  ScreenWriter screen;
  WriteAt(first, facts, choice, plane, text, graphics, screen);
  WriteAt(second, facts, choice, plane, text, graphics, screen);
  return 0;
}
