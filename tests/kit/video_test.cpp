// The offscreen picture: blend modes and tint, rectangles, the clip, rotated and filtered sprites, grids, bad images.
#include <cmath>
#include <fstream>

#include "kit_fixture.h"

namespace {

constexpr uint32_t kSrc = 0xFFC86432;  // (200, 100, 50)

// Each case is one drawing of an 8 x 8 single-colour image at (10, 10) over a 64 x 64 backdrop of
// the colour under; want is the expected pixel inside the image.
struct BlendCase {
  const char *name;
  Rgb under;           // what the square is drawn over
  uint32_t src;        // the image's one colour, with its alpha
  // This is the flag passed to DrawImage. With 1 the PNG's alpha applies; with 0 it is ignored and
  // even clear pixels show.
  int transparent;
  int mode, param;
  Rgb tint;
  Rgb want;
};

// For "alpha half", red is 200 * 128 / 255 ≈ 100 and blue is 50 * 128 / 255 + 200 * 127 / 255 ≈ 25
// + 100 = 125. For "add half", blue is 200 + 50 * 128 / 255 ≈ 225. In "add saturates", red 100 +
// 200 = 300 clamps to 255. Tint multiplies each channel, so red is 200 * 128 / 255 ≈ 100. A
// parameter of 300 acts as 255 (a full copy), and -5 acts as 0 (the backdrop stays).
const BlendCase kBlendCases[] = {
    {"plain copy", {0, 0, 200}, kSrc, 1, BlendNone, 0, {255, 255, 255}, {200, 100, 50}},
    {"plain copy keeps the PNG's half alpha", {0, 0, 200}, 0x80C86432, 1, BlendNone, 0, {255, 255, 255}, {100, 50, 125}},
    {"plain copy skips clear pixels", {0, 0, 200}, 0x00C86432, 1, BlendNone, 0, {255, 255, 255}, {0, 0, 200}},
    {"without the flag clear pixels show", {0, 0, 200}, 0x00C86432, 0, BlendNone, 0, {255, 255, 255}, {200, 100, 50}},
    {"alpha half", {0, 0, 200}, kSrc, 1, BlendAlpha, 128, {255, 255, 255}, {100, 50, 125}},
    {"alpha half ignores PNG alpha without the flag", {0, 0, 200}, 0x00C86432, 0, BlendAlpha, 128, {255, 255, 255},
     {100, 50, 125}},
    {"alpha above 255 is 255", {0, 0, 200}, kSrc, 1, BlendAlpha, 300, {255, 255, 255}, {200, 100, 50}},
    {"alpha below 0 is 0", {0, 0, 200}, kSrc, 1, BlendAlpha, -5, {255, 255, 255}, {0, 0, 200}},
    {"add half", {0, 0, 200}, kSrc, 1, BlendAdd, 128, {255, 255, 255}, {100, 50, 225}},
    {"add saturates", {100, 100, 220}, kSrc, 1, BlendAdd, 255, {255, 255, 255}, {255, 200, 255}},
    {"tint multiplies", {0, 0, 0}, kSrc, 1, BlendNone, 0, {128, 255, 0}, {100, 100, 0}},
    {"tint and alpha", {0, 0, 0}, kSrc, 1, BlendAlpha, 128, {255, 0, 255}, {100, 0, 25}},
};

class KitVideo : public KitTest {};

TEST_F(KitVideo, EachBlendModeAndTintGivesItsPixel) {
  for (const BlendCase &c : kBlendCases) {
    SCOPED_TRACE(c.name);
    // Blend and tint are reset before the backdrop is drawn so that the previous case's settings
    // cannot colour it.
    ClearDrawTarget();
    SetBlendMode(BlendNone, 0);
    SetDrawTint(255, 255, 255);
    DrawRectangle(0, 0, 64, 64, MakeColorValue(c.under.r, c.under.g, c.under.b), 1);
    // A fresh image per case carries that case's alpha and is released at the end of the loop, so
    // no handle passes from one case to the next.
    int image = LoadImageFile(solid_png("square.png", 8, 8, c.src).c_str(), 0);
    ASSERT_GT(image, 0);
    SetBlendMode(c.mode, c.param);
    SetDrawTint(c.tint.r, c.tint.g, c.tint.b);
    DrawImage(10, 10, image, c.transparent);
    // Uses near_rgb's default tolerance instead of the 0 passed elsewhere, leaving room for
    // rounding in the /255 arithmetic.
    EXPECT_TRUE(near_rgb(back(12, 12), c.want));
    // (9, 9) lies just above and to the left of the image placed at (10, 10).
    EXPECT_TRUE(near_rgb(back(9, 9), c.under)) << "outside the image";
    ReleaseImage(image, 0);
  }
}

// (px, py) is the probe pixel, and drawn tells whether it must be green or still black.
struct RectCase {
  const char *name;
  int x1, y1, x2, y2, fill;
  int px, py;
  bool drawn;
};

// Rectangles are half-open, so x from 10 to 30 covers columns 10 to 29, and equal or reversed
// corners draw nothing. Corners near ±2e9 are clamped: the filled rectangle covers the screen,
// while every outline edge falls off it. With x2 at 641 the right column is 640, off screen, so
// only the top edge reaches column 639; with x2 at 640 the right column is 639 itself.
const RectCase kRectCases[] = {
    {"filled inside", 10, 20, 30, 40, 1, 10, 20, true},
    {"filled last column", 10, 20, 30, 40, 1, 29, 39, true},
    {"right edge excluded", 10, 20, 30, 40, 1, 30, 25, false},
    {"bottom edge excluded", 10, 20, 30, 40, 1, 15, 40, false},
    {"outline corner", 10, 20, 30, 40, 0, 10, 20, true},
    {"outline far corner", 10, 20, 30, 40, 0, 29, 39, true},
    {"outline hollow", 10, 20, 30, 40, 0, 20, 30, false},
    {"empty rectangle", 10, 20, 10, 40, 1, 10, 25, false},
    {"reversed rectangle", 30, 40, 10, 20, 1, 20, 30, false},
    {"filled far beyond every edge", -2000000000, -2000000000, 2000000000, 2000000000, 1, 320, 240, true},
    {"outline far beyond every edge", -2000000000, -2000000000, 2000000000, 2000000000, 0, 0, 0, false},
    {"outline with its right edge just past the screen", 600, 0, 641, 10, 0, 639, 0, true},
    {"outline with its right edge on the last column", 600, 0, 640, 10, 0, 639, 5, true},
};

TEST_F(KitVideo, RectanglesExcludeTheirRightAndBottomEdges) {
  for (const RectCase &c : kRectCases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    DrawRectangle(c.x1, c.y1, c.x2, c.y2, MakeColorValue(0, 255, 0), c.fill);
    EXPECT_TRUE(near_rgb(back(c.px, c.py), c.drawn ? Rgb{0, 255, 0} : Rgb{0, 0, 0}, 0));
  }
}

TEST_F(KitVideo, RectangleBlendsWithTheDrawingMode) {
  DrawRectangle(0, 0, 10, 10, MakeColorValue(0, 0, 200), 1);
  SetBlendMode(BlendAlpha, 80);
  DrawRectangle(0, 0, 10, 10, MakeColorValue(255, 255, 255), 1);
  // At alpha 80 over blue 200, red and green become 255 * 80 / 255 = 80, and blue becomes 200 + 55
  // * 80 / 255 ≈ 217.
  EXPECT_TRUE(near_rgb(back(5, 5), {80, 80, 200 + 55 * 80 / 255}));
}

struct ClipCase {
  const char *name;
  int x1, y1, x2, y2;
  int px, py;
  bool drawn;
};

// Clips are half-open like rectangles and are clamped to the screen, and an empty clip blocks
// every pixel.
const ClipCase kClipCases[] = {
    {"inside", 10, 10, 20, 30, 10, 10, true},
    {"last pixel inside", 10, 10, 20, 30, 19, 29, true},
    {"right edge outside", 10, 10, 20, 30, 20, 15, false},
    {"bottom edge outside", 10, 10, 20, 30, 15, 30, false},
    {"left of it", 10, 10, 20, 30, 9, 15, false},
    {"clamped to the screen", -50, -50, 5000, 5000, 639, 479, true},
    {"empty clip draws nothing", 10, 10, 10, 30, 10, 15, false},
    {"whole screen", 0, 0, 640, 480, 0, 0, true},
};

TEST_F(KitVideo, ClipLimitsImagesAndRectangles) {
  // A full-screen white image lets the image path be probed at the same pixels as the rectangle
  // path.
  int image = LoadImageFile(solid_png("white.png", 640, 480, 0xFFFFFFFF).c_str(), 0);
  for (const ClipCase &c : kClipCases) {
    SCOPED_TRACE(c.name);
    for (int use_image = 0; use_image < 2; ++use_image) {
      // The clip is widened before clearing so that the previous case's clip cannot limit the
      // clear; only then is the case's clip set.
      SetClipRectangle(0, 0, 640, 480);
      ClearDrawTarget();
      SetClipRectangle(c.x1, c.y1, c.x2, c.y2);
      if (use_image)
        DrawImage(0, 0, image, 0);
      else
        DrawRectangle(0, 0, 640, 480, MakeColorValue(255, 255, 255), 1);
      EXPECT_TRUE(near_rgb(back(c.px, c.py), c.drawn ? Rgb{255, 255, 255} : Rgb{0, 0, 0}, 0)) << use_image;
    }
  }
}

// A 20 x 10 bar: red on its left half, blue on its right.
uint32_t red_blue_bar(int x, int) { return x < 10 ? 0xFFFF0000 : 0xFF0000FF; }

// The image is the 20 x 10 bar centred on (100, 100). Unturned it spans columns 90 to 109 and rows
// 95 to 104, with red in columns 90 to 99.
struct TurnCase {
  const char *name;
  double scale, angle;
  int mirror;
  int px, py;
  Rgb want;
};

// Probes sit 7 px from the centre. A clockwise quarter turn moves the red left end to the top, and
// a half turn or a mirror puts blue on the left. Scale 2 widens the bar to columns 80 to 119, so
// column 82 is red and column 79 is empty.
const TurnCase kTurnCases[] = {
    {"unturned: red on the left", 1.0, 0.0, 0, 93, 100, {255, 0, 0}},
    {"unturned: blue on the right", 1.0, 0.0, 0, 107, 100, {0, 0, 255}},
    {"quarter turn clockwise: red on top", 1.0, M_PI / 2, 0, 100, 93, {255, 0, 0}},
    {"quarter turn clockwise: blue below", 1.0, M_PI / 2, 0, 100, 107, {0, 0, 255}},
    {"mirrored: blue on the left", 1.0, 0.0, 1, 93, 100, {0, 0, 255}},
    {"doubled: red reaches 18 px left", 2.0, 0.0, 0, 82, 100, {255, 0, 0}},
    {"doubled: nothing 21 px left", 2.0, 0.0, 0, 79, 100, {0, 0, 0}},
    {"half turn: blue on the left", 1.0, M_PI, 0, 93, 100, {0, 0, 255}},
};

TEST_F(KitVideo, RotatedSpriteTurnsClockwiseAroundItsCentre) {
  int image = LoadImageFile(png("bar.png", 20, 10, red_blue_bar).c_str(), 0);
  for (const TurnCase &c : kTurnCases) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    // For a whole-number centre, the int variant and the float variant must light the same pixels.
    DrawImageRotated(100, 100, c.scale, c.angle, image, 1, c.mirror);
    EXPECT_TRUE(near_rgb(back(c.px, c.py), c.want, 0));
    ClearDrawTarget();
    DrawImageRotatedF(100.0f, 100.0f, c.scale, c.angle, image, 1, c.mirror);
    EXPECT_TRUE(near_rgb(back(c.px, c.py), c.want, 0)) << "float centre";
  }
}

