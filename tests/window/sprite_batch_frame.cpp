// Draws one busy frame in a real window and saves the back buffer as a PNG, so that two runs, with sprites
// batched and drawn one by one (KIT_SPRITE_BATCH=0), can be compared pixel for pixel.
// Usage (from build/bin, where "../dat/" is the data set): sprite_batch_frame <out.png>
#include <cmath>
#include <cstdio>

#include "assets/assets.h"
#include "busy_field.h"
#include "core/records.h"
#include "draw/draw.h"
#include "kit.h"
#include "kit_test.h"

namespace {

constexpr int kBullets = 3000;
constexpr int kTurnedSprites = 240;  // bullets of every kind, turned, scaled, mirrored, tinted and blended

// Sprites of every kind at many angles and scales, with the state changing between runs of them and a
// rectangle and a clip in between, so a reordered or mis-stated batch shows.
void draw_turned_sprites() {
  for (int i = 0; i < kTurnedSprites; ++i) {
    const int kind = i % BULLET_KIND_COUNT, colour = (i / BULLET_KIND_COUNT) % BULLET_COLOUR_COUNT;
    if (i % 40 == 0) {
      SetBlendMode((i / 40) % 3, 100 + i % 156);
      SetDrawTint(255, 128 + i % 128, 255 - i % 200);
      SetImageFiltering((i / 40) % 2);
    }
    if (i == 120) DrawRectangle(100, 100, 300, 160, MakeColorValue(40, 90, 200), 1);
    if (i == 180) SetClipRectangle(32, 16, 416, 464);
    const float x = 20.0f + float((i * 53) % 600) + 0.37f * float(i % 3);
    const float y = 20.0f + float((i * 31) % 440) + 0.61f * float(i % 2);
    DrawImageRotatedF(x, y, 0.5 + (i % 9) * 0.25, i * 0.173, bullet_cells[kind][colour], 1, i % 2);
  }
  SetClipRectangle(0, 0, 640, 480);
  SetBlendMode(BlendNone, 0);
  SetDrawTint(255, 255, 255);
  SetImageFiltering(0);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sprite_batch_frame <out.png>\n");
    return 2;
  }
  ChangeWindowMode(1);
  if (StartUpKit() != 0 || SetDrawTarget(DrawTargetBack) != 0) {
    std::puts("cannot start");
    return 2;
  }
  load_resources();
  fonts[0] = CreateFontToHandle(nullptr, 12, -1, -1, -1, -1, 0, -1, -1);
  fonts[1] = CreateFontToHandle(nullptr, 20, -1, -1, -1, -1, 0, -1, -1);
  fill_busy_field(kBullets);
  ClearDrawTarget();
  graph_frame();
  draw_turned_sprites();
  bool saved = kit_test_save_png(kit_test_back_buffer(), 640, 480, argv[1]);
  FlipToScreen();
  ShutDownKit();
  return saved ? 0 : 1;
}
