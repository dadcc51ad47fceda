/*
 * Turns an RGB picture into PNG bytes with libpng's simplified API and hands them to the file
 * helpers. Both writers encode the whole picture in memory first, so an encoder failure returns
 * before the output file is touched. WritePng wraps either failure in a message naming the path,
 * while WriteNewPng passes an encoder message on unchanged and names the folder only when the
 * write fails.
 */
#include "machine/render/png_writer.h"

#include <png.h>

#include <cstring>
#include <string_view>

#include "files/output_file.h"
#include "files/quoted_name.h"
#include "text/messages.h"

namespace {

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

bool EncodePng(const RgbImage& image, std::vector<std::uint8_t>& png, std::string& error) {
  png_image description;
  // libpng needs the `opaque` pointer null on entry; zeroing also clears the flags.
  std::memset(&description, 0, sizeof description);
  description.version = PNG_IMAGE_VERSION;
  description.width = static_cast<png_uint_32>(image.width);
  description.height = static_cast<png_uint_32>(image.height);
  description.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // Runs the encoder only to learn the size. The stride of 0 means tightly packed rows, as
  // RgbImage stores them.
  if (!png_image_write_get_memory_size(description, size, 0, image.pixels.data(), 0, nullptr)) {
    error = text::Filled(text::OnScreen("PNG encoder: %s"), {description.message});
    png_image_free(&description);
    return false;
  }
  png.resize(size);
  if (!png_image_write_to_memory(&description, png.data(), &size, 0, image.pixels.data(), 0,
                                 nullptr)) {
    error = text::Filled(text::OnScreen("PNG encoder: %s"), {description.message});
    png_image_free(&description);
    return false;
  }
  // The second call put the number of bytes written into `size`.
  png.resize(size);
  return true;
}

bool WritePng(const std::filesystem::path& path, const RgbImage& image, std::string& error) {
  std::vector<std::uint8_t> png;
  std::string fault;
  if (!EncodePng(image, png, fault) || !files::WriteOutputFile(path, AsText(png), fault)) {
    error = text::Filled(_("cannot write %s: %s"), {files::QuotedName(path.native()), fault});
    return false;
  }
  return true;
}

bool WriteNewPng(const std::filesystem::path& folder, const std::string& stem,
                 const RgbImage& image, std::filesystem::path& written, std::string& error) {
  std::vector<std::uint8_t> png;
  if (!EncodePng(image, png, error)) return false;
  std::string fault;
  if (!files::WriteNewFile(folder, stem, ".png", AsText(png), written, fault)) {
    // For F12 in the window, while the reader runs.
    error = text::Filled(text::OnScreen("cannot write a picture in %s: %s"),
                         {files::QuotedName(folder.native()), fault});
    return false;
  }
  return true;
}
