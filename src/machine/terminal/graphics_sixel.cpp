// The graphics screen as sixel images (graphics_writer.h).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

constexpr const std::array<Rgb, 256>& kPalette = kDefaultPalette;

}  // namespace

// A sixel image of the rows that changed, widened to whole cell rows so that
// it can be placed at a cell; pixels of the last six-pixel band below the
// image's height are left transparent and do not touch the row beneath.
// The first picture goes onto a terminal cleared black: only its pixels
// that are not black are set, in the rows that hold them.
void GraphicsWriter::WriteSixel(std::string& out) {
  const Placement& p = placement_;
  const int width = p.width, height = p.height;
  const bool first_picture = shown_.empty();
  if (first_picture) {
    // Sixel display mode (set: images at the top left, never scrolling)
    // would put the picture in the corner: saved, reset, restored by Clear.
    out += seq::kSaveSixelDisplayMode;
    out += seq::kResetSixelDisplayMode;
    sixel_mode_saved_ = true;
    AppendBlackClear(terminal_, out);
    shown_.assign(canvas_.size(), 0);
  }
  int first = height, last = -1;
  for (int y = 0; y < height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * width;
    if (std::memcmp(&canvas_[at], &shown_[at], width) != 0) {
      first = std::min(first, y);
      last = y;
    }
  }
  if (last < 0) return;
  const int cell_h = terminal_.cell_height_px;
  if (cell_h > 0) {
    first = first / cell_h * cell_h;
    last = std::min(height - 1, (last / cell_h + 1) * cell_h - 1);
  } else {
    first = 0;  // no cell size: only the whole picture has a known place
    if (!first_picture) last = height - 1;
  }
  shown_ = canvas_;
  const int band_height = last - first + 1;
  seq::AppendCup(p.row + (cell_h > 0 ? first / cell_h : 0), p.column, out);

  // Colour registers are given out afresh for each image, in order of use.
  std::array<int, 256> reg;
  reg.fill(-1);
  std::array<std::uint8_t, 256> reg_colour{};
  int registers = 0;
  for (int y = first; y <= last; ++y) {
    const std::uint8_t* row = &canvas_[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      if (first_picture && row[x] == 0) continue;  // black already
      if (reg[row[x]] < 0) {
        reg[row[x]] = registers;
        reg_colour[registers++] = row[x];
      }
    }
  }
  out += seq::kSixelImage;
  out += "\"1;1;";
  seq::AppendNumber(width, out);
  out += ';';
  seq::AppendNumber(band_height, out);
  for (int r = 0; r < registers; ++r) {
    const Rgb rgb = kPalette[reg_colour[r]];
    out += '#';
    seq::AppendNumber(r, out);
    out += ";2;";
    seq::AppendNumber((rgb.r * 100 + 127) / 255, out);
    out += ';';
    seq::AppendNumber((rgb.g * 100 + 127) / 255, out);
    out += ';';
    seq::AppendNumber((rgb.b * 100 + 127) / 255, out);
  }

  const auto append_run = [&out](char sixel, int count) {
    if (count >= 4) {
      out += '!';
      seq::AppendNumber(count, out);
      out += sixel;
    } else {
      out.append(static_cast<std::size_t>(count), sixel);
    }
  };
  for (int band = first; band <= last; band += 6) {
    if (band != first) out += '-';
    std::array<std::uint8_t, 256> used_order{};
    int used = 0;
    for (int x = 0; x < width; ++x) {
      for (int i = 0; i < 6 && band + i <= last; ++i) {
        const std::uint8_t c = canvas_[static_cast<std::size_t>(band + i) * width + x];
        if (first_picture && c == 0) continue;
        auto& columns = band_columns_[c];
        if (columns.empty()) used_order[used++] = c;
        if (!columns.empty() && columns.back().first == x) {
          columns.back().second |= static_cast<std::uint8_t>(1 << i);
        } else {
          columns.emplace_back(x, static_cast<std::uint8_t>(1 << i));
        }
      }
    }
    for (int u = 0; u < used; ++u) {
      auto& columns = band_columns_[used_order[u]];
      if (u != 0) out += '$';
      out += '#';
      seq::AppendNumber(reg[used_order[u]], out);
      int x = 0;
      char run_sixel = 0;
      int run = 0;
      for (const auto& [column, bits] : columns) {
        if (column > x) {
          if (run_sixel != '?' && run > 0) append_run(run_sixel, run), run = 0;
          run_sixel = '?';
          run += column - x;
        }
        const char sixel = static_cast<char>(63 + bits);
        if (sixel != run_sixel && run > 0) append_run(run_sixel, run), run = 0;
        run_sixel = sixel;
        ++run;
        x = column + 1;
      }
      if (run > 0) append_run(run_sixel, run);
      columns.clear();
    }
  }
  out += seq::kStringTerminator;
}
