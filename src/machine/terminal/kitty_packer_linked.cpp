/*
 * Compresses in one call into a buffer of zlib's worst-case size, then trims it to the bytes
 * written.
 */
#include <zlib.h>

#include "machine/terminal/kitty_packer.h"

bool PackForKitty(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& packed) {
  uLongf packed_size = compressBound(static_cast<uLong>(size));
  packed.resize(packed_size);
  if (compress2(packed.data(), &packed_size, data, static_cast<uLong>(size), 6) != Z_OK) {
    // `packed` keeps its worst-case size here.
    return false;
  }
  packed.resize(packed_size);
  return true;
}
