// The music sequencer and mixer: turns a song's sections into notes, renders every note with its
// instrument, mixes them into a loop whose tails wrap around onto its start, and writes the MP3.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "music.h"
#include "sound_set.h"
#include "synth.h"

enum Instrument {
  INST_LEAD_SQUARE, INST_LEAD_SAW, INST_BELL, INST_PLUCK, INST_PAD, INST_BASS,
  INST_KICK, INST_SNARE, INST_HAT, INST_OPEN_HAT, INST_CRASH, INST_TOM, INSTRUMENT_COUNT
};

// How each instrument sits in the mix: level, place, what it sends to the reverb and the echo, and
// how far the kick pushes it down (the pumping that keeps the kick clear).
struct MixSetting {
  float gain, pan, reverb, echo, duck;
};
static const MixSetting MIX[INSTRUMENT_COUNT] = {
    {0.23f, 0.00f, 0.22f, 0.22f, 0.00f},   // lead square
    {0.38f, 0.00f, 0.18f, 0.22f, 0.00f},   // lead saw
    {0.30f, 0.30f, 0.35f, 0.30f, 0.00f},   // bell
    {0.16f, 0.00f, 0.22f, 0.12f, 0.45f},   // pluck (panned left and right by turns)
    {0.085f, 0.00f, 0.45f, 0.00f, 0.50f},  // pad (rendered twice, hard left and right)
    {0.42f, 0.00f, 0.00f, 0.00f, 0.25f},   // bass
    {0.55f, 0.00f, 0.03f, 0.00f, 0.00f},   // kick
    {0.50f, 0.05f, 0.18f, 0.00f, 0.00f},   // snare
    {0.32f, 0.35f, 0.04f, 0.00f, 0.00f},   // closed hat
    {0.24f, 0.35f, 0.10f, 0.00f, 0.00f},   // open hat
    {0.28f, -0.25f, 0.15f, 0.00f, 0.00f},  // crash
    {0.36f, 0.00f, 0.15f, 0.00f, 0.00f},   // tom
};

// Drum grooves, one sixteenth a character: X accent, x hit, o ghost, . nothing.
struct Groove {
  const char *kick, *snare, *hat, *open_hat;
};
static const Groove GROOVES[] = {
    {"................", "................", "................", "................"},  // none
    {"x...............", "................", "..x...x...x...x.", "................"},  // intro
    {"x...............", "................", "....o.......o...", "..............x."},  // break
    {"x.........x.....", "........X.......", "x.x.x.x.x.x.x.x.", "................"},  // half time
    {"X...x...X...x...", "....X.......X...", "o.x.o.x.o.x.o.x.", "..............x."},  // drive
    {"X.....x.x.x.....", "....X.......X...", "x.x.x.x.x.x.x.x.", "......x........."},  // rock
    {"X..x..x...x..x..", "....X.......X..o", "xoxoxoxoxoxoxoxo", "................"},  // boss
    {"X.xx..x.x.xx..x.", "....X.......X...", "x.oxx.oxx.oxx.ox", "................"},  // gallop
};
static const char FILL_SNARE[] = "........x.x.xxxx";
static const char FILL_TOMS[] = "....x.x.........";

// Bass lines: r root, o root an octave up, f fifth, - holds, . rests.
static const char *const BASS_LINES[] = {
    "................",  // none
    "r---------------",  // long
    "r-r-r-r-r-r-r-r-",  // root eighths
    "r-o-r-o-r-o-r-o-",  // octaves
    "r--r--r-o--o--r-",  // syncopated
    "r-rrr-rrr-rrr-rr",  // gallop
    "rrrrrrrrrrrrrrrr",  // sixteenths
};

// Arpeggio figures over six chord tones (three, then the same an octave up); . rests.
static const char *const ARP_FIGURES[] = {
    "................",  // none
    "0124012401240124",  // up
    "0123454321234543",  // wave
    "0.240.350.240.53",  // broken
};

static const int BASS_OCTAVE_LOW = 36;    // bass roots in C2..B2
static const int PAD_LOWEST = 55;         // pad voicing from G3 up
static const int ARP_LOWEST = 62;         // arpeggio from D4 up
static const double WARMUP_SECONDS = 6.0; // reverb and echo run this much of the loop's end first
static const float MASTER_PEAK = 0.84f;   // -1.5 dBFS: the encoder overshoots a little
static const float SOFT_KNEE = 0.62f;     // above this the master is rounded off, never clipped

// ---- score reading ----

