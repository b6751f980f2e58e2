// The picture: the window or the offscreen back buffer, image loading and grids, drawing state and sprites.
#include <SDL_image.h>
#include <spng.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

constexpr int kMaxGridCells = 4096;
constexpr double kMaxDrawSide = 16384;  // a sprite scaled beyond this is not drawn (the renderer works in ints)
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kMaxPngFileBytes = size_t(64) << 20;
constexpr size_t kPngChunkHeader = 8;              // a chunk's length and type
constexpr size_t kPngChunkOverhead = 12;           // length, type and CRC around a chunk's data
constexpr uint32_t kPngMaxChunkLength = 0x7FFFFFFF;
constexpr uint64_t kMaxDeflateRatio = 1032;         // zlib never inflates data by more than this
// What the decoder may hold of ancillary chunks (texts, colour profiles, inflated where compressed): a
// fixed bound, so small files with texts or profiles load while inflated text bombs stay bounded.
constexpr size_t kPngAncillaryBytes = size_t(64) << 20;
constexpr int kTexturesPerSheet = 2;  // with its alpha, and opaque
constexpr int kVerticesPerSprite = 4;
constexpr int kIndicesPerSprite = 6;  // two triangles

// Sprites in a row that share a texture and a look, waiting to go to the renderer as one geometry call.
// KIT_SPRITE_BATCH=0 sends every sprite as its own copy (to measure what batching saves).
struct SpriteBatch {
  bool enabled = false;
  SDL_Texture *texture = nullptr;
  SpriteLook look;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  int triangle_split[kIndicesPerSprite] = {0, 1, 2, 0, 2, 3};  // a quad's corners as two triangles
};
SpriteBatch batch;

// glFinish where the window draws through OpenGL: the frame is rendered before the flip waits for its
// deadline, so the present itself only swaps and the frame shows on time (Mesa's software GL renders
// at the swap otherwise, and its time varies with the load).
using GlFinish = void (*)();
GlFinish gl_finish = nullptr;

void apply_look(SDL_Texture *texture, const SpriteLook &look) {
  SDL_SetTextureBlendMode(texture, look.blend);
  SDL_SetTextureAlphaMod(texture, look.alpha);
  SDL_SetTextureColorMod(texture, look.r, look.g, look.b);
  SDL_SetTextureScaleMode(texture, look.scale);
}

// One sprite as two triangles, with the very corners, texture coordinates, colour and triangle split
// that SDL's own copy of it makes (on the GL renderers a copy is such a geometry call), so a batched
// sprite covers exactly the pixels the copy would: turned clockwise by degrees about the centre of dst,
// mirrored left to right by swapping its left and right edges.
void add_sprite(SDL_Texture *texture, const SDL_Rect *src, const SDL_FRect *dst, double degrees, bool mirror,
                const SpriteLook &look) {
  int texture_w = 0, texture_h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &texture_w, &texture_h);
  const SDL_Rect whole = {0, 0, texture_w, texture_h};
  if (!src) src = &whole;
  const float min_u = float(src->x) / float(texture_w), min_v = float(src->y) / float(texture_h);
  const float max_u = float(src->x + src->w) / float(texture_w), max_v = float(src->y + src->h) / float(texture_h);
  float min_x = dst->x, min_y = dst->y, max_x = dst->x + dst->w, max_y = dst->y + dst->h;
  SDL_FPoint corners[kVerticesPerSprite];
  if (!mirror && std::trunc(degrees / 360) == degrees / 360) {
    corners[0] = {min_x, min_y};
    corners[1] = {max_x, min_y};
    corners[2] = {max_x, max_y};
    corners[3] = {min_x, max_y};
  } else {
    const float centre_x = dst->w / 2.0f + dst->x, centre_y = dst->h / 2.0f + dst->y;
    if (mirror) std::swap(min_x, max_x);
    const float radians = float((M_PI * degrees) / 180.0);
    const float sine = std::sin(radians), cosine = std::cos(radians);
    const float s_min_x = sine * (min_x - centre_x), s_min_y = sine * (min_y - centre_y);
    const float s_max_x = sine * (max_x - centre_x), s_max_y = sine * (max_y - centre_y);
    const float c_min_x = cosine * (min_x - centre_x), c_min_y = cosine * (min_y - centre_y);
    const float c_max_x = cosine * (max_x - centre_x), c_max_y = cosine * (max_y - centre_y);
    corners[0] = {(c_min_x - s_min_y) + centre_x, (s_min_x + c_min_y) + centre_y};
    corners[1] = {(c_max_x - s_min_y) + centre_x, (s_max_x + c_min_y) + centre_y};
    corners[2] = {(c_max_x - s_max_y) + centre_x, (s_max_x + c_max_y) + centre_y};
    corners[3] = {(c_min_x - s_max_y) + centre_x, (s_min_x + c_max_y) + centre_y};
  }
  const SDL_FPoint uv[kVerticesPerSprite] = {{min_u, min_v}, {max_u, min_v}, {max_u, max_v}, {min_u, max_v}};
  const SDL_Color colour = {look.r, look.g, look.b, look.alpha};
  const int first = int(batch.vertices.size());
  for (int k = 0; k < kVerticesPerSprite; ++k) batch.vertices.push_back(SDL_Vertex{corners[k], colour, uv[k]});
  for (int k : batch.triangle_split) batch.indices.push_back(first + k);
}

