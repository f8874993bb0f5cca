/*
 * Runs two mixers side by side over equal voices, one writing samples and one given no output, and
 * compares each voice's position and playing flag after every call.
 */
#include "host/dsound/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/dsound/output.h"

namespace {

using host::dsound::Mixer;
using host::dsound::Voice;

// Samples are 16-bit, two bytes each, so 50 mono frames take 100 bytes. Zero frames give a voice
// without data.
Voice MakeVoice(std::uint32_t channels, std::uint32_t frequency, std::uint32_t frames, bool looping) {
    Voice voice;
    voice.channels = channels;
    voice.frequency = frequency;
    voice.looping = looping;
    voice.playing = true;
    voice.data = host::ZeroedBytes(static_cast<std::size_t>(frames) * channels * 2);
    for (std::size_t i = 0; i < voice.data.size(); ++i) voice.data[i] = static_cast<unsigned char>(i * 7);
    return voice;
}

// Passing frames unheard moves every voice exactly as mixing them does: the same cursor after each frame's worth,
// and a voice that reaches its end stops at the same call, whatever its rate, length or looping.
TEST(Mixer, FramesPassedUnheardMoveAndEndTheVoicesAsAMixDoes) {
    struct Case {
        std::uint32_t channels, frequency, frames;
        bool looping;
    } cases[] = {
        {1, 22050, 3000, false}, {2, 44100, 4410, false}, {2, 48000, 1000, true}, {1, 11025, 50, true},
        {2, 32000, 882, false},  {1, 44100, 0, false},    {2, 96000, 7777, true}, {1, 8000, 1, false},
    };
    std::vector<Voice> mixed, skipped;
    for (const Case& c : cases) {
        mixed.push_back(MakeVoice(c.channels, c.frequency, c.frames, c.looping));
        skipped.push_back(MakeVoice(c.channels, c.frequency, c.frames, c.looping));
    }
    Mixer mixing, skipping;
    // The mixers are given pointers into the vectors, so this waits until both have stopped
    // growing; a later push_back could move the voices.
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        mixing.Add(&mixed[i]);
        skipping.Add(&skipped[i]);
    }
    // Two samples per frame, as the output is stereo.
    std::vector<std::int16_t> samples(882 * 2);
    // Forty calls pass 35280 frames, long enough for voice 0 to end.
    for (int call = 0; call < 40; ++call) {
        mixing.Mix(samples.data(), 882);
        skipping.Mix(nullptr, 882);
        for (std::size_t i = 0; i < mixed.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "voice " << i << ", call " << call);
            EXPECT_EQ(skipped[i].position, mixed[i].position);
            EXPECT_EQ(skipped[i].playing, mixed[i].playing);
        }
    }
    EXPECT_FALSE(mixed[0].playing) << "a short voice ends";
    EXPECT_TRUE(mixed[2].playing) << "a looping voice goes on";
}

}  // namespace
