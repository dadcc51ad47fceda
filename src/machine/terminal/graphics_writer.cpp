// The graphics writer's choice of method, the placement, what changed and
// the scaling; each method's encoder has a file of its own
// (graphics_half_blocks.cpp, graphics_kitty.cpp, graphics_sixel.cpp).
#include "machine/terminal/graphics_writer.h"

#include <algorithm>
#include <cstring>

#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

// `width` pixels of a row (a multiple of 8) as 64 bits, eight at a time:
// each step is one-to-one in the hash for a given word, so two runs that
// differ in one word never share a hash, and runs that differ more do with a
// chance of 2^-64.
std::uint64_t RowHash(const std::uint8_t* row, int width) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u;
  for (int x = 0; x < width; x += 8) {
    std::uint64_t word;
    std::memcpy(&word, row + x, sizeof word);
    hash ^= word;
    hash *= 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 31;
  }
  return hash;
}

}  // namespace

// Clears the terminal to the picture's black, the same black as its black
// pixels: exact RGB, or the cube's black, not the theme's colour 0, unless
// the terminal has no more than the 16 colours.  Where an erase gives the
// terminal's own background instead, every cell is written black, so that
// the margins around the picture and its black pixels, which are never
// sent, show black.
void GraphicsWriter::AppendBlackClear(const TerminalGraphics& terminal, std::string& out) {
  out += seq::kCsi;
  out += terminal.truecolour ? "0;48;2;0;0;0" : terminal.colours16 ? "0;40" : "0;48;5;16";
  out += seq::kSgrFinal;
  out += seq::kClearScreen;
  if (terminal.erase_fills_background) return;
  for (int row = 0; row < terminal.rows; ++row) {
    seq::AppendCup(row, 0, out);
    out.append(static_cast<std::size_t>(std::max(0, terminal.columns)), ' ');
  }
}

GraphicsWriter::Method GraphicsWriter::MethodFor(const TerminalGraphics& terminal) {
  if (!terminal.inside_tmux && terminal.images) {
    if (terminal.kitty) return Method::kKitty;
    if (terminal.sixel) return Method::kSixel;
  }
  if (terminal.truecolour) return Method::kHalfBlocksTrueColour;
  return terminal.colours16 ? Method::kHalfBlocks16 : Method::kHalfBlocks256;
}

GraphicsWriter::Placement GraphicsWriter::PlacementFor(Method method,
                                                       const TerminalGraphics& terminal) {
  Placement p;
  // The picture is placed in at most kMaxPictureColumns x kMaxPictureRows
  // cells at the middle of the terminal, whatever size the terminal claims.
  const int all_columns = std::max(terminal.columns, 0), all_rows = std::max(terminal.rows, 0);
  int columns = std::min(all_columns, kMaxPictureColumns);
  int rows = std::min(all_rows, kMaxPictureRows);
  const bool cell_size_known = terminal.cell_width_px > 0 && terminal.cell_height_px > 0 &&
                               terminal.cell_width_px <= kMaxCellWidthPx &&
                               terminal.cell_height_px <= kMaxCellHeightPx;
  // A cell as one pixel wide and two high, unless the terminal told its size.
  const int cell_w = cell_size_known ? terminal.cell_width_px : 1;
  const int cell_h = cell_size_known ? terminal.cell_height_px : 2;
  if (method == Method::kSixel && cell_size_known) {
    // The sixel picture is drawn here in the terminal's pixels: at most a
    // 4K screen's, and a row to spare.
    columns = std::min(columns, kMaxAreaWidthPx / cell_w);
    rows = std::min(rows, kMaxAreaHeightPx / cell_h + 1);
  }
  const int shift_columns = (all_columns - columns) / 2, shift_rows = (all_rows - rows) / 2;

  if (method == Method::kHalfBlocksTrueColour || method == Method::kHalfBlocks256 ||
      method == Method::kHalfBlocks16) {
    p.width = std::min(columns, rows * 2 * 4 / 3);
    p.height = p.width * 3 / 4;
    p.column = shift_columns + (columns - p.width) / 2;
    p.top = 2 * shift_rows + (rows * 2 - p.height) / 2;
    p.row = p.top / 2;
    p.columns = p.width;
    p.rows = (p.top + p.height + 1) / 2 - p.row;
    return p;
  }
  if (method == Method::kSixel && !cell_size_known) {
    // Without the cell size the picture goes out at the top left, each
    // pixel a terminal pixel wide and 1.2 high: nothing tells how many
    // cells it covers.
    p.width = 320;
    p.height = 240;
    p.columns = columns;
    p.rows = rows;
    return p;
  }
  // The area in pixels; sixel leaves the last row free so that the image
  // never scrolls the screen.
  const int area_w = columns * cell_w;
  const int area_h = (method == Method::kSixel ? rows - 1 : rows) * cell_h;
  const int width = std::max(0, std::min(area_w, area_h * 4 / 3));
  const int height = width * 3 / 4;
  p.columns = std::max(1, std::min(columns, (width + cell_w / 2) / cell_w));
  p.rows = std::max(1, std::min(rows, (height + cell_h / 2) / cell_h));
  p.column = (columns - p.columns) / 2;
  p.row = (rows - p.rows) / 2;
  if (method == Method::kSixel) {
    p.width = width;
    p.height = height;
    p.column = (area_w - width) / 2 / cell_w;
    p.row = (area_h - height) / 2 / cell_h;
  } else {
    p.width = 320;
    p.height = 200;
  }
  p.column += shift_columns;
  p.row += shift_rows;
  return p;
}