struct Note {
  Instrument instrument;
  int start;   // sample within the loop
  int gate;    // samples held
  float midi;  // pitch (drums: ignored)
  float velocity;
  float pan;
};

struct Chord {
  int root;  // pitch class 0 = C
  int tones[4];
  int count;
};

static int pitch_class_of(const char *&p) {
  static const int LETTER[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (*p < 'A' || *p > 'G') return -1;
  int pc = LETTER[*p - 'A'];
  p++;
  if (*p == '#') pc++, p++;
  else if (*p == 'b') pc--, p++;
  return (pc + 12) % 12;
}

static void fail(const char *what, const std::string &token) {
  std::fprintf(stderr, "make_sounds: bad %s '%s'\n", what, token.c_str());
  std::exit(1);
}

static std::vector<std::string> tokens_of(const char *text) {
  std::vector<std::string> out;
  std::string cur;
  for (const char *p = text;; p++) {
    if (*p == 0 || *p == ' ' || *p == '|' || *p == '\n') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      if (*p == 0) break;
    } else {
      cur += *p;
    }
  }
  return out;
}

static Chord parse_chord(const std::string &token) {
  const char *p = token.c_str();
  Chord c{};
  c.root = pitch_class_of(p);
  if (c.root < 0) fail("chord", token);
  struct Quality {
    const char *name;
    int tones[4];
    int count;
  };
  static const Quality QUALITIES[] = {
      {"m7", {0, 3, 7, 10}, 4}, {"maj7", {0, 4, 7, 11}, 4}, {"dim", {0, 3, 6}, 3}, {"sus4", {0, 5, 7}, 3},
      {"m", {0, 3, 7}, 3},      {"7", {0, 4, 7, 10}, 4},    {"", {0, 4, 7}, 3},
  };
  for (const Quality &q : QUALITIES) {
    if (std::strcmp(p, q.name) == 0) {
      c.count = q.count;
      for (int i = 0; i < q.count; i++) c.tones[i] = (c.root + q.tones[i]) % 12;
      return c;
    }
  }
  fail("chord", token);
  return c;
}

static int midi_of(const std::string &token) {
  static const std::string NATURALS = "C D EF G A B";  // semitones above C by letter
  size_t letter = token.empty() ? std::string::npos : NATURALS.find(token[0]);
  if (letter == std::string::npos || token[0] == ' ') fail("note", token);
  size_t at = 1;
  int accidental = 0;
  if (at < token.size() && (token[at] == '#' || token[at] == 'b')) accidental = token[at++] == '#' ? 1 : -1;
  if (at + 1 != token.size() || token[at] < '0' || token[at] > '8') fail("note", token);
  return 12 * (token[at] - '0' + 1) + (int)letter + accidental;  // C4 = 60
}

// The lowest pitch of pitch class pc at or above `lowest`.
static int at_or_above(int pc, int lowest) { return lowest + ((pc - lowest) % 12 + 12) % 12; }

// ---- the sequencer: sections to notes ----

struct Sequencer {
  const Song &song;
  int step;  // samples a sixteenth
  std::vector<Note> notes;
  std::vector<int> kicks;  // starts of every kick, for the pumping
  int pluck_side = 0;

  void add(Instrument inst, int start, int gate, float midi, float velocity, float pan_offset = 0.0f) {
    notes.push_back({inst, start, gate, midi, velocity, MIX[inst].pan + pan_offset});
    if (inst == INST_KICK) kicks.push_back(start);
  }

  static float level_of(char c) { return c == 'X' ? 1.0f : c == 'x' ? 0.78f : c == 'o' ? 0.45f : 0.0f; }

  void drums(const Section &s, int bar, int bar_start) {
    const Groove &g = GROOVES[s.drums];
    bool fill_bar = s.fill && bar == s.bars - 1;
    for (int i = 0; i < 16; i++) {
      int at = bar_start + i * step;
      if (float v = level_of(g.kick[i])) add(INST_KICK, at, step, 0, v);
      char snare = fill_bar && i >= 8 ? FILL_SNARE[i] : g.snare[i];
      float crescendo = fill_bar && i >= 8 ? 0.55f + 0.45f * (i - 8) / 7.0f : 1.0f;
      if (float v = level_of(snare)) add(INST_SNARE, at, step, 0, v * crescendo);
      if (fill_bar && FILL_TOMS[i] == 'x') add(INST_TOM, at, step, i < 6 ? 50.0f : 45.0f, 0.8f, i < 6 ? -0.3f : 0.3f);
      if (float v = level_of(g.open_hat[i])) add(INST_OPEN_HAT, at, 2 * step, 0, v);
      else if (float h = level_of(g.hat[i])) add(INST_HAT, at, step, 0, h);
    }
    if (s.crash && bar == 0) add(INST_CRASH, bar_start, 8 * step, 0, 1.0f);
  }

