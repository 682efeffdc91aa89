// The sound set: 31 synthesized effects and 8 music loops as 16-bit mono PCM WAV files at 22050 Hz,
// listed in "Sound\Snd\descr.txt"; "Sound\Mus\descr.txt" lists no module musics.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datagen/Datagen.h"
#include "tools/datagen/Parts.h"

namespace datagen {

namespace {

// Synthesizes sounds as samples in memory and writes them out as WAV files. Tone and Noise add
// enveloped voices to a Buffer of doubles, so voices mix by being drawn into the same one; Wav
// then scales the finished mix and encodes it. WriteSounds feeds that path from two tables:
// effects, which carry their own drawing functions, and tracks, which MusicWav composes with a
// seeded generator. Nothing depends on the clock or on outside randomness, so a rerun draws the
// same notes and noise.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

enum Wave { Sine, Square, Triangle, Saw };

// A mono float buffer; music loops wrap what runs past the end to the beginning.
struct Buffer {
  // Mixed samples are not limited to -1..1 here; overlapping voices may add up to more, and Wav
  // scales the sum at the end.
  std::vector<double> s;
  bool wrap = false;
  // The length is cut to whole samples: 0.09 s gives 1984, not 1984.5.
  explicit Buffer(double seconds, bool loop = false) : s(size_t(seconds * kRate), 0.0), wrap(loop) {}
  void Add(long i, double v) {
    long n = long(s.size());
    if (wrap) {
      // % keeps the sign of a negative i, hence the second round: with n = 100, i = -1 gives -1,
      // then 99. The buffer must not be empty, as n is the divisor.
      s[size_t(((i % n) + n) % n)] += v;
    } else if (i >= 0 && i < n) {
      s[size_t(i)] += v;
    }
  }
};

double Osc(Wave w, double phase) {
  // Only the fraction of the phase counts, so callers can let it grow without wrapping it; one
  // whole unit is one cycle.
  double p = phase - std::floor(phase);
  switch (w) {
    case Sine: return std::sin(2 * kPi * p);
    // Square peaks at 0.6 and saw at 0.7, while sine and triangle reach 1, so the same amp gives
    // these two a lower peak.
    case Square: return p < 0.5 ? 0.6 : -0.6;
    // Runs from -1 at p = 0 through 0 at 0.25 to 1 at 0.5, then back down; both halves meet at 1,
    // so there is no jump.
    case Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    case Saw: return (2 * p - 1) * 0.7;
  }
  return 0;
}

// A tone from f0 to f1 (exponential glide) with a linear attack and an exponential decay.
void Tone(Buffer& b, double t0, double dur, double f0, double f1, double amp, Wave w = Sine, double attack = 0.005,
          double decay = 6.0) {
  long start = long(t0 * kRate);
  long n = long(dur * kRate);
  // Besides skipping empty tones, this keeps n from being a zero divisor in the step factors
  // below.
  if (n <= 0) return;
  double phase = 0, f = f0, decayEnv = 1;
  // Per-sample factors replace a pow and an exp in the loop. After n samples the frequency has
  // gone from f0 to f1 and the envelope has fallen to exp(-decay), about 0.0025 for the default 6.
  // The ratio needs f0 and f1 to be non-zero and of the same sign.
  const double fStep = std::pow(f1 / f0, 1.0 / double(n)), decayStep = std::exp(-decay / double(n));
  for (long i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    // The phase is summed step by step rather than computed as f * t, which keeps the wave
    // continuous while the frequency glides.
    phase += f / kRate;
    f *= fStep;
    // An attack of 0 is allowed: t < 0 is then never true and the division is not reached.
    double env = (t < attack ? t / attack : 1.0) * decayEnv;
    decayEnv *= decayStep;
    // The last 0.004 s, 88 samples, ramp down linearly, because a slow decay can still be loud
    // when the tone stops.
    env *= std::min(1.0, (n - i) / (0.004 * kRate));  // no click at the end
    b.Add(start + i, amp * env * Osc(w, phase));
  }
}

// Noise through a one-pole low-pass (smooth 0..1: higher is darker), with the same envelope.
void Noise(Buffer& b, double t0, double dur, double amp, double smooth, uint32_t seed, double attack = 0.002,
           double decay = 8.0) {
  long start = long(t0 * kRate);
  long n = long(dur * kRate);
  if (n <= 0) return;
  double y = 0, decayEnv = 1;
  const double decayStep = std::exp(-decay / double(n));
  uint32_t r = seed;
  for (long i = 0; i < n; ++i) {
    // A linear congruential step; the unsigned overflow is the intended modulo 2^32. Equal seeds
    // give equal noise, so separate bursts are given different ones.
    r = r * 134775813u + 1u;
    // The top 24 bits become a value from -1 up to, but not including, 1.
    double white = double(r >> 8) / double(1u << 24) * 2 - 1;
    y = smooth * y + (1 - smooth) * white;
    double t = double(i) / kRate;
    double env = (t < attack ? t / attack : 1.0) * decayEnv;
    decayEnv *= decayStep;
    env *= std::min(1.0, (n - i) / (0.004 * kRate));
    // Low-pass filtering takes level away, so the gain rises with smooth: 1.6 at 0.2, 3.7 at 0.9.
    // At smooth = 1 the filter would let nothing in and the burst would be silent.
    b.Add(start + i, amp * env * y * (1 + smooth * 3));
  }
}

// Equal temperament, 12 semitones to the octave: 12 gives 880 Hz, -12 gives 220 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Normalizes to the loudest sample, so amp values only set the balance between voices within one
// sound; doubling all of them leaves the file practically unchanged. With peak 0.8 the loudest
// sample becomes 26214 in magnitude.
std::string Wav(const Buffer& b, double peak = 0.8) {
  double m = 0;
  for (double v : b.s) m = std::max(m, std::fabs(v));
  // A silent or empty buffer gets factor 0 instead of a division by zero.
  double k = m > 0 ? peak / m : 0;
  std::string pcm;
  pcm.reserve(b.s.size() * 2);
  for (double v : b.s) {
    long q = std::lround(v * k * 32767);
    q = std::clamp(q, -32767L, 32767L);
    // WAV samples are little-endian two's complement, low byte first: -2 is stored as FE FF.
    pcm += char(q & 0xFF);
    pcm += char((q >> 8) & 0xFF);
  }
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
  // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header minus 8, plus the
  // samples. One second is 44100 sample bytes and a size field of 44136. The two u16(1) are the
  // PCM format and the single channel.
  return "RIFF" + u32(36 + uint32_t(pcm.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(kRate) +
         u32(kRate * 2) + u16(2) + u16(16) + "data" + u32(uint32_t(pcm.size())) + pcm;
}

struct Effect {
  const char* name;
  const char* about;
  // Sets the buffer length; whatever draw puts beyond it is dropped, so a voice's start plus
  // duration should stay within it.
  double seconds;
  std::function<void(Buffer&)> draw;
};

const std::vector<Effect>& Effects() {
  static const std::vector<Effect> e = {
      {"Button1", "button pressed", 0.09, [](Buffer& b) { Tone(b, 0, 0.09, 1200, 1000, 1, Triangle, 0.002, 5); }},
      {"Button2", "button released", 0.10, [](Buffer& b) { Tone(b, 0, 0.10, 900, 1150, 1, Triangle, 0.002, 5); }},
      {"Bonus", "bonus collected", 0.40,
       [](Buffer& b) {
         // The third note starts at 0.18 s and lasts 0.22 s, ending exactly at the effect's 0.40
         // s.
         for (int i = 0; i < 3; ++i) Tone(b, i * 0.09, 0.22, Note(3 + 4 * i), Note(3 + 4 * i), 0.8, Sine, 0.004, 4);
       }},
      {"ExtraLife", "an extra life", 0.75,
       [](Buffer& b) {
         const int steps[] = {0, 4, 7, 12};
         for (int i = 0; i < 4; ++i) Tone(b, i * 0.12, 0.3, Note(steps[i]), Note(steps[i]), 0.7, Square, 0.004, 3);
       }},
      {"Match1", "a line vanishes", 0.35,
       [](Buffer& b) {
         Tone(b, 0, 0.35, 880, 880, 0.7, Sine, 0.002, 7);
         Tone(b, 0, 0.25, 1320, 1320, 0.4, Sine, 0.002, 8);
       }},
      {"Match2", "a cascade line vanishes", 0.35,
       [](Buffer& b) {
         Tone(b, 0, 0.35, 1175, 1175, 0.7, Sine, 0.002, 7);
         Tone(b, 0, 0.25, 1760, 1760, 0.4, Sine, 0.002, 8);
       }},
      {"MatchLock", "a lock breaks", 0.30,
       [](Buffer& b) {
         // The partials are not whole multiples of 523 Hz, which makes the sound metallic rather
         // than a clear note.
         for (double f : {523.0, 1307.0, 2011.0, 2795.0}) Tone(b, 0, 0.30, f, f * 0.98, 0.4, Sine, 0.001, 9);
         Noise(b, 0, 0.05, 0.5, 0.2, 7);
       }},
      {"Mismatch", "a swap that makes no line", 0.30,
       [](Buffer& b) { Tone(b, 0, 0.30, 220, 150, 0.8, Saw, 0.003, 3); }},
      {"Typing", "a letter typed", 0.04, [](Buffer& b) { Noise(b, 0, 0.04, 1, 0.3, 9, 0.001, 10); }},
      {"TrackBarMove", "a slider moves", 0.05, [](Buffer& b) { Tone(b, 0, 0.05, 2000, 1800, 0.8, Sine, 0.001, 8); }},
      {"HelpAppear", "a hint appears", 0.50,
       [](Buffer& b) {
         Tone(b, 0, 0.45, Note(12), Note(12), 0.6, Sine, 0.01, 4);
         Tone(b, 0.08, 0.42, Note(19), Note(19), 0.5, Sine, 0.01, 4);
       }},
      {"Click", "a click", 0.03, [](Buffer& b) { Noise(b, 0, 0.03, 1, 0.1, 11, 0.0005, 12); }},
      {"ChangeChips", "chips change colour", 0.45,
       [](Buffer& b) {
         Noise(b, 0, 0.45, 0.7, 0.9, 13, 0.15, 3);
         Tone(b, 0, 0.45, 400, 1600, 0.3, Sine, 0.1, 3);
       }},
      {"StartLevel_FallDown", "chips fall in", 0.25, [](Buffer& b) { Tone(b, 0, 0.25, 900, 250, 0.8, Triangle, 0.002, 4); }},
      {"StartLevel_Go", "the level starts", 1.20,
       [](Buffer& b) {
         for (double f : {Note(-12), Note(-5), Note(0), Note(4)}) Tone(b, 0, 1.2, f, f, 0.35, Sine, 0.005, 3);
         Noise(b, 0, 0.2, 0.3, 0.7, 15);
       }},
      {"EndLevel_Explode", "the board bursts", 0.80,
       [](Buffer& b) {
         Noise(b, 0, 0.8, 1, 0.85, 17, 0.002, 5);
         Tone(b, 0, 0.6, 120, 40, 0.6, Sine, 0.002, 4);
       }},
      {"EndLevel_GameWin1", "a short fanfare", 2.0,
       [](Buffer& b) {
         const int m[] = {0, 4, 7, 12, 7, 12};
         const double at[] = {0, 0.18, 0.36, 0.54, 0.9, 1.08};
         for (int i = 0; i < 6; ++i) Tone(b, at[i], i == 5 ? 0.9 : 0.35, Note(m[i]), Note(m[i]), 0.6, Square, 0.01, 3);
         Tone(b, 1.08, 0.9, Note(-12), Note(-12), 0.4, Triangle, 0.01, 2);
       }},
      {"EndLevel_GameWin2", "the great fanfare", 3.2,
       [](Buffer& b) {
         const int m[] = {0, 0, 4, 7, 9, 7, 12, 16, 19};
         for (int i = 0; i < 9; ++i)
           Tone(b, i * 0.22, i == 8 ? 1.2 : 0.4, Note(m[i]), Note(m[i]), 0.55, Square, 0.01, 3);
         // The chord enters at 1.76 s together with the ninth melody note (8 * 0.22) and ends at
         // 3.16 s, inside the 3.2 s buffer.
         for (double f : {Note(-12), Note(-8), Note(-5)}) Tone(b, 1.76, 1.4, f, f, 0.3, Triangle, 0.02, 2);
       }},
      {"FallenArtefact", "an art piece leaves the board", 0.70,
       [](Buffer& b) {
         for (int i = 0; i < 5; ++i) Tone(b, i * 0.07, 0.35, Note(24 - 3 * i), Note(24 - 3 * i), 0.45, Sine, 0.003, 5);
       }},
      {"FallenVisBonus", "a tool leaves the board", 0.35,
       [](Buffer& b) {
         Tone(b, 0, 0.2, Note(7), Note(7), 0.7, Triangle, 0.002, 6);
         Tone(b, 0.1, 0.25, Note(14), Note(14), 0.6, Triangle, 0.002, 6);
       }},
      {"FallenBonusXX", "a multiplier leaves the board", 0.30,
       [](Buffer& b) {
         Tone(b, 0, 0.12, Note(12), Note(12), 0.7, Square, 0.002, 4);
         Tone(b, 0.12, 0.18, Note(19), Note(19), 0.7, Square, 0.002, 4);
       }},
      {"FallenMoney", "money leaves the board", 0.40,
       [](Buffer& b) {
         Tone(b, 0, 0.1, 1976, 1976, 0.6, Square, 0.001, 3);
         Tone(b, 0.07, 0.33, 2637, 2637, 0.6, Square, 0.001, 5);
       }},
      {"FallenAngryChip", "the angry chip leaves the board", 0.60,
       [](Buffer& b) {
         // The two saws lie 3 Hz apart at first and 2 Hz at the end, so they beat against each
         // other as a slow throb.
         Tone(b, 0, 0.6, 110, 70, 0.7, Saw, 0.01, 2);
         Tone(b, 0, 0.6, 113, 72, 0.5, Saw, 0.01, 2);
       }},
      {"Scores", "score counting (looped)", 0.50,
       [](Buffer& b) {
         // Four beeps 0.125 s apart fill 0.5 s evenly, so the spacing also holds across the loop
         // point; changing the length alone would break the rhythm.
         for (int i = 0; i < 4; ++i) Tone(b, i * 0.125, 0.06, 1568, 1568, 0.6, Square, 0.001, 6);
       }},
      {"LowTime", "time is running out", 1.0,
       [](Buffer& b) {
         Tone(b, 0, 0.12, 70, 55, 1, Sine, 0.003, 4);
         Tone(b, 0.2, 0.12, 70, 55, 0.8, Sine, 0.003, 4);
       }},
      {"ArtMagic", "the artefact comes alive", 1.2,
       [](Buffer& b) {
         for (int i = 0; i < 10; ++i) Tone(b, i * 0.08, 0.4, Note(12 + 2 * i), Note(12 + 2 * i), 0.3, Sine, 0.005, 4);
         Noise(b, 0, 1.2, 0.15, 0.5, 19, 0.3, 3);
       }},
      {"No", "not possible", 0.35,
       [](Buffer& b) {
         Tone(b, 0, 0.15, Note(-14), Note(-14), 0.7, Square, 0.003, 3);
         Tone(b, 0.17, 0.18, Note(-17), Note(-17), 0.7, Square, 0.003, 3);
       }},
      {"HammerUsed", "the hammer strikes", 0.45,
       [](Buffer& b) {
         Tone(b, 0, 0.3, 160, 60, 1, Sine, 0.001, 5);
         Noise(b, 0, 0.25, 0.8, 0.4, 21, 0.001, 9);
       }},
      {"SapUsed", "the sap blows up a row", 0.90,
       [](Buffer& b) {
         Noise(b, 0, 0.9, 1, 0.9, 23, 0.005, 4);
         Tone(b, 0, 0.7, 90, 35, 0.7, Sine, 0.005, 3);
       }},
      {"MagicLampUsed", "the lamp changes the colours", 0.90,
       [](Buffer& b) {
         const int m[] = {0, 4, 7, 11, 14, 18, 21};
         for (int i = 0; i < 7; ++i) Tone(b, i * 0.06, 0.45, Note(12 + m[i]), Note(12 + m[i]), 0.35, Sine, 0.003, 4);
       }},
      {"ClockUsed", "the clock adds time", 0.80,
       [](Buffer& b) {
         Noise(b, 0, 0.04, 0.8, 0.2, 25, 0.001, 10);
         Noise(b, 0.2, 0.04, 0.6, 0.35, 27, 0.001, 10);
         Tone(b, 0.4, 0.4, 2093, 2093, 0.5, Sine, 0.002, 5);
       }},
  };
  return e;
}

// A music loop: chord progression with bass, arpeggio, melody and soft percussion, wrapped so that
// the end joins the beginning.
struct Track {
  const char* name;
  const char* about;
  int key;       // semitones from A4 of the tonic
  bool minor;
  double bpm;
  int bars;      // of 4 beats
  Wave lead;
  // Fixes the melody and, with an offset per hit, the hat noise.
  uint32_t seed;
};

const Track kTracks[] = {
    {"Music_Menu", "main menu theme", -9, false, 96, 8, Triangle, 101},
    {"Music_Map", "map theme", -4, false, 84, 8, Sine, 202},
    {"Music_Game10", "game theme 1a", -7, true, 112, 10, Square, 303},
    {"Music_Game11", "game theme 1b", -7, true, 120, 10, Triangle, 404},
    {"Music_Game20", "game theme 2a", -2, false, 108, 9, Square, 505},
    {"Music_Game21", "game theme 2b", -2, true, 116, 10, Saw, 606},
    {"Music_Game30", "game theme 3a", -5, true, 126, 11, Triangle, 707},
    {"Music_Game31", "game theme 3b", -5, false, 132, 12, Square, 808},
};

int ScaleStep(bool minor, int degree) {
  static const int major[] = {0, 2, 4, 5, 7, 9, 11};
  static const int minorS[] = {0, 2, 3, 5, 7, 8, 10};
  // Division rounds towards zero, so negative degrees are rounded down by hand to keep d in 0..6.
  // Degree -1 gives octave -1, d = 6 and, in major, 11 - 12 = -1; degree 9 gives octave 1, d = 2
  // and 4 + 12 = 16.
  int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int d = degree - oct * 7;
  return (minor ? minorS[d] : major[d]) + 12 * oct;
}

std::string MusicWav(const Track& t) {
  const double beat = 60.0 / t.bpm;
  // Enough bars for at least 20 seconds.
  int bars = t.bars;
  while (bars * 4 * beat < 20.0) bars += 2;
  const double length = bars * 4 * beat;
  Buffer b(length, true);
  // Scale degrees counted from 0, one per bar. The bar count need not be a multiple of four: a
  // 10-bar track ends on the second entry and then loops to the first.
  const int progression[4] = {0, t.minor ? 5 : 3, t.minor ? 3 : 4, 4};
  uint32_t r = t.seed;
  // Returns 0..n-1 by taking the high half of a 64-bit product. Each call advances r, so adding,
  // dropping or reordering calls changes the rest of the melody.
  auto rnd = [&r](int n) {
    r = r * 134775813u + 1u;
    return int((uint64_t(r) * uint64_t(n)) >> 32);
  };
  int melody = 7;
  for (int bar = 0; bar < bars; ++bar) {
    int root = progression[bar % 4];
    double t0 = bar * 4 * beat;
    // Bass on beats 1 and 3.
    for (int k : {0, 2})
      Tone(b, t0 + k * beat, beat * 1.8, Note(t.key - 24 + ScaleStep(t.minor, root)),
           Note(t.key - 24 + ScaleStep(t.minor, root)), 0.55, Triangle, 0.01, 2.5);
    // Pad: the chord, held through the bar.
    for (int k : {0, 2, 4})
      Tone(b, t0, 4 * beat, Note(t.key - 12 + ScaleStep(t.minor, root + k)), Note(t.key - 12 + ScaleStep(t.minor, root + k)),
           0.12, Sine, 0.3, 1.2);
    // Arpeggio in eighths.
    for (int e = 0; e < 8; ++e) {
      // Within each half bar the offsets are 0, 2, 4, 2: root, third, fifth and third again.
      int deg = root + (e % 4 == 3 ? 2 : (e % 4) * 2);
      Tone(b, t0 + e * beat / 2, beat * 0.45, Note(t.key + ScaleStep(t.minor, deg)), Note(t.key + ScaleStep(t.minor, deg)),
           0.13, Sine, 0.004, 5);
    }
    // Melody: a walk on the scale, quarter and half notes.
    double pos = 0;
    while (pos < 4) {
      // Half notes start no later than beat 2, so none crosses the bar line. The draw stands
      // before the position test so that it is made for every note.
      double len = (rnd(3) == 0 && pos <= 2) ? 2 : 1;
      melody += rnd(5) - 2;
      melody = std::clamp(melody, 2, 12);
      // This replaces the walk's value after the clamp and may exceed 12: root 5 can give 14. The
      // next step is clamped back into range.
      if (pos == 0) melody = root + 7 + (rnd(2) ? 2 : 0);  // a chord tone on the bar's first beat
      // About one note in six becomes a rest; the walk and the position still move on.
      if (rnd(6) != 0)
        Tone(b, t0 + pos * beat, len * beat * 0.95, Note(t.key + ScaleStep(t.minor, melody)),
             Note(t.key + ScaleStep(t.minor, melody)), 0.22, t.lead, 0.01, 2.2);
      pos += len;
    }
    // Percussion: soft kick on 1 and 3, hats on the off-beats.
    for (int k : {0, 2}) Tone(b, t0 + k * beat, 0.15, 110, 45, 0.45, Sine, 0.001, 6);
    // The seed differs for each hat because e stays below 8, and it leaves the melody's generator
    // untouched.
    for (int e = 1; e < 8; e += 2) Noise(b, t0 + e * beat / 2, 0.05, 0.12, 0.05, t.seed + uint32_t(bar * 8 + e), 0.001, 9);
  }
  return Wav(b, 0.7);
}

}  // namespace

// Returns false if any file could not be put, but still attempts the others. The music tracks go
// into the same folder and list as the effects.
bool WriteSounds(const std::string& root) {
  bool ok = true;
  std::string list;
  list += "; Sound samples: the file name, then a description. Music_* are looped music tracks.\r\n";
  for (const Effect& e : Effects()) {
    Buffer b(e.seconds);
    e.draw(b);
    // Put stands before && so that an earlier failure does not skip it; the list line below is
    // added either way.
    ok = Put(root, std::string("Sound/Snd/") + e.name + ".wav", Wav(b)) && ok;
    list += std::string(e.name) + ".wav  " + e.about + "\r\n";
  }
  for (const Track& t : kTracks) {
    ok = Put(root, std::string("Sound/Snd/") + t.name + ".wav", MusicWav(t)) && ok;
    list += std::string(t.name) + ".wav  " + t.about + "\r\n";
  }
  ok = Put(root, "Sound/Snd/descr.txt", list) && ok;
  ok = Put(root, "Sound/Mus/descr.txt", "; Module musics: none.\r\n") && ok;
  return ok;
}

}  // namespace datagen
