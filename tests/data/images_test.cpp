// The images of the data set: every picture the game loads exists with the size the game cuts or
// places it at, sprite cells are clean, scrolling pictures join without a seam, and the generator
// writes the same bytes on every run.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string IMG = TEST_BINARY_DIR "/dat/img/";
const std::string MAKE_IMAGES = TEST_BINARY_DIR "/tools/make_images";

// A PNG read through cairo; pixels are premultiplied ARGB.
struct Picture {
  cairo_surface_t* surface = nullptr;
  int width = 0, height = 0;
  explicit Picture(const std::string& path) {
    surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
  }
  ~Picture() { cairo_surface_destroy(surface); }
  bool ok() const { return width > 0; }
  uint32_t at(int x, int y) const {
    auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
  int alpha(int x, int y) const { return at(x, y) >> 24; }
  int channel(int x, int y, int c) const { return (at(x, y) >> (8 * c)) & 255; }
};

// Every picture the game loads. Grids are cut by the game into columns x rows cells of the given
// size, so their size is exact; single pictures have the size the game places them at (0 = free).
struct ImageCase {
  const char* path;
  int columns, rows;  // 0 for a single picture
  int width, height;  // cell size of a grid, or the picture's size
};
const ImageCase IMAGES[] = {
    // grids
    {"char/0_mine.png", 4, 3, 73, 73},
    {"enemy/0.png", 3, 3, 32, 32},
    {"enemy/hit_effect.png", 5, 1, 140, 140},
    {"char/boss0.png", 8, 1, 100, 100},
    {"num/2.png", 10, 1, 16, 18},
    {"item/p0.png", 2, 1, 35, 35},
    {"item/p1.png", 2, 1, 35, 35},
    {"item/p2_mine.png", 2, 1, 15, 15},
    {"item/p4.png", 2, 1, 35, 35},
    {"bullet/b0.png", 5, 1, 76, 76},
    {"bullet/b1.png", 6, 1, 22, 22},
    {"bullet/b2.png", 10, 1, 5, 120},
    {"bullet/b3.png", 5, 1, 19, 34},
    {"bullet/b4.png", 10, 1, 38, 38},
    {"bullet/b5.png", 3, 1, 14, 16},
    {"bullet/b6.png", 3, 1, 14, 18},
    {"bullet/b7.png", 9, 1, 16, 16},
    {"bullet/b8.png", 10, 1, 12, 18},
    {"bullet/b9.png", 3, 1, 13, 19},
    {"bullet/b10.png", 8, 1, 8, 8},
    {"bullet/b11.png", 8, 1, 35, 32},
    {"bullet/b12.png", 10, 1, 12, 12},
    {"bullet/b13.png", 10, 1, 22, 22},
    {"bullet/b14.png", 3, 1, 80, 80},
    {"bullet/b15.png", 10, 1, 38, 38},
    {"bullet/b16.png", 4, 2, 64, 64},
    {"bullet/b17.png", 8, 1, 30, 30},
    // scrolling backgrounds fill the 384-wide field and repeat every 700 rows
    {"back/0.png", 0, 0, 384, 700},
    {"back/1.png", 0, 0, 384, 700},
    {"back/3.png", 0, 0, 384, 700},
    // still boss-fight backgrounds fill the field
    {"back/2.png", 0, 0, 384, 448},
    {"back/4.png", 0, 0, 384, 448},
    // the frame strips around the field and the status panel, drawn opaque
    {"board/10.png", 0, 0, 416, 16},
    {"board/11.png", 0, 0, 32, 448},
    {"board/12.png", 0, 0, 416, 16},
    {"board/20_1.png", 0, 0, 224, 480},
    {"board/title.png", 0, 0, 640, 480},
    {"board/end.png", 0, 0, 640, 480},
    {"board/cursor.png", 0, 0, 0, 0},
    // the stage boards are drawn at field x 0 and must fit the field's width
    {"board/subject0.png", 0, 0, 384, 0},
    {"board/subject1.png", 0, 0, 384, 0},
    // the option beam: 20 px column, two copies 700 apart must always cover the field
    {"char/lazer_00.png", 0, 0, 20, 1400},
    {"char/bl_00.png", 0, 0, 0, 0},
    {"char/bl_01.png", 0, 0, 0, 0},
    {"char/bl_02.png", 0, 0, 0, 0},
    {"char/ball.png", 0, 0, 0, 0},
    {"char/atari.png", 0, 0, 0, 0},
    {"char/life_mine.png", 0, 0, 12, 12},  // icons are placed 12 px apart
    {"char/bomb_mine.png", 0, 0, 12, 12},
    {"effect/bom0.png", 0, 0, 0, 0},
    {"effect/bom1_mine.PNG", 0, 0, 0, 0},
    {"enemy/hp.png", 0, 0, 1, 0},  // one column per step of the bar
    {"enemy/hp_boss.png", 0, 0, 1, 0},
    {"enemy/bossback.png", 0, 0, 0, 0},
    {"enemy/bossback3.png", 0, 0, 0, 0},
    {"enemy/bossback4.png", 0, 0, 0, 0},
};

TEST(ImageSet, EveryPictureTheGameLoadsHasTheSizeItIsCutOrPlacedAt) {
  for (const ImageCase& c : IMAGES) {
    SCOPED_TRACE(c.path);
    Picture p(IMG + c.path);
    ASSERT_TRUE(p.ok()) << "missing or unreadable";
    int want_w = c.columns ? c.columns * c.width : c.width;
    int want_h = c.columns ? c.rows * c.height : c.height;
    if (want_w) EXPECT_EQ(p.width, want_w);
    if (want_h) EXPECT_EQ(p.height, want_h);
  }
}

// Sprite grids: every cell shows something, is clear at its corners (its glow does not bleed into
// the neighbouring cell), and no two cells of a sheet are the same picture (each bullet colour,
// animation frame and facing is its own).
TEST(ImageSet, SpriteCellsAreDistinctAndClearAtTheirCorners) {
  for (const ImageCase& c : IMAGES) {
    if (!c.columns) continue;
    SCOPED_TRACE(c.path);
    Picture p(IMG + c.path);
    ASSERT_TRUE(p.ok());
    std::vector<std::vector<uint32_t>> cells;
    for (int row = 0; row < c.rows; ++row) {
      for (int col = 0; col < c.columns; ++col) {
        int x0 = col * c.width, y0 = row * c.height;
        int x1 = x0 + c.width - 1, y1 = y0 + c.height - 1;
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}})
          EXPECT_EQ(p.alpha(x, y), 0) << "cell " << row * c.columns + col << " corner " << x << "," << y;
        std::vector<uint32_t> pixels;
        int strongest = 0;
        for (int y = y0; y <= y1; ++y) {
          for (int x = x0; x <= x1; ++x) {
            pixels.push_back(p.at(x, y));
            strongest = std::max(strongest, p.alpha(x, y));
          }
        }
        EXPECT_GE(strongest, 200) << "cell " << row * c.columns + col << " is (nearly) empty";
        for (size_t k = 0; k < cells.size(); ++k)
          EXPECT_NE(cells[k], pixels) << "cells " << k << " and " << cells.size() << " are the same";
        cells.push_back(std::move(pixels));
      }
    }
  }
}

