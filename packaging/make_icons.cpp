// Draws the program's icons from the letters of the title picture, each
// size for itself:
//   make_icons OUT_DIR SIZE...
// writes OUT_DIR/SIZExSIZE/apps/lunacieca.png for each SIZE, the layout of
// an icon theme's folder.
//
// The letters are the title picture's block letters, cell for cell: the
// yellow face, the light red shading and the magenta highlight on the L, on
// a dark blue tile.  Cells keep the shape the monitor gave them (80 x 25 of
// them fill a 4:3 screen).  From 64 pixels up the icon shows both words,
// LUNA over CIECA; below that they would be a blur, so it shows the two
// initials, the L of LUNA and the C of CIECA, side by side, whose strokes
// stay three or more pixels wide at 32 (at 16 without their shading, on
// whole pixels).  Each pixel is the average of the cells it covers, so
// edges are smoothed and no stroke is lost between pixels.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/title_picture.h"
#include "machine/render/png_writer.h"
#include "machine/vga_palette.h"

namespace {

// A cell's width over its height on the 4:3 screen.
constexpr double kCellAspect = (4.0 / TextColumns) / (3.0 / TextRows);

// The tile behind the letters and its edge: the title picture's light
// blue shade on black, darkened so that the letters stand out.
constexpr Rgb kTile{16, 16, 72};
constexpr Rgb kTileEdge{40, 40, 150};

// A rectangle of the title picture's cells, placed in the icon: its top
// left cell and its size in cells, and the column and row at which it
// lands in the icon's grid of cells.
struct Part {
  int row, column, rows, columns;
  int at_column, at_row;
};

// What an icon shows: its parts, and whether only the letters' faces (the
// shading would only blur the strokes at 16 pixels; the highlight on the L
// is then drawn as face).
struct Layout {
  std::vector<Part> parts;
  bool faces_only = false;
};

// Both words: rows 4 to 20, columns 3 to 69, letters with their shading.
const Layout kWords{{{4, 3, 17, 67, 0, 0}}};
// The L of LUNA (rows 4 to 11, columns 3 to 13) and the C of CIECA (rows 14
// to 20, columns 12 to 22) on one baseline, a cell apart.
const Layout kInitials{{{4, 3, 8, 11, 0, 0}, {14, 12, 7, 11, 12, 1}}};
// The same initials without their shading, two cells apart: rows 4 to 10,
// columns 3 to 12, and rows 14 to 19, columns 12 to 21.
const Layout kInitialFaces{{{4, 3, 7, 10, 0, 0}, {14, 12, 6, 10, 12, 1}}, true};

// The layout for an icon of `size` pixels.
const Layout& LayoutFor(int size) {
  if (size >= 64) return kWords;
  return size >= 32 ? kInitials : kInitialFaces;
}

// The colour of the point (x, y) of the layout, in cells: a letter's, or
// the tile's.
Rgb ColourAt(const Layout& layout, double x, double y) {
  const int column = static_cast<int>(x), row = static_cast<int>(y);
  for (const Part& part : layout.parts) {
    const int c = column - part.at_column, r = row - part.at_row;
    if (c < 0 || r < 0 || c >= part.columns || r >= part.rows) continue;
    const Cell cell = TitlePicture.cells[(part.row + r) * TextColumns + part.column + c];
    if (cell.character != PictureLetterChar) continue;
    if (!layout.faces_only) return TextColour(cell.attribute & 0x0F);
    if (cell.attribute != PictureRedAttr) return TextColour(PictureYellowAttr);
  }
  return kTile;
}

// The icon of `size` pixels: the layout scaled to fit inside a margin, in
// the cells' shape, centred on the tile, with a one-pixel edge from 32
// pixels up.
RgbImage DrawIcon(const Layout& layout, int size) {
  int columns = 0, rows = 0;
  for (const Part& part : layout.parts) {
    columns = std::max(columns, part.at_column + part.columns);
    rows = std::max(rows, part.at_row + part.rows);
  }
  // The smallest icon has no room for the tile's edge.
  const bool framed = size >= 32;
  const double margin = size >= 48 ? size / 16.0 : framed ? 1.5 : 0.5;
  const double room = size - 2 * margin;
  // Pixels a row of cells takes, and a column.
  double row_pixels = std::min(room / rows, room / (columns * kCellAspect));
  double column_pixels = row_pixels * kCellAspect;
  if (size < 32) {
    // Whole pixels for a row and for a stroke of three columns, so that the
    // strokes of the smallest icon are sharp: the cells a little taller
    // than on the screen.
    row_pixels = std::max(1.0, std::floor(room / rows));
    column_pixels = std::max(1.0, std::round(3 * room / columns)) / 3;
  }
  const double left = std::round((size - columns * column_pixels) / 2);
  const double top = std::round((size - rows * row_pixels) / 2);
  constexpr int kSamples = 8;  // a pixel is the average of 8 x 8 points
  constexpr int kCount = kSamples * kSamples;
  RgbImage image;
  image.Resize(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double cx = (x + (sx + 0.5) / kSamples - left) / column_pixels;
          const double cy = (y + (sy + 0.5) / kSamples - top) / row_pixels;
          const bool inside = cx >= 0 && cy >= 0 && cx < columns && cy < rows;
          const Rgb c = inside ? ColourAt(layout, cx, cy) : kTile;
          r += c.r;
          g += c.g;
          b += c.b;
        }
      }
      const bool edge = framed && (x == 0 || y == 0 || x == size - 1 || y == size - 1);
      const Rgb colour = edge ? kTileEdge
                              : Rgb{static_cast<std::uint8_t>((r + kCount / 2) / kCount),
                                    static_cast<std::uint8_t>((g + kCount / 2) / kCount),
                                    static_cast<std::uint8_t>((b + kCount / 2) / kCount)};
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * size + x) * 3];
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: make_icons OUT_DIR SIZE...\n", stderr);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    int size = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (failure != std::errc{} || end != text.data() + text.size() || size < 16 || size > 1024) {
      std::fprintf(stderr, "make_icons: not a size from 16 to 1024: %s\n", argv[i]);
      return 2;
    }
    const RgbImage icon = DrawIcon(LayoutFor(size), size);
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = out / name / "apps";
    std::error_code error_code;
    std::filesystem::create_directories(folder, error_code);
    std::string error;
    if (!WritePng(folder / "lunacieca.png", icon, error)) {
      std::fprintf(stderr, "make_icons: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
