// The stage music: each stage's opening track, then its boss track from the boss's entry, with titles.
#include <cstdio>
#include <cstring>

#include "assets/assets.h"
#include "core/records.h"
#include "kit.h"

// ---- tables ----

// Title of each stage's opening track (0) and boss track (1), shown on the panel while it plays.
static const char *const track_titles[STAGE_COUNT][2] = {
    {"＃水の國は未だ見ず", "＃形失せし水の國"},
    {"＃外港区―ポートフォーレン", "＃剣撃昇華～Sword_Sworn"},
    {"＃強力次元波", "＃Dimension_Accelerater"},
    {"＃Ridden_Birds", "＃水神の師匠-Atomic Mistress-"},
    {"＃水神の次元は誰が在る故に揺れる？", "＃Two:Metamorphoses..."},
    {"＃Dulahn_The_Khumanoides_Ruler！", "＃THE_LATE_WATERFUL"},
};

const char *const TRACK_PATH_FORMAT = "../dat/music/%d_%d.mp3";
const int TRACK_PATH_SIZE = 64;
const int OPENING_TRACK = 0, BOSS_TRACK = 1;
const int LOAD_VOLUME = 20;   // a track is loaded quietly ...
const int PLAY_VOLUME = 140;  // ... and raised as it starts
const int LOAD_BUFFERS = 3;
const int OPENING_START_FRAME = 1;
const int LATE_BOSS_STAGE = 5, LATE_BOSS_TRACK_DELAY = 40;  // the last stage's boss track waits for its entry scene

// ---- loading ----

// Loads track n of the current stage at the quiet volume; a failed load leaves the handle at -1
// and the stage plays in silence.
void load_stage_track(int n) {
  char path[TRACK_PATH_SIZE];
  snprintf(path, sizeof path, TRACK_PATH_FORMAT, stage_index, n);
  stage_music.handle = LoadSoundClip(path, LOAD_BUFFERS, -1);
  SetSoundLevel(LOAD_VOLUME, stage_music.handle);
}

// Stops the playing track and loads track n of the current stage in its place, with its loop point.
static void switch_to_track(int n) {
  HaltSound(stage_music.handle);
  ReleaseSound(stage_music.handle, 0);
  load_stage_track(n);
  SetSoundLoopStart(stage_music.loop_start[n], stage_music.handle);
}

static void start_track(int n) {
  SetSoundLevel(PLAY_VOLUME, stage_music.handle);
  StartSound(stage_music.handle, PlayLooped, 1);
  snprintf(stage_music.title, sizeof stage_music.title, "%s", track_titles[stage_index][n]);
}

static bool stage_has_tracks() { return stage_index >= 0 && stage_index < STAGE_COUNT; }

// ---- the state machine, once at the end of every Play pass ----

// The states are tested in order, so one call can load a track and start it.
void update_music() {
  if (stage_music.state == MusicLoadOpening) {
    switch_to_track(OPENING_TRACK);
    stage_music.state = MusicOpeningReady;
  }
  if (stage_music.state == MusicOpeningReady && stage_has_tracks() && stage_frame == OPENING_START_FRAME) {
    start_track(OPENING_TRACK);
    stage_music.state = MusicOpeningPlaying;
  }
  if (stage_music.state == MusicOpeningPlaying && stage_frame == boss.appear_frame) {
    switch_to_track(BOSS_TRACK);
    stage_music.state = MusicBossReady;
  }
  if (stage_music.state == MusicBossReady && stage_has_tracks()) {
    const int start_frame = boss.appear_frame + (stage_index == LATE_BOSS_STAGE ? LATE_BOSS_TRACK_DELAY : 0);
    if (stage_frame == start_frame) {
      start_track(BOSS_TRACK);
      stage_music.state = MusicBossPlaying;
    }
  }
}