bool clip_is_empty() {
  const SDL_Rect &c = state().clip;
  return c.w <= 0 || c.h <= 0;
}

uint32_t read_be32(const uint8_t *p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the chunk list: every chunk must lie inside the file and the list must end with IEND, so a cut
// or damaged file is refused with a clear reason before the decoder sees it.
bool check_png_chunks(const uint8_t *data, size_t size, std::string &why) {
  size_t at = sizeof kPngSignature;
  while (size - at >= kPngChunkHeader) {
    const uint32_t length = read_be32(data + at);
    const std::string type(reinterpret_cast<const char *>(data + at + 4), 4);
    if (length > kPngMaxChunkLength || size - at < kPngChunkOverhead || length > size - at - kPngChunkOverhead) {
      why = "chunk of " + std::to_string(length) + " bytes runs past the end of the file (cut short or damaged)";
      return false;
    }
    if (type == "IEND") return true;
    at += kPngChunkOverhead + length;
  }
  why = "cut short (no IEND chunk)";
  return false;
}

// The bytes per pixel of the stored rows, in bits, for each colour type of the header.
int png_bits_per_pixel(const spng_ihdr &ihdr) {
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return ihdr.bit_depth;
    case SPNG_COLOR_TYPE_TRUECOLOR: return ihdr.bit_depth * 3;
    case SPNG_COLOR_TYPE_INDEXED: return ihdr.bit_depth;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return ihdr.bit_depth * 2;
    default: return ihdr.bit_depth * 4;
  }
}

// One texture of the decoded pixels.
SDL_Texture *upload(const PixelBuffer &pixels, int width, int height) {
  SDL_Texture *texture =
      SDL_CreateTexture(state().renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
  if (texture && SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4) != 0) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  return texture;
}

double megabytes(size_t bytes) { return double(bytes) / double(size_t(1) << 20); }

