// The four songs: the opening and boss themes of stages 0 and 1, written as sections of bars.
// Each song's last bars lead back into its first, as the game loops every track from its start.
#include "music.h"

// ---- stage 0, opening: a flowing theme in D minor, water still out of sight ----

static const char S0_INTRO_BELL[] =
    "D5 - A4 - D5 E5 F5 - | D5 - - - Bb4 - - - | C5 - E5 - G5 - E5 - | C#5 - - - E5 - - -";
// Eight tokens to a bar, so the 8-bar verse takes 64; the two adjacent literals join into one
// string.
static const char S0_VERSE[] =
    "A4 - D5 - E5 - F5 - | F5 - - - D5 - Bb4 - | C5 - - A4 C5 - F5 - | E5 - - - - - . . |"
    "A4 - D5 - E5 - F5 - | G5 - F5 - D5 - F5 - | E5 - C5 - G5 - E5 - | C#5 - - - E5 - - -";
// Bar 8's E5, C#5, E5 are notes of the A chord under it in its section.
static const char S0_RISE[] =
    "D5 - Bb4 - G4 - Bb4 D5 | E5 - - - G5 - E5 - | F5 - - - A5 - F5 - | D5 - - - - - . . |"
    "Bb5 - A5 - G5 - D5 - | E5 - C#5 - A4 - E5 - | F5 - D5 - Bb4 - D5 F5 | E5 - - - C#5 - E5 -";
// Peaks at C6 and C#6, the song's highest notes; two closing rests lead into the repeat.
static const char S0_CHORUS[] =
    "F5 - - - Bb5 - A5 - | G5 - - - E5 - C5 - | E5 - - - A5 - C6 - | A5 - - - - - F5 G5 |"
    "Bb5 - - - A5 - G5 - | C6 - Bb5 - G5 - E5 - | A5 - - - E5 - C#6 - | A5 - - - - - . .";
// One note every four eighths, a half note each.
static const char S0_BREAK_BELL[] =
    "F5 - - - D5 - - - | E5 - - - G5 - - - | F5 - - - A5 - - - | E5 - - - C#5 - - -";

// 4 + 5 × 8 + 4 = 48 bars; at 150 bpm a bar is 16 × 4410 = 70560 samples, so the loop runs 3386880
// samples, 76.8 s. Verse and chorus each play twice: the repeat adds the lower layer and drops the
// crash, and the first chorus has no fill, so it runs straight into the second.
static const Section STAGE0_OPENING[] = {
    {4, "Dm Bb C A", LEAD_BELL, S0_INTRO_BELL, NO_LEAD, DRUMS_INTRO, BASS_LONG, ARP_UP, true, false, true},
    {8, "Dm Bb F C Dm Bb C A", LEAD_SQUARE, S0_VERSE, NO_LEAD, DRUMS_DRIVE, BASS_OCTAVE, ARP_BROKEN, true, true, true},
    {8, "Dm Bb F C Dm Bb C A", LEAD_SQUARE, S0_VERSE, LEAD_BELL, DRUMS_DRIVE, BASS_OCTAVE, ARP_UP, true, false, true},
    {8, "Gm C F Dm Gm A Bb A", LEAD_SQUARE, S0_RISE, NO_LEAD, DRUMS_ROCK, BASS_SYNC, ARP_WAVE, true, true, true},
    {8, "Bb C Am Dm Gm C A A", LEAD_SAW, S0_CHORUS, NO_LEAD, DRUMS_DRIVE, BASS_ROOT8, ARP_UP, true, true, false},
    {8, "Bb C Am Dm Gm C A A", LEAD_SAW, S0_CHORUS, LEAD_SQUARE, DRUMS_DRIVE, BASS_ROOT8, ARP_UP, true, false, true},
    {4, "Bb C Dm A", LEAD_BELL, S0_BREAK_BELL, NO_LEAD, DRUMS_BREAK, BASS_LONG, ARP_WAVE, true, true, true},
};

// ---- stage 0, boss: the same key turned dark and driving, the water losing its shape ----

