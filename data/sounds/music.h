// A song as the sequencer reads it: tempo, and sections of bars with chords, a melody and the parts
// that play under it.
#pragma once

#include <cstdint>

enum LeadVoice { NO_LEAD, LEAD_SQUARE, LEAD_SAW, LEAD_BELL };
enum DrumGroove { DRUMS_NONE, DRUMS_INTRO, DRUMS_BREAK, DRUMS_HALF, DRUMS_DRIVE, DRUMS_ROCK, DRUMS_BOSS, DRUMS_GALLOP };
enum BassLine { BASS_NONE, BASS_LONG, BASS_ROOT8, BASS_OCTAVE, BASS_SYNC, BASS_GALLOP, BASS_PULSE16 };
enum ArpFigure { ARP_NONE, ARP_UP, ARP_WAVE, ARP_BROKEN };

struct Section {
  int bars;
  const char *chords;  // one chord a bar: "Dm Bb F C" (m, dim, 7, m7, maj7, sus4 after the root)
  LeadVoice lead;
  const char *melody;  // one token an eighth note: "D5" a note, "-" holds it, "." rests; "|" only reads
  LeadVoice layer;     // doubles the melody an octave below (NO_LEAD: no double)
  DrumGroove drums;
  BassLine bass;
  ArpFigure arp;
  bool pad;
  bool crash;  // a cymbal on the first beat
  bool fill;   // a snare fill through the second half of the last bar
};

struct Song {
  const char *file;  // name under music/
  int bpm;           // 60 * 44100 / (4 * bpm) must be whole: one sixteenth is a whole number of samples
  const Section *sections;
  int section_count;
  float lead_brightness;  // 1 normal; scales the lead's filter
  float reverb_level;
  uint32_t seed;          // seeds every note's noise and oscillator phases
};

extern const Song SONGS[];
extern const int SONG_COUNT;
