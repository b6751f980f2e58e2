// Input hold counters for the keyboard and the pad slots.
#pragma once

enum KeyCode { KeyEscape = 1, KeyEnter = 28, KeyLeftCtrl = 29, KeyLeftShift = 42, KeyZ = 44, KeyX = 45,
               KeyUp = 200, KeyLeft = 203, KeyRight = 205, KeyDown = 208 };

int update_keys();
int update_pad();
int get_key_hold(unsigned code);
void merge_max(int *p, int v);
int CheckStatePad(unsigned slot);
