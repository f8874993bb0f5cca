#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

// Encodes interleaved 16-bit PCM as one Ogg Vorbis stream (variable bit rate, quality -0.1 .. 1). The serial number
// names the logical stream, so streams made with different serials can be chained one after the other. Empty when
// the encoder refuses the format.
std::vector<std::uint8_t> EncodeVorbis(const std::vector<std::int16_t>& samples, int channels, int rate,
                                       float quality = 0.3f, int serial = 1);

// The frequency of the note so many semitones above (or below) A4 at 440 Hz.
double NoteFrequency(int semitonesFromA4);

// A mix value (-1..1, clipped) as a 16-bit sample.
std::int16_t ToSample(double value);

// Adds a plucked note to a mono mix at rate: a 5 ms attack, an exponential decay and a release that brings it to
// silence by its end, a fundamental with a third of its octave. Parts past the mix's end are dropped.
void AddNote(std::vector<double>& mix, int rate, double start, double length, double frequency, double level,
             double decay);

// A sine of the frequency at the level (0..1 of full scale) on every channel.
std::vector<std::int16_t> Sine(double seconds, int channels, int rate, double frequency, double level);

// The sample game's sounds: a four-second music loop whose end runs into its start without a click, and a short
// click for buttons.
std::vector<std::int16_t> MusicLoop(int rate);
std::vector<std::int16_t> Click(int rate);

}  // namespace soundgen
