// Hold counters of keys and pad slots, the key-to-slot merge and the pad-slot query.
#include "core/input.h"

#include "core_fixture.h"

namespace {

class InputTest : public KitTest {
 protected:
  // One refresh as the main loop does it: keys first, then the pad with the keys merged in.
  void refresh() {
    update_keys();
    update_pad();
  }
};

TEST_F(InputTest, KeyCounterCountsHeldRefreshesAndRestartsAfterARelease) {
  script.holds = {{KeyZ, 0, 99}, {KeyZ, 101, 101}};
  struct {
    int refresh, hold;
  } expected[] = {{0, 1}, {1, 2}, {99, 100}, {100, 0}, {101, 1}, {102, 0}};
  int next = 0;
  for (int r = 0; r <= 102; r++) {
    refresh();
    if (r == expected[next].refresh) {
      EXPECT_EQ(key_hold[KeyZ], expected[next].hold) << "refresh " << r;
      next++;
    }
  }
  EXPECT_EQ(next, 6);
}

TEST_F(InputTest, EachConfiguredKeyDrivesItsPadSlotWithoutAPad) {
  struct {
    int key, slot;
  } cases[] = {{KeyLeft, 1},  {KeyUp, 3},         {KeyRight, 2},   {KeyDown, 0},     {KeyZ, 5},
               {KeyX, 4},     {KeyLeftShift, 11}, {KeyEscape, 13}, {KeyLeftCtrl, 6}};
  int r = 0;
  for (const auto &c : cases) {
    script.holds = {{c.key, r, r + 1}};
    refresh();
    refresh();
    r += 2;
    for (int slot = 0; slot < PAD_SLOT_COUNT; slot++)
      EXPECT_EQ(CheckStatePad(slot), slot == c.slot ? 2 : 0) << "key " << c.key << " slot " << slot;
  }
}

TEST_F(InputTest, PadBitsCountInTheirOwnSlots) {
  struct {
    int bits, slot;
  } cases[] = {{0x1, 0}, {0x2, 1}, {0x4, 2}, {0x8, 3}, {1 << 4, 4}, {1 << 11, 11}, {1 << 15, 15}};
  int r = 0;
  for (const auto &c : cases) {
    script.pad = c.bits;
    script.pad_from = r;
    script.pad_to = r + 2;
    for (int i = 0; i < 3; i++) refresh();
    r += 3;
    for (int slot = 0; slot < PAD_SLOT_COUNT; slot++)
      EXPECT_EQ(pad_hold[slot], slot == c.slot ? 3 : 0) << "bits " << c.bits << " slot " << slot;
  }
}

TEST_F(InputTest, SlotHeldOnKeyAndPadCountsFromTheEarlierPressAndGivesOneEdge) {
  // The pad's bomb button from refresh 0, X joining at refresh 4; then X alone from refresh 20
  // with the pad joining at refresh 23.
  script.pad = 1 << PadBomb;
  script.pad_from = 0;
  script.pad_to = 9;
  script.holds = {{KeyX, 4, 9}, {KeyX, 20, 29}};
  int edges = 0;
  for (int r = 0; r < 20; r++) {
    refresh();
    if (CheckStatePad(buttons.bomb) == 1) edges++;
  }
  EXPECT_EQ(edges, 1);
  script.pad_from = 23;
  script.pad_to = 29;
  for (int r = 20; r < 30; r++) {
    refresh();
    if (CheckStatePad(buttons.bomb) == 1) edges++;
  }
  EXPECT_EQ(edges, 2);
  EXPECT_EQ(pad_hold[PadBomb], 10);  // the key's count, larger than the pad's 7
}

TEST_F(InputTest, KeyCodeUsesOnlyItsLowByte) {
  key_hold[1] = 7;
  key_hold[44] = 3;
  EXPECT_EQ(get_key_hold(257), 7);
  EXPECT_EQ(get_key_hold(256 + 44), 3);
  EXPECT_EQ(get_key_hold(1), 7);
}

TEST_F(InputTest, PadSlotOutsideTheSixteenGivesMinusOneAndAConsoleMessage) {
  pad_hold[15] = 4;
  EXPECT_EQ(CheckStatePad(15), 4);
  EXPECT_TRUE(kit_test_console().empty());
  EXPECT_EQ(CheckStatePad(16), -1);
  EXPECT_EQ(CheckStatePad((unsigned)-1), -1);
  std::vector<std::string> console = kit_test_console();
  ASSERT_FALSE(console.empty());
  std::string all;
  for (const std::string &line : console) all += line;
  EXPECT_NE(all.find("関数CheckStatePadに渡した値が不正です"), std::string::npos) << all;
}

}  // namespace