void GraphicsWriter::Invalidate() { painted_ = false; }

void GraphicsWriter::Clear(const TerminalGraphics& /*terminal*/, std::string& out) {
  if (kitty_image_shown_) {
    out += seq::kKittyGraphicsCommand;
    out += "a=d,d=I,i=";
    seq::AppendNumber(kKittyImageId, out);
    out += ",q=2";
    out += seq::kStringTerminator;
    kitty_image_shown_ = false;
  }
  if (sixel_mode_saved_) {
    out += seq::kRestoreSixelDisplayMode;
    sixel_mode_saved_ = false;
  }
  painted_ = false;
}

void GraphicsWriter::Write(const std::uint8_t* plane, const TerminalGraphics& terminal,
                           std::string& out) {
  const Method method = MethodFor(terminal);
  if (method != method_ || terminal.columns != terminal_.columns ||
      terminal.rows != terminal_.rows || terminal.utf8 != terminal_.utf8 ||
      terminal.colours16 != terminal_.colours16 ||
      terminal.cell_width_px != terminal_.cell_width_px ||
      terminal.cell_height_px != terminal_.cell_height_px) {
    painted_ = false;
  }
  if (!painted_) {
    method_ = method;
    terminal_ = terminal;
    placement_ = PlacementFor(method, terminal);
    shown_.clear();
  }
  // Which pixels changed, row by row, as the span from the first to the
  // last changed one (an empty span is lo > hi).
  const bool kitty_shown = method == Method::kKitty && kitty_image_shown_ &&
                           kitty_shown_.size() == static_cast<std::size_t>(kPixels);
  bool changed = !painted_;
  for (int y = 0; y < 200; ++y) {
    const std::uint8_t* now = plane + y * 320;
    std::int16_t lo = 0, hi = 319;
    if (painted_ && kitty_shown) {
      const std::uint8_t* before = kitty_shown_.data() + y * 320;
      lo = 320;
      hi = -1;
      if (std::memcmp(now, before, 320) != 0) {
        lo = 0;
        while (now[lo] == before[lo]) ++lo;
        hi = 319;
        while (now[hi] == before[hi]) --hi;
      }
    } else {
      if (painted_) lo = 320, hi = -1;
      for (int band = 0; band < kHashBands; ++band) {
        const int left = band * kHashBandWidth;
        const std::uint64_t hash = RowHash(now + left, kHashBandWidth);
        if (painted_ && hash != row_hashes_[y][band]) {
          lo = std::min<std::int16_t>(lo, static_cast<std::int16_t>(left));
          hi = static_cast<std::int16_t>(left + kHashBandWidth - 1);
        }
        row_hashes_[y][band] = hash;
      }
    }
    changed_lo_[y] = lo;
    changed_hi_[y] = hi;
    changed = changed || lo <= hi;
  }
  if (!changed) return;
  const bool full = !painted_;
  if (terminal.columns <= 0 || terminal.rows <= 0 || placement_.width <= 0 ||
      placement_.height <= 0) {
    return;
  }

  if (method == Method::kKitty) {
    WriteKitty(plane, out);
  } else {
    Scale(plane, full);
    if (method == Method::kSixel) {
      WriteSixel(out);
    } else {
      WriteHalfBlocks(terminal, out);
    }
  }
  painted_ = true;
}

// Each pixel of the scaled picture stands for a block of the screen's pixels
// (one pixel, or a part of one, when scaling up) and takes the colour most
// of the block shows, black only where all of it is black.
// Only the blocks that hold a changed pixel are scaled again, unless `full`.
void GraphicsWriter::Scale(const std::uint8_t* plane, bool full) {
  const int width = placement_.width, height = placement_.height;
  if (full) canvas_.assign(static_cast<std::size_t>(width) * height, 0);
  std::vector<int> x0(width), x1(width);
  for (int tx = 0; tx < width; ++tx) {
    x0[tx] = tx * 320 / width;
    x1[tx] = std::max(x0[tx] + 1, (tx + 1) * 320 / width);
  }
  std::array<std::uint16_t, 256> counts{};
  std::array<std::uint8_t, 256> touched{};
  for (int ty = 0; ty < height; ++ty) {
    const int y0 = ty * 200 / height;
    const int y1 = std::max(y0 + 1, (ty + 1) * 200 / height);
    int lo = 320, hi = -1;
    for (int y = y0; y < y1; ++y) {
      lo = std::min<int>(lo, changed_lo_[y]);
      hi = std::max<int>(hi, changed_hi_[y]);
    }
    if (lo > hi) continue;  // nothing of this row of blocks changed
    std::uint8_t* row = &canvas_[static_cast<std::size_t>(ty) * width];
    for (int tx = 0; tx < width; ++tx) {
      if (x1[tx] <= lo || x0[tx] > hi) continue;
      if (x1[tx] - x0[tx] == 1 && y1 - y0 == 1) {
        row[tx] = plane[y0 * 320 + x0[tx]];
        continue;
      }
      std::uint8_t best = 0;
      int best_count = 0, distinct = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0[tx]; x < x1[tx]; ++x) {
          const std::uint8_t c = plane[y * 320 + x];
          if (c == 0) continue;
          if (counts[c]++ == 0) touched[distinct++] = c;
          if (counts[c] > best_count) best = c, best_count = counts[c];
        }
      }
      for (int i = 0; i < distinct; ++i) counts[touched[i]] = 0;
      row[tx] = best;
    }
  }
}
