// A small program on the kit for the drawing-state test: it starts the kit in a real window, shows empty
// frames until the file named by its second argument appears, then draws with every drawing state the kit
// offers (each blend mode, filtering, tint, turned, scaled and mirrored sprites on pictures with sides of
// every kind, filled and outlined rectangles, text with an edge, a clip), each in a frame of its own and then
// all in one, then shows empty frames for a second and ends.
// Usage: draw_states_frames <scratch folder> <go file>.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "kit.h"
#include "kit_test.h"

namespace {

constexpr int kGiveUpFrames = 60 * 30;  // the go file never came
constexpr int kAfterFrames = 60;

bool exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// A picture of width x height: a soft disc, so alpha, colour and filtering all matter.
std::string write_picture(const std::string &folder, int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int dx = 2 * x - width, dy = 2 * y - height;
      const int d = dx * dx + dy * dy, r = width * width;
      const uint32_t alpha = d >= r ? 0 : uint32_t(255 - 255 * d / r);
      pixels[size_t(y) * width + x] = (alpha << 24) | (uint32_t(x * 255 / width) << 16) | 0x80FFu;
    }
  const std::string path = folder + "/picture_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
  return kit_test_save_png(pixels, width, height, path) ? path : std::string();
}

// Every drawing state, one call each: the program draws each in a frame of its own (the driver treats a frame
// of simple copies alone by a path of its own), then all of them in one frame.
std::vector<std::function<void()>> every_state(const std::vector<int> &images, int font) {
  std::vector<std::function<void()>> draws;
  const int modes[][2] = {{BlendNone, 0}, {BlendAlpha, 128}, {BlendAlpha, 255}, {BlendAdd, 200}};
  for (int image : images)
    for (const auto &mode : modes)
      for (int filtering = 0; filtering < 2; ++filtering)
        for (int tint = 0; tint < 2; ++tint)
          for (int transparent = 0; transparent < 2; ++transparent) {
            auto set = [=] {
              SetBlendMode(mode[0], mode[1]);
              SetImageFiltering(filtering);
              SetDrawTint(255, tint ? 160 : 255, 255);
            };
            draws.push_back([=] { set(); DrawImage(40, 20, image, transparent); });
            draws.push_back([=] { set(); DrawImageRotated(100, 100, 1.5, 0.5, image, transparent, 0); });
            draws.push_back([=] { set(); DrawImageRotatedF(180.5f, 180.5f, 0.75, -1.0, image, transparent, 1); });
            draws.push_back([=] { set(); DrawImageRotated(300, 200, 2.0, 0.0, image, transparent, 0); });
          }
  const int orange = MakeColorValue(255, 160, 40), white = MakeColorValue(255, 255, 255);
  for (const auto &mode : modes) {
    auto set = [=] {
      SetBlendMode(mode[0], mode[1]);
      SetDrawTint(255, 255, 255);
      SetImageFiltering(0);
    };
    draws.push_back([=] { set(); DrawRectangle(10, 240, 200, 260, orange, 1); });
    draws.push_back([=] { set(); DrawRectangle(220, 240, 400, 260, orange, 0); });
    draws.push_back([=] { set(); DrawTextStringWithFont(420, 240, "states", white, font, orange, 0); });
    draws.push_back([=] { set(); DrawTextFormat(520, 240, white, "%d", 240); });
    draws.push_back([=] {
      set();
      SetClipRectangle(100, 100, 300, 300);
      DrawImage(120, 120, images[0], 1);
      DrawImageRotated(100, 100, 3.0, 0.3, images[1], 1, 0);
      SetClipRectangle(0, 0, 640, 480);
    });
  }
  return draws;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::puts("usage: draw_states_frames <scratch folder> <go file>");
    return 2;
  }
  const std::string folder = argv[1], go = argv[2];
  std::vector<std::string> paths;
  for (const auto &size : {std::pair{32, 32}, std::pair{30, 20}, std::pair{32, 20}, std::pair{30, 32}})
    paths.push_back(write_picture(folder, size.first, size.second));
  ChangeWindowMode(1);
  if (StartUpKit() != 0 || SetDrawTarget(DrawTargetBack) != 0) {
    std::puts("cannot start");
    return 2;
  }
  std::vector<int> images;
  for (const std::string &path : paths) images.push_back(LoadImageFile(path.c_str(), 0));
  const int font = CreateFontToHandle(nullptr, 24, 0, 0, 0, 2, 0, 0, 0);
  for (int image : images)
    if (image == -1) {
      std::puts("a picture did not load");
      return 2;
    }
  const std::vector<std::function<void()>> draws = every_state(images, font);
  const int drawn_frames = int(draws.size()) + 1;
  int frames = 0, drawn = -1;
  while (PumpWindowMessages() == 0 && ClearDrawTarget() == 0) {
    if (drawn < 0 && exists(go)) {
      drawn = 0;
      std::puts("drawing");
      std::fflush(stdout);
    }
    if (drawn >= 0 && drawn < int(draws.size())) draws[size_t(drawn)]();
    if (drawn == int(draws.size()))
      for (const auto &draw : draws) draw();
    SetBlendMode(BlendNone, 0);
    FlipToScreen();
    if (++frames == 1) {
      std::puts("first frame shown");
      std::fflush(stdout);
    }
    if (drawn >= 0 && ++drawn == drawn_frames + kAfterFrames) break;
    if (drawn < 0 && frames > kGiveUpFrames) {
      std::puts("the go file never came");
      ShutDownKit();
      return 2;
    }
  }
  ShutDownKit();
  std::puts("done");
  return 0;
}
