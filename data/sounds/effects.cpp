// The twelve sound effects: one small recipe each, rendered mono and written as WAV into se/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "sound_set.h"
#include "synth.h"

static std::vector<float> enemy_shot_blip();
static std::vector<float> spell_end_chime();
static std::vector<float> player_shot_tick();
static std::vector<float> player_death();
static std::vector<float> graze_tick();
static std::vector<float> enemy_hit_knock();
static std::vector<float> boss_explosion();
static std::vector<float> spell_start_crash();
static std::vector<float> bomb_bell();
static std::vector<float> item_bubble();
static std::vector<float> wall_spell_zing();
static std::vector<float> homing_shot_whoosh();

struct EffectRecipe {
  const char *file;                        // name under se/
  float peak;                              // loudest sample after normalising (1 = full scale)
  std::vector<float> (*render)();
};

// File names are the ones the game loads; peaks leave the often-heard sounds softer. The game's
// own volumes (20 for the shot tick, 10 for the graze) come on top.
static const EffectRecipe EFFECTS[] = {
    {"beep09.wav", 0.55f, enemy_shot_blip},      // bullets spawned: heard many times a second
    {"cursor12.wav", 0.80f, spell_end_chime},     // a spell ends, an enemy is destroyed
    {"byoro06.wav", 0.89f, player_shot_tick},     // every volley of the player
    {"cursor25.wav", 0.89f, player_death},        // the player is hit
    {"cursor06.wav", 0.89f, graze_tick},          // a bullet grazed
    {"cursor29.wav", 0.80f, enemy_hit_knock},     // damage to an enemy
    {"bom16.wav", 0.89f, boss_explosion},         // the boss's last spell beaten
    {"crash26.wav", 0.85f, spell_start_crash},    // the next spell begins
    {"bell00.wav", 0.85f, bomb_bell},             // a bomb
    {"buble04.wav", 0.80f, item_bubble},          // an item collected
    {"cursor02.wav", 0.75f, wall_spell_zing},     // wall-walker and tentacle spells fire
    {"bosu28c.wav", 0.85f, homing_shot_whoosh},   // homing shots fire
};

static const int FADE_IN_SAMPLES = 32;
static const int FADE_OUT_SAMPLES = 220;  // 5 ms

// Renders `seconds` of samples, calling fn(i, t) for each with t in seconds.
static std::vector<float> render(double seconds, const std::function<float(int, float)> &fn) {
  std::vector<float> out(seconds_to_samples(seconds));
  for (int i = 0; i < (int)out.size(); i++) out[i] = fn(i, (float)i / SAMPLE_RATE);
  return out;
}

// Exponential glide from `from` to `to` Hz with time constant `tau` seconds.
static float glide(float from, float to, float tau, float t) { return to + (from - to) * std::exp(-t / tau); }

// Attack ramp then exponential decay.
static float strike(float t, float attack, float tau) {
  return (t < attack ? t / attack : 1.0f) * std::exp(-std::max(0.0f, t - attack) / tau);
}

// ---- the recipes ----

// A soft round "pip": a sine falling a fifth, gone in a few hundredths of a second.
static std::vector<float> enemy_shot_blip() {
  Oscillator osc, overtone;
  return render(0.08, [&](int, float t) {
    float f = glide(1320.0f, 860.0f, 0.015f, t);
    return (osc.sine(f) + 0.2f * overtone.sine(2.0f * f)) * strike(t, 0.002f, 0.018f);
  });
}

// Two bell-like notes a fifth apart, as a menu confirms a choice.
static std::vector<float> spell_end_chime() {
  Oscillator carrier[2], modulator[2];
  const float notes[2] = {1318.5f, 1975.5f};
  const float starts[2] = {0.0f, 0.07f};
  return render(0.45, [&](int, float t) {
    float sum = 0.0f;
    for (int n = 0; n < 2; n++) {
      float local = t - starts[n];
      if (local < 0.0f) continue;
      float index = 1.6f * std::exp(-local / 0.05f);
      float mod = modulator[n].sine(notes[n] * 3.0f) * index;  // phase modulation: bright strike, pure tail
      float v = std::sin(2.0f * PI_F * (float)carrier[n].phase + mod);
      carrier[n].sine(notes[n]);  // advances the carrier's phase
      sum += v * strike(local, 0.002f, 0.09f) * (n == 0 ? 0.8f : 1.0f);
    }
    return sum;
  });
}

