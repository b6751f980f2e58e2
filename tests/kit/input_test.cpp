// Input: the keys the game reads by DirectInput code, and the joypad's stick, hat and buttons as its bit set.
#include "kit_fixture.h"
#include "kit_internal.h"

namespace {

struct KeyCase {
  const char *name;
  SDL_Scancode scancode;
  int code;
};

const KeyCase kGameKeys[] = {
    {"Escape", SDL_SCANCODE_ESCAPE, 1},     {"Enter", SDL_SCANCODE_RETURN, 28},
    {"Left Ctrl", SDL_SCANCODE_LCTRL, 29},  {"Left Shift", SDL_SCANCODE_LSHIFT, 42},
    {"Z", SDL_SCANCODE_Z, 44},              {"X", SDL_SCANCODE_X, 45},
    {"Up", SDL_SCANCODE_UP, 200},           {"Left", SDL_SCANCODE_LEFT, 203},
    {"Right", SDL_SCANCODE_RIGHT, 205},     {"Down", SDL_SCANCODE_DOWN, 208},
    {"A", SDL_SCANCODE_A, 30},              {"Space", SDL_SCANCODE_SPACE, 57},
    {"F1", SDL_SCANCODE_F1, 59},            {"keypad Enter", SDL_SCANCODE_KP_ENTER, 156},
    {"unmapped", SDL_SCANCODE_AUDIOPLAY, -1},
};

TEST(KitInput, GameKeysMapToTheirDirectInputCodes) {
  for (const KeyCase &c : kGameKeys) EXPECT_EQ(kit::key_code_of(c.scancode), c.code) << c.name;
}

struct PadCase {
  const char *name;
  int x, y, hat;
  uint32_t buttons;
  int bits;
};

const PadCase kPadCases[] = {
    {"at rest", 0, 0, SDL_HAT_CENTERED, 0, 0},
    {"stick down", 0, 30000, SDL_HAT_CENTERED, 0, 0x1},
    {"stick left", -30000, 0, SDL_HAT_CENTERED, 0, 0x2},
    {"stick right", 30000, 0, SDL_HAT_CENTERED, 0, 0x4},
    {"stick up", 0, -30000, SDL_HAT_CENTERED, 0, 0x8},
    {"small tilt is ignored", 10000, -10000, SDL_HAT_CENTERED, 0, 0},
    {"hat up-left", 0, 0, SDL_HAT_LEFTUP, 0, 0x2 | 0x8},
    {"hat down-right", 0, 0, SDL_HAT_RIGHTDOWN, 0, 0x1 | 0x4},
    {"button 0", 0, 0, SDL_HAT_CENTERED, 1u << 0, 0x10},
    {"buttons 1 and 7", 0, 0, SDL_HAT_CENTERED, (1u << 1) | (1u << 7), 0x20 | 0x800},
    {"button 27 is the top bit", 0, 0, SDL_HAT_CENTERED, 1u << 27, int(1u << 31)},
    {"buttons past 27 do not fit", 0, 0, SDL_HAT_CENTERED, 1u << 28, 0},
};

TEST(KitInput, PadStickHatAndButtonsMakeTheBitSet) {
  for (const PadCase &c : kPadCases) EXPECT_EQ(kit::pad_bits_from(c.x, c.y, c.hat, c.buttons), c.bits) << c.name;
}

}  // namespace