struct EdgeSpriteCase {
  const char *name;
  float cx, cy;
  double scale, angle;
  int px, py;  // a pixel that must be drawn, or -1 for a draw that shows nothing
  Rgb want;
};

// Centred at -9, the bar spans columns -19 to 0, so column 0 is its last blue pixel; at -10 it
// spans -20 to -1 and nothing shows. The quarter-turned bar centred at row -4 spans rows -14 to 5
// with blue below, so it reaches row 4. Centred at 649, it covers columns 639 to 658, and the
// first ten of them are red.
const EdgeSpriteCase kEdgeSprites[] = {
    {"poking in from the left", -9.0f, 100.0f, 1.0, 0.0, 0, 100, {0, 0, 255}},
    {"turned, poking in from the top", 100.0f, -4.0f, 1.0, M_PI / 2, 100, 4, {0, 0, 255}},
    {"poking in from the right", 649.0f, 100.0f, 1.0, 0.0, 639, 100, {255, 0, 0}},
    {"just off the left", -10.0f, 100.0f, 1.0, 0.0, -1, -1, {}},
    {"far to the right", 1e12f, 100.0f, 1.0, 0.0, -1, -1, {}},
    {"far above, turned", 100.0f, -1e12f, 1.0, 1.0, -1, -1, {}},
    {"scaled past any screen", 320.0f, 240.0f, 1e30, 0.0, -1, -1, {}},
};

