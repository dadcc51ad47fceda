// The reader in a window of its own: `lunacieca --window`.  Every build
// has these; one without SDL2 says that it has no window.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine/pc/key_event.h"
#include "machine/render/scale_rule.h"

struct WindowOptions {
  bool fullscreen = false;
  ScaleRule scale = ScaleRule::kFill;        // how the picture fills the window
  std::vector<std::filesystem::path> fonts;  // tried before the console fonts
  // Where F12 writes its pictures; the user's pictures folder when empty.
  std::filesystem::path pictures_folder;
  // Where the program's files are looked up.
  std::filesystem::path directory = ".";
  // Keys typed before the user's: those that reach a place (first_keys.h),
  // and that place as written (F32:120).
  std::vector<KeyEvent> first_keys;
  std::string place;
  // Sets its argument to the place the reader shows (F32:120), which the
  // window's title then names; empty while no article is shown.
  void (*shown_place)(std::string& place) = nullptr;
};

// Runs `program` in a window until it ends and returns the process's exit
// status: the program's, or 1 with one line on standard error when the
// window cannot be opened or the fonts cannot be read.
int RunInWindow(void (*program)(), const WindowOptions& options);