// The file is read, its size checked against the picture budget before anything is decoded, then it is
// decoded into one buffer that becomes both textures and is freed: a sheet keeps only its textures.
std::shared_ptr<Sheet> load_sheet(const char *op, const char *path) {
  State &s = state();
  PhaseTimer timed(PhasePicture);
  if (!path) {
    log_line("%s: no path", op);
    return nullptr;
  }
  if (!ensure_renderer()) {
    log_line("%s: %s: the kit is not started", op, path);
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  if (!read_whole_file(op, path, kMaxPngFileBytes, bytes)) return nullptr;
  int width = 0, height = 0;
  std::string why;
  if (!read_png_size(bytes.data(), bytes.size(), width, height, why)) {
    log_line("%s: %s: %s", op, path, why.c_str());
    return nullptr;
  }
  const size_t cost = size_t(width) * size_t(height) * 4 * kTexturesPerSheet;
  const size_t budget = picture_budget();
  if (s.picture_bytes > budget || cost > budget - s.picture_bytes) {
    log_line("%s: %s: %d x %d takes %.1f MB of picture memory, past its budget (%.1f MB of %.1f MB in use)", op,
             path, width, height, megabytes(cost), megabytes(s.picture_bytes), megabytes(budget));
    return nullptr;
  }
  PixelBuffer pixels;
  if (!decode_png(bytes.data(), bytes.size(), pixels, width, height, why)) {
    log_line("%s: %s: %s", op, path, why.c_str());
    return nullptr;
  }
  bytes = std::vector<uint8_t>();
  auto sheet = std::make_shared<Sheet>();
  sheet->width = width;
  sheet->height = height;
  sheet->with_alpha = upload(pixels, width, height);
  // The opaque twin: the transparent flag 0 draws every pixel, whatever the PNG's alpha says.
  for (uint32_t &p : pixels) p |= 0xFF000000u;
  sheet->opaque = upload(pixels, width, height);
  if (!sheet->with_alpha || !sheet->opaque) {
    log_line("%s: %s: %s", op, path, SDL_GetError());
    return nullptr;
  }
  sheet->bytes = cost;
  s.picture_bytes += cost;
  return sheet;
}

const Image *find_image(int image) {
  auto it = state().images.find(image);
  return it == state().images.end() ? nullptr : &it->second;
}

int draw_image(const Image &img, double x, double y, double w, double h, double degrees, bool transparent, bool mirror) {
  if (clip_is_empty()) return 0;
  SDL_Texture *texture = transparent ? img.sheet->with_alpha : img.sheet->opaque;
  if (!(w > 0 && h > 0) || w > kMaxDrawSide || h > kMaxDrawSide) return 0;
  // A sprite wholly off the screen (even turned: its circle around the centre) is not drawn, so far-away
  // coordinates never reach the renderer's integer arithmetic.
  const double reach = std::hypot(w, h) / 2.0;
  const double mid_x = x + w / 2.0, mid_y = y + h / 2.0;
  if (mid_x + reach < 0 || mid_y + reach < 0 || mid_x - reach > kScreenWidth || mid_y - reach > kScreenHeight) return 0;
  SDL_FRect dst = {float(std::floor(x)), float(std::floor(y)), float(std::round(w)), float(std::round(h))};
  if (dst.w <= 0 || dst.h <= 0) return 0;
  // BlendNone still honours the PNG alpha when the transparent flag is set.
  const State &s = state();
  int mode = s.blend_mode;
  int param = s.blend_param;
  if (mode == BlendNone && transparent) {
    mode = BlendAlpha;
    param = 255;
  }
  SpriteLook look;
  look.blend = static_cast<SDL_BlendMode>(sdl_blend_for(mode));
  look.alpha = mode == BlendNone ? 255 : Uint8(param);
  look.r = Uint8(s.tint_r);
  look.g = Uint8(s.tint_g);
  look.b = Uint8(s.tint_b);
  look.scale = s.filtering ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  draw_texture(texture, &img.cell, &dst, degrees, mirror, look);
  return 0;
}

}  // namespace

bool read_png_size(const uint8_t *data, size_t size, int &width, int &height, std::string &why) {
  constexpr size_t kHeaderBytes = 24;  // signature, then IHDR's length, type, width and height
  if (size < kHeaderBytes || memcmp(data, kPngSignature, sizeof kPngSignature) != 0 ||
      memcmp(data + 12, "IHDR", 4) != 0) {
    why = "not a PNG image";
    return false;
  }
  const uint32_t declared_width = read_be32(data + 16), declared_height = read_be32(data + 20);
  if (declared_width == 0 || declared_height == 0 || declared_width > uint32_t(kMaxImageSide) ||
      declared_height > uint32_t(kMaxImageSide)) {
    why = "unsupported image size " + std::to_string(declared_width) + " x " + std::to_string(declared_height) +
          " (at most " + std::to_string(kMaxImageSide) + " a side)";
    return false;
  }
  width = int(declared_width);
  height = int(declared_height);
  return true;
}

