// The graphics screen in half blocks (graphics_writer.h).
#include <cstdint>
#include <string>

#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/terminal_colours.h"
#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

constexpr const std::array<Rgb, 256>& kPalette = kDefaultPalette;

constexpr char kUpperHalfBlock[] = "\xE2\x96\x80";  // U+2580
constexpr char kLowerHalfBlock[] = "\xE2\x96\x84";  // U+2584
constexpr char kFullBlock[] = "\xE2\x96\x88";       // U+2588

}  // namespace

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
