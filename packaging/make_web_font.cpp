// Makes the web font of the exported pages and books from the console's VGA
// font, console-data's default8x16, as the pictures draw it:
//   make_web_font OUT_DIR
// writes OUT_DIR/lunacieca-vga.woff and OUT_DIR/lunacieca-vga.LICENCE, the
// notice that goes with it.  Where the console font is not installed it
// writes nothing and says so: the pages then use a monospace font.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/render/vga_font.h"
#include "tool/web_font.h"

namespace {

constexpr const char* kNotice =
    "The VGA font of these pages (lunacieca-vga.woff, family LunaCiecaVGA) is\n"
    "the console font default8x16 of Debian's console-data package, its 8 x 16\n"
    "bitmaps drawn as squares of pixels by the lunacieca build.\n"
    "\n"
    "console-data is the data of the Linux Console Tools, derived from the\n"
    "kbd package, and is covered by the GNU General Public License, version\n"
    "2.0.  The font may be copied, changed and passed on under its terms; its\n"
    "text is in /usr/share/common-licenses/GPL-2 on a Debian system and at\n"
    "https://www.gnu.org/licenses/old-licenses/gpl-2.0.html.\n"
    "\n"
    "Where to get the font's source: Debian's source package console-data\n"
    "(apt-get source console-data, or https://sources.debian.org/src/console-data/),\n"
    "whose fonts/default8x16.psf is the font this one is made from; the\n"
    "sources of the Linux Console Tools are at ftp://lct.sourceforge.net/pub/lct/.\n"
    "The program that converts it is packaging/make_web_font.cpp and\n"
    "src/tool/web_font.cpp of lunacieca.\n";

// One test at the end covers every failure: if the file cannot be opened the stream is already in
// a failed state, the output below does nothing, and the result is false. An existing file is
// replaced whole, and binary mode keeps the font's bytes from any line-end translation.
bool Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  // Flushed before the test, since bytes still in the buffer could fail to reach the disk later,
  // in the destructor, which reports nothing.
  return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_web_font OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::filesystem::path woff = out / "lunacieca-vga.woff";
  const std::filesystem::path notice = out / "lunacieca-vga.LICENCE";
  const std::filesystem::path source = FindConsoleFont(kDefaultFonts[0].name);
  std::error_code error;
  // Files left by an earlier run are removed, so that OUT_DIR does not keep a font this run did
  // not make. With the error_code overloads a file that is not there is no error and nothing
  // throws; the status stays 0, so a caller does not take a missing font for a failure.
  if (source.empty()) {
    std::filesystem::remove(woff, error);
    std::filesystem::remove(notice, error);
    std::printf(
        "make_web_font: %s (%s) is not installed; the exported pages use a monospace "
        "font\n",
        kDefaultFonts[0].name, kDefaultFonts[0].package);
    return 0;
  }
  std::string problem;
  const std::filesystem::path files[] = {source};
  const std::optional<VgaFont> font = VgaFont::Load(files, problem, false);
  if (!font) {
    std::fprintf(stderr, "make_web_font: %s\n", problem.c_str());
    return 1;
  }
  issue::GlyphRows rows{};
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int code = 0; code < 256; ++code) {
    const VgaFont::Glyph& glyph = font->GlyphOf(static_cast<std::uint8_t>(code));
    for (int row = 0; row < 16; ++row) rows[code][row] = glyph[row];
  }
  // The family name and the licence's file name are also written out in kNotice and in the path
  // `notice`, so they have to change together.
  const issue::FontNames names = {
      "LunaCiecaVGA", "From default8x16 of Debian's console-data (the Linux Console Tools)",
      "GNU General Public License, version 2.0; see lunacieca-vga.LICENCE"};
  // The error is not looked at here: without the folder, the first Write below cannot open its
  // file and the failure is reported there.
  std::filesystem::create_directories(out, error);
  // The notice is tried only once the font has been written.
  if (!Write(woff, issue::MakeWoff(issue::MakeTrueType(rows, names))) || !Write(notice, kNotice)) {
    std::fprintf(stderr, "make_web_font: cannot write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
