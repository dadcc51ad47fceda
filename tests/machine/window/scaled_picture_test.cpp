// The window's scaling through SDL's software renderer, which the window
// uses, against ScaleToFourThree: the same pixels for every rule and kind of
// size, drawn into a surface of the window's own format (no display).
#include "machine/window/scaled_picture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "machine/window/sdl_library.h"

namespace {

// A picture whose neighbouring pixels all differ.
RgbImage Busy(int width, int height) {
  RgbImage image;
  image.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
      p[1] = static_cast<std::uint8_t>(x * 5 + y * 53);
      p[2] = static_cast<std::uint8_t>((x ^ y) * 29);
    }
  }
  return image;
}

// What `renderer`'s surface holds, as RGB.
RgbImage Read(SDL_Surface* surface) {
  RgbImage out;
  out.Resize(surface->w, surface->h);
  EXPECT_EQ(
      SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_RGB24, out.pixels.data(), surface->w * 3),
      0)
      << SDL_GetError();
  return out;
}

TEST(ScaledPictureTest, SdlsSoftwareRendererDrawsWhatScaleToFourThreeDraws) {
  std::string error;
  ASSERT_NE(LoadSdl(error), nullptr) << error;
  struct Size {
    int width, height;
  };
  // Whole steps, sharp enlargements and reductions, wide and tall spaces,
  // odd sizes.
  const Size sizes[] = {{720, 540},   {1000, 750},  {1024, 768}, {1280, 1024}, {1366, 768},
                        {1440, 1080}, {1920, 1440}, {360, 270},  {641, 479},   {333, 1000}};
  for (const bool graphics : {false, true}) {
    const RgbImage native = graphics ? Busy(320, 200) : Busy(720, 400);
    for (const Size size : sizes) {
      SDL_Surface* surface =
          SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGB888);
      ASSERT_NE(surface, nullptr) << SDL_GetError();
      SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
      ASSERT_NE(renderer, nullptr) << SDL_GetError();
      {
        ScaledPicture picture(renderer, surface->format->format);
        ASSERT_TRUE(picture.Take(native)) << SDL_GetError();
        for (const ScaleRule rule : {ScaleRule::kWholeSteps, ScaleRule::kFill}) {
          SCOPED_TRACE(std::to_string(native.width) + " in " + std::to_string(size.width) + "x" +
                       std::to_string(size.height) + " " + ScaleRuleName(rule));
          ASSERT_TRUE(picture.Draw(size.width, size.height, rule)) << SDL_GetError();
          SDL_RenderFlush(renderer);
          RgbImage expected;
          ScaleToFourThree(native, size.width, size.height, expected, rule);
          const RgbImage shown = Read(surface);
          int differing = 0;
          for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
            differing += shown.pixels[i] != expected.pixels[i];
          }
          EXPECT_EQ(differing, 0);
        }
      }
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(surface);
    }
  }
}

}  // namespace
