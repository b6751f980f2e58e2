// The small synthesizer behind every effect and track: noise, band-limited oscillators, envelopes,
// a state-variable filter, and the echo and reverb that the music's send buses run through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int SAMPLE_RATE = 44100;
constexpr float PI_F = 3.14159265358979f;

// Seconds to samples, rounded.
int seconds_to_samples(double seconds);
// Frequency in Hz of a MIDI note number (69 = A 440 Hz).
float note_frequency(float midi_note);

// Seeded white noise in [-1, 1): the same seed always gives the same stream.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float)(int32_t)state * (1.0f / 2147483648.0f);
  }
};

// One oscillator with a running phase in [0, 1). Saw and pulse are band-limited with polyBLEP
// corrections, so high notes do not alias into a hiss.
struct Oscillator {
  double phase = 0.0;

  float sine(float freq);
  float saw(float freq);
  float pulse(float freq, float width);  // width: the high part of the cycle; no DC at any width
  float triangle(float freq);
};

// Attack-decay-sustain-release envelope stepped once per sample. The attack is linear, the decay and
// the release exponential (time constants in seconds); `release()` starts the release from wherever
// the envelope stands, so it never jumps.
struct Envelope {
  Envelope(float attack, float decay, float sustain, float release);
  float next();
  void release();

  float level = 0.0f;
  float attack_step;
  float decay_mul;
  float sustain;
  float release_mul;
  int stage = 0;  // 0 attack, 1 decay/sustain, 2 release
};

// An exponential fall from `start` toward 0 with a time constant in seconds, one step a sample;
// the same curve as start * exp(-t / seconds) without an exp() per sample.
struct Decay {
  Decay(float start, float seconds);
  float next() {
    float v = value;
    value *= mul;
    return v;
  }
  float value, mul;
};

// Topology-preserving state-variable filter: low, band and high pass from one state. Set the cutoff
// as often as it changes (it costs one tan()).
struct Filter {
  void set(float cutoff_hz, float resonance_q);
  float low(float input);
  float band(float input);
  float high(float input);

  float ic1 = 0.0f, ic2 = 0.0f;
  float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f, k = 1.0f;

 private:
  void step(float input, float &v1, float &v2);
};

// Stereo plate-like reverb: eight damped combs and four all-passes a channel, the right channel's
// lines slightly longer for width.
struct Reverb {
  Reverb(float room, float damping);
  void process(float in_left, float in_right, float &out_left, float &out_right);

  struct Comb {
    std::vector<float> line;
    size_t pos = 0;
    float store = 0.0f;
  };
  struct Allpass {
    std::vector<float> line;
    size_t pos = 0;
  };
  Comb combs[2][8];
  Allpass allpasses[2][4];
  float feedback, damping;
};

// Ping-pong echo: the left input repeats on the right, then the left, each time darker and softer.
struct PingPongDelay {
  PingPongDelay(int delay_samples, float feedback, float tone_hz);
  void process(float in_left, float in_right, float &out_left, float &out_right);

  std::vector<float> left, right;
  size_t pos = 0;
  float feedback;
  Filter tone_left, tone_right;
};

// Clickless edges: a raised-cosine fade-in over the first and fade-out over the last samples.
void fade_edges(std::vector<float> &samples, int fade_in, int fade_out);
// Scales the samples so the largest magnitude is `peak` (nothing happens to silence).
void normalise_peak(std::vector<float> &samples, float peak);
// Largest magnitude of the samples.
float peak_of(const std::vector<float> &samples);
