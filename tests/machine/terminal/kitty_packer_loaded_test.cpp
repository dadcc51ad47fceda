// The terminal reader's kitty pictures with zlib loaded at the first one:
// a program of its own, since it links the loading packer where the other
// tests link zlib's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <string>
#include <vector>

#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/kitty_packer.h"

namespace {

// zlib's own uncompress, from the shared library the packer loaded.
std::vector<std::uint8_t> Unpacked(const std::vector<std::uint8_t>& packed, std::size_t size) {
  void* zlib = ::dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(zlib, nullptr) << "the packer did not load zlib";
  if (zlib == nullptr) return {};
  const auto uncompress_of = reinterpret_cast<decltype(&uncompress)>(::dlsym(zlib, "uncompress"));
  std::vector<std::uint8_t> data(size);
  uLongf data_size = size;
  EXPECT_EQ(uncompress_of(data.data(), &data_size, packed.data(), packed.size()), Z_OK);
  data.resize(data_size);
  return data;
}

TEST(KittyPackerLoadedTest, LoadsZlibAtItsFirstPictureAndPacksWhatUnpacksBack) {
  std::vector<std::uint8_t> data(320 * 200 * 3);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i / 640);
  std::vector<std::uint8_t> packed;
  ASSERT_TRUE(PackForKitty(data.data(), data.size(), packed));
  EXPECT_LT(packed.size(), data.size() / 10);
  EXPECT_EQ(Unpacked(packed, data.size()), data);
}

TEST(KittyPackerLoadedTest, KittyPicturesGoOutCompressed) {
  TerminalGraphics terminal;
  terminal.kitty = true;
  terminal.columns = 120;
  terminal.rows = 40;
  std::array<std::uint8_t, 65536> plane{};
  for (int x = 100; x < 220; ++x) plane[100 * 320 + x] = 15;
  GraphicsWriter writer;
  std::string out;
  writer.Write(plane.data(), terminal, out);
  EXPECT_NE(out.find("a=T,f=24,o=z,"), std::string::npos) << out.substr(0, 80);
}

}  // namespace
