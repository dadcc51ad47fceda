#include "machine/terminal/graphics_writer.h"

#include <algorithm>
#include <cstring>

#include "machine/terminal/kitty_packer.h"
#include "machine/terminal/terminal_colours.h"
#include "machine/terminal/terminal_sequences.h"

namespace {

constexpr const std::array<Rgb, 256>& kPalette = kDefaultPalette;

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

constexpr char kUpperHalfBlock[] = "\xE2\x96\x80";  // U+2580
constexpr char kLowerHalfBlock[] = "\xE2\x96\x84";  // U+2584
constexpr char kFullBlock[] = "\xE2\x96\x88";       // U+2588

// Clears the terminal to the picture's black, the same black as its black
// pixels: exact RGB, or the cube's black, not the theme's colour 0, unless
// the terminal has no more than the 16 colours.
void AppendBlackClear(const TerminalGraphics& terminal, std::string& out) {
  out += seq::kCsi;
  out += terminal.truecolour ? "0;48;2;0;0;0" : terminal.colours16 ? "0;40" : "0;48;5;16";
  out += seq::kSgrFinal;
  out += seq::kClearScreen;
}
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Base64 characters in each chunk of a kitty graphics transmission.
constexpr std::size_t kKittyChunk = 4096;
constexpr int kKittyImageId = 1;

void AppendBase64(std::string& out, const std::uint8_t* data, std::size_t size) {
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += kBase64[v >> 6 & 63];
    out += kBase64[v & 63];
  }
  if (i < size) {
    const std::uint32_t v = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0);
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += i + 1 < size ? kBase64[v >> 6 & 63] : '=';
    out += '=';
  }
}

}  // namespace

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

// shown_ holds two colour indices a cell, upper then lower, for the cells of
// the placement; a cell is written when either differs.
void GraphicsWriter::WriteHalfBlocks(const TerminalGraphics& terminal, std::string& out) {
  const Placement& p = placement_;
  const bool truecolour = method_ == Method::kHalfBlocksTrueColour;
  // In the 16 colours the cells hold text colours, so that palette colours
  // that come out alike need no change of colour.
  const bool sixteen = method_ == Method::kHalfBlocks16;
  // Without UTF-8 no half block can be sent: a blank shows one colour.
  const bool blanks = !terminal.utf8;
  if (shown_.empty()) {
    // The whole terminal black, so that the cells beside or below the
    // picture show black, and so do its own black cells: the first picture
    // writes only what is not black.
    AppendBlackClear(terminal_, out);
    shown_.assign(static_cast<std::size_t>(p.columns) * p.rows * 2, 0);
  }
  const auto pixel = [&](int x, int y) -> std::uint8_t {
    const int py = y - p.top;
    if (py < 0 || py >= p.height) return 0;
    const std::uint8_t index = canvas_[static_cast<std::size_t>(py) * p.width + x];
    return sixteen ? NearestTextColour(index) : index;
  };
  const auto append_colour = [&](bool foreground, std::uint8_t colour) {
    if (truecolour) {
      AppendRgbParameters(kPalette[colour], !foreground, out);
    } else if (sixteen) {
      AppendStandardColourParameters(colour, !foreground, out);
    } else {
      AppendXtermParameters(NearestXtermColour(colour), !foreground, out);
    }
  };
  // A bright background shows dim on the Linux console: in the 16 colours
  // the glyph that puts a bright colour in the foreground wins where the
  // other would not.
  const auto bright = [&](int colour) { return sixteen && colour >= 8; };

  int pen_fg = -1, pen_bg = -1;  // not known at the start of a write
  int cursor_row = -1, cursor_column = -1;
  bool wrote = false;
  for (int r = 0; r < p.rows; ++r) {
    const int row = p.row + r;
    if (row >= terminal.rows) break;
    for (int c = 0; c < p.columns; ++c) {
      const std::uint8_t upper = pixel(c, row * 2);
      const std::uint8_t lower = pixel(c, row * 2 + 1);
      std::uint8_t* seen = &shown_[(static_cast<std::size_t>(r) * p.columns + c) * 2];
      if (seen[0] == upper && seen[1] == lower) continue;
      seen[0] = upper;
      seen[1] = lower;
      const int column = p.column + c;
      if (cursor_row != row || cursor_column != column) {
        if (cursor_row == row) {
          seq::AppendCha(column, out);
        } else {
          seq::AppendCup(row, column, out);
        }
      }
      if (blanks) {
        const std::uint8_t colour = upper != 0 ? upper : lower;
        if (colour != pen_bg) {
          out += seq::kCsi;
          append_colour(false, colour);
          out += seq::kSgrFinal;
          pen_bg = colour;
        }
        out += ' ';
      } else {
        // Of the glyphs that show the two colours, the one that needs the
        // fewest colour changes; a blank where both are the background.
        const char* glyph = kUpperHalfBlock;
        int fg = upper, bg = lower;
        if (upper == lower) {
          if (bright(upper)) {
            glyph = kFullBlock;
            bg = pen_bg;
          } else if (upper == pen_bg) {
            glyph = " ";
            fg = pen_fg;
          } else if (upper == pen_fg) {
            glyph = kFullBlock;
            bg = pen_bg;
          } else {
            glyph = " ";
            fg = pen_fg;
          }
        } else {
          const int upper_cost = (upper != pen_fg) + (lower != pen_bg) + 4 * bright(lower);
          const int lower_cost = (lower != pen_fg) + (upper != pen_bg) + 4 * bright(upper);
          if (lower_cost < upper_cost) {
            glyph = kLowerHalfBlock;
            fg = lower;
            bg = upper;
          }
        }
        if (fg != pen_fg || bg != pen_bg) {
          out += seq::kCsi;
          if (sixteen && terminal.bright_means_bold && fg != pen_fg &&
              DimmingNeedsNormalIntensity(pen_fg, fg)) {
            out += kNormalIntensity;
            out += ';';
          }
          if (fg != pen_fg) append_colour(true, static_cast<std::uint8_t>(fg));
          if (fg != pen_fg && bg != pen_bg) out += ';';
          if (bg != pen_bg) append_colour(false, static_cast<std::uint8_t>(bg));
          out += seq::kSgrFinal;
          pen_fg = fg;
          pen_bg = bg;
        }
        out += glyph;
      }
      wrote = true;
      cursor_row = row;
      // With autowrap off the cursor stays on the last column: position
      // afresh after it.
      cursor_column = column + 1 < terminal.columns ? column + 1 : -1;
    }
  }
  if (wrote) out += seq::kResetAttributes;
}

