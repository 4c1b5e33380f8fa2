// Synthesises the game's sound clips: 44.1 kHz mono 16-bit WAV files, the same bytes on every run.
//   kestrun_clipgen OUT_DIR [NAME...]

#include "engine/audio/PackedClip.h"
#include "engine/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2.0 * std::numbers::pi;

using Buffer = std::vector<float>;

// Rounds to the nearest sample, so 0.15 s gives 6615 even when the product falls a hair short. The
// time must not be negative, as the cast to an unsigned type would give a huge index.
std::size_t at(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kRate));
}

// Its own generator, so the noise is the same everywhere (std distributions are not).
struct Noise {
    // Must start at a value other than 0: shifts and xors turn 0 into 0 again, and next() would
    // return -1 for ever.
    std::uint32_t state;
    // One xorshift step, then the 32-bit state is scaled to the range -1 to 1; a state of
    // 2147483648 gives 0.
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// A note by name, "A4" = 440 Hz; sharps as "F#4", flats as "Bb4".
double hz(const std::string& n) {
    static const int offsets[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    // The letter is the index, so a name has to begin with a capital A to G. Octaves change at C,
    // not at A, which is why A and B have the highest offsets.
    int semitone = offsets[n[0] - 'A'];
    std::size_t i = 1;
    if (n[i] == '#') ++semitone, ++i;
    if (n[i] == 'b') --semitone, ++i;
    // The octave is a single digit, right after the letter or its accidental.
    const int octave = n[i] - '0';
    // Counts semitones from A4. C5 is 0 - 9 + 12 = 3 semitones up, so 440 × 2^(3/12) = 523.25 Hz.
    return 440.0 * std::pow(2.0, (semitone - 9 + (octave - 4) * 12) / 12.0);
}

enum class Wave { Sine, Square, Saw, Triangle, Pulse25 };

// Band-limited by summing harmonics below `ceiling`, so high notes do not alias into hiss. The top
// fifth fades harmonics in and out gently, or a sweep would click each time one crossed the ceiling.
double wave(Wave w, double phase, double f, double ceiling = 9000.0) {
    if (w == Wave::Sine) return std::sin(kTau * phase);
    double sum = 0.0;
    // The limit on k bounds the work for low pitches; with the default ceiling it matters only
    // below 45 Hz.
    for (int k = 1; k * f < ceiling && k < 200; ++k) {
        // With a ceiling of 9000 the fade begins at 7200 Hz, and a harmonic at 8100 Hz has half
        // its strength.
        const double fade = std::min(1.0, (ceiling - k * f) / (0.2 * ceiling));
        const double s = std::sin(kTau * k * phase) * fade;
        switch (w) {
        case Wave::Square:
            sum += (k % 2) ? s / k : 0.0;
            break;
        case Wave::Saw:
            sum += s / k * 0.6;
            break;
        case Wave::Triangle:
            // Odd harmonics only, with alternating signs: k / 2 is 0, 1, 2 for k = 1, 3, 5, which
            // gives +, -, +. Without the alternation the peaks would not come out as a triangle's.
            sum += (k % 2) ? ((k / 2) % 2 ? -1.0 : 1.0) * s / (k * k) : 0.0;
            break;
        case Wave::Pulse25:
            // The cosine series of a pulse that is high for a quarter of its period. It needs
            // cosines where the others use the sine in s, so it applies the fade itself.
            sum += std::sin(std::numbers::pi * k * 0.25) * std::cos(kTau * k * phase) * fade / k;
            break;
        case Wave::Sine:
            break;
        }
    }
    // The triangle's odd 1/k² terms add up to about 1.234 at the peak, and 0.81 brings that back
    // to 1.
    return w == Wave::Triangle ? sum * 0.81 : sum * 0.9;
}

// Attack, hold, release in seconds, with an optional exponential decay (time constant) over it.
struct Env {
    double attack = 0.005;
    double release = 0.02;
    double decay = 0.0;
    // Gain at t seconds into a note of dur seconds. Where attack and release overlap in a short
    // note the smaller gain wins, so the end still reaches 0. A stage set to 0 is skipped, which
    // also avoids dividing by it.
    double operator()(double t, double dur) const {
        double g = 1.0;
        if (attack > 0 && t < attack) g = t / attack;
        if (release > 0 && t > dur - release) g = std::min(g, std::max(0.0, (dur - t) / release));
        if (decay > 0) g *= std::exp(-t / decay);
        return g;
    }
};

// The settings of one voice. The shared voices below leave f0 at 0 because melody() fills it in
// for each note; code that calls tone() directly has to set it.
struct Tone {
    double f0, f1 = 0.0; // a sweep when f1 is set, exponential in pitch
    Wave w = Wave::Sine;
    Env env{};
    double vibratoHz = 0.0, vibratoDepth = 0.0; // depth as a fraction of the pitch
    double ceiling = 9000.0;
    double bendFrom = 1.0, bendTime = 0.0; // starts at f0 × bendFrom and settles onto f0
};

// Adds a note to what the buffer already holds, lengthening it when the note runs past the end.
// Calls with overlapping times therefore mix, and the sum may exceed 1 until normalise() scales
// it.
void tone(Buffer& b, double start, double dur, double amp, const Tone& t) {
    const std::size_t s0 = at(start), n = at(dur);
    if (b.size() < s0 + n) b.resize(s0 + n);
    // Phase is summed sample by sample rather than computed as f × x, so that sweeps, vibrato and
    // bends change the pitch without a jump in the wave.
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / kRate;
        // Equal times cover equal musical intervals: halfway from 2200 to 1500 Hz the pitch is
        // their geometric mean, about 1817 Hz.
        double f = t.f1 > 0 ? t.f0 * std::pow(t.f1 / t.f0, x / dur) : t.f0;
        if (t.vibratoDepth > 0) f *= 1.0 + t.vibratoDepth * std::sin(kTau * t.vibratoHz * x);
        if (t.bendTime > 0) f *= 1.0 + (t.bendFrom - 1.0) * std::exp(-x / t.bendTime);
        b[s0 + i] += static_cast<float>(amp * t.env(x, dur) * wave(t.w, phase, f, t.ceiling));
        phase += f / kRate;
        // Only the fraction of a cycle is kept, for precision in long notes. Harmonics are whole
        // multiples, so dropping whole cycles does not alter the wave.
        phase -= std::floor(phase);
    }
}

enum class Filter { Low, Band, High };

// Filtered noise, the filter's corner swept from c0 to c1 (Hz); q below 1 is wide. A trapezoidal
// state-variable filter: it stays stable at any corner, which the textbook one does not.
void noiseShaped(Buffer& b, double start, double dur, double amp, const std::function<double(double)>& corner,
                 double q, const Env& env, std::uint32_t seed, Filter kind = Filter::Band) {
    const std::size_t s0 = at(start), n = at(dur);
    if (b.size() < s0 + n) b.resize(s0 + n);
    Noise r{seed};
    // The filter's two integrator states; they start at 0 and carry over from sample to sample.
    double s1 = 0.0, s2 = 0.0;
    const double k = 1.0 / q;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / kRate;
        // The corner function gets the elapsed fraction of the duration, 0 to 1, not seconds. The
        // cap of 19845 Hz keeps tan() below away from half the sample rate, where it goes to
        // infinity.
        const double c = std::min(corner(x / dur), 0.45 * kRate);
        const double g = std::tan(std::numbers::pi * c / kRate);
        // Solves the feedback loop for this sample directly instead of using the last sample's
        // output. The order below matters: band needs the old s1 and low the old s2, so each state
        // is updated only after it has been read.
        const double high = (r.next() - (k + g) * s1 - s2) / (1.0 + k * g + g * g);
        const double band = g * high + s1;
        s1 = g * high + band;
        const double low = g * band + s2;
        s2 = g * band + low;
        // The band output peaks at q, so multiplying by 1 / q gives the same level at the corner
        // whether the band is narrow or wide.
        const double y = kind == Filter::Low ? low : kind == Filter::High ? high : band * k;
        b[s0 + i] += static_cast<float>(amp * env(x, dur) * y);
    }
}

