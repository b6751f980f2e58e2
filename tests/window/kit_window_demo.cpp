// A small program on the kit for the real-window test: a known picture, a key that changes it, a heartbeat
// that stops while the full-screen window is inactive, and a clean close.
#include <cstdio>

#include "kit.h"

namespace {

constexpr int kKeyZ = 44;
constexpr int kHeartbeatFrames = 30;  // a "frames" line this often shows the loop runs (and stops while paused)

}  // namespace

int main() {
  ChangeWindowMode(0);
  if (StartUpKit() != 0) {
    std::puts("cannot start");
    return 2;
  }
  if (SetDrawTarget(DrawTargetBack) != 0) {
    ShutDownKit();
    return 2;
  }
  const int blue = MakeColorValue(0, 0, 160), red = MakeColorValue(255, 0, 0), green = MakeColorValue(0, 255, 0),
            white = MakeColorValue(255, 255, 255);
  bool z_seen = false;
  int frames = 0;
  int first_flip = 0, last_flip = 0;  // ms: the kit shows at most 60 frames a second
  char keys[256];
  while (PumpWindowMessages() == 0 && ClearDrawTarget() == 0) {
    ReadKeyboardState(keys);
    if (keys[kKeyZ] && !z_seen) {
      z_seen = true;
      std::printf("key Z seen at frame %d\n", frames);
      std::fflush(stdout);
    }
    DrawRectangle(0, 0, 640, 480, blue, 1);
    DrawRectangle(0, 0, 64, 48, red, 1);        // top-left corner
    DrawRectangle(576, 432, 640, 480, green, 1);  // bottom-right corner
    if (z_seen) DrawRectangle(280, 200, 360, 280, white, 1);
    DrawTextFormat(200, 100, white, "frame %d", frames);
    FlipToScreen();
    last_flip = ReadMillisecondClock(0);
    if (frames == 0) first_flip = last_flip;
    if (++frames == 1) {
      std::puts("first frame shown");
      std::fflush(stdout);
    }
    if (frames % kHeartbeatFrames == 0) {
      std::printf("frames %d\n", frames);
      std::fflush(stdout);
    }
  }
  ShutDownKit();
  std::printf("window closed after %d frames, %d ms from the first flip to the last\n", frames, last_flip - first_flip);
  return 0;
}