// The first picture goes out whole; after it only the rectangle around the
// changed pixels, as an edit of the image's one frame.  Pixels go out as
// 24-bit RGB, compressed with zlib (kitty_packer.h).
void GraphicsWriter::WriteKitty(const std::uint8_t* plane, std::string& out) {
  const Placement& p = placement_;
  const bool whole = !painted_ || !kitty_image_shown_;
  int left = 0, top = 0, right = 319, bottom = 199;
  if (!whole) {
    left = 320;
    right = -1;
    top = -1;
    for (int y = 0; y < 200; ++y) {
      if (changed_lo_[y] > changed_hi_[y]) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min<int>(left, changed_lo_[y]);
      right = std::max<int>(right, changed_hi_[y]);
    }
    if (top < 0) return;
  }
  const int width = right - left + 1, height = bottom - top + 1;
  // The whole picture as RGB; an edit as RGBA where only the changed pixels
  // are opaque, so that the terminal blends them in and the rest, all zero,
  // packs to almost nothing.
  const int channels = whole ? 3 : 4;
  kitty_shown_.resize(kPixels);
  kitty_rgb_.resize(static_cast<std::size_t>(width) * height * channels);
  std::uint8_t* rgb = kitty_rgb_.data();
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int at = y * 320 + x;
      const bool changed = whole || plane[at] != kitty_shown_[at];
      const Rgb colour = changed ? kPalette[plane[at]] : Rgb{};
      *rgb++ = colour.r;
      *rgb++ = colour.g;
      *rgb++ = colour.b;
      if (!whole) *rgb++ = changed ? 0xFF : 0x00;
    }
  }
  std::memcpy(kitty_shown_.data(), plane, kPixels);
  // Compressed where zlib can be had, else as they are.
  const bool packed = PackForKitty(kitty_rgb_.data(), kitty_rgb_.size(), kitty_packed_);
  const std::vector<std::uint8_t>& data = packed ? kitty_packed_ : kitty_rgb_;
  std::string& payload = kitty_payload_;
  payload.clear();
  AppendBase64(payload, data.data(), data.size());

  if (whole) {
    AppendBlackClear(terminal_, out);
    seq::AppendCup(p.row, p.column, out);
  }
  // One image id and one placement id.  C=1 leaves the cursor where it is,
  // q=2 asks for no replies; an edit (a=f) of frame 1 blends its opaque
  // pixels into the rectangle, and the placement shows them.
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kKittyChunk) {
    const bool last = at + kKittyChunk >= payload.size();
    out += seq::kKittyGraphicsCommand;
    if (at == 0) {
      if (whole) {
        out += packed ? "a=T,f=24,o=z,s=320,v=200,i=" : "a=T,f=24,s=320,v=200,i=";
        seq::AppendNumber(kKittyImageId, out);
        out += ",p=1,c=";
        seq::AppendNumber(p.columns, out);
        out += ",r=";
        seq::AppendNumber(p.rows, out);
        out += ",C=1,q=2,";
      } else {
        out += packed ? "a=f,r=1,f=32,o=z,i=" : "a=f,r=1,f=32,i=";
        seq::AppendNumber(kKittyImageId, out);
        out += ",x=";
        seq::AppendNumber(left, out);
        out += ",y=";
        seq::AppendNumber(top, out);
        out += ",s=";
        seq::AppendNumber(width, out);
        out += ",v=";
        seq::AppendNumber(height, out);
        out += ",q=2,";
      }
    }
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, kKittyChunk);
    out += seq::kStringTerminator;
  }
  kitty_image_shown_ = true;
}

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