void noise(Buffer& b, double start, double dur, double amp, double c0, double c1, double q, const Env& env,
           std::uint32_t seed, Filter kind = Filter::Band) {
    // Sweeps evenly in pitch: from 5000 to 250 Hz the corner is at about 1118 Hz halfway through.
    // Equal ends hold it still; both must be above 0.
    noiseShaped(
        b, start, dur, amp, [=](double u) { return c0 * std::pow(c1 / c0, u); }, q, env, seed, kind);
}

// One note of a melody: name, start beat and length in beats.
struct Note {
    const char* name;
    double beat, beats;
};

// The voice is a copy in which only f0 changes from note to note. Any f1 set in it would make
// every note sweep to that same pitch. Notes on the same beat sound together as a chord.
void melody(Buffer& b, double start, double beatSeconds, double amp, const std::vector<Note>& notes,
            Tone voice) {
    for (const auto& n : notes) {
        voice.f0 = hz(n.name);
        tone(b, start + n.beat * beatSeconds, n.beats * beatSeconds, amp, voice);
    }
}

// Scales the loudest sample to `peak`, upwards as well as down. A silent buffer is left alone,
// since there is nothing to divide by.
void normalise(Buffer& b, double peak) {
    float m = 0.0f;
    for (float v : b)
        m = std::max(m, std::fabs(v));
    if (m > 0.0f)
        for (float& v : b)
            v = static_cast<float>(v * peak / m);
}

