// Writes RGB pictures as PNG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/render/pixel_renderer.h"

// The PNG file of `image`, in memory.  False (and `error` set) only when
// the encoder fails.
bool EncodePng(const RgbImage& image, std::vector<std::uint8_t>& png, std::string& error);

// Writes `image` to `path` as a PNG as files/output_file.h writes files: a
// regular file (or a link's target) is either the whole new picture or as
// it was, a device, a FIFO or standard output ("-") is written straight
// into.  On failure returns false and sets `error` to one line naming the
// file.
bool WritePng(const std::filesystem::path& path, const RgbImage& image, std::string& error);

// Writes `image` to a new file in `folder` named `stem`-N.png with the
// lowest N from 1 that names no file yet, never replacing one; the name
// used goes to `written`.  False and `error` set on failure.
bool WriteNewPng(const std::filesystem::path& folder, const std::string& stem,
                 const RgbImage& image, std::filesystem::path& written, std::string& error);
