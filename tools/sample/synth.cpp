/*
 * Builds each sound as a mix of doubles from sines, noise and notes, and converts it to 16-bit
 * samples at the end through ToPcm. Apart from the arguments, what varies between sounds comes
 * from Hash, which picks the variant and seeds Noise, so a name gives the same samples on every
 * run. The Add helpers here mix into a vector that already has its full length and stop at its
 * end. Ambient loops close in one of three ways: whole periods, silence round the join, or the
 * cross-fade of FoldLoop.
 */
#include "tools/sample/synth.h"

#include <algorithm>
#include <cmath>

#include "tools/sample/canvas.h"
#include "tools/sample/geometry.h"
#include "tools/soundgen/vorbisencode.h"

namespace sample::synth {

namespace {

// xorshift32: noise that is the same on every run.
class Noise {
public:
    // A state of 0 would stay 0 through every shift and xor, so a zero seed is replaced.
    explicit Noise(std::uint32_t seed) : mState(seed ? seed : 0x9E3779B9u) {}
    double Next() {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        // The state runs from 1 to 2^32 - 1, which maps to values strictly between -1 and 1.
        return static_cast<double>(mState) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t mState;
};

std::vector<std::int16_t> ToPcm(const std::vector<double>& mix) {
    std::vector<std::int16_t> pcm(mix.size());
    std::transform(mix.begin(), mix.end(), pcm.begin(), [](double v) { return soundgen::ToSample(v); });
    return pcm;
}

std::size_t Frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Folds the tail past the loop's length onto its start with a linear cross-fade, so that the loop's end runs into
// its start.
std::vector<double> FoldLoop(std::vector<double> mix, std::size_t length) {
    // The mix must be at least length long, or this unsigned difference wraps round.
    const std::size_t fade = mix.size() - length;
    for (std::size_t i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / fade;
        // At i = 0 the weight is 0, so the loop begins with mix[length], the very sample that
        // followed mix[length - 1] before the cut. That is what hides the join.
        mix[i] = mix[i] * w + mix[length + i] * (1.0 - w);
    }
    mix.resize(length);
    return mix;
}

void AddChirp(std::vector<double>& mix, double start, double length, double from, double to, double level) {
    const std::size_t first = Frames(start), count = Frames(length);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / count;
        // The phase is summed step by step because the frequency moves. Putting the moving
        // frequency straight into sin(2 pi f t) would overshoot: a sweep from 2400 to 3000 Hz
        // would end at 3600.
        phase += 2 * kPi * (from + (to - from) * t) / kRate;
        mix[first + i] += level * std::sin(kPi * t) * std::sin(phase);
    }
}

void AddTick(std::vector<double>& mix, double start, double frequency, double level, Noise& noise) {
    const std::size_t first = Frames(start), count = Frames(0.03);
    for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A rise of 1 ms, a fast decay and a fall over the last 4 ms. The decay alone leaves about
        // 0.8 % at 30 ms, and the fall takes that to zero.
        const double envelope = std::min(1.0, t / 0.001) * std::exp(-t * 160.0) * std::min(1.0, (0.03 - t) / 0.004);
        mix[first + i] += level * envelope * (0.6 * std::sin(2 * kPi * frequency * t) + 0.4 * noise.Next());
    }
}

}  // namespace

std::vector<std::int16_t> Effect(const std::string& name) {
    const std::uint32_t h = Hash(name);
    // The shifts draw length and pitch from different parts of the hash. The length is 0.10 to
    // 0.40 s, the pitch 0 to 35 semitones above 220 Hz, so up to about 1661 Hz.
    const double seconds = 0.1 + (h >> 4) % 31 / 100.0;
    const double pitch = 220.0 * std::pow(2.0, ((h >> 12) % 36) / 12.0);
    const int kind = static_cast<int>(h % 3);
    std::vector<double> mix(Frames(seconds));
    Noise noise(h);
    double phase = 0, low = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The 5 ms rise and 10 ms fall bring both ends to near silence, so the effect starts and
        // stops without a click.
        const double envelope = std::min(1.0, t / 0.005) * std::min(1.0, (seconds - t) / 0.01) * std::exp(-t * 6.0);
        double v = 0;
        if (kind == 0) {
            phase += 2 * kPi * pitch / kRate;
            v = std::sin(phase) + 0.25 * std::sin(3 * phase);
        } else if (kind == 1) {
            // The frequency climbs from pitch to 2.5 times pitch over the effect's length.
            phase += 2 * kPi * pitch * (1.0 + 1.5 * t / seconds) / kRate;
            v = std::sin(phase);
        } else {
            // Noise through a one-pole low-pass whose corner follows the pitch.
            const double k = std::min(1.0, pitch / 4000.0);
            // With those pitches k lies between 0.055 and about 0.42; a smaller k follows the
            // noise more slowly and sounds duller.
            low += k * (noise.Next() - low);
            v = 1.6 * low;
        }
        mix[i] = 0.5 * envelope * v;
    }
    return ToPcm(mix);
}

