/*
 * Refuses each request, emptying `out` so that no earlier contents pass for unpacked data.
 */
#include "machine/render/gunzip.h"
#include "text/messages.h"

bool Gunzip(std::span<const std::uint8_t> /*in*/, std::size_t /*limit*/,
            std::vector<std::uint8_t>& out, std::string& fault) {
  out.clear();
  fault = _("compressed, and this build unpacks no gzip data (give it the font unpacked)");
  return false;
}