static const char S0B_INTRO_BELL[] =
    "D6 - A5 - F5 - A5 - | D6 - A5 - F5 - A5 - | D6 - Bb5 - F5 - Bb5 - | C#6 - A5 - E5 - A5 -";
// Bar 8 holds E5 for all eight tokens, the fifth of the A chord closing the section.
static const char S0B_THEME[] =
    "A5 - - - F5 - D5 - | E5 - - - G5 - E5 C5 | D5 - - - F5 - D5 Bb4 | C#5 - - - E5 - A5 - |"
    "A5 - - - Bb5 - A5 F5 | G5 - - - E5 - C5 - | F5 - - - D5 - F5 - | E5 - - - - - - -";
static const char S0B_CLIMB[] =
    "G5 - Bb5 - D6 - - - | C#6 - - - A5 - E5 - | F5 - - - D5 - A5 - | C6 - - - A5 - F5 - |"
    "Bb5 - - - A5 - G5 - | A5 - - - E5 - C#5 - | D5 - F5 - Bb5 - D6 - | C#6 - - - A5 - - -";
// As in the opening song, the first of the two chorus sections has no fill and runs straight into
// the second.
static const char S0B_CHORUS[] =
    "D6 - - - C6 - Bb5 - | C6 - - - G5 - E5 G5 | A5 - - - - - F5 - | D6 - - - A5 - F5 - |"
    "Bb5 - - - D6 - F5 - | G5 - - - C6 - E5 - | C#6 - - - A5 - E5 - | A5 - - - - - . .";
// Two bars of rests leave the first Dm bars to the half-time drums, long bass and broken arpeggio.
static const char S0B_BRIDGE[] =
    ". . . . . . . . | . . . . . . . . | D5 - F5 - Bb5 - - - | D6 - - - - - - - |"
    "G5 - Bb5 - D6 - - - | Bb5 - - - - - - - | A5 - C#6 - E6 - - - | A5 - - - - - - -";
// Closes on A5, C#6, E6, the A chord's own notes, before the loop returns to the Dm intro.
static const char S0B_OUTRO_BELL[] =
    "D6 - - - Bb5 - F5 - | E6 - - - C6 - G5 - | C#6 - - - A5 - E5 - | A5 - C#6 - E6 - - -";

// 4 + 6 × 8 + 4 = 56 bars of 16 × 3780 = 60480 samples: 3386880 samples, 76.8 s, the same length
// as the opening.
static const Section STAGE0_BOSS[] = {
    {4, "Dm Dm Bb A", LEAD_BELL, S0B_INTRO_BELL, NO_LEAD, DRUMS_HALF, BASS_PULSE16, ARP_NONE, true, true, true},
    {8, "Dm C Bb A Dm C Bb A", LEAD_SAW, S0B_THEME, NO_LEAD, DRUMS_BOSS, BASS_GALLOP, ARP_NONE, true, true, true},
    {8, "Dm C Bb A Dm C Bb A", LEAD_SAW, S0B_THEME, LEAD_SQUARE, DRUMS_BOSS, BASS_GALLOP, ARP_UP, true, false, true},
    {8, "Gm A Dm F Gm A Bb A", LEAD_SAW, S0B_CLIMB, NO_LEAD, DRUMS_ROCK, BASS_OCTAVE, ARP_WAVE, true, true, true},
    {8, "Bb C Dm Dm Bb C A A", LEAD_SAW, S0B_CHORUS, LEAD_SQUARE, DRUMS_GALLOP, BASS_PULSE16, ARP_UP, true, true, false},
    {8, "Bb C Dm Dm Bb C A A", LEAD_SAW, S0B_CHORUS, LEAD_SQUARE, DRUMS_GALLOP, BASS_PULSE16, ARP_UP, true, false, true},
    {8, "Dm Dm Bb Bb Gm Gm A A", LEAD_SAW, S0B_BRIDGE, NO_LEAD, DRUMS_HALF, BASS_LONG, ARP_BROKEN, true, true, true},
    {4, "Bb C A A", LEAD_BELL, S0B_OUTRO_BELL, NO_LEAD, DRUMS_DRIVE, BASS_ROOT8, ARP_UP, true, true, true},
};

// ---- stage 1, opening: the outer harbour, bright and syncopated in E minor ----