bool decode_png(const uint8_t *data, size_t size, PixelBuffer &pixels, int &width, int &height, std::string &why) {
  pixels.clear();
  if (!read_png_size(data, size, width, height, why)) return false;
  if (!check_png_chunks(data, size, why)) return false;
  std::unique_ptr<spng_ctx, void (*)(spng_ctx *)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) {
    why = "out of memory";
    return false;
  }
  spng_set_image_limits(ctx.get(), kMaxImageSide, kMaxImageSide);
  spng_set_chunk_limits(ctx.get(), kMaxPngFileBytes, kPngAncillaryBytes);
  spng_set_png_buffer(ctx.get(), data, size);
  spng_ihdr ihdr;
  int rc = spng_get_ihdr(ctx.get(), &ihdr);
  size_t decoded_bytes = 0;
  if (rc == 0) {
    // The stored rows cannot inflate from fewer bytes than this: a header promising more is refused
    // before the picture's memory is taken.
    const uint64_t row_bytes = 1 + (uint64_t(ihdr.width) * uint64_t(png_bits_per_pixel(ihdr)) + 7) / 8;
    if (row_bytes * ihdr.height > kMaxDeflateRatio * size) {
      why = "too little image data for " + std::to_string(ihdr.width) + " x " + std::to_string(ihdr.height) +
            " (cut short or damaged)";
      return false;
    }
    rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &decoded_bytes);
  }
  // The decoder writes R, G, B, A bytes straight into the pixel buffer; each is then turned in place
  // into 0xAARRGGBB, so the picture is never held twice.
  if (rc == 0 && decoded_bytes != size_t(width) * size_t(height) * 4) rc = SPNG_EINTERNAL;
  if (rc == 0) {
    pixels.resize(size_t(width) * size_t(height));
    rc = spng_decode_image(ctx.get(), pixels.data(), decoded_bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
  }
  if (rc != 0) {
    pixels = PixelBuffer();
    why = std::string("damaged (") + spng_strerror(rc) + ")";
    return false;
  }
  for (uint32_t &pixel : pixels) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&pixel);
    pixel = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
  }
  return true;
}

void *allocate_unzeroed(size_t bytes) {
  constexpr size_t kHugePage = size_t(2) << 20;
  void *memory = nullptr;
  if (bytes >= kHugePage) {
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    memory = aligned_alloc(kHugePage, rounded);
    if (memory) madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: without it the pages are only smaller
  } else {
    memory = malloc(bytes ? bytes : 1);
  }
  if (!memory) throw std::bad_alloc();
  return memory;
}

void free_unzeroed(void *memory) { free(memory); }

Sheet::~Sheet() {
  if (with_alpha) destroy_texture(with_alpha);
  if (opaque) destroy_texture(opaque);
  state().picture_bytes -= bytes;
}

size_t picture_budget() {
  const State &s = state();
  return s.test_mode && s.test.picture_budget_bytes > 0 ? s.test.picture_budget_bytes : kPictureBudgetBytes;
}

int sdl_blend_for(int mode) {
  switch (mode) {
    case BlendAlpha: return SDL_BLENDMODE_BLEND;
    case BlendAdd: return SDL_BLENDMODE_ADD;
    default: return SDL_BLENDMODE_NONE;
  }
}