std::vector<std::int16_t> TypingClick(int index) {
    std::vector<double> mix(Frames(0.04));
    Noise noise(Hash("typing" + std::to_string(index)));
    // Index 1 gives 2060 Hz and index 3 gives 2580 Hz. From index 36 on the tone would pass half
    // the sample rate and fold back down. The tick lasts 30 ms, so the last 10 ms stay silent.
    AddTick(mix, 0.0, 1800.0 + 260.0 * index, 0.7, noise);
    return ToPcm(mix);
}

std::vector<std::int16_t> MusicLoop(const std::string& name, int key, int seconds) {
    // Four chords (i, VI, III, VII of the key), each an eighth-note arpeggio over a held bass; every note has died
    // away by the loop's end, so the end joins the start.
    const std::uint32_t h = Hash(name);
    // Semitone numbers as NoteFrequency takes them: from key - 12 the roots move by 0, -4, +3 and
    // -2.
    const int roots[4] = {key - 12, key - 16, key - 9, key - 14};
    const int patterns[3][4] = {{0, 3, 7, 12}, {0, 7, 3, 10}, {12, 7, 3, 7}};
    const int(&pattern)[4] = patterns[h % 3];
    std::vector<double> mix(Frames(seconds), 0.0);
    const double chordLength = seconds / 4.0;
    // For whole seconds this equals seconds: a loop of 16 s has chords of 4 s with 16 steps of
    // 0.25 s each.
    const int steps = static_cast<int>(chordLength / 0.25);
    for (int chord = 0; chord < 4; ++chord) {
        const double start = chord * chordLength;
        soundgen::AddNote(mix, kRate, start, chordLength, soundgen::NoteFrequency(roots[chord] - 12), 0.22, 1.0);
        for (int step = 0; step < steps; ++step) {
            const int third = chord == 0 || chord == 2 ? 0 : 1;  // major chords lift the third
            int note = pattern[step % 4];
            if (note % 12 == 3) note += third;
            soundgen::AddNote(mix, kRate, start + step * 0.25, 0.25, soundgen::NoteFrequency(roots[chord] + 12 + note),
                              0.14, 6.0);
        }
    }
    return ToPcm(mix);
}

std::vector<std::int16_t> Tune(const std::string& name, int key, int seconds) {
    // A melody over slow chords, fading out over its last two seconds.
    const int melodies[2][16] = {{0, 2, 3, 7, 5, 3, 2, 3, 0, -2, 0, 3, 2, 0, -5, 0},
                                 {7, 5, 3, 2, 3, 5, 7, 12, 10, 7, 5, 3, 2, 3, -2, 0}};
    const int(&melody)[16] = melodies[Hash(name) % 2];
    std::vector<double> mix(Frames(seconds), 0.0);
    const double step = seconds / 16.0;
    for (int i = 0; i < 16; ++i) {
        soundgen::AddNote(mix, kRate, i * step, step, soundgen::NoteFrequency(key + melody[i]), 0.2, 2.5);
        if (i % 4 == 0) {
            // A new chord every four steps, its root moving by 0, -4, +3 and -2 semitones as in
            // MusicLoop. Only the root and the fifth above it sound, so the melody alone gives the
            // third.
            const int root = key - 12 + (i / 4 == 1 ? -4 : i / 4 == 2 ? 3 : i / 4 == 3 ? -2 : 0);
            soundgen::AddNote(mix, kRate, i * step, step * 4, soundgen::NoteFrequency(root), 0.18, 0.6);
            soundgen::AddNote(mix, kRate, i * step, step * 4, soundgen::NoteFrequency(root + 7), 0.1, 0.6);
        }
    }
    const std::size_t fade = Frames(2.0);
    // Counts back from the end: the last sample becomes 0 and the gain rises towards the start of
    // the fade. The second bound covers tunes shorter than two seconds.
    for (std::size_t i = 0; i < fade && i < mix.size(); ++i) mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
    return ToPcm(mix);
}

