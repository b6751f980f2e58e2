// Input: the keyboard by DirectInput key code and the first pad, in the standard layout where SDL knows it, as the game's bit set.
#include <algorithm>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

// SDL scancode -> DirectInput key code.
struct KeyCode {
  SDL_Scancode scancode;
  int code;
};

constexpr KeyCode kKeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_1, 0x02},          {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},        {SDL_SCANCODE_4, 0x05},          {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},        {SDL_SCANCODE_7, 0x08},          {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},        {SDL_SCANCODE_0, 0x0B},          {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},   {SDL_SCANCODE_BACKSPACE, 0x0E},  {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},        {SDL_SCANCODE_W, 0x11},          {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},        {SDL_SCANCODE_T, 0x14},          {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},        {SDL_SCANCODE_I, 0x17},          {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},        {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},   {SDL_SCANCODE_LCTRL, 0x1D},      {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},        {SDL_SCANCODE_D, 0x20},          {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},        {SDL_SCANCODE_H, 0x23},          {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},        {SDL_SCANCODE_L, 0x26},          {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},         {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},        {SDL_SCANCODE_V, 0x2F},          {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},        {SDL_SCANCODE_M, 0x32},          {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},   {SDL_SCANCODE_SLASH, 0x35},      {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B},         {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},       {SDL_SCANCODE_F4, 0x3E},         {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},       {SDL_SCANCODE_F7, 0x41},         {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},       {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},     {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},     {SDL_SCANCODE_KP_MINUS, 0x4A},   {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},     {SDL_SCANCODE_KP_6, 0x4D},       {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},     {SDL_SCANCODE_KP_2, 0x50},       {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},     {SDL_SCANCODE_KP_PERIOD, 0x53},  {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_KP_ENTER, 0x9C},   {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},    {SDL_SCANCODE_HOME, 0xC7},       {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},   {SDL_SCANCODE_LEFT, 0xCB},       {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},      {SDL_SCANCODE_DOWN, 0xD0},       {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},   {SDL_SCANCODE_DELETE, 0xD3},     {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},     {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Keys that went down since the last refresh count as down for it, so a tap shorter than a frame is not lost.
unsigned char latched_keys[256];

constexpr int kPadDown = 0x1, kPadLeft = 0x2, kPadRight = 0x4, kPadUp = 0x8;
constexpr int kPadFirstButtonBit = 4;
constexpr int kPadButtons = 28;  // buttons beyond this do not fit the bit set
// A stick counts as pushed past 30% of its travel: beyond a worn stick's drift at rest, well short
// of a deliberate push, and a full diagonal (71% on each axis) still gives both directions.
constexpr int kStickDeadZone = 32767 * 3 / 10;

// The standard layout: the numbered pad button each named controller button presses, so the game's
// own slots (button i is slot 4 + i) fall where players expect them on any mapped pad.
struct LayoutButton {
  SDL_GameControllerButton button;
  int pad_button;
};

constexpr LayoutButton kStandardLayout[] = {
    {SDL_CONTROLLER_BUTTON_B, 0},              // east (B / Circle): bomb
    {SDL_CONTROLLER_BUTTON_A, 1},              // south (A / Cross): shot
    {SDL_CONTROLLER_BUTTON_X, 2},              // west (X / Square): the ctrl slot
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 7},  // right shoulder: slow
    {SDL_CONTROLLER_BUTTON_START, 9},          // Start: the escape slot
};

// The d-pad as a hat, so it reads like a raw joystick's.
struct DpadDirection {
  SDL_GameControllerButton button;
  int hat;
};

constexpr DpadDirection kDpad[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_HAT_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_HAT_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_HAT_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_HAT_RIGHT},
};

// SDL may have no name for a device; the log says so rather than passing a null to printf.
const char *pad_name(const char *name) { return name ? name : "(unnamed pad)"; }

void close_pad(const char *why) {
  State &s = state();
  if (!s.joystick) return;
  log_line("pad %s: %s", why, pad_name(s.controller ? SDL_GameControllerName(s.controller) : SDL_JoystickName(s.joystick)));
  if (s.controller)
    SDL_GameControllerClose(s.controller);
  else
    SDL_JoystickClose(s.joystick);
  s.controller = nullptr;
  s.joystick = nullptr;
}

bool open_controller(int index) {
  State &s = state();
  s.controller = SDL_GameControllerOpen(index);
  if (!s.controller) return false;
  s.joystick = SDL_GameControllerGetJoystick(s.controller);
  log_line("pad connected: %s (standard layout)", pad_name(SDL_GameControllerName(s.controller)));
  return true;
}

bool open_raw_joystick(int index) {
  State &s = state();
  s.joystick = SDL_JoystickOpen(index);
  if (!s.joystick) return false;
  log_line("pad connected: %s (no known layout: its own button numbers)", pad_name(SDL_JoystickName(s.joystick)));
  return true;
}

