#include "machine/window/sdl_library.h"

#include <dlfcn.h>

#include "text/messages.h"

namespace {

SdlLibrary library;
bool loaded = false;

}  // namespace

const SdlLibrary* LoadSdl(std::string& error) {
  if (loaded) return &library;
  // Where the process has SDL already (a test that links it), this finds
  // that one.
  void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    error = text::Filled(_("cannot open a window: SDL2 is not installed (%s)"),
                         {reason != nullptr ? reason : "libSDL2-2.0.so.0"});
    return nullptr;
  }
  SdlLibrary found;
#define LUNACIECA_SDL_LOOK_UP(name)                                                       \
  found.name = reinterpret_cast<decltype(found.name)>(::dlsym(handle, #name));            \
  if (found.name == nullptr) {                                                            \
    error = text::Filled(_("cannot open a window: the SDL2 library has no %s"), {#name}); \
    ::dlclose(handle);                                                                    \
    return nullptr;                                                                       \
  }
  LUNACIECA_SDL_FUNCTIONS(LUNACIECA_SDL_LOOK_UP)
#undef LUNACIECA_SDL_LOOK_UP
  // The library stays loaded: SDL keeps threads and handlers of its own.
  library = found;
  loaded = true;
  return &library;
}

const SdlLibrary& Sdl() { return library; }
