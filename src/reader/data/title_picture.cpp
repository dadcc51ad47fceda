#include "data/title_picture.h"

namespace {

// The picture as drawn, one character a cell:
//   '.'  background (light shade, light blue)
//   '#'  letter cell in yellow, the face of the letters
//   'r'  letter cell in light red, the shading below and to the right
//   'm'  letter cell in magenta, the highlight on the stem of the L
// Row 0 carries the credit line over its first cells (Credit below).
// clang-format off
constexpr const char* Art[TextRows] = {
    "................................................................................",  //  0
    "................................................................................",  //  1
    "................................................................................",  //  2
    "................................................................................",  //  3
    "...###...........###......###....####.....###.....##########....................",  //  4
    "...m##r..........###r.....###r...#####....###r...###rrrrrr###...................",  //  5
    "...m##r..........###r.....###r...###r##...###r...###r.....###r..................",  //  6
    "...m##r..........###r.....###r...###r.##..###r...############r..................",  //  7
    "...m##r..........###r.....###r...###r..##.###r...###rrrrrr###r..................",  //  8
    "...###r..........###r.....###r...###r...#####r...###r.....###r..................",  //  9
    "...##########.....##########rr...###r....####r...###r.....###r..................",  // 10
    "....rrrrrrrrrr.....rrrrrrrrrr.....rrr.....rrrr....rrr......rrr..................",  // 11
    "................................................................................",  // 12
    "................................................................................",  // 13
    ".............#########...#####...##########....#########....########............",  // 14
    "............###rrrrrrrr...###rr..###rrrrrrrr..###rrrrrrrr..###rrrr###...........",  // 15
    "............###r..........###r...########.....###r.........##########r..........",  // 16
    "............###r..........###r...########r....###r.........##########r..........",  // 17
    "............###r..........###r...###rrrrrr....###r.........###rrrr###r..........",  // 18
    ".............#########...#####...##########....#########...###r...###r..........",  // 19
    "..............rrrrrrrrr...rrrrr...rrrrrrrrrr....rrrrrrrrr...rrr....rrr..........",  // 20
    "................................................................................",  // 21
    "................................................................................",  // 22
    "................................................................................",  // 23
    "................................................................................",  // 24
};
// clang-format on

// The credit over the first cells of row 0.
constexpr char Credit[] = " QUARTZ WARDEN PRESENTA.....";
constexpr int CreditLength = sizeof Credit - 1;

constexpr bool IsArtCharacter(char c) { return c == '.' || c == '#' || c == 'r' || c == 'm'; }

// Every row is 80 characters of the four kinds.
constexpr bool ArtIsWellFormed() {
  for (const char* row : Art) {
    int length = 0;
    for (; row[length] != '\0'; ++length) {
      if (!IsArtCharacter(row[length])) return false;
    }
    if (length != TextColumns) return false;
  }
  return true;
}

// Letter cells stay inside the two word areas: "LUNA" in rows 4 to 11,
// columns 3 to 61; "CIECA" in rows 14 to 20, columns 12 to 69.
constexpr bool LettersStayInTheirAreas() {
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      if (Art[row][column] == '.') continue;
      const bool first_word = row >= 4 && row <= 11 && column >= 3 && column <= 61;
      const bool second_word = row >= 14 && row <= 20 && column >= 12 && column <= 69;
      if (!first_word && !second_word) return false;
    }
  }
  return true;
}

constexpr int CountOf(char kind) {
  int count = 0;
  for (const char* row : Art) {
    for (int column = 0; column < TextColumns; ++column) count += row[column] == kind ? 1 : 0;
  }
  return count;
}

static_assert(ArtIsWellFormed(), "each row of the art is 80 cells of '.', '#', 'r' or 'm'");
static_assert(LettersStayInTheirAreas(), "letter cells lie outside the word areas");
static_assert(CountOf('m') == 4, "the magenta highlight is a stroke of four cells");
static_assert(CreditLength == 28, "the credit fills columns 0 to 27 of row 0");

constexpr Cell CellOf(char kind) {
  switch (kind) {
    case '#':
      return Cell{PictureLetterChar, PictureYellowAttr};
    case 'r':
      return Cell{PictureLetterChar, PictureRedAttr};
    case 'm':
      return Cell{PictureLetterChar, PictureMagentaAttr};
    default:
      return Cell{PictureBackgroundChar, PictureBackgroundAttr};
  }
}

constexpr TitlePictureCells BuildTitlePicture() {
  TitlePictureCells picture{};
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      picture.cells[row * TextColumns + column] = CellOf(Art[row][column]);
    }
  }
  for (int column = 0; column < CreditLength; ++column) {
    picture.cells[column] = Cell{static_cast<std::uint8_t>(Credit[column]), PictureCreditAttr};
  }
  return picture;
}

}  // namespace

constinit const TitlePictureCells TitlePicture = BuildTitlePicture();

static_assert(sizeof TitlePicture == 4000, "the picture is 2000 cells of two bytes");