void draw_texture(SDL_Texture *texture, const SDL_Rect *src, const SDL_FRect *dst, double degrees, bool mirror,
                  const SpriteLook &look) {
  State &s = state();
  if (batch.enabled) {
    if (texture != batch.texture || !(look == batch.look)) {
      video_flush_sprites();
      batch.texture = texture;
      batch.look = look;
    }
    add_sprite(texture, src, dst, degrees, mirror, look);
    return;
  }
  apply_look(texture, look);
  if (degrees == 0.0 && !mirror)
    SDL_RenderCopyF(s.renderer, texture, src, dst);
  else
    SDL_RenderCopyExF(s.renderer, texture, src, dst, degrees, nullptr, mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void video_flush_sprites() {
  if (batch.vertices.empty()) return;
  // The look travels in the vertex colours; the texture's own modulation stays neutral.
  SpriteLook neutral = batch.look;
  neutral.alpha = neutral.r = neutral.g = neutral.b = 255;
  apply_look(batch.texture, neutral);
  SDL_RenderGeometry(state().renderer, batch.texture, batch.vertices.data(), int(batch.vertices.size()),
                     batch.indices.data(), int(batch.indices.size()));
  batch.vertices.clear();
  batch.indices.clear();
}

void destroy_texture(SDL_Texture *texture) {
  if (texture == batch.texture) {
    video_flush_sprites();
    batch.texture = nullptr;
  }
  SDL_DestroyTexture(texture);
}

bool video_open_offscreen() {
  State &s = state();
  if (!s.offscreen) {
    s.offscreen = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s.offscreen) return false;
    SDL_FillRect(s.offscreen, nullptr, 0xFF000000u);
  }
  s.renderer = SDL_CreateSoftwareRenderer(s.offscreen);
  if (!s.renderer) return false;
  IMG_Init(IMG_INIT_PNG);
  video_apply_clip();
  return true;
}

bool video_open_window() {
  State &s = state();
  const char *env = std::getenv("KIT_WINDOWED");
  bool windowed = s.want_windowed || (env && std::strcmp(env, "1") == 0);
  s.fullscreen = !windowed;
  Uint32 flags = s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  SDL_Rect place = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight};
  // Desktop full screen asks the window manager to cover the display. A bare X session (an X server and
  // the game: a kiosk, a cabinet) has none, so there the window covers the first display itself.
  SDL_Rect display;
  if (s.fullscreen && x11_without_window_manager() && SDL_GetDisplayBounds(0, &display) == 0) {
    flags = SDL_WINDOW_BORDERLESS;
    place = display;
    log_line("no window manager: a borderless window over the display, %d x %d at %d, %d", display.w, display.h,
             display.x, display.y);
  }
  s.window = SDL_CreateWindow(kGameName, place.x, place.y, place.w, place.h, flags);
  if (!s.window) {
    log_line("cannot open the window: %s", SDL_GetError());
    return false;
  }
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  if (!s.renderer) {
    log_line("no accelerated renderer (%s); drawing in software", SDL_GetError());
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!s.renderer) {
    log_line("cannot create a renderer: %s", SDL_GetError());
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    return false;
  }
  SDL_RendererInfo info = {};
  if (SDL_GetRendererInfo(s.renderer, &info) != 0 || !info.name) info.name = "unknown";
  const bool software = info.flags & SDL_RENDERER_SOFTWARE;
  const char *batching = std::getenv("KIT_SPRITE_BATCH");
  batch.enabled = !software && !(batching && std::strcmp(batching, "0") == 0);
  gl_finish = std::strncmp(info.name, "opengl", 6) == 0 ? GlFinish(SDL_GL_GetProcAddress("glFinish")) : nullptr;
  // SDL's GL renderers split a copied quad along its other diagonal; batched sprites split the same way.
  if (std::strcmp(info.name, "opengl") == 0 || std::strcmp(info.name, "opengles2") == 0) {
    const int gl_split[kIndicesPerSprite] = {0, 1, 3, 1, 3, 2};
    std::copy(gl_split, gl_split + kIndicesPerSprite, batch.triangle_split);
  }
  log_line("renderer: %s, sprites %s", info.name, batch.enabled ? "batched" : "drawn one by one");
  // The game draws into a 640 x 480 back buffer at one pixel per pixel; the flip scales it smoothly
  // onto the screen and letterboxes it, as a monitor showing a 640 x 480 mode would.
  SDL_RenderSetLogicalSize(s.renderer, kScreenWidth, kScreenHeight);
  s.frame = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth,
                              kScreenHeight);
  if (!s.frame || SDL_SetRenderTarget(s.renderer, s.frame) != 0) {
    log_line("no back buffer texture (%s); drawing straight to the screen", SDL_GetError());
    if (s.frame) SDL_DestroyTexture(s.frame);
    s.frame = nullptr;
  } else {
    SDL_SetTextureScaleMode(s.frame, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(s.frame, SDL_BLENDMODE_NONE);
  }
  if (s.fullscreen) SDL_ShowCursor(SDL_DISABLE);
  IMG_Init(IMG_INIT_PNG);
  video_apply_clip();
  video_warm_up(gl_finish);
  return true;
}

