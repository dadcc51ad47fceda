// The graphics screen as a kitty graphics picture (graphics_writer.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "machine/terminal/graphics_writer.h"
#include "machine/terminal/kitty_packer.h"
#include "machine/terminal/terminal_sequences.h"

namespace {

namespace seq = terminal_sequence;

constexpr const std::array<Rgb, 256>& kPalette = kDefaultPalette;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Base64 characters in each chunk of a kitty graphics transmission.
constexpr std::size_t kKittyChunk = 4096;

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