// The pad is the first device SDL can map to the standard layout, else the first raw joystick.
// Called at start and on every plug or unplug: a mapped pad replaces a raw one, never another mapped one.
void choose_pad() {
  State &s = state();
  if (s.controller) return;
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (s.joystick) close_pad("set aside");
    if (open_controller(i)) return;
  }
  for (int i = 0; i < count && !s.joystick; ++i) open_raw_joystick(i);
}

int read_controller(SDL_GameController *pad) {
  int hat = SDL_HAT_CENTERED;
  for (const DpadDirection &d : kDpad)
    if (SDL_GameControllerGetButton(pad, d.button)) hat |= d.hat;
  uint32_t buttons = 0;
  for (const LayoutButton &b : kStandardLayout)
    if (SDL_GameControllerGetButton(pad, b.button)) buttons |= 1u << b.pad_button;
  return pad_bits_from(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX),
                       SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY), hat, buttons);
}

// A device with no known layout: axes 0 and 1, hat 0 and buttons by the driver's numbers.
int read_raw_joystick(SDL_Joystick *js) {
  int x = 0, y = 0, hat = SDL_HAT_CENTERED;
  if (SDL_JoystickNumAxes(js) >= 2) {
    x = SDL_JoystickGetAxis(js, 0);
    y = SDL_JoystickGetAxis(js, 1);
  }
  if (SDL_JoystickNumHats(js) >= 1) hat = SDL_JoystickGetHat(js, 0);
  uint32_t buttons = 0;
  int count = std::min(SDL_JoystickNumButtons(js), 32);
  for (int i = 0; i < count; ++i)
    if (SDL_JoystickGetButton(js, i)) buttons |= 1u << i;
  return pad_bits_from(x, y, hat, buttons);
}

}  // namespace

int key_code_of(SDL_Scancode scancode) {
  for (const KeyCode &k : kKeyCodes)
    if (k.scancode == scancode) return k.code;
  return -1;
}

int pad_bits_from(int x, int y, int hat, uint32_t buttons) {
  int bits = 0;
  if (x < -kStickDeadZone || (hat & SDL_HAT_LEFT)) bits |= kPadLeft;
  if (x > kStickDeadZone || (hat & SDL_HAT_RIGHT)) bits |= kPadRight;
  if (y < -kStickDeadZone || (hat & SDL_HAT_UP)) bits |= kPadUp;
  if (y > kStickDeadZone || (hat & SDL_HAT_DOWN)) bits |= kPadDown;
  for (int i = 0; i < kPadButtons; ++i)
    if (buttons & (1u << i)) bits |= int(1u << (kPadFirstButtonBit + i));
  return bits;
}

int read_pad() {
  State &s = state();
  if (!s.joystick) return 0;
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(s.joystick)) return 0;
  return s.controller ? read_controller(s.controller) : read_raw_joystick(s.joystick);
}

void input_open() {
  // SDL reads extra layouts from SDL_GAMECONTROLLERCONFIG and SDL_GAMECONTROLLERCONFIG_FILE here.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log_line("no joypad support: %s", SDL_GetError());
    return;
  }
  choose_pad();
}

void input_close() {
  State &s = state();
  close_pad("closed");
  s.pad_bits = 0;
  if (!s.test_mode && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void input_handle_event(const SDL_Event &event) {
  State &s = state();
  if (event.type == SDL_KEYDOWN) {
    int code = key_code_of(event.key.keysym.scancode);
    if (code >= 0) latched_keys[code] = 1;
  } else if (event.type == SDL_JOYDEVICEADDED) {
    choose_pad();
  } else if (event.type == SDL_JOYDEVICEREMOVED) {
    if (s.joystick && SDL_JoystickInstanceID(s.joystick) == event.jdevice.which) close_pad("removed");
    choose_pad();
  }
}

}  // namespace kit

using namespace kit;

int ReadKeyboardState(char *keys) {
  State &s = state();
  if (!keys) return -1;
  memset(keys, 0, 256);
  if (s.test_mode) {
    KitInput input;
    if (s.test.input) s.test.input(s.refreshes, input);
    s.refreshes++;
    for (int i = 0; i < 256; ++i) keys[i] = input.keys[i] ? 1 : 0;
    s.pad_bits = input.pad;
    return 0;
  }
  if (!s.started) return -1;
  pump_events();
  s.refreshes++;
  const Uint8 *held = SDL_GetKeyboardState(nullptr);
  for (const KeyCode &k : kKeyCodes)
    if (held[k.scancode] || latched_keys[k.code]) keys[k.code] = 1;
  memset(latched_keys, 0, sizeof latched_keys);
  if (s.window_script) {
    KitInput scripted;
    if (!s.window_script(s.refreshes - 1, scripted)) s.window_closed = true;
    for (int i = 0; i < 256; ++i)
      if (scripted.keys[i]) keys[i] = 1;
  }
  return 0;
}

int ReadPadState(int pad) {
  State &s = state();
  if (pad != 1) return 0;
  if (s.test_mode) return s.pad_bits;
  if (!s.started) return 0;
  return read_pad();
}