bool ensure_renderer() {
  State &s = state();
  if (s.renderer) return true;
  if (s.test_mode) return video_open_offscreen();
  return false;
}

void video_finish_frame() {
  State &s = state();
  video_flush_sprites();
  if (s.frame) {
    SDL_SetRenderTarget(s.renderer, nullptr);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.frame, nullptr, nullptr);
  }
  if (gl_finish) {
    SDL_RenderFlush(s.renderer);
    gl_finish();
  }
}

void video_show_frame() {
  State &s = state();
  SDL_RenderPresent(s.renderer);
  if (s.frame) {
    SDL_SetRenderTarget(s.renderer, s.frame);
    video_apply_clip();
  }
}

void video_close() {
  State &s = state();
  s.images.clear();
  batch = SpriteBatch{};
  gl_finish = nullptr;
  if (s.frame) SDL_DestroyTexture(s.frame);
  s.frame = nullptr;
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.blend_mode = BlendNone;
  s.blend_param = 0;
  s.tint_r = s.tint_g = s.tint_b = 255;
  s.filtering = 0;
  s.clip = {0, 0, kScreenWidth, kScreenHeight};
  IMG_Quit();
}

void video_apply_clip() {
  State &s = state();
  if (!s.renderer) return;
  video_flush_sprites();  // what was gathered is drawn under the clip it was drawn with
  if (clip_is_empty()) return;
  SDL_RenderSetClipRect(s.renderer, &s.clip);
}

}  // namespace kit

using namespace kit;

int LoadImageFile(const char *path, int) {
  State &s = state();
  record("LoadImageFile", {}, path ? path : "");
  std::shared_ptr<Sheet> sheet = load_sheet("LoadImageFile", path);
  if (!sheet) return -1;
  int handle = next_handle();
  s.images[handle] = Image{sheet, SDL_Rect{0, 0, sheet->width, sheet->height}};
  return handle;
}

int LoadImageGrid(const char *path, int count, int columns, int rows, int width, int height, int *handles, int) {
  State &s = state();
  record("LoadImageGrid", {double(count), double(columns), double(rows), double(width), double(height)},
         path ? path : "");
  const char *op = "LoadImageGrid";
  if (!handles || count <= 0 || count > kMaxGridCells || columns <= 0 || rows <= 0 || width <= 0 || height <= 0 ||
      count > int64_t(columns) * rows) {
    log_line("%s: %s: bad grid (%d cells, %d x %d of %d x %d)", op, path ? path : "(null)", count, columns, rows,
             width, height);
    if (handles && count > 0 && count <= kMaxGridCells)
      for (int k = 0; k < count; ++k) handles[k] = -1;
    return -1;
  }
  std::shared_ptr<Sheet> sheet = load_sheet(op, path);
  if (!sheet) {
    for (int k = 0; k < count; ++k) handles[k] = -1;
    return -1;
  }
  for (int k = 0; k < count; ++k) {
    const int64_t left = int64_t(k % columns) * width, top = int64_t(k / columns) * height;
    if (left + width > sheet->width || top + height > sheet->height) {
      log_line("%s: %s: cell %d lies outside the %d x %d image", op, path, k, sheet->width, sheet->height);
      for (int j = 0; j < k; ++j) s.images.erase(handles[j]);
      for (int j = 0; j < count; ++j) handles[j] = -1;
      return -1;
    }
    handles[k] = next_handle();
    s.images[handles[k]] = Image{sheet, SDL_Rect{int(left), int(top), width, height}};
  }
  return 0;
}

int ReleaseImage(int image, int) {
  record("ReleaseImage", {double(image)});
  return state().images.erase(image) ? 0 : -1;
}

int DrawImage(int x, int y, int image, int transparent) {
  record("DrawImage", {double(x), double(y), double(image), double(transparent)});
  if (drawing_skipped()) return 0;
  const Image *img = find_image(image);
  if (!img || !state().renderer) return -1;
  return draw_image(*img, x, y, img->cell.w, img->cell.h, 0.0, transparent != 0, false);
}

