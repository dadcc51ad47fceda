#include "machine/terminal/terminal_front_end.h"

#include <cstdio>

// The terminal front end is not built yet.
int RunInTerminal(void (*/*program*/)()) {
  std::fputs("lunacieca: the terminal front end is not available yet\n", stderr);
  return 1;
}