TEST_F(KitVideo, SpritesAtTheScreenEdgeShowTheirPartAndFarOnesNothing) {
  int image = LoadImageFile(png("bar.png", 20, 10, red_blue_bar).c_str(), 0);
  for (const EdgeSpriteCase &c : kEdgeSprites) {
    SCOPED_TRACE(c.name);
    ClearDrawTarget();
    // Draws that land wholly off screen, even at huge centres or scales, still return 0.
    EXPECT_EQ(DrawImageRotatedF(c.cx, c.cy, c.scale, c.angle, image, 1, 0), 0);
    if (c.px >= 0)
      EXPECT_TRUE(near_rgb(back(c.px, c.py), c.want, 0));
    else
      EXPECT_EQ(kit_test_back_buffer(), std::vector<uint32_t>(640 * 480, 0xFF000000u));
  }
}

// A 2 x 2 dot centred at (0.5, 10.5) has its top edge at 9.5, which floors to row 9, and its left
// edge at -0.5, which floors to column -1. So it covers columns -1 and 0 and rows 9 and 10;
// truncation toward zero would start at column 0 and light column 1.
TEST_F(KitVideo, FractionalCentreFloorsAlsoBelowZero) {
  int image = LoadImageFile(solid_png("dot.png", 2, 2, 0xFFFFFFFF).c_str(), 0);
  DrawImageRotatedF(0.5f, 10.5f, 1.0, 0.0, image, 1, 0);  // left edge at -0.5: floors to -1
  EXPECT_TRUE(near_rgb(back(0, 9), {255, 255, 255}, 0));
  EXPECT_TRUE(near_rgb(back(1, 9), {0, 0, 0}, 0));
}