// A crisp "tk" that does not tire at twenty volleys a second: a falling square chirp over a hiss.
static std::vector<float> player_shot_tick() {
  Oscillator osc;
  Noise noise(0x5107);
  Filter hiss;
  hiss.set(4500.0f, 0.8f);
  return render(0.06, [&](int, float t) {
    float f = glide(2200.0f, 700.0f, 0.012f, t);
    float tone = osc.pulse(f, 0.5f) * 0.35f;
    float air = hiss.high(noise.next()) * 0.8f * std::exp(-t / 0.006f);
    return (tone + air) * strike(t, 0.001f, 0.014f);
  });
}

// The ship breaks up: a sharp burst, then a wavering tone that falls away for most of a second.
static std::vector<float> player_death() {
  Oscillator tone, sub, wobble;
  Noise noise(0xDEAD);
  Filter body, burst;
  burst.set(3000.0f, 0.7f);
  return render(1.0, [&](int i, float t) {
    if (i % 16 == 0) body.set(glide(7000.0f, 500.0f, 0.25f, t), 1.8f);
    float f = glide(1900.0f, 90.0f, 0.22f, t) * (1.0f + 0.04f * wobble.sine(28.0f));
    float voice = body.low(tone.saw(f) * 0.6f + sub.pulse(f * 0.5f, 0.3f) * 0.4f) * strike(t, 0.003f, 0.32f);
    float crack = burst.band(noise.next()) * 2.0f * strike(t, 0.001f, 0.05f);
    return voice + crack;
  });
}

// A short bright scratch, like a bullet brushing the hull.
static std::vector<float> graze_tick() {
  Noise noise(0x62A2E);
  Filter band;
  band.set(6500.0f, 3.0f);
  Oscillator ping;
  return render(0.06, [&](int, float t) {
    float scratch = band.band(noise.next()) * 2.5f;
    return (scratch + 0.3f * ping.sine(3100.0f)) * strike(t, 0.001f, 0.01f);
  });
}

// A dull knock of a shot striking a hull.
static std::vector<float> enemy_hit_knock() {
  Oscillator osc;
  Noise noise(0x4177);
  Filter lp;
  lp.set(1800.0f, 0.7f);
  return render(0.06, [&](int, float t) {
    float f = glide(520.0f, 180.0f, 0.01f, t);
    return (osc.sine(f) + 0.5f * lp.low(noise.next())) * strike(t, 0.001f, 0.015f);
  });
}

// A deep explosion: a falling thump, a rumbling roar that darkens, and crackling debris.
static std::vector<float> boss_explosion() {
  Oscillator thump;
  Noise noise(0xB0B16), crackle(0xC4AC);
  Filter roar, roar2, debris;
  debris.set(2500.0f, 1.0f);
  float spark = 0.0f;
  return render(1.5, [&](int i, float t) {
    if (i % 16 == 0) {
      float cut = glide(3500.0f, 160.0f, 0.3f, t);
      roar.set(cut, 0.9f);
      roar2.set(cut, 0.9f);
    }
    float boom = thump.sine(glide(95.0f, 32.0f, 0.12f, t)) * strike(t, 0.004f, 0.28f);
    float rumble = roar2.low(roar.low(noise.next())) * 1.8f * strike(t, 0.006f, 0.45f);
    if (crackle.next() > 0.9965f - 0.003f * std::exp(-t / 0.4f)) spark = 1.0f;  // sparse pops
    spark *= 0.992f;
    float pops = debris.band(spark * noise.next()) * 2.0f * std::exp(-t / 0.6f);
    return 0.9f * boom + rumble + pops;
  });
}