  void bass(const Section &s, const Chord &c, int bar_start) {
    const char *line = BASS_LINES[s.bass];
    int root = at_or_above(c.root, BASS_OCTAVE_LOW);
    int fifth = root + 7;
    for (int i = 0; i < 16; i++) {
      char k = line[i];
      if (k == '-' || k == '.') continue;
      int len = 1;
      while (i + len < 16 && line[i + len] == '-') len++;
      int pitch = k == 'o' ? root + 12 : k == 'f' ? fifth : root;
      float accent = i % 4 == 0 ? 1.0f : 0.82f;
      add(INST_BASS, bar_start + i * step, (int)(len * step * 0.85), (float)pitch, accent);
    }
  }

  void arp(const Section &s, const Chord &c, int bar_start) {
    int tones[6];
    for (int i = 0; i < 3; i++) tones[i] = at_or_above(c.tones[i], ARP_LOWEST);
    std::sort(tones, tones + 3);
    for (int i = 0; i < 3; i++) tones[i + 3] = tones[i] + 12;
    const char *figure = ARP_FIGURES[s.arp];
    for (int i = 0; i < 16; i++) {
      if (figure[i] == '.') continue;
      float side = (pluck_side++ & 1) ? 0.6f : -0.6f;
      add(INST_PLUCK, bar_start + i * step, step, (float)tones[figure[i] - '0'], i % 4 == 0 ? 1.0f : 0.75f, side);
    }
  }

  void pad(const Chord &c, int start, int gate) {
    for (int i = 0; i < c.count; i++) add(INST_PAD, start, gate, (float)at_or_above(c.tones[i], PAD_LOWEST), 1.0f);
  }

  void melody(const Section &s, int section_start) {
    static const Instrument VOICE[] = {INST_LEAD_SQUARE, INST_LEAD_SQUARE, INST_LEAD_SAW, INST_BELL};
    std::vector<std::string> t = tokens_of(s.melody);
    if ((int)t.size() != s.bars * 8) {
      std::fprintf(stderr, "make_sounds: %s: a melody of %d eighths in %d bars\n", song.file, (int)t.size(), s.bars);
      std::exit(1);
    }
    const int eighth = 2 * step;
    for (size_t i = 0; i < t.size(); i++) {
      if (t[i] == "-" || t[i] == ".") continue;
      size_t len = 1;
      while (i + len < t.size() && t[i + len] == "-") len++;
      int pitch = midi_of(t[i]);
      int at = section_start + (int)i * eighth;
      int gate = (int)(len * eighth - step * 0.35);
      float accent = i % 2 == 0 ? 1.0f : 0.85f;
      add(VOICE[s.lead], at, gate, (float)pitch, accent);
      if (s.layer != NO_LEAD) add(VOICE[s.layer], at, gate, (float)(pitch - 12), accent * 0.8f);
    }
  }

  // Every section, bar by bar; returns the loop's length in samples.
  int run() {
    int at = 0;
    for (int si = 0; si < song.section_count; si++) {
      const Section &s = song.sections[si];
      std::vector<std::string> chord_tokens = tokens_of(s.chords);
      if ((int)chord_tokens.size() != s.bars) fail("chord count in", s.chords);
      const int bar = 16 * step;
      if (s.lead != NO_LEAD) melody(s, at);
      for (int b = 0; b < s.bars; b++) {
        Chord c = parse_chord(chord_tokens[b]);
        int bar_start = at + b * bar;
        drums(s, b, bar_start);
        if (s.bass != BASS_NONE) bass(s, c, bar_start);
        if (s.arp != ARP_NONE) arp(s, c, bar_start);
        // A pad chord lasts while the same chord goes on.
        if (s.pad && (b == 0 || chord_tokens[b] != chord_tokens[b - 1])) {
          int bars_held = 1;
          while (b + bars_held < s.bars && chord_tokens[b + bars_held] == chord_tokens[b]) bars_held++;
          pad(c, bar_start, bars_held * bar);
        }
      }
      at += s.bars * bar;
    }
    return at;
  }
};

// ---- instruments: one note to mono samples ----