static int draw_rotated(double cx, double cy, double scale, double angle, int image, int transparent, int mirror) {
  if (drawing_skipped()) return 0;
  const Image *img = find_image(image);
  if (!img || !state().renderer) return -1;
  if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy))
    return 0;
  if (scale < 0) {  // scaling by a negative factor is a half turn
    scale = -scale;
    angle += M_PI;
  }
  double w = std::round(img->cell.w * scale);
  double h = std::round(img->cell.h * scale);
  return draw_image(*img, cx - w / 2.0, cy - h / 2.0, w, h, angle * 180.0 / M_PI, transparent != 0, mirror != 0);
}

int DrawImageRotated(int cx, int cy, double scale, double angle, int image, int transparent, int mirror) {
  record("DrawImageRotated",
         {double(cx), double(cy), scale, angle, double(image), double(transparent), double(mirror)});
  return draw_rotated(cx, cy, scale, angle, image, transparent, mirror);
}

int DrawImageRotatedF(float cx, float cy, double scale, double angle, int image, int transparent, int mirror) {
  record("DrawImageRotatedF",
         {double(cx), double(cy), scale, angle, double(image), double(transparent), double(mirror)});
  return draw_rotated(cx, cy, scale, angle, image, transparent, mirror);
}

int DrawRectangle(int x1, int y1, int x2, int y2, int colour, int fill) {
  State &s = state();
  record("DrawRectangle", {double(x1), double(y1), double(x2), double(y2), double(colour), double(fill)});
  if (drawing_skipped()) return 0;
  if (!ensure_renderer()) return -1;
  if (x2 <= x1 || y2 <= y1 || clip_is_empty()) return 0;
  // Edges beyond the screen move to just outside it: the picture is the same and the sizes cannot overflow.
  auto cx = [](int v) { return std::clamp(v, -1, kScreenWidth + 1); };
  auto cy = [](int v) { return std::clamp(v, -1, kScreenHeight + 1); };
  SDL_Rect rect = {cx(x1), cy(y1), cx(x2) - cx(x1), cy(y2) - cy(y1)};
  if (rect.w <= 0 || rect.h <= 0) return 0;
  Uint8 alpha = s.blend_mode == BlendNone ? 255 : Uint8(s.blend_param);
  video_flush_sprites();
  SDL_SetRenderDrawBlendMode(s.renderer, static_cast<SDL_BlendMode>(sdl_blend_for(s.blend_mode)));
  SDL_SetRenderDrawColor(s.renderer, Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour), alpha);
  if (fill)
    SDL_RenderFillRect(s.renderer, &rect);
  else
    SDL_RenderDrawRect(s.renderer, &rect);
  return 0;
}

int MakeColorValue(int r, int g, int b) {
  auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

int SetBlendMode(int mode, int param) {
  State &s = state();
  record("SetBlendMode", {double(mode), double(param)});
  if (mode != BlendNone && mode != BlendAlpha && mode != BlendAdd) return -1;
  s.blend_mode = mode;
  s.blend_param = param < 0 ? 0 : param > 255 ? 255 : param;
  return 0;
}

int SetDrawTint(int r, int g, int b) {
  State &s = state();
  record("SetDrawTint", {double(r), double(g), double(b)});
  auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  s.tint_r = c(r);
  s.tint_g = c(g);
  s.tint_b = c(b);
  return 0;
}

int SetImageFiltering(int mode) {
  record("SetImageFiltering", {double(mode)});
  state().filtering = mode != 0 ? 1 : 0;
  return 0;
}

int SetClipRectangle(int x1, int y1, int x2, int y2) {
  State &s = state();
  record("SetClipRectangle", {double(x1), double(y1), double(x2), double(y2)});
  auto cx = [](int v) { return v < 0 ? 0 : v > kScreenWidth ? kScreenWidth : v; };
  auto cy = [](int v) { return v < 0 ? 0 : v > kScreenHeight ? kScreenHeight : v; };
  int l = cx(x1), t = cy(y1), r = cx(x2), b = cy(y2);
  s.clip = {l, t, r > l ? r - l : 0, b > t ? b - t : 0};
  video_apply_clip();
  return 0;
}
