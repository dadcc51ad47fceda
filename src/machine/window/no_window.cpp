// The window of a build made without SDL2.
#include <cstdio>

#include "machine/window/run_in_window.h"
#include "text/messages.h"

int RunInWindow(void (*)(), const WindowOptions&) {
  std::fputs(_("lunacieca: this build has no window (it was made without SDL2)\n"), stderr);
  return 1;
}
