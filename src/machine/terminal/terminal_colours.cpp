/*
 * Maps VGA colours to what a terminal can show and spells them as SGR parameters. Two 256-entry
 * tables, built at compile time by one nearest-colour search, turn a palette index into an xterm
 * or a standard colour, so a lookup at run time is a plain array read. The style picks exact RGB
 * first, then the xterm palette, then the 16 colours. The parameter functions only append, without
 * separators around their output, so a caller joining several must add the semicolons.
 */
#include "machine/terminal/terminal_colours.h"

#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

// The text colours are the palette's first 16: one table serves both.
constexpr bool TextColoursLeadPalette() {
  for (int c = 0; c < 16; ++c) {
    if (DefaultPaletteColour(static_cast<std::uint8_t>(c)) !=
        TextColour(static_cast<std::uint8_t>(c)))
      return false;
  }
  return true;
}
// The xterm table is built from the palette but also indexed by text colour, which is right only
// while this holds.
static_assert(TextColoursLeadPalette());

// Of the colours `first` to `last` - 1 that `colour_of` gives, the one
// nearest to `want` by squared RGB distance (the first where two are as
// near).
template <typename ColourOf>
constexpr std::uint8_t Nearest(Rgb want, int first, int last, ColourOf colour_of) {
  // The largest possible distance is 3 * 255 * 255 = 195075, so the first candidate always
  // replaces this start value.
  int best = first, best_distance = 1 << 30;
  for (int i = first; i < last; ++i) {
    const Rgb have = colour_of(i);
    const int dr = want.r - have.r, dg = want.g - have.g, db = want.b - have.b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) best = i, best_distance = distance;
  }
  return static_cast<std::uint8_t>(best);
}

constexpr std::array<std::uint8_t, 256> BuildNearestXterm() {
  std::array<std::uint8_t, 256> nearest{};
  for (int p = 0; p < 256; ++p) nearest[p] = Nearest(kDefaultPalette[p], 16, 256, XtermColour);
  return nearest;
}

constexpr std::array<std::uint8_t, 256> kNearestXterm = BuildNearestXterm();

// By the same measure as the cube's colours; black only for black.
constexpr std::array<std::uint8_t, 256> BuildNearestText() {
  std::array<std::uint8_t, 256> nearest{};
  for (int p = 0; p < 256; ++p) {
    // Black keeps the 0 from initialisation; the search below starts at 1 and would give it a
    // visible colour.
    if (kDefaultPalette[p] == Rgb{}) continue;
    nearest[p] = Nearest(kDefaultPalette[p], 1, 16,
                         [](int c) { return TextColour(static_cast<std::uint8_t>(c)); });
  }
  return nearest;
}

constexpr std::array<std::uint8_t, 256> kNearestText = BuildNearestText();
static_assert(kNearestText[7] == 7 && kNearestText[15] == 15 && kNearestText[248] == 0);

}  // namespace

std::uint8_t NearestXtermColour(std::uint8_t index) { return kNearestXterm[index]; }

std::uint8_t NearestTextColour(std::uint8_t index) { return kNearestText[index]; }

void AppendRgbParameters(Rgb rgb, bool background, std::string& out) {
  out += background ? "48;2;" : "38;2;";
  seq::AppendNumber(rgb.r, out);
  out += ';';
  seq::AppendNumber(rgb.g, out);
  out += ';';
  seq::AppendNumber(rgb.b, out);
}

void AppendXtermParameters(std::uint8_t index, bool background, std::string& out) {
  out += background ? "48;5;" : "38;5;";
  seq::AppendNumber(index, out);
}

void AppendColourParameters(std::uint8_t colour, bool background, const OutputStyle& style,
                            std::string& out) {
  // Higher bits are dropped, so each style sees the same colour 0-15.
  colour &= 0x0F;
  if (style.truecolour) {
    AppendRgbParameters(TextColour(colour), background, out);
    return;
  }
  if (style.xterm256) {
    AppendXtermParameters(kNearestXterm[colour], background, out);
    return;
  }
  AppendStandardColourParameters(colour, background, out);
}

void AppendStandardColourParameters(std::uint8_t colour, bool background, std::string& out) {
  // VGA and ANSI swap red and blue: colour 12 has low bits 4, giving 1, and is bright, so 91, or
  // 101 as background.
  const int ansi = kVgaToAnsi[colour & 7];
  const bool bright = (colour & 0x0F) >= 8;
  const int base = background ? (bright ? 100 : 40) : (bright ? 90 : 30);
  seq::AppendNumber(base + ansi, out);
}

void AppendBlackBackground(const OutputStyle& style, std::string& out) {
  out += seq::kCsi;
  AppendColourParameters(0, true, style, out);
  out += seq::kSgrFinal;
}
