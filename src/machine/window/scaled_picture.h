// The renderer's native picture drawn into a window by SDL's renderer, at
// the place and in the way ScaleToFourThree draws it (pixel_renderer.h):
// one texture of the native picture's size, drawn by nearest neighbour
// straight into a whole step, or for a sharp scale by nearest neighbour
// into a texture of the prescaled size, which is then drawn bilinearly into
// the place.  So what the window holds beyond its own pixels is the native
// picture and, at most, the prescaled one; with SDL's software renderer,
// which the window uses, the pixels are those of ScaleToFourThree.
#pragma once

#include <SDL.h>

#include "machine/render/pixel_renderer.h"

class ScaledPicture {
 public:
  // Draws with `renderer`; its textures are of pixel `format` (32-bit; the
  // output's own format spares SDL a conversion).
  ScaledPicture(SDL_Renderer* renderer, Uint32 format);
  ~ScaledPicture();
  ScaledPicture(const ScaledPicture&) = delete;
  ScaledPicture& operator=(const ScaledPicture&) = delete;

  // Takes a new native picture.  False when SDL fails.
  bool Take(const RgbImage& native);
  // Draws the picture taken last into the renderer's output, `width` x
  // `height`, by `rule`, black around it, and `notice` (when given) at the
  // output's bottom left corner: in the black margin where there is room,
  // else over the picture's corner.  Presents nothing.  False when SDL fails.
  bool Draw(int width, int height, ScaleRule rule, const RgbImage* notice = nullptr);

 private:
  // Makes `texture` `width` x `height` of `access` and scale mode `mode`,
  // if it is not already so.
  bool Ensure(SDL_Texture*& texture, int access, SDL_ScaleMode mode, int width, int height);
  // Puts `image` into the streaming texture `texture`, made to its size.
  bool Fill(SDL_Texture*& texture, const RgbImage& image);

  SDL_Renderer* renderer_;
  Uint32 format_;
  SDL_Texture* native_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;
  SDL_Texture* notice_ = nullptr;
  int native_width_ = 0, native_height_ = 0;
};