// Vibrato that fades in after the note has sounded for a moment.
static float vibrato(Oscillator &lfo, int i, float depth_semitones) {
  float t = (float)i / SAMPLE_RATE;
  float fade = std::min(1.0f, std::max(0.0f, (t - 0.18f) / 0.25f));
  float octaves = lfo.sine(5.6f) * depth_semitones * fade / 12.0f;
  return 1.0f + octaves * (0.6931f + octaves * 0.2402f);  // 2^octaves for these small depths
}

// Renders samples into `out` until the gate closes and then until the envelope has died away.
// (`out` is one buffer reused for every note, so its memory is taken once.)
template <typename Voice>
static void render_voice(std::vector<float> &out, Envelope env, int gate, int max_length, Voice voice) {
  out.clear();
  for (int i = 0; i < max_length; i++) {
    if (i == gate) env.release();
    float a = env.next();
    if (i > gate && a < 0.0005f) break;
    out.push_back(voice(i) * a);
  }
  fade_edges(out, 0, 64);
}

static void render_note(std::vector<float> &out, const Note &n, float brightness, uint32_t seed) {
  const float f = note_frequency(n.midi);
  const int limit = n.gate + seconds_to_samples(4.0);
  Noise noise(seed);
  switch (n.instrument) {
    case INST_LEAD_SQUARE: {
      Oscillator a, b, lfo;
      Filter lp;
      render_voice(out, Envelope(0.005f, 0.35f, 0.7f, 0.09f), n.gate, limit, [&](int i) {
        if (i % 16 == 0) lp.set(brightness * (3800.0f + 5000.0f * std::exp(-i / (0.15f * SAMPLE_RATE))), 1.1f);
        float fv = f * vibrato(lfo, i, 0.22f);
        return lp.low(0.6f * a.pulse(fv, 0.5f) + 0.5f * b.pulse(fv * 1.004f, 0.27f));
      });
      return;
    }
    case INST_LEAD_SAW: {
      Oscillator a, b, c, sub, lfo;
      Filter lp;
      render_voice(out, Envelope(0.004f, 0.4f, 0.75f, 0.1f), n.gate, limit, [&](int i) {
        if (i % 16 == 0) lp.set(brightness * (4000.0f + 5000.0f * std::exp(-i / (0.12f * SAMPLE_RATE))), 1.2f);
        float fv = f * vibrato(lfo, i, 0.25f);
        float s = a.saw(fv) + 0.7f * b.saw(fv * 1.006f) + 0.7f * c.saw(fv * 0.994f) + 0.4f * sub.pulse(fv * 0.5f, 0.5f);
        return lp.low(s * 0.45f);
      });
      return;
    }
    case INST_BELL: {
      Oscillator carrier, modulator, tine;
      Decay index(1.8f, 0.06f), shine(0.25f, 0.03f);
      render_voice(out, Envelope(0.002f, 0.5f, 0.0f, 0.25f), n.gate, limit, [&](int) {
        float mod = modulator.sine(f) * (0.4f + index.next());
        float v = std::sin(2.0f * PI_F * (float)carrier.phase + mod);
        carrier.sine(f);
        return (v + tine.sine(f * 4.0f) * shine.next()) * 0.8f;
      });
      return;
    }
    case INST_PLUCK: {
      Oscillator a, b;
      Filter lp;
      render_voice(out, Envelope(0.002f, 0.16f, 0.0f, 0.06f), n.gate * 2, limit, [&](int i) {
        if (i % 16 == 0) lp.set(1200.0f + 6000.0f * std::exp(-i / (0.06f * SAMPLE_RATE)), 1.6f);
        return lp.low(a.saw(f) * 0.6f + b.pulse(f * 1.003f, 0.3f) * 0.4f);
      });
      return;
    }
    case INST_PAD: {
      Oscillator a, b, c;
      a.phase = (seed % 1000) / 1000.0;
      b.phase = (seed / 1000 % 1000) / 1000.0;
      c.phase = (seed / 1000000 % 1000) / 1000.0;
      Filter lp;
      lp.set(3200.0f, 0.7f);
      float d = 1.0f + 0.004f * ((seed & 1) ? 1.0f : -1.0f);
      render_voice(out, Envelope(0.3f, 0.8f, 0.8f, 0.45f), n.gate, limit, [&](int) {
        return lp.low((a.saw(f * d) + b.saw(f * 1.007f) + c.saw(f * 0.993f)) * 0.4f);
      });
      return;
    }
    case INST_BASS: {
      Oscillator a, b, sub;
      Filter lp;
      render_voice(out, Envelope(0.003f, 0.18f, 0.6f, 0.04f), n.gate, limit, [&](int i) {
        if (i % 16 == 0) lp.set(500.0f + 2600.0f * n.velocity * std::exp(-i / (0.07f * SAMPLE_RATE)), 1.4f);
        return lp.low(a.saw(f) * 0.7f + b.pulse(f * 1.004f, 0.5f) * 0.4f) + sub.sine(f) * 0.35f;
      });
      return;
    }
    case INST_KICK: {
      Oscillator body;
      Decay sweep(130.0f, 0.03f), click(0.5f, 0.002f);
      render_voice(out, Envelope(0.001f, 0.13f, 0.0f, 0.13f), n.gate * 4, limit, [&](int) {
        return std::tanh(1.6f * body.sine(50.0f + sweep.next())) + noise.next() * click.next();
      });
      return;
    }
    case INST_SNARE: {
      Oscillator tone;
      Filter hp, bp;
      hp.set(1500.0f, 0.7f);
      bp.set(4500.0f, 0.8f);
      Decay drop(60.0f, 0.01f), ring(1.0f, 0.05f);
      render_voice(out, Envelope(0.001f, 0.09f, 0.0f, 0.09f), n.gate * 4, limit, [&](int) {
        float body = tone.sine(185.0f + drop.next()) * ring.next();
        float w = noise.next();
        return 0.7f * body + 0.8f * hp.high(w) + 0.3f * bp.band(w);
      });
      return;
    }
    case INST_HAT:
    case INST_OPEN_HAT: {
      Filter hp, bp;
      hp.set(7500.0f, 0.7f);
      bp.set(10000.0f, 1.2f);
      float tau = n.instrument == INST_HAT ? 0.025f : 0.16f;
      render_voice(out, Envelope(0.0005f, tau, 0.0f, tau), n.gate * 4, limit, [&](int) {
        float w = noise.next();
        return hp.high(w) + 0.5f * bp.band(w);
      });
      return;
    }
    case INST_CRASH: {
      static const float METAL[6] = {349.0f, 517.5f, 628.3f, 888.6f, 918.0f, 1360.0f};
      Oscillator m[6];
      Filter hp, sh;
      hp.set(5000.0f, 0.7f);
      sh.set(8000.0f, 1.0f);
      render_voice(out, Envelope(0.001f, 0.75f, 0.0f, 0.75f), n.gate, limit, [&](int) {
        float ring = 0.0f;
        for (Oscillator &o : m) ring += o.pulse(METAL[&o - m], 0.5f);
        return hp.high(noise.next()) + 0.15f * sh.high(ring);
      });
      return;
    }
    case INST_TOM: {
      Oscillator body;
      Decay bend(0.6f, 0.02f), stick(0.15f, 0.01f);
      render_voice(out, Envelope(0.001f, 0.16f, 0.0f, 0.16f), n.gate * 4, limit, [&](int) {
        return body.sine(f * (1.0f + bend.next())) + noise.next() * stick.next();
      });
      return;
    }
    default:
      out.clear();
  }
}

