// The process entry: options, then the reader on the terminal.
#include <cstdio>
#include <cstring>

#include "machine/terminal/terminal_front_end.h"
#include "shell/main_loop.h"

#ifndef LUNACIECA_VERSION
#define LUNACIECA_VERSION "0.0.0"
#endif

namespace {

constexpr const char kUsage[] =
    "Usage: lunacieca [--colours=16|256|24bit] | --help | --version\n"
    "\n"
    "Reader of the electronic magazine LUNA CIECA III.  Start it, with no\n"
    "arguments, in the folder that holds the issue's article files.\n"
    "\n"
    "Keys: Left/Right choose a category, Enter opens its titles, Up/Down\n"
    "choose a title, Enter reads it, Esc closes the list.  In an article,\n"
    "Up/Down scroll by a line and PgUp/PgDn by 8 lines.  Esc on the main\n"
    "screen ends the program.  The terminal must be at least 80 x 25.\n"
    "\n"
    "--colours=16|256|24bit  colours to use, whatever the terminal says\n";

}  // namespace

int main(int argc, char** argv) {
  TerminalOptions options;
  if (argc > 1 && std::strncmp(argv[1], "--colours=", 10) == 0) {
    if (!ParseColourChoice(argv[1] + 10, options.colours)) {
      std::fprintf(stderr, "lunacieca: --colours takes 16, 256 or 24bit, not '%s'\n", argv[1] + 10);
      return 2;
    }
    ++argv;
    --argc;
  }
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