TEST_F(KitVideo, BilinearFilteringBlendsWhereNearestKeepsHardEdges) {
  int image = LoadImageFile(png("two.png", 2, 1, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF000000u; }).c_str(), 0);
  DrawImageRotated(100, 100, 16.0, 0.0, image, 1, 0);  // 32 x 16, left half black, right half white
  // The scaled image spans columns 84 to 115, and its black half ends at column 99. Nearest
  // sampling keeps column 95 pure black and column 104 pure white.
  EXPECT_TRUE(near_rgb(back(95, 100), {0, 0, 0}, 0));
  EXPECT_TRUE(near_rgb(back(104, 100), {255, 255, 255}, 0));
  // With filtering on, column 99 at the seam must be a mix that lies well between the two colours.
  SetImageFiltering(1);
  ClearDrawTarget();
  DrawImageRotated(100, 100, 16.0, 0.0, image, 1, 0);
  int middle = rgb_of(back(99, 100)).r;
  EXPECT_GT(middle, 40);
  EXPECT_LT(middle, 215);
}

TEST_F(KitVideo, GridCutsCellsRowMajorAndSharesTheSheet) {
  const uint32_t colours[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                               0xFFFF00FF, 0xFF00FFFF, 0xFF808080, 0xFFFFFFFF};
  // The colour index is (y / 8) * 4 + x / 8, so each 8 x 8 block of the 4 x 2 sheet has one
  // colour.
  std::string sheet = png("sheet.png", 32, 16, [&](int x, int y) { return colours[(y / 8) * 4 + x / 8]; });
  int cells[6] = {};
  // Six cells of a grid with 4 columns and 2 rows are cut row-major: cells 0 to 3 come from the
  // top row, and cells 4 and 5 from the bottom row.
  ASSERT_EQ(LoadImageGrid(sheet.c_str(), 6, 4, 2, 8, 8, cells, 0), 0);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    ClearDrawTarget();
    EXPECT_EQ(DrawImage(0, 0, cells[k], 0), 0);
    EXPECT_TRUE(near_rgb(back(0, 0), rgb_of(colours[k]), 0));
    EXPECT_TRUE(near_rgb(back(7, 7), rgb_of(colours[k]), 0));
    EXPECT_TRUE(near_rgb(back(8, 8), {0, 0, 0}, 0)) << "a cell is 8 x 8";
  }
  // Each cell is a handle of its own even though the cells share the sheet, so releasing one cell
  // leaves the others drawable.
  EXPECT_EQ(kit_test_live_handles(), 6);
  EXPECT_EQ(ReleaseImage(cells[1], 0), 0);
  ClearDrawTarget();
  EXPECT_EQ(DrawImage(0, 0, cells[2], 0), 0) << "other cells live on";
  EXPECT_TRUE(near_rgb(back(0, 0), rgb_of(colours[2]), 0));
  EXPECT_EQ(kit_test_live_handles(), 5);
}