static const char S1_INTRO_BELL[] =
    "E5 - B4 - E5 - G5 - | E5 - - - C5 - - - | D5 - F#5 - A5 - - - | F#5 - - - D#5 - - -";
// Notes often last three eighths (G5 - -), which pushes attacks off the beat; each bar still
// counts eight tokens.
static const char S1_VERSE[] =
    "B4 - E5 - G5 - F#5 E5 | G5 - - E5 - - C5 - | D5 - - B4 - - D5 - | F#5 - - - - - . . |"
    "B4 - E5 - G5 - B5 - | C6 - - B5 - - G5 - | A5 - - E5 - - C5 - | D#5 - - - F#5 - - -";
// The last bar's D#5, F#5 and B5 spell the B chord that ends the section.
static const char S1_BRIDGE[] =
    "G5 - - E5 - - G5 A5 | A5 - - F#5 - - D5 - | B5 - - F#5 - - D5 - | E5 - - - - - G5 - |"
    "A5 - - - C6 - B5 A5 | F#5 - - - A5 - - - | G5 - - - D5 - B4 - | D#5 - - - F#5 - B5 -";
static const char S1_CHORUS[] =
    "C6 - - B5 - - G5 - | A5 - - F#5 - - D5 - | B5 - - - D6 - B5 - | G5 - - - E5 - - - |"
    "C6 - - B5 - - G5 - | A5 - - B5 - - C6 - | B5 - - - F#5 - D#5 - | F#5 - - - - - . .";
// Eight bars, to match this song's 8-bar break section.
static const char S1_BREAK_BELL[] =
    "A5 - - - E5 - - - | G5 - - - B4 - - - | C5 - - - E5 - - - | D#5 - - - F#5 - - - |"
    "E5 - - - G5 - - - | D5 - - - B4 - - - | C5 - - - E5 - - - | D#5 - - - B4 - - -";

// 4 + 6 × 8 = 52 bars with no outro; at 16 × 3675 = 58800 samples a bar, the loop is 3057600
// samples, about 69.3 s.
static const Section STAGE1_OPENING[] = {
    {4, "Em C D B", LEAD_BELL, S1_INTRO_BELL, NO_LEAD, DRUMS_INTRO, BASS_LONG, ARP_WAVE, true, false, true},
    {8, "Em C G D Em C Am B", LEAD_SQUARE, S1_VERSE, NO_LEAD, DRUMS_ROCK, BASS_SYNC, ARP_BROKEN, true, true, true},
    {8, "Em C G D Em C Am B", LEAD_SQUARE, S1_VERSE, LEAD_BELL, DRUMS_DRIVE, BASS_SYNC, ARP_UP, true, false, true},
    {8, "C D Bm Em Am D G B", LEAD_SQUARE, S1_BRIDGE, NO_LEAD, DRUMS_DRIVE, BASS_OCTAVE, ARP_WAVE, true, true, true},
    {8, "C D G Em C D B B", LEAD_SAW, S1_CHORUS, NO_LEAD, DRUMS_DRIVE, BASS_ROOT8, ARP_UP, true, true, false},
    {8, "C D G Em C D B B", LEAD_SAW, S1_CHORUS, LEAD_SQUARE, DRUMS_DRIVE, BASS_ROOT8, ARP_UP, true, false, true},
    {8, "Am Em Am B C G Am B", LEAD_BELL, S1_BREAK_BELL, NO_LEAD, DRUMS_BREAK, BASS_LONG, ARP_WAVE, true, true, true},
};

// ---- stage 1, boss: a sword duel in A minor, fastest and fiercest of the four ----

static const char S1B_THEME[] =
    "A5 - - - E5 - A5 B5 | C6 - - - A5 - F5 - | G5 - - - D5 - G5 A5 | B5 - - - G#5 - E5 - |"
    "A5 - - - C6 - B5 A5 | F5 - - - A5 - C6 - | D6 - - - C6 - A5 - | G#5 - - - - - B5 -";
