// Pictures of the reader at any moment, without a terminal or a display:
//   lunacieca --picture OUT.png [--keys "KEYS"]
//             [--aspect | --size WxH [--scale whole|fill] [--smooth]] [--font FILE]...
// runs the program on the scripted machine (its own clock, a fixed timer
// seed) in the current folder, plays the key script (see key_names.h) and
// writes the screen as it is when the program waits for a key that the
// script no longer gives, or when the script's time is over, whichever
// comes first.  The picture is the native 720 x 400 or 320 x 200, with
// --aspect the smallest 4:3 picture that loses no pixel (720 x 540 or
// 320 x 240), with --size a 4:3 picture in a WxH frame, placed and scaled
// as the window of that size shows it (--scale's rule, scale_rule.h; with
// --smooth each pixel the average of those it covers instead, for small
// pictures such as an icon).  Blinking characters are shown in their
// visible phase.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/pc/key_names.h"
#include "machine/render/pixel_renderer.h"
#include "machine/render/vga_font.h"

// The timer's start value for pictures, so that the intro's colours repeat.
inline constexpr std::uint16_t kPictureTimerSeed = 0x5A17;

struct PictureOptions {
  std::filesystem::path output;
  std::string keys;
  bool aspect = false;                       // 4:3 at the smallest lossless size
  int width = 0, height = 0;                 // 4:3 in a frame of this size, when set
  ScaleRule scale = ScaleRule::kFill;        // how the picture fills the frame of a size
  bool smooth = false;                       // averaging instead of nearest neighbour, with a size
  std::vector<std::filesystem::path> fonts;  // tried before the console fonts
  std::filesystem::path directory = ".";
  // Keys typed before those of `keys`: the keys that reach a place, and
  // that place as written (F32:120).
  std::vector<KeyEvent> first_keys;
  std::string place;
};

// Runs `program` on a scripted machine with `steps` in `directory` and
// draws the screen at the end (see the top of this file) into `out` at its
// native size.  False with `error` set when the program fails.  With
// `first_keys`, the first of them (the intro's Enter) is pressed one key
// interval in, the others are typed as the program asks for keys, and
// `steps` begin once they are all typed.
bool RenderAfterKeys(void (*program)(), std::span<const KeyStep> steps, const VgaFont& font,
                     const std::filesystem::path& directory, RgbImage& out, std::string& error,
                     std::span<const KeyEvent> first_keys = {});

// The whole of --picture: returns the process's exit status (0 when the
// picture is written; 1 with one line on standard error when not) and
// writes nothing else.
int RunPicture(void (*program)(), const PictureOptions& options);
