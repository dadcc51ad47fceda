#include "machine/terminal/cell_glyphs.h"

#include <array>

#include "text/cp437.h"

namespace {

// The stand-in of each character where the terminal gets no UTF-8, 16 a
// line, and how it is shown: '.' ASCII, 'L' DEC line drawing (where `q` is a
// horizontal line, `x` a vertical one, `l k m j` the corners, `t u v w n`
// the junctions, `a` a checkerboard for shades and half blocks), '#' a full
// block drawn as a blank in the foreground colour.
constexpr char kFallbackCharacters[] =
    " oo*`**~#o#oodd*"   // 00
    "><|!PS_|^v><m-^v"   // 10
    " !\"#$%&'()*+,-./"  // 20
    "0123456789:;<=>?"   // 30
    "@ABCDEFGHIJKLMNO"   // 40
    "PQRSTUVWXYZ[\\]^_"  // 50
    "`abcdefghijklmno"   // 60
    "pqrstuvwxyz{|}~^"   // 70
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUc}YPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "aaaxuuukkuxkjjjk"   // B0
    "mvwtqnttmlvwtqnv"   // C0
    "vwwmmllnnjl aaaa"   // D0
    "aBG{EsutFOOd8oen"   // E0
    "=gzy()/~f~~vn2# ";  // F0
constexpr char kFallbackKinds[] =
    "....L..L........"   // 00
    "............L..."   // 10
    "................"   // 20
    "................"   // 30
    "................"   // 40
    "................"   // 50
    "................"   // 60
    "................"   // 70
    "................"   // 80
    "............L..."   // 90
    "................"   // A0
    "LLLLLLLLLLLLLLLL"   // B0
    "LLLLLLLLLLLLLLLL"   // C0
    "LLLLLLLLLLL#LLLL"   // D0
    "...L............"   // E0
    ".LLL....LLL.....";  // F0
static_assert(sizeof(kFallbackCharacters) == 257 && sizeof(kFallbackKinds) == 257);

// The UTF-8 glyph of every character, made once.
struct GlyphTable {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
  GlyphTable() {
    for (int c = 0; c < 256; ++c) {
      length[c] =
          static_cast<std::uint8_t>(Cp437GlyphUtf8(static_cast<std::uint8_t>(c), bytes[c].data()));
    }
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

}  // namespace

std::string_view Utf8GlyphOf(std::uint8_t character) {
  const GlyphTable& glyphs = Glyphs();
  return std::string_view(glyphs.bytes[character].data(), glyphs.length[character]);
}

FallbackGlyph FallbackGlyphOf(std::uint8_t character) {
  return FallbackGlyph{kFallbackCharacters[character], kFallbackKinds[character] == 'L',
                       kFallbackKinds[character] == '#'};
}