struct BadGridCase {
  const char *name;
  int count, columns, rows, width, height;
};

// These shapes must be refused: a count of 0; 9 cells where 4 x 2 gives 8; 4 cells of width 9,
// which need 36 columns of a sheet 32 wide; zero columns; a negative width; and 65536 x 65536,
// which is 2^32 and does not fit an int.
const BadGridCase kBadGrids[] = {
    {"no cells", 0, 4, 2, 8, 8},
    {"more cells than the grid", 9, 4, 2, 8, 8},
    {"cells beyond the image", 8, 4, 2, 9, 8},
    {"zero columns", 1, 0, 1, 8, 8},
    {"negative size", 1, 1, 1, -8, 8},
    {"columns x rows beyond an int", 9, 65536, 65536, 8, 8},
};

TEST_F(KitVideo, BadGridShapesAreRefused) {
  std::string sheet = solid_png("sheet.png", 32, 16, 0xFFFFFFFF);
  for (const BadGridCase &c : kBadGrids) {
    SCOPED_TRACE(c.name);
    int cells[16];
    // The value 7 marks untouched slots. With a positive count the first slot must turn -1; with a
    // count of 0 nothing is written.
    std::fill(std::begin(cells), std::end(cells), 7);
    EXPECT_EQ(LoadImageGrid(sheet.c_str(), c.count, c.columns, c.rows, c.width, c.height, cells, 0), -1);
    EXPECT_EQ(cells[0], c.count > 0 ? -1 : 7) << "cells to cut are marked invalid";
    // A refused grid must leave no live handle behind.
    EXPECT_EQ(kit_test_live_handles(), 0);
  }
}

TEST_F(KitVideo, StaleAndInvalidImageHandlesDrawNothing) {
  int image = LoadImageFile(solid_png("white.png", 4, 4, 0xFFFFFFFF).c_str(), 0);
  ASSERT_EQ(ReleaseImage(image, 0), 0);
  // Loading the same file again after its release must give a new number, so the old number is
  // stale rather than reused.
  int again = LoadImageFile(path("white.png").c_str(), 0);
  EXPECT_NE(again, image) << "a handle is never handed out twice";
  // Each bad handle, including the released one, is refused by both draw calls and by release.
  for (int bad : {0, -1, image, 12345678}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(DrawImage(0, 0, bad, 0), -1);
    EXPECT_EQ(DrawImageRotated(2, 2, 1.0, 0.0, bad, 0, 0), -1);
    EXPECT_EQ(ReleaseImage(bad, 0), -1);
  }
  // Every draw so far was refused, so (1, 1) is still black until the live handle draws.
  EXPECT_TRUE(near_rgb(back(1, 1), {0, 0, 0}, 0));
  EXPECT_EQ(DrawImage(0, 0, again, 0), 0);
  EXPECT_TRUE(near_rgb(back(1, 1), {255, 255, 255}, 0));
}