// Mean absolute colour difference between two rows.
double row_difference(const Picture& p, int ya, int yb) {
  double sum = 0;
  for (int x = 0; x < p.width; ++x)
    for (int c = 0; c < 3; ++c) sum += std::abs(p.channel(x, ya, c) - p.channel(x, yb, c));
  return sum / (3.0 * p.width);
}

// A scrolling background shows row period - 1 directly above row 0. The step there must look like
// a typical step between neighbouring rows inside the picture: at most three times the median step,
// plus half a colour level. Two unrelated rows of any of these pictures differ far more.
struct SeamCase {
  const char* path;
  int period;
};
const SeamCase SEAMS[] = {
    {"back/1.png", 700},  // stage 0
    {"back/0.png", 700},  // stage 1
    {"back/0.png", 480},  // behind the stage-1 boss
    {"back/3.png", 700},  // stage 2
};

TEST(ImageSet, ScrollingBackgroundsJoinWithoutASeam) {
  for (const SeamCase& c : SEAMS) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.period));
    Picture p(IMG + c.path);
    ASSERT_TRUE(p.ok());
    ASSERT_GE(p.height, c.period);
    std::vector<double> steps;
    for (int y = 1; y < c.period; ++y) steps.push_back(row_difference(p, y - 1, y));
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    double median = steps[steps.size() / 2];
    EXPECT_LE(row_difference(p, c.period - 1, 0), 3 * median + 0.5);
  }
}

// The beam texture is drawn twice, 700 px apart, the copies overlapping in the column's upper part.
// Only its lower 700 rows may show anything, and they must join seamlessly (row 1399 runs on into
// row 700): then every row of the column shows exactly one copy, translucent or not.
TEST(ImageSet, BeamTextureDrawsOnlyItsSeamlessLowerHalf) {
  Picture p(IMG + "char/lazer_00.png");
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p.height, 1400);
  int shown = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (y < 700) ASSERT_EQ(p.alpha(x, y), 0) << x << "," << y;
      shown += p.alpha(x, y) > 0;
    }
  EXPECT_GT(shown, 0);
  std::vector<double> steps;
  for (int y = 701; y < 1400; ++y) steps.push_back(row_difference(p, y - 1, y));
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  EXPECT_LE(row_difference(p, 1399, 700), 3 * steps[steps.size() / 2] + 0.5);
}

