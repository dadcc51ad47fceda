// zlib for the kitty graphics pictures, the one thing of the terminal front
// end that needs it.  Two builds of it, chosen at link time:
// kitty_packer_linked.cpp calls the zlib the program is linked with (the
// VGA program, the static reader, the tests), kitty_packer_loaded.cpp loads
// the system's shared zlib at the first kitty picture, so that the terminal
// reader maps none of it in a terminal that has no kitty graphics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses `size` bytes of `data` (zlib format, as the kitty graphics
// protocol's o=z takes it) into `packed`, resized to the packed size.  False
// where no zlib is to be had or it fails: the picture then goes uncompressed.
bool PackForKitty(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& packed);
