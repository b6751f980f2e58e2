// Resource loading: every image, image grid, sound effect and colour, at each entry to the title.
#include "assets/assets.h"

#include <cstdio>

#include "core/records.h"
#include "kit.h"

// ---- tables ----

// The eight colours: white, black, red, green, blue, yellow, cyan, magenta.
static const int colour_rgb[8][3] = {
    {255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255},
};

// Single pictures, in load order.
struct SingleImage {
  const char *path;
  i32 *handle;
};

static const SingleImage single_images[] = {
    {"../dat/img/back/0.png", &back_images[0]},
    {"../dat/img/back/1.png", &back_images[1]},
    {"../dat/img/back/2.png", &back_images[2]},
    {"../dat/img/back/3.png", &back_images[3]},
    {"../dat/img/back/4.png", &back_images[4]},
    {"../dat/img/board/10.png", &panel_top_image},
    {"../dat/img/board/11.png", &panel_left_image},
    {"../dat/img/board/12.png", &panel_bottom_image},
    {"../dat/img/board/title.png", &title_image},
    {"../dat/img/board/cursor.png", &cursor_image},
    {"../dat/img/board/end.png", &end_image},
    {"../dat/img/board/20_1.png", &panel_side_image},
    {"../dat/img/char/bl_00.png", &shot_images[0]},
    {"../dat/img/char/bl_01.png", &shot_images[1]},
    {"../dat/img/char/ball.png", &shot_images[2]},
    {"../dat/img/char/lazer_00.png", &shot_images[3]},
    {"../dat/img/char/bl_02.png", &shot_images[4]},
    {"../dat/img/effect/bom0.png", &bomb_images[0]},
    {"../dat/img/effect/bom1_mine.PNG", &bomb_images[1]},
    {"../dat/img/char/atari.png", &hit_point_image},
    {"../dat/img/enemy/hp.png", &hp_bar_image},
    {"../dat/img/enemy/bossback.png", &boss_back_images[0]},
    {"../dat/img/enemy/bossback3.png", &boss_back_images[1]},
    {"../dat/img/enemy/bossback4.png", &boss_back_images[2]},
    {"../dat/img/enemy/hp_boss.png", &boss_hp_bar_image},
    {"../dat/img/char/life_mine.png", &life_icon_image},
    {"../dat/img/char/bomb_mine.png", &bomb_icon_image},
};

// Image grids cut row-major into a handle array, in load order.
struct ImageGrid {
  const char *path;
  int count, columns, rows, width, height;
  i32 *handles;
};

static const ImageGrid sprite_grids[] = {
    {"../dat/img/char/0_mine.png", 12, 4, 3, 73, 73, player_cells},
    {"../dat/img/enemy/0.png", 9, 3, 3, 32, 32, enemy_cells},
    {"../dat/img/enemy/hit_effect.png", 5, 5, 1, 140, 140, hit_effect_cells},
    {"../dat/img/char/boss0.png", 8, 8, 1, 100, 100, boss_cells},
    {"../dat/img/num/2.png", 10, 10, 1, 16, 18, digit_cells},
    {"../dat/img/item/p0.png", 2, 2, 1, 35, 35, item_cells[0]},
    {"../dat/img/item/p1.png", 2, 2, 1, 35, 35, item_cells[1]},
    {"../dat/img/item/p2_mine.png", 2, 2, 1, 15, 15, item_cells[2]},
    {"../dat/img/item/p4.png", 2, 2, 1, 35, 35, item_cells[4]},
};

// Bullet grids by image kind: cell count, columns x rows, cell size. Row k of bullet_cells.
struct BulletGrid {
  int count, columns, rows, width, height;
};

