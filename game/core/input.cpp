// Input hold counters: every keyboard key and pad slot counts the refreshes it has been held.
#include "core/input.h"

#include <cstdint>

#include "core/records.h"
#include "kit.h"

// Keys merged into the pad slots, in the order the merge applies them.
struct KeyMerge {
  int code;
  i32 ButtonConfig::*slot;
};

static const KeyMerge key_merges[] = {
    {KeyLeft, &ButtonConfig::left},       {KeyUp, &ButtonConfig::up},    {KeyRight, &ButtonConfig::right},
    {KeyDown, &ButtonConfig::down},       {KeyZ, &ButtonConfig::shot},   {KeyX, &ButtonConfig::bomb},
    {KeyLeftShift, &ButtonConfig::slow},  {KeyEscape, &ButtonConfig::escape}, {KeyLeftCtrl, &ButtonConfig::ctrl},
};

// One more refresh held; a counter stops at its top instead of running over into negatives.
static void count_held(i32 *counter) {
  if (*counter < INT32_MAX) *counter += 1;
}

int update_keys() {
  char keys[KEY_COUNT] = {};
  ReadKeyboardState(keys);
  for (int k = 0; k < KEY_COUNT; k++) {
    if (keys[k] == 1)
      count_held(&key_hold[k]);
    else
      key_hold[k] = 0;
  }
  return 0;
}

int get_key_hold(unsigned code) { return key_hold[code & 0xff]; }

void merge_max(int *p, int v) {
  if (v > *p) *p = v;
}

// Must follow update_keys of the same refresh: the configured keys are merged in by maximum.
int update_pad() {
  int bits = ReadPadState(1);
  for (int k = 0; k < PAD_SLOT_COUNT; k++) {
    if (bits & (1 << k))
      count_held(&pad_hold[k]);
    else
      pad_hold[k] = 0;
  }
  for (const KeyMerge &m : key_merges) {
    unsigned slot = (unsigned)(buttons.*m.slot);
    if (slot < PAD_SLOT_COUNT) merge_max(&pad_hold[slot], get_key_hold(m.code));
  }
  return 0;
}

int CheckStatePad(unsigned slot) {
  if (slot < PAD_SLOT_COUNT) return pad_hold[slot];
  PrintScreenConsole("関数CheckStatePadに渡した値が不正です\n");
  return -1;
}