// Hue (degrees), saturation and alpha (0..1) of a premultiplied pixel.
struct Hsa {
  double hue, saturation, alpha;
};
Hsa hsa_at(const Picture& p, int x, int y) {
  double a = p.alpha(x, y) / 255.0;
  if (a == 0) return {0, 0, 0};
  double r = p.channel(x, y, 2) / 255.0 / a, g = p.channel(x, y, 1) / 255.0 / a, b = p.channel(x, y, 0) / 255.0 / a;
  double hi = std::max({r, g, b}), lo = std::min({r, g, b}), span = hi - lo;
  if (span <= 0) return {0, 0, a};
  double h = hi == r ? std::fmod((g - b) / span + 6, 6) : hi == g ? (b - r) / span + 2 : (r - g) / span + 4;
  return {60 * h, span / hi, a};
}
double hue_distance(double a, double b) {
  double d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

// A pixel counts as coloured when it is this opaque and saturated (white hearts and grey do not).
const double COLOURED_ALPHA = 0.15, COLOURED_SATURATION = 0.2;

// The hue of every coloured bullet cell: the mean of its coloured pixels' hues, weighted by their
// alpha and saturation.
std::vector<double> bullet_cell_hues() {
  std::vector<double> hues;
  for (const ImageCase& c : IMAGES) {
    if (std::string(c.path).rfind("bullet/", 0) != 0) continue;
    Picture p(IMG + c.path);
    for (int cell = 0; cell < c.columns * c.rows; ++cell) {
      int x0 = cell % c.columns * c.width, y0 = cell / c.columns * c.height;
      double sx = 0, sy = 0;
      for (int y = y0; y < y0 + c.height; ++y)
        for (int x = x0; x < x0 + c.width; ++x) {
          Hsa h = hsa_at(p, x, y);
          if (h.alpha < COLOURED_ALPHA || h.saturation < COLOURED_SATURATION) continue;
          sx += h.alpha * h.saturation * std::cos(h.hue * M_PI / 180);
          sy += h.alpha * h.saturation * std::sin(h.hue * M_PI / 180);
        }
      if (sx != 0 || sy != 0) hues.push_back(std::fmod(std::atan2(sy, sx) * 180 / M_PI + 360, 360));
    }
  }
  return hues;
}

// The player's shots, options and beam stay quiet under the enemy's bullets: every coloured pixel
// of them is in a hue at least 30 degrees from every bullet cell's, and they are translucent
// (at most a little over half opaque) but still seen (at least a quarter at their strongest).
TEST(ImageSet, PlayerWeaponsAreTranslucentInAHueNoBulletUses) {
  std::vector<double> bullet_hues = bullet_cell_hues();
  ASSERT_GE(bullet_hues.size(), 100u);
  for (const char* path : {"char/bl_00.png", "char/bl_01.png", "char/bl_02.png", "char/ball.png", "char/lazer_00.png"}) {
    SCOPED_TRACE(path);
    Picture p(IMG + path);
    ASSERT_TRUE(p.ok());
    double strongest = 0, nearest = 360;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        Hsa h = hsa_at(p, x, y);
        strongest = std::max(strongest, h.alpha);
        if (h.alpha < COLOURED_ALPHA || h.saturation < COLOURED_SATURATION) continue;
        for (double b : bullet_hues) nearest = std::min(nearest, hue_distance(h.hue, b));
      }
    EXPECT_LE(strongest, 0.55);
    EXPECT_GE(strongest, 0.25);
    EXPECT_GE(nearest, 30) << "a coloured pixel close to a bullet's hue";
  }
}

std::vector<char> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The generator run twice into fresh folders writes byte-identical pictures, and keeps its
// contact sheet out of the data set.
TEST(ImageGenerator, WritesTheSameBytesOnEveryRunAndTheSheetBesideTheData) {
  char tmpl[] = "/tmp/images_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path root = tmpl;
  for (const char* run : {"a", "b"}) {
    std::string cmd = MAKE_IMAGES + " '" + (root / run / "dat").string() + "' '" +
                      (root / run / "sheet.png").string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "a" / "dat")) {
    if (!entry.is_regular_file()) continue;
    fs::path rel = fs::relative(entry.path(), root / "a" / "dat");
    SCOPED_TRACE(rel.string());
    ASSERT_TRUE(fs::exists(root / "b" / "dat" / rel));
    EXPECT_EQ(read_bytes(entry.path()), read_bytes(root / "b" / "dat" / rel));
    EXPECT_EQ(rel.string().find("sheet"), std::string::npos) << "the contact sheet belongs beside the data";
    ++compared;
  }
  EXPECT_EQ(compared, (int)std::size(IMAGES)) << "the generator writes exactly the pictures the game loads";
  EXPECT_EQ(read_bytes(root / "a" / "sheet.png"), read_bytes(root / "b" / "sheet.png"));
  Picture sheet((root / "a" / "sheet.png").string());
  EXPECT_TRUE(sheet.ok());
  fs::remove_all(root);
}

}  // namespace
