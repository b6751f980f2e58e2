// The renderer's warm-up at start-up. A software OpenGL (Mesa's llvmpipe, what a machine without a graphics
// card draws with) compiles machine code for each new combination of drawing state the first time a frame
// draws with it: the blend mode, the filtering, whether a texture's sides are powers of two, filled shapes
// and lines. Met in play, those compiles held whole frames (the first play frame, the first bomb, the first
// rotated or smooth sprite, the first talk). Here every combination the kit can draw with is drawn once into
// the back buffer while the window opens, the driver finishes it, and the back buffer is cleared again.
// KIT_WARM_UP=0 leaves it out (to measure what it saves).
#include <cstdlib>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

// Texture sides: a power of two and not, in each direction (the driver's code differs for them).
constexpr int kWarmWidths[] = {128, 100};
constexpr int kWarmHeights[] = {128, 90};
const SDL_BlendMode kWarmBlends[] = {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD};
const SDL_ScaleMode kWarmScales[] = {SDL_ScaleModeNearest, SDL_ScaleModeLinear};

SDL_Texture *warm_texture(int width, int height) {
  SDL_Texture *texture =
      SDL_CreateTexture(state().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (!texture) return nullptr;
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0x80FFFFFFu);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
  return texture;
}

}  // namespace

void video_warm_up(void (*finish)()) {
  State &s = state();
  if (!s.renderer) return;
  const char *wanted = std::getenv("KIT_WARM_UP");
  if (wanted && std::strcmp(wanted, "0") == 0) {
    log_line("renderer not warmed up (KIT_WARM_UP=0)");
    return;
  }
  const int64_t start_ns = steady_clock_ns();
  // The renderer's own drawing colour and blend mode are put back as they were when done.
  Uint8 red = 0, green = 0, blue = 0, alpha = 0;
  SDL_BlendMode draw_blend = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawColor(s.renderer, &red, &green, &blue, &alpha);
  SDL_GetRenderDrawBlendMode(s.renderer, &draw_blend);
  int draws = 0;
  // Each state is drawn in a frame of its own, as a frame drawing only it would be (the driver picks a faster
  // path for a frame of simple copies alone, with code of its own).
  auto finish_alone = [&]() {
    SDL_RenderFlush(s.renderer);
    if (finish) finish();
  };
  // Sprites copied pixel for pixel (the driver copies those by a path of its own), scaled, and turned, then
  // the same within a clip rectangle.
  const SDL_Rect clip = {30, 20, 200, 150};
  for (const SDL_Rect *clipped : {static_cast<const SDL_Rect *>(nullptr), &clip}) {
    SDL_RenderSetClipRect(s.renderer, clipped);
    for (int width : kWarmWidths)
      for (int height : kWarmHeights) {
        SDL_Texture *texture = warm_texture(width, height);
        if (!texture) continue;
        for (SDL_BlendMode blend : kWarmBlends)
          for (SDL_ScaleMode scale : kWarmScales)
            for (int shape = 0; shape < 6; ++shape) {
              SpriteLook look;  // white and opaque, then tinted and translucent
              look.blend = blend;
              look.alpha = shape < 3 ? 255 : 128;
              look.r = shape < 3 ? 255 : 200;
              look.scale = scale;
              const SDL_FRect dst = {float(8 * (shape % 3)), 0.0f, float(width * (shape % 3 == 0 ? 1 : 2)), float(height * (shape % 3 == 0 ? 1 : 2))};
              draw_texture(texture, nullptr, &dst, shape % 3 == 2 ? 30.0 : 0.0, shape % 3 == 2, look);
              video_flush_sprites();
              finish_alone();
              ++draws;
            }
        destroy_texture(texture);
      }
    // Filled rectangles and outlines in each blend mode (DrawRectangle).
    const SDL_Rect rect = {4, 4, 16, 12};
    for (SDL_BlendMode blend : kWarmBlends) {
      SDL_SetRenderDrawBlendMode(s.renderer, blend);
      SDL_SetRenderDrawColor(s.renderer, 200, 100, 50, 128);
      SDL_RenderFillRect(s.renderer, &rect);
      finish_alone();
      SDL_RenderDrawRect(s.renderer, &rect);
      finish_alone();
      draws += 2;
    }
  }
  SDL_RenderSetClipRect(s.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderFlush(s.renderer);
  if (finish) finish();
  SDL_SetRenderDrawBlendMode(s.renderer, draw_blend);
  SDL_SetRenderDrawColor(s.renderer, red, green, blue, alpha);
  video_apply_clip();
  log_line("renderer warmed up: %d drawing states in %.0f ms", draws, double(steady_clock_ns() - start_ns) / 1e6);
}

}  // namespace kit
