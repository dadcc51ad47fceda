// SDL2, loaded when a window is asked for.
//
// The reader runs in a terminal unless told otherwise, and SDL with the
// libraries it needs would double what the terminal reader maps in at
// every start.  So the window's code is built against SDL's headers but
// calls SDL through this table, which LoadSdl fills from the shared
// library the first time a window opens.
#pragma once

#include <SDL.h>

#include <string>

#define LUNACIECA_SDL_FUNCTIONS(X) \
  X(SDL_ConvertPixels)             \
  X(SDL_CreateRenderer)            \
  X(SDL_CreateTexture)             \
  X(SDL_CreateWindow)              \
  X(SDL_DestroyRenderer)           \
  X(SDL_DestroyTexture)            \
  X(SDL_DestroyWindow)             \
  X(SDL_GetDisplayBounds)          \
  X(SDL_GetCurrentDisplayMode)     \
  X(SDL_GetDisplayUsableBounds)    \
  X(SDL_GetError)                  \
  X(SDL_GetRendererOutputSize)     \
  X(SDL_GetWindowDisplayIndex)     \
  X(SDL_GetWindowFlags)            \
  X(SDL_GetWindowPixelFormat)      \
  X(SDL_GetWindowPosition)         \
  X(SDL_GetWindowSize)             \
  X(SDL_Init)                      \
  X(SDL_LockTexture)               \
  X(SDL_PollEvent)                 \
  X(SDL_QueryTexture)              \
  X(SDL_Quit)                      \
  X(SDL_RenderClear)               \
  X(SDL_RenderCopy)                \
  X(SDL_RenderPresent)             \
  X(SDL_RenderReadPixels)          \
  X(SDL_SetHint)                   \
  X(SDL_SetRenderDrawColor)        \
  X(SDL_SetRenderTarget)           \
  X(SDL_SetTextureBlendMode)       \
  X(SDL_SetTextureScaleMode)       \
  X(SDL_SetWindowFullscreen)       \
  X(SDL_SetWindowMinimumSize)      \
  X(SDL_SetWindowPosition)         \
  X(SDL_SetWindowSize)             \
  X(SDL_SetWindowTitle)            \
  X(SDL_UnlockTexture)             \
  X(SDL_WaitEvent)                 \
  X(SDL_WaitEventTimeout)

// The SDL functions the window calls, by their own names.
struct SdlLibrary {
#define LUNACIECA_SDL_POINTER(name) decltype(&::name) name = nullptr;
  LUNACIECA_SDL_FUNCTIONS(LUNACIECA_SDL_POINTER)
#undef LUNACIECA_SDL_POINTER
};

// Loads SDL2 once; nothing, with `error` set to one line, when it is not
// installed or lacks a function.
const SdlLibrary* LoadSdl(std::string& error);

// The library LoadSdl loaded; only after it succeeded.
const SdlLibrary& Sdl();