TEST_F(KitVideo, BadImageFilesAreRefusedAndLogged) {
  std::string good = solid_png("good.png", 16, 16, 0xFFFFFFFF);
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string huge = bytes;  // declares 2^30 x 2^30 pixels
  // A PNG stores its width and height big-endian at bytes 16 to 19 and 20 to 23, after the 8-byte
  // signature and the IHDR chunk's length and type. Putting 0x40 in each top byte makes each side
  // 2^30.
  huge[16] = 0x40, huge[17] = 0, huge[18] = 0, huge[19] = 0;
  huge[20] = 0x40, huge[21] = 0, huge[22] = 0, huge[23] = 0;
  std::string corrupt = bytes;
  // Bytes from 40 on, past the header chunk, are overwritten with a pattern so that the image data
  // no longer decodes.
  for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] = char(i * 37);
  // A directory named like a PNG gives the directory case.
  std::filesystem::create_directories(path("folder.png"));
  struct Case {
    const char *name;
    std::string path;
    const char *reason;
  } cases[] = {
      {"missing", path("missing.png"), "No such file"},
      {"a directory", path("folder.png"), "is a directory"},
      {"not a PNG", file("text.png", "hello, this is not a picture at all"), "not a PNG"},
      {"truncated", file("cut.png", bytes.substr(0, bytes.size() / 2)), ""},
      {"corrupt data", file("corrupt.png", corrupt), ""},
      {"absurd size", file("huge.png", huge), "size"},
  };
  // Each file is refused by both the single loader and the grid loader. The last log line, written
  // by the grid call, must name the path and the reason; an empty reason only requires that such a
  // line exists.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadImageFile(c.path.c_str(), 0), -1);
    int cells[4] = {};
    EXPECT_EQ(LoadImageGrid(c.path.c_str(), 4, 2, 2, 4, 4, cells, 0), -1);
    EXPECT_EQ(cells[0], -1);
    ASSERT_FALSE(kit_test_log().empty());
    const std::string &line = kit_test_log().back();
    EXPECT_NE(line.find(c.path), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
  }
  // No failed load may leave a live handle.
  EXPECT_EQ(kit_test_live_handles(), 0);
}