static const BulletGrid bullet_grids[BULLET_KIND_COUNT] = {
    {5, 5, 1, 76, 76},   {6, 6, 1, 22, 22},   {10, 10, 1, 5, 120}, {5, 5, 1, 19, 34},  {10, 10, 1, 38, 38},
    {3, 3, 1, 14, 16},   {3, 3, 1, 14, 18},   {9, 9, 1, 16, 16},   {10, 10, 1, 12, 18}, {3, 3, 1, 13, 19},
    {8, 8, 1, 8, 8},     {8, 8, 1, 35, 32},   {10, 10, 1, 12, 12}, {10, 10, 1, 22, 22}, {3, 3, 1, 80, 80},
    {10, 10, 1, 38, 38}, {8, 4, 2, 64, 64},   {8, 8, 1, 30, 30},
};

// Sound effects by slot, with their volume on the kit's 0..255 scale.
struct SoundEffect {
  int slot;
  const char *path;
  int volume;
};

static const SoundEffect sound_effects[] = {
    {0, "../dat/se/beep09.wav", 30},    {1, "../dat/se/cursor12.wav", 30}, {2, "../dat/se/byoro06.wav", 20},
    {3, "../dat/se/cursor25.wav", 30},  {4, "../dat/se/cursor06.wav", 10}, {8, "../dat/se/cursor29.wav", 30},
    {9, "../dat/se/bom16.wav", 30},     {10, "../dat/se/crash26.wav", 30}, {14, "../dat/se/bell00.wav", 30},
    {34, "../dat/se/buble04.wav", 30},  {50, "../dat/se/cursor02.wav", 30}, {51, "../dat/se/bosu28c.wav", 30},
};

const int SOUND_BUFFERS = 3;

// ---- release of the previous load ----

// A handle slot holds 0 (never loaded), -1 (a failed load) or a live handle.
static bool holds_handle(i32 handle) { return handle != 0 && handle != -1; }

static void release_images(i32 *handles, int count) {
  for (int i = 0; i < count; i++) {
    if (holds_handle(handles[i])) ReleaseImage(handles[i], 0);
    handles[i] = 0;
  }
}

// Every entry to the title loads everything anew; the handles of the earlier load are freed first
// and their slots emptied, so a slot the new load does not fill holds 0, never a stale handle.
static void release_previous_load() {
  for (const SingleImage &image : single_images) release_images(image.handle, 1);
  for (const ImageGrid &grid : sprite_grids) release_images(grid.handles, grid.count);
  release_images(&bullet_cells[0][0], BULLET_KIND_COUNT * BULLET_COLOUR_COUNT);
  release_images(&item_cells[0][0], ITEM_KIND_COUNT * 2);
  for (int slot = 0; slot < SOUND_SLOT_COUNT; slot++) {
    if (holds_handle(sound_handles[slot])) ReleaseSound(sound_handles[slot], 0);
    sound_handles[slot] = 0;
  }
}

// ---- the load ----

void load_resources() {
  release_previous_load();

  for (int i = 0; i < 8; i++) colours[i] = MakeColorValue(colour_rgb[i][0], colour_rgb[i][1], colour_rgb[i][2]);

  for (const SingleImage &image : single_images) *image.handle = LoadImageFile(image.path, 0);

  for (const ImageGrid &grid : sprite_grids)
    LoadImageGrid(grid.path, grid.count, grid.columns, grid.rows, grid.width, grid.height, grid.handles, 0);
  for (int k = 0; k < BULLET_KIND_COUNT; k++) {
    const BulletGrid &grid = bullet_grids[k];
    char path[64];
    snprintf(path, sizeof path, "../dat/img/bullet/b%d.png", k);
    LoadImageGrid(path, grid.count, grid.columns, grid.rows, grid.width, grid.height, bullet_cells[k], 0);
  }

  for (const SoundEffect &effect : sound_effects)
    sound_handles[effect.slot] = LoadSoundClip(effect.path, SOUND_BUFFERS, -1);
  for (const SoundEffect &effect : sound_effects) SetSoundLevel(effect.volume, sound_handles[effect.slot]);
}
