// The process entry: options, then the reader on the terminal.
#include <cstdio>
#include <cstring>

#include "machine/render/picture.h"
#include "machine/terminal/terminal_front_end.h"
#include "machine/window/run_in_window.h"
#include "shell/main_loop.h"

#ifndef LUNACIECA_VERSION
// A build that defines the macro itself keeps its own value; --version prints whichever is in
// force.
#define LUNACIECA_VERSION "0.0.0"
#endif

namespace {

constexpr const char kUsage[] =
    "Usage: lunacieca [--colours=16|256|24bit] | --help | --version\n"
    "       lunacieca --picture OUT.png [--keys \"KEYS\"]\n"
    "                 [--aspect | --size WxH [--smooth]] [--font FILE]...\n"
    "       lunacieca --window [--fullscreen] [--font FILE]...\n"
    "\n"
    "Reader of the electronic magazine LUNA CIECA III.  Start it, with no\n"
    "arguments, in the folder that holds the issue's article files.\n"
    "\n"
    "Keys: Left/Right choose a category, Enter opens its titles, Up/Down\n"
    "choose a title, Enter reads it, Esc closes the list.  In an article,\n"
    "Up/Down scroll by a line and PgUp/PgDn by 8 lines.  Esc on the main\n"
    "screen ends the program.  The terminal must be at least 80 x 25.\n"
    "\n"
    "--colours=16|256|24bit  colours to use, whatever the terminal says\n"
    "\n"
    "--picture runs the reader without a terminal, types KEYS (names such as\n"
    "Enter Esc Up Down Left Right PgUp PgDn Home End Tab Space F1..F12, single\n"
    "characters, Ctrl+x, and wait:MS to let MS milliseconds pass) and writes\n"
    "the screen as a PNG: 720 x 400 (text) or 320 x 200 (intro), with --aspect\n"
    "as the monitor showed it at 4:3, with --size at 4:3 in a WxH picture\n"
    "(--smooth averages pixels instead of repeating them, for small sizes).\n"
    "--font takes glyphs from a PSF console font before the standard ones.\n"
    "\n"
    "--window shows the reader in a window as the PC's screen showed it, at\n"
    "4:3; closing the window ends it as Esc does.  F11 switches to full\n"
    "screen and back; F12 saves the picture as a new PNG file in your\n"
    "pictures folder.  Neither key reaches the reader.\n";

}  // namespace

// Picks one of three ways to run the same MainLoop: in a window, for a picture, or on the
// terminal. The window and picture commands get the rest of the command line and supply the exit
// code themselves. On the terminal path a bad option ends with 2, help and version with 0.
int main(int argc, char** argv) {
  // Counts only as the first argument. The shifted argc and argv drop the program name, so the
  // command sees "--window" as its element 0.
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
    return RunWindowCommand(argc - 1, argv + 1, MainLoop);
  }
  // Asked before the terminal options are read, so a command line that WantsPicture accepts never
  // reaches the checks below.
  if (WantsPicture(argc - 1, argv + 1)) return RunPictureCommand(argc - 1, argv + 1, MainLoop);
  TerminalOptions options;
  // 10 is the length of "--colours=", so argv[1] + 10 is the value: "256" in "--colours=256".
  if (argc > 1 && std::strncmp(argv[1], "--colours=", 10) == 0) {
    if (!ParseColourChoice(argv[1] + 10, options.colours)) {
      std::fprintf(stderr, "lunacieca: --colours takes 16, 256 or 24bit, not '%s'\n", argv[1] + 10);
      return 2;
    }
    // Drops the option so that the next argument becomes argv[1]: "--colours=16 --help" still
    // prints the help. A second --colours= ends as an unknown option.
    ++argv;
    --argc;
  }
  // The terminal starts only when no argument is left here.
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("lunacieca %s\n", LUNACIECA_VERSION);
      return 0;
    }
    std::fprintf(stderr, "lunacieca: unknown option '%s' (try --help)\n", argv[1]);
    return 2;
  }
  return RunInTerminal(MainLoop, options);
}