// PNG files built chunk by chunk, so each fixture shows one fault of a real file.
uint32_t crc32_of(const std::string &bytes) {
  // This is bitwise CRC-32 in the reflected form that PNG uses. 0u - (crc & 1u) is all ones only
  // when the low bit is set, so the polynomial is XORed in just then.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Writes big-endian, the order PNG uses for every integer.
std::string be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string chunk(const std::string &type, const std::string &data) {
  // Builds a PNG chunk: the length of the data alone, the type, the data, and a CRC over the type
  // and the data.
  return be32(uint32_t(data.size())) + type + data + be32(crc32_of(type + data));
}

const std::string kSignature = "\x89PNG\r\n\x1A\n";

// An 8-bit grey image of w x h: its header chunk and its data chunk (one stored deflate block).
std::string grey_header(uint32_t w, uint32_t h) { return chunk("IHDR", be32(w) + be32(h) + std::string("\x08\0\0\0\0", 5)); }
// Each row is filter byte 0 followed by w grey bytes of 0x80. The rows are wrapped in a zlib
// stream with one stored block: header 78 01, block byte 01, LEN and its complement NLEN
// little-endian, the raw bytes, and then the big-endian Adler-32. n is 16 bits, so the raw size
// must stay within 65535; for example, 4097 x 1 gives 4098.
std::string grey_data(int w, int h) {
  std::string raw;
  for (int y = 0; y < h; ++y) raw += std::string(1, '\0') + std::string(size_t(w), char(0x80));
  uint32_t adler_a = 1, adler_b = 0;
  // For Adler-32, a sums the bytes starting from 1, and b sums the running a, both modulo 65521.
  for (unsigned char c : raw) adler_a = (adler_a + c) % 65521, adler_b = (adler_b + adler_a) % 65521;
  const uint16_t n = uint16_t(raw.size());
  std::string z = std::string("\x78\x01\x01", 3) + char(n & 0xFF) + char(n >> 8) + char(~n & 0xFF) + char((~n >> 8) & 0xFF);
  return chunk("IDAT", z + raw + be32((adler_b << 16) | adler_a));
}
const std::string kEnd = chunk("IEND", "");

TEST_F(KitVideo, DamagedAndOversizedPngsAreRefusedAtOnceWithOneLogLine) {
  // A 35-byte ancillary text chunk, which a loader must walk past.
  const std::string text = chunk("tEXt", std::string("Comment\0made by hand for this test", 35));
  const std::string good = kSignature + grey_header(20, 14) + text + grey_data(20, 14) + kEnd;
  // good lays out as 8 signature bytes and 25 bytes of IHDR, then the tEXt length at bytes 33 to
  // 36. Setting byte 35 to 0x80 turns the length 35 into 0x8023, which is 32803.
  std::string long_chunk = good;  // the text chunk's length now runs far past the end of the file
  long_chunk[35] = char(0x80);
  struct Case {
    const char *name;
    std::string bytes;
    const char *reason;
  } cases[] = {
      {"cut inside an ancillary chunk", good.substr(0, 41), "runs past the end"},
      {"chunk length past the end", long_chunk, "runs past the end"},
      {"empty data chunk and no end", kSignature + grey_header(20, 14) + chunk("IDAT", ""), "no IEND"},
      {"no end chunk", kSignature + grey_header(20, 14) + grey_data(20, 14), "no IEND"},
      {"unknown chunk of 2^31 bytes", kSignature + grey_header(20, 14) + be32(0x80000000u) + "zzZz", "runs past the end"},
      {"too little data for its size", kSignature + grey_header(4000, 4000) + grey_data(20, 14) + kEnd,
       "too little image data for 4000 x 4000"},
      {"8192 on a side", kSignature + grey_header(8192, 8192) + grey_data(20, 14) + kEnd,
       "unsupported image size 8192 x 8192"},
      {"one past the widest", kSignature + grey_header(4097, 1) + grey_data(4097, 1) + kEnd,
       "unsupported image size 4097 x 1"},
      {"data that does not inflate", kSignature + grey_header(20, 14) + chunk("IDAT", "\x78\x01garbage") + kEnd,
       "damaged"},
  };
  // Cutting at 41 bytes keeps the tEXt length and type but cuts off its data. 4000 x 4000 needs
  // far more data than a 20 x 14 stream holds, and 8192 and 4097 exceed 4096 on a side. Each
  // refusal must add exactly one log line.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const size_t lines_before = kit_test_log().size();
    std::string p = file(std::string(c.name) + ".png", c.bytes);
    EXPECT_EQ(LoadImageFile(p.c_str(), 0), -1);
    ASSERT_EQ(kit_test_log().size(), lines_before + 1);
    EXPECT_NE(kit_test_log().back().find(c.reason), std::string::npos) << kit_test_log().back();
  }
  // The same builder's good files load, up to 4096 on a side.
  for (const std::string &bytes : {good, kSignature + grey_header(4096, 1) + grey_data(4096, 1) + kEnd}) {
    // 4096 x 1 is the widest size accepted, one column short of the refused 4097.
    int image = LoadImageFile(file("good.png", bytes).c_str(), 0);
    EXPECT_GT(image, 0) << kit_test_log().back();
    ReleaseImage(image, 0);
  }
  EXPECT_EQ(DrawImage(0, 0, LoadImageFile(file("good.png", good).c_str(), 0), 0), 0);
  // (19, 13) is the last pixel of the 20 x 14 image, so its grey value must reach the far corner.
  EXPECT_TRUE(near_rgb(back(19, 13), {0x80, 0x80, 0x80}, 0));
}

