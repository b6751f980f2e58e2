// How hard the two stages are, measured by players that play them whole: the dodging pilot (see
// support/pilot.h) and a ship that only holds still and shoots. Each plays a game from the title to
// the end screen on several seeds with its lives and bombs kept up; the test prints what each stage's
// waves, its boss and each spell cost them (hits taken, bombs used, grazes, averaged over the seeds)
// and holds the stages to their teaching curve: the first stage's waves are gentle for a quick
// player, the second's cost more, and a ship that does not dodge is still hit in the first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/pilot.h"
#include "whole/whole_fixture.h"

namespace {

using namespace whole;

const unsigned SEEDS[] = {1, 2, 3, 4, 5};
const int SEED_COUNT = sizeof SEEDS / sizeof SEEDS[0];
const int PLAYED_STAGES = 2;
const int SPELLS[PLAYED_STAGES] = {5, 6};
const char *const SPELL_LABELS[PLAYED_STAGES][6] = {
    {"gap ring slow", "ring remove", "double ring", "gap ring fast", "flame-ice fusion", ""},
    {"spread contract", "slash rain 1", "slash rain 2", "slash rain 3", "shooting star slash", "storm raining"}};
const int MAX_REFRESHES = 60000;  // far beyond a game with every spell timed out

struct Tally {
  double hits = 0, bombs = 0, grazes = 0, frames = 0;
  double cost() const { return hits + bombs; }
  void add(const Tally &t, double share) {
    hits += t.hits * share, bombs += t.bombs * share, grazes += t.grazes * share, frames += t.frames * share;
  }
};

// What one game cost, per stage: its waves and each spell of its boss.
struct GameTally {
  Tally waves[PLAYED_STAGES];
  Tally spells[PLAYED_STAGES][6];
  bool finished = false;
  Tally boss(int s) const {
    Tally t;
    for (int i = 0; i < SPELLS[s]; i++) t.add(spells[s][i], 1);
    return t;
  }
};

enum Ship { DodgingShip, StillShip };

// One game from the title to the end screen; `ship` flies the play frames.
GameTally play_game(Ship ship, unsigned seed) {
  GameTally tally;
  pilot::DodgingPilot dodger;
  Tally *segment = nullptr;  // where what the last pass did is counted
  int end_refreshes = 0;
  i8 last_state = PlayerNormal, last_bomb = 0;
  i32 last_graze = 0;
  KitTestConfig cfg;
  cfg.seed = seed;
  cfg.close_after_flips = 0;
  cfg.close_after_refreshes = MAX_REFRESHES;
  cfg.draw = false;
  cfg.record_calls = false;
  cfg.input = [&](int refresh, KitInput &in) {
    if (segment) {
      segment->hits += player.state == PlayerDying && last_state != PlayerDying;
      segment->bombs += bomb.active == 1 && last_bomb == 0;
      segment->grazes += player.graze - last_graze;
      segment->frames += 1;
      segment = nullptr;
    }
    switch (game_state) {
      case Title:
        if (tally.finished) kit_test_close_window();
        in.keys[KeyZ] = 1;
        break;
      case TalkOpen:
      case Talk:
        in.keys[KeyZ] = 1;
        in.keys[KeyEnter] = refresh % 2;
        break;
      case EndScreen:  // let the shot go, press it again, and close with the press
        tally.finished = true;
        in.keys[KeyZ] = ++end_refreshes > 2;
        if (end_refreshes == 5) kit_test_close_window();
        break;
      case Play: {
        const int s = stage_index < PLAYED_STAGES ? stage_index : PLAYED_STAGES - 1;
        const int spell = boss.spell < 0 ? 0 : boss.spell < SPELLS[s] ? boss.spell : SPELLS[s] - 1;
        segment = boss.presence == BossAbsent ? &tally.waves[s] : &tally.spells[s][spell];
        player.lives = 5;
        player.bombs = 3;
        if (ship == DodgingShip) dodger.play(in);
        else in.keys[KeyZ] = 1;
        break;
      }
      default: break;
    }
    last_state = player.state;
    last_bomb = bomb.active;
    last_graze = player.graze;
  };
  EXPECT_EQ(run_fresh_program(cfg), 0);
  kit_test_end();
  return tally;
}

// The mean over the seeds.
GameTally average(Ship ship) {
  GameTally mean;
  mean.finished = true;
  for (unsigned seed : SEEDS) {
    GameTally g = play_game(ship, seed);
    EXPECT_TRUE(g.finished) << "seed " << seed;
    mean.finished = mean.finished && g.finished;
    for (int s = 0; s < PLAYED_STAGES; s++) {
      mean.waves[s].add(g.waves[s], 1.0 / SEED_COUNT);
      for (int i = 0; i < SPELLS[s]; i++) mean.spells[s][i].add(g.spells[s][i], 1.0 / SEED_COUNT);
    }
  }
  return mean;
}

void print_row(const char *who, const std::string &what, const Tally &t) {
  std::printf("| %s | %s | %.2f | %.2f | %.1f | %.0f |\n", who, what.c_str(), t.hits, t.bombs, t.grazes, t.frames);
}

void print_table(const char *who, const GameTally &g) {
  for (int s = 0; s < PLAYED_STAGES; s++) {
    const std::string stage = "stage " + std::to_string(s + 1);
    print_row(who, stage + " waves", g.waves[s]);
    print_row(who, stage + " boss", g.boss(s));
    for (int i = 0; i < SPELLS[s]; i++)
      print_row(who, stage + " spell " + std::to_string(i + 1) + " (" + SPELL_LABELS[s][i] + ")", g.spells[s][i]);
  }
}

TEST(Pilot, FirstStageTeachesTheSecondCostsMoreAndStandingStillIsHit) {
  const GameTally dodging = average(DodgingShip);
  const GameTally still = average(StillShip);
  std::printf("Mean of %d seeds; lives and bombs kept up.\n\n", SEED_COUNT);
  std::printf("| ship | part | hits | bombs | grazes | frames |\n|---|---|---|---|---|---|\n");
  print_table("dodging pilot", dodging);
  print_row("holds still", "stage 1 waves", still.waves[0]);
  print_row("holds still", "stage 2 waves", still.waves[1]);
  std::fflush(stdout);

  ASSERT_TRUE(dodging.finished && still.finished);
  EXPECT_LE(dodging.waves[0].hits, 1.0);
  EXPECT_LE(dodging.waves[1].hits, 3.0);
  EXPECT_GT(dodging.waves[1].cost(), dodging.waves[0].cost());
  EXPECT_GE(still.waves[0].hits, 3.0);
}

}  // namespace