// Ends on B5 and G#5, notes of the E chord closing the section.
static const char S1B_CLASH[] =
    "C6 - A5 - F5 - A5 - | B5 - G5 - D5 - G5 - | E5 - - - G5 - B5 - | A5 - - - - - E5 - |"
    "F5 - - - A5 - D6 - | D6 - - - B5 - G5 - | E5 - - - G5 - C6 - | B5 - - - G#5 - - -";
static const char S1B_CHORUS[] =
    "A5 - - - C6 - - - | D6 - - - B5 - G5 - | C6 - - - A5 - E5 - | A5 - - - - - . . |"
    "F5 - A5 - C6 - - - | B5 - - - D6 - - - | E6 - - - D6 - B5 - | G#5 - - - - - B5 -";
// The melody enters only in the second half of bar 4, with E5 then A5, as a pickup into bar 5.
static const char S1B_BRIDGE[] =
    ". . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . E5 - A5 - |"
    "F5 - A5 - D6 - - - | B5 - G#5 - E5 - - - | C6 - A5 - F5 - A5 - | G#5 - - - B5 - - -";
// Four bars for the 4-bar outro, ending on G#5 and B5 over E before the Am intro returns.
static const char S1B_OUTRO[] =
    "A5 - - - C6 - - - | B5 - - - D6 - - - | E6 - - - - - - - | G#5 - - - B5 - - -";

// The intro has NO_LEAD and an empty melody, leaving its four bars to drums, bass, arpeggio and
// pad. 56 bars of 16 × 3500 = 56000 samples make 3136000 samples, about 71.1 s.
static const Section STAGE1_BOSS[] = {
    {4, "Am Am F E", NO_LEAD, "", NO_LEAD, DRUMS_HALF, BASS_PULSE16, ARP_BROKEN, true, true, true},
    {8, "Am F G E Am F Dm E", LEAD_SAW, S1B_THEME, NO_LEAD, DRUMS_BOSS, BASS_GALLOP, ARP_NONE, true, true, true},
    {8, "Am F G E Am F Dm E", LEAD_SAW, S1B_THEME, LEAD_SQUARE, DRUMS_BOSS, BASS_GALLOP, ARP_UP, true, false, true},
    {8, "F G Em Am Dm G C E", LEAD_SQUARE, S1B_CLASH, NO_LEAD, DRUMS_ROCK, BASS_OCTAVE, ARP_WAVE, true, true, true},
    {8, "F G Am Am F G E E", LEAD_SAW, S1B_CHORUS, LEAD_SQUARE, DRUMS_GALLOP, BASS_PULSE16, ARP_UP, true, true, false},
    {8, "F G Am Am F G E E", LEAD_SAW, S1B_CHORUS, LEAD_SQUARE, DRUMS_GALLOP, BASS_PULSE16, ARP_UP, true, false, true},
    {8, "Dm E Am Am Dm E F E", LEAD_SAW, S1B_BRIDGE, NO_LEAD, DRUMS_HALF, BASS_LONG, ARP_BROKEN, true, true, true},
    {4, "F G E E", LEAD_SAW, S1B_OUTRO, NO_LEAD, DRUMS_BOSS, BASS_GALLOP, ARP_UP, true, true, true},
};

// Supplies both sections and section_count; sizeof counts elements only on a real array, e.g. 7
// for STAGE0_OPENING, so pass the array, not a pointer.
#define SECTIONS(s) s, (int)(sizeof(s) / sizeof(s[0]))

// Tempos are chosen so one sixteenth is a whole number of samples (4410, 3780, 3675, 3500).
const Song SONGS[] = {
    {"0_0.mp3", 150, SECTIONS(STAGE0_OPENING), 0.9f, 0.13f, 0x00A0u},
    {"0_1.mp3", 175, SECTIONS(STAGE0_BOSS), 1.0f, 0.10f, 0x00B0u},
    {"1_0.mp3", 180, SECTIONS(STAGE1_OPENING), 1.0f, 0.12f, 0x01A0u},
    {"1_1.mp3", 189, SECTIONS(STAGE1_BOSS), 1.1f, 0.10f, 0x01B0u},
};
// Counted from the table, 4 here, so a row added to SONGS updates it.
const int SONG_COUNT = (int)(sizeof(SONGS) / sizeof(SONGS[0]));