// Loaded pictures share one memory budget (both textures of each): a picture that would pass it is refused
// with one Log.txt line before it is decoded, and releasing a picture (a grid's last cell) gives its share back.
TEST_F(KitVideo, PictureBudgetRefusesPastItWithOneLineAndReleaseGivesItBack) {
  constexpr int kSide = 256;
  // Each picture needs 256 x 256 pixels at 4 bytes, doubled for its two textures, which is 524288
  // bytes; the budget holds exactly three pictures.
  constexpr size_t kPictureBytes = size_t(kSide) * kSide * 4 * 2;
  KitTestConfig config;
  config.picture_budget_bytes = 3 * kPictureBytes;
  begin(config);
  const std::string big = solid_png("big.png", kSide, kSide, 0xFF336699);
  const std::string dot = solid_png("dot.png", 1, 1, 0xFFFFFFFF);
  int pictures[3];
  for (int &picture : pictures) ASSERT_GT(picture = LoadImageFile(big.c_str(), 0), 0);
  auto refused_with_one_line = [&](const std::function<int()> &load) {
    const size_t lines_before = kit_test_log().size();
    EXPECT_EQ(load(), -1);
    ASSERT_EQ(kit_test_log().size(), lines_before + 1);
    EXPECT_NE(kit_test_log().back().find("budget"), std::string::npos) << kit_test_log().back();
  };
  refused_with_one_line([&] { return LoadImageFile(big.c_str(), 0); });
  refused_with_one_line([&] { return LoadImageFile(dot.c_str(), 0); });  // the budget is full to the byte
  int cells[4] = {};
  // A grid cut from the same sheet needs the same share, so it is refused too and marks its first
  // cell -1.
  refused_with_one_line([&] { return LoadImageGrid(big.c_str(), 4, 2, 2, 128, 128, cells, 0); });
  EXPECT_EQ(cells[0], -1);

  ASSERT_EQ(ReleaseImage(pictures[0], 0), 0);
  // After one release the grid fits, because its four cells are counted as one sheet.
  ASSERT_EQ(LoadImageGrid(big.c_str(), 4, 2, 2, 128, 128, cells, 0), 0) << kit_test_log().back();
  // Releasing three of the cells gives nothing back while the fourth cell still holds the sheet.
  for (int k = 0; k < 3; ++k) ReleaseImage(cells[k], 0);
  refused_with_one_line([&] { return LoadImageFile(big.c_str(), 0); });  // one cell still holds the sheet
  EXPECT_EQ(DrawImage(0, 0, cells[3], 0), 0);
  EXPECT_TRUE(near_rgb(back(0, 0), {0x33, 0x66, 0x99}, 0));
  ReleaseImage(cells[3], 0);
  // Once the last cell is released the sheet's share returns, and one big picture fits again.
  EXPECT_GT(LoadImageFile(big.c_str(), 0), 0);
  ReleaseImage(pictures[1], 0);
  ReleaseImage(pictures[2], 0);
  for (int k = 0; k < 2; ++k) EXPECT_GT(LoadImageFile(big.c_str(), 0), 0) << "released pictures give their share back";
}

TEST_F(KitVideo, FlipCapturesTheFrameAndCountsIt) {
  DrawRectangle(0, 0, 640, 480, MakeColorValue(10, 20, 30), 1);
  // The flip returns 0 and counts one frame, and the captured frame carries the drawn colour with
  // 0xFF in its top byte.
  EXPECT_EQ(FlipToScreen(), 0);
  EXPECT_EQ(kit_test_flip_count(), 1);
  EXPECT_TRUE(near_rgb(pixel(kit_test_last_frame(), 639, 479), {10, 20, 30}, 0));
  EXPECT_EQ(kit_test_last_frame()[0] >> 24, 0xFFu);
  // Only the back buffer is accepted as a draw target; 5 is refused with -1.
  EXPECT_EQ(SetDrawTarget(DrawTargetBack), 0);
  EXPECT_EQ(SetDrawTarget(5), -1);
}

// Long scripted runs switch drawing off: every draw is still recorded and every flip counted, but the
// picture keeps the last frame drawn while drawing was on.
TEST_F(KitVideo, DrawingSwitchedOffKeepsTheLastFrameAndStillRecords) {
  DrawRectangle(0, 0, 640, 480, MakeColorValue(10, 20, 30), 1);
  FlipToScreen();
  // With drawing off, calls made after the record is cleared are still recorded, so exactly one
  // DrawRectangle appears, and the flip is counted. Yet the last frame stays the (10, 20, 30) one.
  kit_test_set_drawing(false);
  kit_test_clear_calls();
  ClearDrawTarget();
  DrawRectangle(0, 0, 640, 480, MakeColorValue(200, 0, 0), 1);
  DrawTextString(0, 0, "A", MakeColorValue(255, 255, 255), 0);
  FlipToScreen();
  EXPECT_EQ(kit_test_flip_count(), 2);
  EXPECT_EQ(kit_test_calls_named("DrawRectangle").size(), 1u);
  EXPECT_TRUE(near_rgb(pixel(kit_test_last_frame(), 320, 240), {10, 20, 30}, 0));
  // With drawing back on, the next flip shows the new green frame.
  kit_test_set_drawing(true);
  DrawRectangle(0, 0, 640, 480, MakeColorValue(0, 200, 0), 1);
  FlipToScreen();
  EXPECT_TRUE(near_rgb(pixel(kit_test_last_frame(), 320, 240), {0, 200, 0}, 0));
}

}  // namespace