// ---- mixing ----

struct StereoLoop {
  std::vector<float> left, right;
  explicit StereoLoop(int length) : left(length, 0.0f), right(length, 0.0f) {}
  int length() const { return (int)left.size(); }
};

// How far the kicks push the ducked parts down at each sample of the loop (0 none, 1 full).
static std::vector<float> kick_pump(const std::vector<int> &kicks, int length) {
  std::vector<float> pump(length, 0.0f);
  const int reach = seconds_to_samples(0.3);
  for (int k : kicks) {
    for (int i = 0; i < reach; i++) {
      float attack = std::min(1.0f, i / 200.0f);
      float v = attack * std::exp(-(float)i / (0.08f * SAMPLE_RATE));
      float &p = pump[(k + i) % length];
      p = std::max(p, v);
    }
  }
  return pump;
}

// Runs an effect over the loop as if it had been playing forever: first over the loop's end (its
// output dropped), then over the whole loop, so the effect's tail at the end reaches the start.
template <typename Effect>
static void process_looped(Effect &effect, const StereoLoop &in, StereoLoop &out, float level) {
  const int n = in.length();
  const int warm = std::min(n, seconds_to_samples(WARMUP_SECONDS));
  float l, r;
  for (int i = n - warm; i < n; i++) effect.process(in.left[i], in.right[i], l, r);
  for (int i = 0; i < n; i++) {
    effect.process(in.left[i], in.right[i], l, r);
    out.left[i] += l * level;
    out.right[i] += r * level;
  }
}

