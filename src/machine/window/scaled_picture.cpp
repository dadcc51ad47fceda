#include "machine/window/scaled_picture.h"

#include <algorithm>

#include "machine/window/sdl_library.h"

namespace {

SDL_Rect RectOf(const PicturePlace& place) {
  return SDL_Rect{place.x, place.y, place.width, place.height};
}

void Destroy(SDL_Texture*& texture) {
  if (texture != nullptr) Sdl().SDL_DestroyTexture(texture);
  texture = nullptr;
}

}  // namespace

ScaledPicture::ScaledPicture(SDL_Renderer* renderer, Uint32 format)
    : renderer_(renderer), format_(format) {}

ScaledPicture::~ScaledPicture() {
  Destroy(native_);
  Destroy(prescaled_);
  Destroy(notice_);
}

bool ScaledPicture::Ensure(SDL_Texture*& texture, int access, SDL_ScaleMode mode, int width,
                           int height) {
  int w = 0, h = 0;
  if (texture != nullptr && Sdl().SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) == 0 &&
      w == width && h == height) {
    return true;
  }
  Destroy(texture);
  texture = Sdl().SDL_CreateTexture(renderer_, format_, access, width, height);
  if (texture == nullptr) return false;
  // Copied as they are: no blending, and the scale mode asked for.
  Sdl().SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  Sdl().SDL_SetTextureScaleMode(texture, mode);
  return true;
}

bool ScaledPicture::Fill(SDL_Texture*& texture, const RgbImage& image) {
  if (!Ensure(texture, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest, image.width,
              image.height)) {
    return false;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (Sdl().SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
  const int converted =
      Sdl().SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGB24, image.pixels.data(),
                              image.width * 3, format_, pixels, pitch);
  Sdl().SDL_UnlockTexture(texture);
  return converted == 0;
}

bool ScaledPicture::Take(const RgbImage& native) {
  native_width_ = native.width;
  native_height_ = native.height;
  return Fill(native_, native);
}

bool ScaledPicture::Draw(int width, int height, ScaleRule rule, const RgbImage* notice) {
  if (native_ == nullptr) return false;
  const PictureScaling scaling = ScalingOf(native_width_, native_height_, width, height, rule);
  const SDL_Rect place = RectOf(scaling.place);
  SDL_Texture* source = native_;
  if (scaling.sharp) {
    // Nearest neighbour into the prescaled texture, which is then reduced
    // bilinearly.  A renderer that cannot draw into a texture draws the
    // native picture by nearest neighbour instead.
    if (Ensure(prescaled_, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear,
               native_width_ * scaling.prescale_x, native_height_ * scaling.prescale_y) &&
        Sdl().SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      const bool copied = Sdl().SDL_RenderCopy(renderer_, native_, nullptr, nullptr) == 0;
      Sdl().SDL_SetRenderTarget(renderer_, nullptr);
      if (copied) source = prescaled_;
    }
  } else {
    // Not kept for a whole step: at large sizes it is as large as the window.
    Destroy(prescaled_);
  }
  Sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  bool drawn = Sdl().SDL_RenderClear(renderer_) == 0 &&
               Sdl().SDL_RenderCopy(renderer_, source, nullptr, &place) == 0;
  if (notice != nullptr && notice->width > 0 && Fill(notice_, *notice)) {
    // Larger with the picture: each of its pixels a square of as many
    // pixels as the picture's height holds 540 lines.
    const int scale = std::max(1, scaling.place.height / 540);
    const SDL_Rect corner{0, height - notice->height * scale, notice->width * scale,
                          notice->height * scale};
    drawn = Sdl().SDL_RenderCopy(renderer_, notice_, nullptr, &corner) == 0 && drawn;
  }
  return drawn;
}
