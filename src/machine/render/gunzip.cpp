/*
 * Inflates a gzip stream through a 16 KiB stack buffer, checking the limit after each chunk is
 * appended, so `out` never grows more than one chunk past it.
 */
#include "machine/render/gunzip.h"

#include <zlib.h>

#include "text/messages.h"

bool Gunzip(std::span<const std::uint8_t> in, std::size_t limit, std::vector<std::uint8_t>& out,
            std::string& fault) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    fault = _("cannot start decompression");
    return false;
  }
  out.clear();
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  std::uint8_t chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    if (out.size() > limit) {
      inflateEnd(&stream);
      fault = _("too large for a console font");
      return false;
    }
    // The input ran out with room left in the chunk, so the stream is cut short; status stays Z_OK
    // and becomes the truncation fault below.
    if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) {
    fault = _("broken or truncated gzip data");
    return false;
  }
  return true;
}