// A cymbal-like crash with a rising sweep under it: a new spell card takes the stage.
static std::vector<float> spell_start_crash() {
  static const float METAL[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
  Oscillator metal[6], sweep;
  Noise noise(0xC2A5);
  Filter shimmer, hiss, sweep_filter;
  shimmer.set(7000.0f, 1.2f);
  hiss.set(3500.0f, 0.7f);
  return render(1.3, [&](int i, float t) {
    if (i % 16 == 0) sweep_filter.set(glide(400.0f, 5000.0f, 0.25f, t), 2.0f);
    float ring = 0.0f;
    for (int m = 0; m < 6; m++) ring += metal[m].pulse(METAL[m] * 1.7f, 0.5f);
    float cymbal = (shimmer.high(ring * 0.25f) + hiss.high(noise.next()) * 0.9f) * strike(t, 0.002f, 0.34f);
    float rise = sweep_filter.band(sweep.saw(glide(110.0f, 440.0f, 0.3f, t))) * 0.7f * strike(t, 0.02f, 0.25f);
    return cymbal + rise;
  });
}

// A clear, ringing bell with inharmonic partials: the bomb goes off.
static std::vector<float> bomb_bell() {
  static const float PARTIALS[4] = {1.0f, 2.76f, 5.40f, 0.5f};
  static const float LEVELS[4] = {1.0f, 0.45f, 0.18f, 0.35f};
  static const float DECAYS[4] = {0.55f, 0.30f, 0.12f, 0.70f};
  Oscillator carrier[4], modulator, shimmer;
  const float base = 880.0f;
  return render(1.5, [&](int, float t) {
    float mod = modulator.sine(base * 1.41f) * 2.5f * std::exp(-t / 0.08f);
    float sum = 0.0f;
    for (int p = 0; p < 4; p++) {
      float f = base * PARTIALS[p] * (1.0f + 0.003f * mod);
      sum += carrier[p].sine(f) * LEVELS[p] * strike(t, 0.002f, DECAYS[p]);
    }
    float beat = 1.0f + 0.08f * shimmer.sine(4.5f);  // slow beating of a cast bell
    return sum * beat;
  });
}

// "Blup": a sine swept quickly upward, like a bubble reaching the surface.
static std::vector<float> item_bubble() {
  Oscillator osc;
  return render(0.09, [&](int, float t) {
    float f = 500.0f * std::exp2(t / 0.03f);  // two octaves in 60 ms
    return osc.sine(std::min(f, 2600.0f)) * strike(t, 0.003f, 0.03f);
  });
}

// A thin metallic zing rising in pitch, as walls of bullets lash out.
static std::vector<float> wall_spell_zing() {
  Oscillator a, b;
  Filter band;
  return render(0.16, [&](int i, float t) {
    float f = glide(1400.0f, 350.0f, 0.05f, 0.16f - t);  // rises toward the end
    if (i % 16 == 0) band.set(f * 2.0f, 4.0f);
    float v = band.band(a.saw(f) + b.saw(f * 1.01f));
    return v * 2.0f * strike(t, 0.004f, 0.05f);
  });
}

// A low breathy whoosh with a sinking tone: homing shots leave the boss.
static std::vector<float> homing_shot_whoosh() {
  Oscillator tone, wobble;
  Noise noise(0x80528);
  Filter air, body;
  body.set(1200.0f, 0.8f);
  return render(0.38, [&](int i, float t) {
    if (i % 16 == 0) air.set(glide(2800.0f, 500.0f, 0.12f, t), 2.5f);
    float f = glide(260.0f, 120.0f, 0.1f, t) * (1.0f + 0.03f * wobble.sine(18.0f));
    float v = body.low(tone.pulse(f, 0.35f)) * 0.7f + air.band(noise.next()) * 1.4f;
    return v * strike(t, 0.006f, 0.1f);
  });
}

bool make_effects(const std::string &dat_dir) {
  bool ok = true;
  for (const EffectRecipe &e : EFFECTS) {
    std::vector<float> samples = e.render();
    fade_edges(samples, FADE_IN_SAMPLES, FADE_OUT_SAMPLES);
    normalise_peak(samples, e.peak);
    if (!write_wav_mono(dat_dir + "/se/" + e.file, samples)) {
      std::fprintf(stderr, "make_sounds: cannot write %s/se/%s\n", dat_dir.c_str(), e.file);
      ok = false;
    }
  }
  return ok;
}
