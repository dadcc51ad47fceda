// Unpacking gzip data, for the console fonts Debian ships compressed.
//
// Builds with zlib link gunzip.cpp.  The web page's module carries no zlib
// (its build unpacks the fonts the page loads) and links
// gunzip_unavailable.cpp, which refuses compressed data with a clear fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Unpacks the gzip data `in` into `out`.  False, with `fault` set to a short
// phrase, when it is broken, truncated or unpacks to more than `limit`
// bytes, or when this build cannot unpack at all.
bool Gunzip(std::span<const std::uint8_t> in, std::size_t limit, std::vector<std::uint8_t>& out,
            std::string& fault);
