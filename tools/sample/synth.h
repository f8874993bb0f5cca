#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sample's sounds, synthesised: mono 16-bit PCM at 22.05 kHz, the same samples for the same names.
namespace sample::synth {

constexpr int kRate = 22050;

// A sound effect of 0.1 to 0.4 s: a tone, a chirp or a noise burst, its pitch and length from the name's hash.
std::vector<std::int16_t> Effect(const std::string& name);

// The typing click number index (1 ..), each a little higher than the one before.
std::vector<std::int16_t> TypingClick(int index);

// Music in its own key (semitones above A): a loop whose end runs into its start without a step, or a tune played
// once that fades out at its end.
std::vector<std::int16_t> MusicLoop(const std::string& name, int key, int seconds);
std::vector<std::int16_t> Tune(const std::string& name, int key, int seconds);

// The family of an ambient sound by its name: "wind", "hum", "clock", "fountain" or "birds" when the name begins
// with one of them (or "tick", "water", "bird"), else one of them by the name's hash.
std::string AmbientFamily(const std::string& name);
// A seamless ambient loop of the name's family, four to six seconds long.
std::vector<std::int16_t> AmbientLoop(const std::string& name);

}  // namespace sample::synth