// One-shots start and end at rest, so starting or cutting them never clicks.
void settle(Buffer& b) {
    // About 22 samples in and 176 out; the limit of half the buffer keeps the two ramps from
    // overlapping in a very short clip. The clips call this before normalise(), so the peak is
    // measured on what remains after the fades.
    const std::size_t in = std::min(b.size() / 2, at(0.0005)), out = std::min(b.size() / 2, at(0.004));
    for (std::size_t i = 0; i < in; ++i)
        b[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (std::size_t i = 0; i < out; ++i)
        b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// Only ever lengthens, with silence; a buffer already longer than `seconds` keeps its size.
Buffer padTo(Buffer b, double seconds) {
    b.resize(std::max(b.size(), at(seconds)), 0.0f);
    return b;
}

// --- the clips ---------------------------------------------------------------------------------

const Tone kLead{.f0 = 0, .w = Wave::Square, .env = {.attack = 0.004, .release = 0.03}, .ceiling = 7000};
const Tone kBass{.f0 = 0, .w = Wave::Triangle, .env = {.attack = 0.005, .release = 0.04}};
const Tone kBrass{.f0 = 0, .w = Wave::Saw, .env = {.attack = 0.02, .release = 0.06}, .ceiling = 3500};

Buffer start() {
    Buffer b;
    const double beat = 0.15;
    melody(b, 0, beat, 0.32,
           {{"C5", 0, 1},
            {"E5", 1, 1},
            {"G5", 2, 1},
            {"C6", 3, 2},
            {"A5", 5.5, 1},
            {"C6", 6.5, 1},
            {"D6", 7.5, 1},
            {"E6", 8.5, 3}},
           kLead);
    Tone held = kLead;
    held.env = {.attack = 0.01, .release = 0.5};
    held.vibratoHz = 6, held.vibratoDepth = 0.006;
    // Three notes on one beat make the closing chord. It ends at beat 16.5, and 16.5 × 0.15 s
    // makes the clip 2.475 s long.
    melody(b, 0, beat, 0.28, {{"G5", 11.5, 5}, {"E5", 11.5, 5}, {"C5", 11.5, 5}}, held);
    melody(b, 0, beat, 0.5, {{"C3", 0, 3}, {"C3", 3, 2}, {"F3", 5.5, 3}, {"G3", 8.5, 3}, {"C3", 11.5, 5}},
           kBass);
    settle(b);
    normalise(b, 0.8);
    return b;
}

Buffer click() {
    Buffer b;
    tone(b, 0, 0.035, 0.7,
         {.f0 = 2200, .f1 = 1500, .env = {.attack = 0.0005, .release = 0.005, .decay = 0.006}});
    tone(b, 0, 0.035, 0.3, {.f0 = 4400, .env = {.attack = 0.0005, .release = 0.005, .decay = 0.003}});
    noise(b, 0, 0.004, 0.5, 5000, 5000, 0.7, {.attack = 0.0002, .release = 0.003}, 7);
    settle(b);
    normalise(b, 0.6);
    return b;
}

// A decay of 0 keeps the level steady until the release; a positive one lets the beep ring away.
Buffer beep(double f, double dur, double decay) {
    Buffer b;
    const Env env{.attack = 0.003, .release = 0.03, .decay = decay};
    // A ceiling of four times the pitch leaves the square just its first and third harmonics, both
    // at full strength, whatever the pitch.
    tone(b, 0, dur, 0.6, {.f0 = f, .w = Wave::Square, .env = env, .ceiling = 4 * f});
    tone(b, 0, dur, 0.3, {.f0 = f, .env = env});
    settle(b);
    normalise(b, 0.7);
    return b;
}

Buffer crash() {
    Buffer b;
    noise(b, 0, 1.3, 1.0, 5000, 250, 0.6, {.attack = 0.002, .release = 0.3, .decay = 0.35}, 11, Filter::Low);
    noise(b, 0, 0.5, 0.5, 2500, 900, 0.8, {.attack = 0.001, .release = 0.2, .decay = 0.08}, 12);
    tone(b, 0, 0.9, 0.9, {.f0 = 90, .f1 = 32, .env = {.attack = 0.003, .release = 0.3, .decay = 0.25}});
    // Debris: a few late cracks.
    Noise r{5};
    for (int i = 0; i < 7; ++i) {
        // The noise shifts each crack by up to 0.05 s either way. The first therefore starts no
        // earlier than 0.10 s, so the time cannot go negative, and the last is over well within
        // the 1.3 s of the main burst.
        const double t = 0.15 + 0.12 * i + 0.05 * r.next();
        noise(b, t, 0.05, 0.35 * std::exp(-i * 0.25), 3000, 1500, 1.5,
              {.attack = 0.0005, .release = 0.04, .decay = 0.01}, 100u + static_cast<std::uint32_t>(i));
    }
    // Bends the piled-up layers smoothly below 1 instead of letting a few peaks decide how loud
    // normalise() can make the rest.
    for (float& v : b)
        v = std::tanh(1.6f * v);
    settle(b);
    normalise(b, 0.85);
    return b;
}

Buffer bonus() {
    Buffer b;
    const Tone bell{.f0 = 0, .env = {.attack = 0.002, .release = 0.1, .decay = 0.18}};
    // Starts are 0.06 s apart but notes last 0.24 s or more, so they ring into one another. The
    // list is kept because the overtones below reuse its pitches and beats.
    const std::vector<Note> notes{{"B5", 0, 4}, {"E6", 1, 4}, {"G#6", 2, 4}, {"B6", 3, 6}};
    melody(b, 0, 0.06, 0.5, notes, bell);
    Tone overtone = bell;
    overtone.env.decay = 0.06;
    // 2.76 is not a whole multiple of the pitch, which makes the sound ring like struck metal;
    // this partial dies away three times as fast as the note itself.
    for (const auto& n : notes)
        tone(b, n.beat * 0.06, 0.3, 0.2, {.f0 = hz(n.name) * 2.76, .env = overtone.env});
    settle(b);
    normalise(b, 0.75);
    return b;
}

Buffer superman() {
    Buffer b;
    // The whoosh: noise whose band climbs and falls as the figure passes.
    const auto passing = [](double u) { return 300.0 * std::pow(9.0, 1.0 - std::fabs(2.0 * u - 1.0)); };
    // The corner climbs from 300 Hz to 2700 at the middle, where the exponent reaches 1, and
    // returns to 300. The long attack and release make the loudness swell and fall with it.
    noiseShaped(b, 0, 1.5, 0.9, passing, 1.8, {.attack = 0.6, .release = 0.7}, 21);
    // And its fanfare.
    melody(b, 0.3, 0.11, 0.22, {{"G4", 0, 1}, {"C5", 1, 1}, {"E5", 2, 1}, {"G5", 3, 6}}, kBrass);
    // Both notes start on beat 3 with the fanfare's last G5 and complete its chord.
    melody(b, 0.3, 0.11, 0.16, {{"E5", 3, 6}, {"C5", 3, 6}}, kBrass);
    settle(b);
    normalise(b, 0.8);
    return b;
}

Buffer horn() {
    Buffer b;
    for (const double f : {155.6, 196.0, 233.1}) { // a low major triad, as air horns are tuned
        // Each voice starts 5 percent flat and is under 2 percent flat after 0.04 s, like a horn
        // coming up to pressure.
        tone(b, 0, 0.86, 0.3,
             {.f0 = f,
              .w = Wave::Saw,
              .env = {.attack = 0.03, .release = 0.12},
              .vibratoHz = 5,
              .vibratoDepth = 0.003,
              .ceiling = 3000,
              .bendFrom = 0.95,
              .bendTime = 0.04});
    }
    for (float& v : b)
        v = std::tanh(1.5f * v);
    settle(b);
    normalise(b, 0.8);
    return b;
}

Buffer thud() {
    Buffer b;
    tone(b, 0, 0.35, 1.0, {.f0 = 150, .f1 = 45, .env = {.attack = 0.002, .release = 0.1, .decay = 0.09}});
    noise(b, 0, 0.08, 0.6, 1200, 300, 0.7, {.attack = 0.0005, .release = 0.04, .decay = 0.02}, 31,
          Filter::Low);
    for (float& v : b)
        v = std::tanh(2.0f * v);
    settle(b);
    normalise(b, 0.85);
    return b;
}

Buffer slowdown() {
    Buffer b;
    const Tone t{
        .f0 = 700, .f1 = 90, .w = Wave::Square, .env = {.attack = 0.01, .release = 0.25}, .ceiling = 4000};
    tone(b, 0, 1.0, 0.5, t);
    Tone sub = t;
    // Both ends are halved, so the sine stays exactly an octave below the square all the way down.
    sub.f0 = 350, sub.f1 = 45, sub.w = Wave::Sine;
    tone(b, 0, 1.0, 0.4, sub);
    settle(b);
    normalise(b, 0.75);
    return b;
}

Buffer enemyMove() {
    Buffer b;
    // A tyre's squeal: a narrow band of noise with a wavering whistle inside it.
    noise(b, 0, 0.45, 1.0, 2600, 1900, 8.0, {.attack = 0.04, .release = 0.18}, 41);
    // The whistle's sweep stays close to the noise band's centre, so the two are heard as one
    // sound; the vibrato moves it by 2 percent, about 50 Hz at the start.
    tone(b, 0, 0.45, 0.25,
         {.f0 = 2500,
          .f1 = 1850,
          .env = {.attack = 0.04, .release = 0.18},
          .vibratoHz = 31,
          .vibratoDepth = 0.02});
    noise(b, 0, 0.3, 0.4, 600, 1500, 0.7, {.attack = 0.05, .release = 0.2}, 42);
    settle(b);
    normalise(b, 0.8);
    return b;
}

Buffer gameover() {
    Buffer b;
    Tone voice = kBrass;
    voice.env = {.attack = 0.03, .release = 0.08};
    const double beat = 0.4;
    // Lengths of 0.95 beats leave 0.02 s of silence between the notes, so they are heard as
    // separate steps.
    melody(b, 0, beat, 0.35, {{"G4", 0, 0.95}, {"F#4", 1, 0.95}, {"F4", 2, 0.95}}, voice);
    voice.env = {.attack = 0.03, .release = 0.5};
    voice.vibratoHz = 5, voice.vibratoDepth = 0.012;
    // f1 is set only now, after the melody: set earlier, it would have bent the three notes above
    // as well.
    voice.f0 = hz("E4"), voice.f1 = hz("E4") * 0.97; // the last note sags
    // Starts at 1.2 s and ends at 2.2 s, together with the last bass note.
    tone(b, 3 * beat, 1.0, 0.35, voice);
    melody(b, 0, beat, 0.4, {{"C3", 0, 1}, {"B2", 1, 1}, {"Bb2", 2, 1}, {"A2", 3, 2.5}}, kBass);
    settle(b);
    normalise(b, 0.8);
    return b;
}

Buffer checkpoint() {
    Buffer b;
    const double beat = 0.1;
    melody(b, 0, beat, 0.3, {{"C5", 0, 1}, {"E5", 1, 1}, {"G5", 2, 1}, {"C6", 3, 7}}, kBrass);
    melody(b, 0, beat, 0.2, {{"G5", 3, 7}, {"E5", 3, 7}}, kBrass);
    // The same rising figure an octave above the brass. Its last note stops three beats sooner,
    // leaving the brass chord to ring out to 1.0 s.
    melody(b, 0, beat, 0.22, {{"C6", 0, 1}, {"E6", 1, 1}, {"G6", 2, 1}, {"C7", 3, 4}}, kLead);
    melody(b, 0, beat, 0.45, {{"C3", 0, 3}, {"C3", 3, 7}}, kBass);
    settle(b);
    normalise(b, 0.8);
    return b;
}

Buffer goal() {
    Buffer b;
    const double beat = 0.13;
    const std::vector<Note> tune{{"G4", 0, 1},  {"C5", 1, 1},  {"E5", 2, 1},  {"G5", 3, 2},  {"E5", 5, 1},
                                 {"G5", 6, 3},  {"F5", 9, 1},  {"A5", 10, 1}, {"C6", 11, 2}, {"B5", 13, 1},
                                 {"A5", 14, 1}, {"B5", 15, 1}, {"C6", 16, 7}};
    melody(b, 0, beat, 0.28, tune, kBrass);
    // The tune again at the same pitch, at half the level, to give the brass a brighter edge.
    melody(b, 0, beat, 0.14, tune, kLead);
    Tone held = kBrass;
    held.env = {.attack = 0.03, .release = 0.6};
    held.vibratoHz = 5.5, held.vibratoDepth = 0.005;
    melody(b, 0, beat, 0.2, {{"E5", 16, 7}, {"G5", 16, 7}}, held);
    // The last notes end at beat 23, which is 2.99 s; the cymbal below runs from 2.08 to 3.08 s
    // and so sets the length of the clip.
    melody(b, 0, beat, 0.5,
           {{"C3", 0, 3}, {"C3", 3, 3}, {"E3", 6, 3}, {"F3", 9, 4}, {"G3", 13, 3}, {"C3", 16, 7}}, kBass);
    // A cymbal on the last chord.
    noise(b, 16 * beat, 1.0, 0.08, 6000, 4000, 0.7, {.attack = 0.002, .release = 0.4, .decay = 0.35}, 51,
          Filter::High);
    settle(b);
    normalise(b, 0.8);
    return b;
}

// The loops hold whole periods of everything in them, so the last sample runs on into the first.

Buffer engineLoop() {
    // 105 Hz (420 samples), its half (840) and a 35 Hz firing beat (1260) all fit 0.4 s (17640).
    constexpr std::size_t n = 17640, fire = 1260;
    // The loop holds 42 periods of this pitch, 21 of its half and 14 firings. A change to the
    // pitch, the length or the firing interval must keep all three counts whole, or the loop
    // clicks at its seam.
    constexpr double f = 105.0;
    Buffer b(n);
    // A rough burst for each firing, made periodic by filtering two rounds and keeping the second.
    Buffer chug(fire);
    Noise r{61};
    // The random values are stored so that both filter rounds read the same input; fresh noise in
    // the second round would not join up with itself.
    std::vector<float> raw(fire);
    for (float& v : raw)
        v = r.next();
    // Carried from the first round into the second, so that the kept round starts where it also
    // ends.
    double low = 0.0;
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < fire; ++i) {
            // A one-pole low-pass with its corner at roughly 900 Hz, which turns the hiss into a
            // rumble.
            low += 0.12 * (raw[i] - low);
            chug[i] = static_cast<float>(low);
        }
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double firePhase = static_cast<double>(i % fire) / fire;
        // The level swings between 1 at each firing and 0.5 midway to the next.
        const double beat = 0.75 + 0.25 * std::cos(kTau * firePhase);
        double s = 0.55 * wave(Wave::Pulse25, f * t, f, 2500.0);
        s += 0.35 * std::sin(kTau * f / 2 * t);
        s += 0.15 * wave(Wave::Saw, 2 * f * t, 2 * f, 1800.0);
        s *= beat;
        // The burst is loudest at the firing and fades to nothing halfway through the interval,
        // then rises again, so it is continuous from one firing to the next.
        s += 0.9 * chug[i % fire] * (0.5 + 0.5 * std::cos(kTau * firePhase));
        b[i] = static_cast<float>(std::tanh(1.3 * s));
    }
    // No settle() here: its fades would be heard as a dip each time the loop comes round.
    normalise(b, 0.6);
    return b;
}

