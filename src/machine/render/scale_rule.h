// How the PC's 4:3 picture fills the space it is given: the window, the
// full screen, the frame of --picture --size (`--scale whole|fill`).
//
// A whole step is a whole multiple of the mode's smallest 4:3 size (720 x 540
// for text, 320 x 240 for mode 13h), whose every column is equally wide.
//  - kWholeSteps: the largest whole step that fits; where not even one does,
//    the largest 4:3 picture that fits.
//  - kFill: the largest 4:3 picture that fits; the largest whole step instead
//    where that is at least nine tenths as wide.
#pragma once

#include <cstdint>
#include <cstring>

enum class ScaleRule : std::uint8_t { kWholeSteps, kFill };

// The rule's name on the command line.
constexpr const char* ScaleRuleName(ScaleRule rule) {
  return rule == ScaleRule::kWholeSteps ? "whole" : "fill";
}

// Reads a rule's name; false, leaving `rule` alone, for anything else.
inline bool ParseScaleRule(const char* name, ScaleRule& rule) {
  for (const ScaleRule r : {ScaleRule::kWholeSteps, ScaleRule::kFill}) {
    if (std::strcmp(name, ScaleRuleName(r)) == 0) {
      rule = r;
      return true;
    }
  }
  return false;
}