std::string AmbientFamily(const std::string& name) {
    static const struct {
        const char* prefix;
        const char* family;
    } kFamilies[] = {{"wind", "wind"},         {"hum", "hum"},        {"clock", "clock"}, {"tick", "clock"},
                     {"fountain", "fountain"}, {"water", "fountain"}, {"bird", "birds"}};
    // With position 0, rfind can match only at the very start: "windmill" is wind, but "rewind"
    // goes to the hash.
    for (const auto& f : kFamilies)
        if (name.rfind(f.prefix, 0) == 0) return f.family;
    static const char* const kAll[] = {"wind", "hum", "clock", "fountain", "birds"};
    return kAll[Hash(name) % 5];
}

std::vector<std::int16_t> AmbientLoop(const std::string& name) {
    const std::string family = AmbientFamily(name);
    const std::uint32_t h = Hash(name);
    Noise noise(h);
    if (family == "hum") {
        // Whole periods of every partial fit the four seconds.
        const double base = 50.0 + (h % 4) * 10.0;
        std::vector<double> mix(Frames(4.0));
        for (std::size_t i = 0; i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            mix[i] = 0.18 * std::sin(2 * kPi * base * t) + 0.1 * std::sin(2 * kPi * 2 * base * t) +
                     0.05 * std::sin(2 * kPi * 3 * base * t) * (0.75 + 0.25 * std::sin(2 * kPi * 0.5 * t));
        }
        return ToPcm(mix);
    }
    if (family == "clock") {
        std::vector<double> mix(Frames(2.0));
        // Ticks fall at 0, 0.5, 1 and 1.5 s, high and low in turn. The even count keeps both the
        // beat and the alternation going across the join.
        for (int beat = 0; beat < 4; ++beat) AddTick(mix, beat * 0.5, beat % 2 ? 2600.0 : 3200.0, 0.5, noise);
        return ToPcm(mix);
    }
    if (family == "birds") {
        std::vector<double> mix(Frames(6.0));
        for (int i = 0; i < 7; ++i) {
            const std::uint32_t c = Hash(name + std::to_string(i));
            // The latest call starts at 5.29 s and its second chirp ends at 5.48 s, so none is cut
            // off by the six seconds.
            const double start = 0.2 + i * 0.8 + (c % 30) / 100.0;
            const double from = 2400.0 + (c >> 8) % 1200, to = from + 600.0 + (c >> 16) % 900;
            AddChirp(mix, start, 0.09, from, to, 0.25);
            AddChirp(mix, start + 0.12, 0.07, to, from, 0.2);
        }
        return ToPcm(mix);
    }
    // Wind and fountain: filtered noise, one long enough to fold its tail over its start.
    const double seconds = family == "wind" ? 6.0 : 4.0;
    std::vector<double> mix(Frames(seconds + 0.5));
    double low = 0, band = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (family == "wind") {
            // The corner and the swell below both repeat after the loop's length, so the extra
            // half second moves just like the start it is folded onto.
            const double corner = 0.02 + 0.015 * std::sin(2 * kPi * t / seconds);
            low += corner * (noise.Next() - low);
            mix[i] = 3.0 * low * (0.55 + 0.45 * std::sin(2 * kPi * t / seconds * 2));
        } else {
            low += 0.35 * (noise.Next() - low);
            band += 0.08 * (low - band);
            // The difference of two low-passes is a band-pass: the second filter takes out the
            // rumble, the first the hiss.
            mix[i] = 0.9 * (low - band);
        }
    }
    return ToPcm(FoldLoop(mix, Frames(seconds)));
}

}  // namespace sample::synth