Buffer lowFuelLoop() {
    Buffer b;
    const Tone t{
        .f0 = hz("C6"), .w = Wave::Square, .env = {.attack = 0.004, .release = 0.015}, .ceiling = 6000};
    tone(b, 0.02, 0.11, 0.5, t);
    tone(b, 0.2, 0.11, 0.5, t);
    // The two beeps are over by 0.31 s; the silence added up to 0.8 s is the pause before the pair
    // repeats.
    b = padTo(std::move(b), 0.8);
    normalise(b, 0.6);
    return b;
}

Buffer countUpLoop() {
    // Four ticks a loop, one every 0.05 s, the pace of the count-up itself.
    Buffer b;
    const double pitches[] = {1800, 2400, 2000, 2700};
    for (int i = 0; i < 4; ++i) {
        // A tick lasts 0.03 s of its 0.05 s slot, so it has died away before the next one starts.
        tone(b, 0.05 * i, 0.03, 0.6,
             {.f0 = pitches[i], .env = {.attack = 0.0008, .release = 0.008, .decay = 0.007}});
        noise(b, 0.05 * i, 0.006, 0.25, 4000, 4000, 0.8, {.attack = 0.0003, .release = 0.004},
              70u + static_cast<unsigned>(i));
    }
    // The last tick ends at 0.18 s. Filling up to 0.2 s keeps the spacing even where the loop
    // starts again.
    b = padTo(std::move(b), 0.2);
    normalise(b, 0.55);
    return b;
}

