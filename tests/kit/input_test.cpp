// Input: the keys the game reads by DirectInput code, and pads (through SDL's virtual devices) as its bit set.
#include <string>
#include <vector>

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

// Each row is checked on its own, and the key's name goes into the failure message, so a single
// run lists every key that maps wrongly.
TEST(KitInput, GameKeysMapToTheirDirectInputCodes) {
  for (const KeyCase &c : kGameKeys) EXPECT_EQ(kit::key_code_of(c.scancode), c.code) << c.name;
}

// One call to pad_bits_from: stick x and y, hat, a mask with bit n set for each pressed button n,
// and the bit set expected back.
struct PadCase {
  const char *name;
  int x, y, hat;
  uint32_t buttons;
  int bits;
};

// Directions take 0x1 down, 0x2 left, 0x4 right and 0x8 up, with positive y as down; button n
// takes bit 4 + n, so buttons 1 and 7 give 0x20 | 0x800. Button 27 reaches bit 31, and button 28
// would need bit 32, so it is dropped. The dead-zone rows show that 9830 does not count but 9831
// does, on either axis and in either direction.
const PadCase kPadCases[] = {
    {"at rest", 0, 0, SDL_HAT_CENTERED, 0, 0},
    {"stick down", 0, 30000, SDL_HAT_CENTERED, 0, 0x1},
    {"stick left", -30000, 0, SDL_HAT_CENTERED, 0, 0x2},
    {"stick right", 30000, 0, SDL_HAT_CENTERED, 0, 0x4},
    {"stick up", 0, -30000, SDL_HAT_CENTERED, 0, 0x8},
    {"tilt at the dead zone's edge is ignored", 9830, -9830, SDL_HAT_CENTERED, 0, 0},
    {"tilt just past it counts", 9831, -9831, SDL_HAT_CENTERED, 0, 0x4 | 0x8},
    {"full push to the corner", -32768, 32767, SDL_HAT_CENTERED, 0, 0x2 | 0x1},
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

// The kit's own pad reading in test mode: the tests plug SDL virtual devices in and out and pump
// the device events into the kit the way the message pump does.
class PadTest : public KitTest {
 protected:
  // The check runs after input_open. A real device could be the pad the kit opens, and then the
  // names and bits these tests expect would not hold.
  void SetUp() override {
    KitTest::SetUp();
    kit::input_open();
    if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real pad is attached";
  }
  // The order matters: the test's own holds are closed first, then the virtual devices are
  // detached. After that the kit's input is closed, and the controller subsystem is shut down so
  // the next test starts with no devices.
  void TearDown() override {
    release_held();
    // Detaching a device moves the later devices down one index, so the loop walks from the top
    // down to avoid skipping any.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    kit::input_close();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    KitTest::TearDown();
  }

  // A virtual pad SDL knows the standard layout of: its buttons and axes are numbered as SDL's names.
  SDL_Joystick *plug_controller(const char *name) {
    // Zero-initialising leaves every field that is not set below (hats, callbacks) at zero or
    // null. Only the version, type, counts and name are filled in.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Using SDL's maxima means every standard axis and button index exists on the device.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return plug(desc);
  }
  // A device SDL has no layout for: two axes, one hat, twelve buttons.
  SDL_Joystick *plug_raw(const char *name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // An unknown type with no mapping makes the kit fall back to reading the device as a plain
    // joystick. UnmappableDeviceReadsAsARawJoystick relies on this.
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nhats = 1;
    desc.nbuttons = 12;
    desc.name = name;
    return plug(desc);
  }
  SDL_Joystick *plug(const SDL_VirtualJoystickDesc &desc) {
    // Gives the new device's index, or a negative number if SDL refused it.
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick *js = SDL_JoystickOpen(index);  // the test's own hold, to move its controls
    held_.push_back(js);
    // Pumping hands the device-added event to the kit before returning, so callers can inspect kit
    // state straight away.
    pump();
    return js;
  }
  void unplug(SDL_Joystick *js) {
    // The device is found by instance id because device indices shift whenever devices come and
    // go. The test's handle stays in held_ and is closed in TearDown.
    SDL_JoystickID id = SDL_JoystickInstanceID(js);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    pump();
  }
  // Drains every queued SDL event into the kit, so connect and remove events take effect before
  // the next assertion.
  static void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) kit::input_handle_event(event);
  }
  // Matches substrings anywhere in any log line, so callers can pass just a line's leading words.
  static bool logged(const std::string &text) {
    for (const std::string &line : kit::state().log_lines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  static const char *open_pad_name() {
    // The "(none)" value keeps EXPECT_STREQ from ever receiving a null pointer.
    return kit::state().joystick ? SDL_JoystickName(kit::state().joystick) : "(none)";
  }

  // The test's holds go before SDL's joystick support does, which frees every joystick still open.
  void release_held() {
    // Clearing after closing means a second call closes nothing twice.
    for (SDL_Joystick *js : held_) SDL_JoystickClose(js);
    held_.clear();
  }
  // Every joystick opened by plug, including ones whose device has since been unplugged.
  std::vector<SDL_Joystick *> held_;
};

// For standard pads, button is the SDL controller index; in kRawButtons it is the device's own
// button number.
struct ButtonCase {
  const char *name;
  int button;  // SDL_GameControllerButton
  int bits;
};

// Shot is slot 5, bomb 4, ctrl 6, slow 11, escape 13; directions 0 down, 1 left, 2 right, 3 up.
const ButtonCase kStandardButtons[] = {
    {"south (A / Cross): shot", SDL_CONTROLLER_BUTTON_A, 0x20},
    {"east (B / Circle): bomb", SDL_CONTROLLER_BUTTON_B, 0x10},
    {"west (X / Square): ctrl", SDL_CONTROLLER_BUTTON_X, 0x40},
    {"right shoulder: slow", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x800},
    {"Start: escape", SDL_CONTROLLER_BUTTON_START, 0x2000},
    {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x1},
    {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x2},
    {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x4},
    {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0x8},
    {"north (Y / Triangle) is free", SDL_CONTROLLER_BUTTON_Y, 0},
    {"left shoulder is free", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
    {"Back is free", SDL_CONTROLLER_BUTTON_BACK, 0},
    {"Guide is free", SDL_CONTROLLER_BUTTON_GUIDE, 0},
};

// Each button is released again and must read 0, so a slot that stays set is caught. The last
// check ORs three slots together: 0x20 | 0x800 | 0x2 = 0x822.
TEST_F(PadTest, StandardButtonsReachTheirSlots) {
  SDL_Joystick *pad = plug_controller("test pad");
  ASSERT_NE(kit::state().controller, nullptr);
  for (const ButtonCase &c : kStandardButtons) {
    SDL_JoystickSetVirtualButton(pad, c.button, 1);
    EXPECT_EQ(kit::read_pad(), c.bits) << c.name;
    SDL_JoystickSetVirtualButton(pad, c.button, 0);
    EXPECT_EQ(kit::read_pad(), 0) << c.name << " released";
  }
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  EXPECT_EQ(kit::read_pad(), 0x20 | 0x800 | 0x2) << "shot, slow and left together";
}

struct StickCase {
  const char *name;
  int axis;  // SDL_GameControllerAxis
  int value;
  int bits;
};

// The mapped left stick uses the same 9830 / 9831 edge as pad_bits_from. At -9000, the "slightly
// up" row stays inside the dead zone, and the right stick and trigger set nothing.
const StickCase kStickCases[] = {
    {"left stick at the dead zone's edge", SDL_CONTROLLER_AXIS_LEFTX, 9830, 0},
    {"left stick just past it", SDL_CONTROLLER_AXIS_LEFTX, 9831, 0x4},
    {"left stick full left", SDL_CONTROLLER_AXIS_LEFTX, -32768, 0x2},
    {"left stick up", SDL_CONTROLLER_AXIS_LEFTY, -20000, 0x8},
    {"left stick down", SDL_CONTROLLER_AXIS_LEFTY, 32767, 0x1},
    {"left stick slightly up", SDL_CONTROLLER_AXIS_LEFTY, -9000, 0},
    {"right stick does not steer", SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
    {"right trigger is free", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 0},
};

TEST_F(PadTest, LeftStickSteersPastItsDeadZone) {
  SDL_Joystick *pad = plug_controller("test pad");
  for (const StickCase &c : kStickCases) {
    SDL_JoystickSetVirtualAxis(pad, c.axis, int16_t(c.value));
    EXPECT_EQ(kit::read_pad(), c.bits) << c.name;
    // Re-centring after each row keeps one row's axis from adding bits to the next row.
    SDL_JoystickSetVirtualAxis(pad, c.axis, 0);
  }
  // Each component is past the dead zone on its own axis, so right (0x4) and up (0x8) are both
  // set.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 23170);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -23170);
  EXPECT_EQ(kit::read_pad(), 0x4 | 0x8) << "full diagonal up-right";
}

// Raw buttons follow the bit 4 + n rule, so button 11 gives 0x8000. On a standard pad the order
// differs: A (index 0) gives 0x20 and B gives 0x10.
const ButtonCase kRawButtons[] = {
    {"button 0", 0, 0x10},
    {"button 1", 1, 0x20},
    {"button 7", 7, 0x800},
    {"button 11", 11, 0x8000},
};

TEST_F(PadTest, UnmappableDeviceReadsAsARawJoystick) {
  SDL_Joystick *pad = plug_raw("odd stick");
  ASSERT_NE(kit::state().joystick, nullptr);
  EXPECT_EQ(kit::state().controller, nullptr);
  EXPECT_TRUE(logged("pad connected: odd stick (no known layout"));
  for (const ButtonCase &c : kRawButtons) {
    SDL_JoystickSetVirtualButton(pad, c.button, 1);
    EXPECT_EQ(kit::read_pad(), c.bits) << c.name;
    SDL_JoystickSetVirtualButton(pad, c.button, 0);
  }
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFTUP);
  EXPECT_EQ(kit::read_pad(), 0x2 | 0x8) << "hat up-left";
  // The hat is centred first so its bits do not mix into the axis reading. Axis 1 is the vertical
  // one, and positive means down.
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
  SDL_JoystickSetVirtualAxis(pad, 1, 32767);
  EXPECT_EQ(kit::read_pad(), 0x1) << "axis 1 down";
}

// The open pad stays put while other pads come and go; it changes only when the open pad itself is
// removed. State read from a removed pad does not carry over to its replacement.
TEST_F(PadTest, PadsArePickedUpAndDroppedMidRun) {
  EXPECT_EQ(kit::read_pad(), 0) << "no pad";

  SDL_Joystick *first = plug_controller("first pad");
  EXPECT_STREQ(open_pad_name(), "first pad");
  EXPECT_TRUE(logged("pad connected: first pad (standard layout)"));
  SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(kit::read_pad(), 0x20);

  SDL_Joystick *second = plug_controller("second pad");
  EXPECT_STREQ(open_pad_name(), "first pad") << "a second pad does not take over";
  unplug(second);
  EXPECT_STREQ(open_pad_name(), "first pad") << "pulling out another pad leaves this one";
  EXPECT_EQ(kit::read_pad(), 0x20);
  // The second pad is plugged back in so there is a pad to take over when the first one is pulled.
  second = plug_controller("second pad");

  unplug(first);
  EXPECT_TRUE(logged("pad removed: first pad"));
  EXPECT_STREQ(open_pad_name(), "second pad") << "the pad still plugged in takes over";
  EXPECT_EQ(kit::read_pad(), 0) << "the held button went with the first pad";

  unplug(second);
  EXPECT_EQ(kit::state().joystick, nullptr);
  EXPECT_EQ(kit::read_pad(), 0) << "no pad left";

  SDL_Joystick *again = plug_controller("first pad");
  SDL_JoystickSetVirtualButton(again, SDL_CONTROLLER_BUTTON_B, 1);
  EXPECT_EQ(kit::read_pad(), 0x10) << "plugged in again";
}

// A pad with a standard layout replaces an open raw one, and the raw one is logged as set aside.
TEST_F(PadTest, MappedPadTakesOverFromARawOne) {
  plug_raw("odd stick");
  EXPECT_STREQ(open_pad_name(), "odd stick");
  SDL_Joystick *pad = plug_controller("test pad");
  EXPECT_STREQ(open_pad_name(), "test pad");
  EXPECT_TRUE(logged("pad set aside: odd stick"));
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
  EXPECT_EQ(kit::read_pad(), 0x800);
}

}  // namespace
