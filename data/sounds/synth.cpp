// The synthesizer's building blocks: oscillators, envelopes, filter, reverb, echo and level helpers.
#include "synth.h"

#include <algorithm>
#include <cmath>

// Freeverb's line lengths at 44.1 kHz; the right channel adds the stereo spread.
static const int COMB_LENGTHS[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
static const int ALLPASS_LENGTHS[4] = {556, 441, 341, 225};
// Right-side lines run this much longer, e.g. 1116 becomes 1139, so the two tails drift apart.
static const int STEREO_SPREAD = 23;
static const float ALLPASS_FEEDBACK = 0.5f;

// Rounds to the nearest sample: 0.5 s gives 22050 at 44100 Hz.
int seconds_to_samples(double seconds) { return (int)std::lround(seconds * SAMPLE_RATE); }

// MIDI note 69 is 440 Hz; note 81 gives 880 Hz.
float note_frequency(float midi_note) { return 440.0f * std::exp2((midi_note - 69.0f) / 12.0f); }

// ---- oscillators ----

// The polyBLEP residual that rounds off a unit step at phase 0 over one sample on either side.
static float poly_blep(double t, double dt) {
  // Just after the jump the residual rises from -1 to 0, and just before it from 0 to 1; elsewhere
  // it is 0.
  if (t < dt) {
    t /= dt;
    return (float)(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return (float)(t * t + t + t + 1.0);
  }
  return 0.0f;
}

static void advance(double &phase, double dt) {
  phase += dt;
  // Subtracting the floor keeps phase in [0, 1) even if dt reaches 1.
  if (phase >= 1.0) phase -= std::floor(phase);
}

float Oscillator::sine(float freq) {
  float v = std::sin(2.0f * PI_F * (float)phase);
  advance(phase, freq / (double)SAMPLE_RATE);
  return v;
}

float Oscillator::saw(float freq) {
  double dt = freq / (double)SAMPLE_RATE;
  float v = (float)(2.0 * phase - 1.0) - poly_blep(phase, dt);
  advance(phase, dt);
  return v;
}

float Oscillator::pulse(float freq, float width) {
  double dt = freq / (double)SAMPLE_RATE;
  float v = phase < width ? 1.0f : -1.0f;
  v += poly_blep(phase, dt);
  // The falling edge at phase == width is shifted to 0, so the same residual rounds it.
  double falling = phase - width;
  if (falling < 0.0) falling += 1.0;
  v -= poly_blep(falling, dt);
  advance(phase, dt);
  // Width 0.25 averages -0.5, so 0.5 is added and the output spans -0.5 to 1.5.
  return v - (2.0f * width - 1.0f);  // zero mean at any width
}

float Oscillator::triangle(float freq) {
  float t = (float)phase;
  // Continuous from -1 up to 1 and back, so there is no jump to round.
  float v = t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t;
  advance(phase, freq / (double)SAMPLE_RATE);
  return v;
}

// ---- envelope ----

static float time_constant_multiplier(float seconds) {
  // A zero or negative time gives 0, so the level reaches its target on the next sample.
  if (seconds <= 0.0f) return 0.0f;
  // The distance to the target falls to 1/e after the given time; 0.1 s at 44100 Hz gives
  // exp(-1/4410) ≈ 0.99977.
  return std::exp(-1.0f / (seconds * SAMPLE_RATE));
}

Decay::Decay(float start, float seconds) : value(start), mul(time_constant_multiplier(seconds)) {}

// Linear attack: 0.01 s climbs in 441 steps of 1/441; a zero attack reaches full level at once.
Envelope::Envelope(float attack, float decay, float sustain_level, float release_time)
    : attack_step(attack > 0.0f ? 1.0f / (attack * SAMPLE_RATE) : 1.0f),
      decay_mul(time_constant_multiplier(decay)),
      sustain(sustain_level),
      release_mul(time_constant_multiplier(release_time)) {}

float Envelope::next() {
  // Stage 0 ramps up, 1 eases to sustain, 2 fades toward zero; the new level is returned.
  if (stage == 0) {
    level += attack_step;
    if (level >= 1.0f) {
      level = 1.0f;
      stage = 1;
    }
  } else if (stage == 1) {
    level = sustain + (level - sustain) * decay_mul;
  } else {
    level *= release_mul;
  }
  return level;
}

// Released mid-attack, the fade starts from the current level.
void Envelope::release() { stage = 2; }

// ---- filter ----

void Filter::set(float cutoff_hz, float resonance_q) {
  // The clamp keeps tan below its pole at half the sample rate.
  float limit = SAMPLE_RATE * 0.45f;
  float fc = std::min(std::max(cutoff_hz, 10.0f), limit);
  float g = std::tan(PI_F * fc / SAMPLE_RATE);
  k = 1.0f / resonance_q;
  a1 = 1.0f / (1.0f + g * (g + k));
  a2 = g * a1;
  a3 = g * a2;
}

void Filter::step(float input, float &v1, float &v2) {
  // v1 is the band-pass and v2 the low-pass output; ic1 and ic2 carry state between samples.
  float v3 = input - ic2;
  v1 = a1 * ic1 + a2 * v3;
  v2 = ic2 + a2 * ic1 + a3 * v3;
  ic1 = 2.0f * v1 - ic1;
  ic2 = 2.0f * v2 - ic2;
}

// Each of low, band and high steps the state, so calling two per sample would step the filter
// twice.
float Filter::low(float input) {
  float v1, v2;
  step(input, v1, v2);
  return v2;
}

float Filter::band(float input) {
  float v1, v2;
  step(input, v1, v2);
  return v1;
}

float Filter::high(float input) {
  float v1, v2;
  step(input, v1, v2);
  return input - k * v1 - v2;
}

// ---- reverb ----

Reverb::Reverb(float room, float damp) : feedback(room), damping(damp) {
  for (int side = 0; side < 2; side++) {
    for (int i = 0; i < 8; i++) combs[side][i].line.assign(COMB_LENGTHS[i] + side * STEREO_SPREAD, 0.0f);
    for (int i = 0; i < 4; i++) allpasses[side][i].line.assign(ALLPASS_LENGTHS[i] + side * STEREO_SPREAD, 0.0f);
  }
}

void Reverb::process(float in_left, float in_right, float &out_left, float &out_right) {
  float input = (in_left + in_right) * 0.5f;
  float out[2];
  for (int side = 0; side < 2; side++) {
    float sum = 0.0f;
    for (Comb &c : combs[side]) {
      float y = c.line[c.pos];
      // Damping 0 passes the fed-back sample as is and values nearer 1 darken it; room below 1
      // lets the tail decay.
      c.store = y * (1.0f - damping) + c.store * damping;
      c.line[c.pos] = input + c.store * feedback;
      if (++c.pos == c.line.size()) c.pos = 0;
      sum += y;
    }
    for (Allpass &a : allpasses[side]) {
      float buffered = a.line[a.pos];
      a.line[a.pos] = sum + buffered * ALLPASS_FEEDBACK;
      if (++a.pos == a.line.size()) a.pos = 0;
      sum = buffered - sum;
    }
    out[side] = sum;
  }
  out_left = out[0];
  out_right = out[1];
}

// ---- echo ----

PingPongDelay::PingPongDelay(int delay_samples, float fb, float tone_hz)
    : left(delay_samples, 0.0f), right(delay_samples, 0.0f), feedback(fb) {
  tone_left.set(tone_hz, 0.7f);
  tone_right.set(tone_hz, 0.7f);
}

void PingPongDelay::process(float in_left, float in_right, float &out_left, float &out_right) {
  float echo_left = left[pos];
  float echo_right = right[pos];
  // The left line feeds the right and the right the left, so repeats bounce across.
  left[pos] = (in_left + in_right) * 0.5f + tone_right.low(echo_right) * feedback;
  right[pos] = tone_left.low(echo_left) * feedback;
  if (++pos == left.size()) pos = 0;
  out_left = echo_left;
  out_right = echo_right;
}

// ---- levels ----

void fade_edges(std::vector<float> &samples, int fade_in, int fade_out) {
  int n = (int)samples.size();
  fade_in = std::min(fade_in, n);
  fade_out = std::min(fade_out, n);
  // A 4-sample fade gives gains 0, 0.146, 0.5, 0.854; zero-length fades skip their loop.
  for (int i = 0; i < fade_in; i++) samples[i] *= 0.5f - 0.5f * std::cos(PI_F * i / fade_in);
  for (int i = 0; i < fade_out; i++) samples[n - 1 - i] *= 0.5f - 0.5f * std::cos(PI_F * i / fade_out);
}

float peak_of(const std::vector<float> &samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

void normalise_peak(std::vector<float> &samples, float peak) {
  float current = peak_of(samples);
  // Silent or empty buffers are skipped; otherwise the gain may cut or boost, e.g. 0.9 / 0.5 =
  // 1.8.
  if (current <= 0.0f) return;
  float gain = peak / current;
  for (float &s : samples) s *= gain;
}