struct Clip {
    // Serves both as the argument that selects the clip and as the name of its file.
    const char* name;
    std::function<Buffer()> make;
};

// Built on the first call and shared from then on. The order here is the order in which clips are
// listed and written.
const std::vector<Clip>& clips() {
    static const std::vector<Clip> all{
        {"start", start},
        {"click", click},
        {"beep", [] { return beep(hz("A5"), 0.22, 0.0); }},
        {"go", [] { return beep(hz("A6"), 0.7, 0.35); }},
        {"crash", crash},
        {"bonus", bonus},
        {"superman", superman},
        {"horn", horn},
        {"thud", thud},
        {"slowdown", slowdown},
        {"enemy_move", enemyMove},
        {"gameover", gameover},
        {"checkpoint", checkpoint},
        {"goal", goal},
        {"engine", engineLoop},
        {"lowfuel", lowFuelLoop},
        {"countup", countUpLoop},
    };
    return all;
}

} // namespace

// Returns 0 when the wanted clips are written, 1 when a write fails and 2 for wrong usage or an
// unknown clip name.
int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr, "usage: kestrun_clipgen OUT_DIR [NAME...]\nclips:");
        for (const auto& c : clips())
            std::fprintf(stderr, " %s", c.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::vector<std::string> wanted(argv + 2, argv + argc);
    // All names are checked before the first clip is made, so a misspelt one stops the run without
    // writing any clip.
    for (const auto& w : wanted)
        if (std::none_of(clips().begin(), clips().end(), [&](const Clip& c) { return w == c.name; })) {
            std::fprintf(stderr, "kestrun_clipgen: no clip named %s\n", w.c_str());
            return 2;
        }
    for (const auto& c : clips()) {
        // No names means every clip. Since the loop goes through the table and not the arguments,
        // a name given twice is still written once.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
        const Buffer b = c.make();
        // Packed: the same 16-bit samples a WAV would hold, in about half its bytes.
        engine::WavData sound;
        sound.sampleRate = kRate;
        sound.channels = 1;
        sound.sourceBits = 16;
        for (float v : b)
            sound.samples.push_back(engine::floatToInt16(v));
        const auto path = out / (std::string(c.name) + ".clip");
        if (!engine::writePackedClip(path, sound)) {
            std::fprintf(stderr, "kestrun_clipgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
        std::printf("%-11s %.3f s\n", c.name, static_cast<double>(b.size()) / kRate);
    }
    return 0;
}
