#include "machine/window/lost_display.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "files/quoted_name.h"
#include "text/messages.h"

namespace {

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIoErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);

GetErrorText g_error_text = nullptr;
std::string g_display;

// Writes the line and ends the process at once: Xlib cannot go on, and
// neither SDL nor the program may touch the display again.
[[noreturn]] void EndWith(const std::string& line) {
  const std::string text = "lunacieca: " + line + "\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  ::_exit(1);
}

int OnError(Display* display, XErrorEvent* event) {
  char text[160] = "";
  if (g_error_text != nullptr) g_error_text(display, event->error_code, text, sizeof text);
  EndWith(text[0] != '\0'
              ? text::Filled(_("the window on display %s is gone (%s)"), {g_display, text})
              : text::Filled(_("the window on display %s is gone"), {g_display}));
}

int OnIoError(Display* /*display*/) {
  EndWith(text::Filled(_("lost the display %s"), {g_display}));
}

}  // namespace

void WatchForLostDisplay(const char* display) {
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (x11 == nullptr) return;
  const auto set_error = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler"));
  const auto set_io_error = reinterpret_cast<SetIoErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"));
  g_error_text = reinterpret_cast<GetErrorText>(::dlsym(x11, "XGetErrorText"));
  if (set_error == nullptr || set_io_error == nullptr) return;
  g_display = files::ShownName(display != nullptr ? display : "");
  // The library stays loaded for SDL, which opens the same one.
  set_error(OnError);
  set_io_error(OnIoError);
}

#else
// Built without Xlib's headers: Xlib's own handlers stay.
void WatchForLostDisplay(const char* /*display*/) {}
#endif