static float soft_limit(float x) {
  float a = std::fabs(x);
  if (a <= SOFT_KNEE) return x;
  float over = (a - SOFT_KNEE) / (1.0f - SOFT_KNEE);
  float y = SOFT_KNEE + (1.0f - SOFT_KNEE) * std::tanh(over);
  return x < 0 ? -y : y;
}

static void render_song(const Song &song, std::vector<float> &left, std::vector<float> &right) {
  const int sixteenth = 60 * SAMPLE_RATE / (4 * song.bpm);
  if (sixteenth * 4 * song.bpm != 60 * SAMPLE_RATE) {
    std::fprintf(stderr, "make_sounds: %s: %d bpm gives no whole sixteenth\n", song.file, song.bpm);
    std::exit(1);
  }
  Sequencer seq{song, sixteenth, {}, {}};
  const int length = seq.run();
  std::vector<float> pump = kick_pump(seq.kicks, length);

  StereoLoop dry(length), reverb_send(length), echo_send(length);
  uint32_t seed = song.seed;
  std::vector<float> v;
  for (const Note &n : seq.notes) {
    const MixSetting &mix = MIX[n.instrument];
    // A pad note sounds twice, spread hard left and right with different detuning.
    int copies = n.instrument == INST_PAD ? 2 : 1;
    for (int copy = 0; copy < copies; copy++) {
      seed = seed * 1664525u + 1013904223u;
      render_note(v, n, song.lead_brightness, seed | (uint32_t)copy);
      float pan = copies == 2 ? (copy ? 1.0f : -1.0f) : std::max(-1.0f, std::min(1.0f, n.pan));
      float angle = (pan + 1.0f) * PI_F / 4.0f;
      float g = mix.gain * n.velocity / (copies == 2 ? 1.4f : 1.0f);
      float gl = std::cos(angle) * g, gr = std::sin(angle) * g;
      for (size_t i = 0; i < v.size(); i++) {
        int at = (int)((n.start + i) % length);
        float s = v[i] * (1.0f - mix.duck * pump[at]);
        dry.left[at] += s * gl;
        dry.right[at] += s * gr;
        reverb_send.left[at] += s * gl * mix.reverb;
        reverb_send.right[at] += s * gr * mix.reverb;
        echo_send.left[at] += s * gl * mix.echo;
        echo_send.right[at] += s * gr * mix.echo;
      }
    }
  }

  // The echo repeats a dotted eighth later and is itself sent a little into the reverb.
  StereoLoop echoes(length);
  PingPongDelay echo(3 * sixteenth, 0.38f, 3200.0f);
  process_looped(echo, echo_send, echoes, 1.0f);
  for (int i = 0; i < length; i++) {
    reverb_send.left[i] += echoes.left[i] * 0.3f;
    reverb_send.right[i] += echoes.right[i] * 0.3f;
    dry.left[i] += echoes.left[i];
    dry.right[i] += echoes.right[i];
  }
  Reverb reverb(0.86f, 0.3f);
  process_looped(reverb, reverb_send, dry, song.reverb_level);

  // Master: bring the loudest part near the top, round off the few peaks above the knee, and set
  // the final peak; every step looks at one sample only, so the loop stays seamless.
  float peak = std::max(peak_of(dry.left), peak_of(dry.right));
  float gain = peak > 0.0f ? 1.15f / peak : 1.0f;
  for (int i = 0; i < length; i++) {
    dry.left[i] = soft_limit(dry.left[i] * gain);
    dry.right[i] = soft_limit(dry.right[i] * gain);
  }
  float after = std::max(peak_of(dry.left), peak_of(dry.right));
  float final_gain = after > 0.0f ? MASTER_PEAK / after : 1.0f;
  for (int i = 0; i < length; i++) {
    dry.left[i] *= final_gain;
    dry.right[i] *= final_gain;
  }
  left.swap(dry.left);
  right.swap(dry.right);
}

int song_count() { return SONG_COUNT; }

const char *song_file_name(int song) { return SONGS[song].file; }

bool make_song(const std::string &dat_dir, int song) {
  std::vector<float> left, right;
  render_song(SONGS[song], left, right);
  std::string path = dat_dir + "/music/" + SONGS[song].file;
  if (!write_mp3_stereo(path, left, right)) {
    std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}
