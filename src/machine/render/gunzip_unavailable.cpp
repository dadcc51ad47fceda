/*
 * Refuses whatever it is given, leaving `out` empty and the reason in `fault`.
 */
#include "machine/render/gunzip.h"

bool Gunzip(std::span<const std::uint8_t> /*in*/, std::size_t /*limit*/,
            std::vector<std::uint8_t>& out, std::string& fault) {
  out.clear();
  fault = "compressed, and this build unpacks no gzip data (give it the font unpacked)";
  return false;
}
