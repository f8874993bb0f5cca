/*
 * Mixes the playing voices into interleaved 16-bit stereo. Mix holds the voice lock while MixVoice
 * adds each voice to a float sum, then rounds and clips that sum once. Without samples it sends
 * the voices through AdvanceVoice instead, which leaves them at the same position, so the cursors
 * don't depend on whether the sound is wanted. Storage of finished buffers is kept under a lock of
 * its own, so handing out blocks doesn't hold up a mix.
 */
#include "host/dsound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/dsound/output.h"

namespace host::dsound {

namespace {

// Frame 3, channel 1 of a stereo voice starts at byte (3 * 2 + 1) * 2 = 14. The caller keeps frame
// below FrameCount; nothing is checked here.
std::int16_t SampleAt(const Voice& voice, std::uint32_t frame, std::uint32_t channel) {
    std::int16_t value;
    std::memcpy(&value, voice.data.data() + (static_cast<std::size_t>(frame) * voice.channels + channel) * 2, 2);
    return value;
}

void MixVoice(Voice& voice, float master, float* sum, std::uint32_t frames) {
    const std::uint32_t count = voice.FrameCount();
    if (count == 0) {
        voice.playing = false;
        return;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(count) << 32;
    // Source frames per output frame, in 32.32 fixed point: 22050 Hz gives 0x80000000, half a
    // frame. The cast comes before the shift, which would otherwise push the rate out of 32 bits.
    const std::uint64_t step = (static_cast<std::uint64_t>(voice.frequency) << 32) / kOutputRate;
    const float left = voice.leftGain * master, right = voice.rightGain * master;
    const bool stereo = voice.channels == 2;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto frame = static_cast<std::uint32_t>(voice.position >> 32);
        const float t = static_cast<float>(voice.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        std::uint32_t next = frame + 1;
        // The last frame of a looping voice blends into frame 0; a voice played once has nothing
        // after it and holds its last sample.
        const bool hasNext = next < count || voice.looping;
        if (next >= count) next = 0;
        auto at = [&](std::uint32_t channel) {
            const float a = SampleAt(voice, frame, channel);
            const float b = hasNext ? SampleAt(voice, next, channel) : a;
            return a + (b - a) * t;
        };
        const float l = at(0);
        const float r = stereo ? at(1) : l;
        sum[i * 2] += l * left;
        sum[i * 2 + 1] += r * right;
        voice.position += step;
        if (voice.position >= end) {
            if (!voice.looping) {
                voice.playing = false;
                voice.position = 0;
                return;
            }
            // Keeps the fraction by which the step passed the end, so the pitch stays even across
            // the loop point.
            voice.position %= end;
        }
    }
}

// Moves the voice on by frames without reading it, to the same position and end as MixVoice.
void AdvanceVoice(Voice& voice, std::uint32_t frames) {
    const std::uint32_t count = voice.FrameCount();
    if (count == 0) {
        voice.playing = false;
        return;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(count) << 32;
    const std::uint64_t step = (static_cast<std::uint64_t>(voice.frequency) << 32) / kOutputRate;
    // Step times frames can outgrow 64 bits for a long skip, hence the wider sum. One remainder
    // then covers however many loops were passed.
    const unsigned __int128 reached =
        static_cast<unsigned __int128>(voice.position) + static_cast<unsigned __int128>(step) * frames;
    if (reached < end) {
        voice.position = static_cast<std::uint64_t>(reached);
    } else if (voice.looping) {
        voice.position = static_cast<std::uint64_t>(reached % end);
    } else {
        voice.playing = false;
        voice.position = 0;
    }
}

}  // namespace

float GainOfAttenuation(LONG hundredthsOfDb) {
    if (hundredthsOfDb <= DSBVOLUME_MIN) return 0.0f;
    // 2000 hundredths of a decibel are a factor of ten in amplitude, so -2000 gives 0.1. Positive
    // values count as 0 and never amplify.
    return std::pow(10.0f, static_cast<float>(std::min<LONG>(hundredthsOfDb, 0)) / 2000.0f);
}

// Attenuations in decibels add, so their gains multiply: volume -2000 with pan 2000 gives left
// 0.01 and right 0.1.
void PanGains(LONG volume, LONG pan, float* left, float* right) {
    const float gain = GainOfAttenuation(volume);
    *left = pan > 0 ? gain * GainOfAttenuation(-pan) : gain;
    *right = pan < 0 ? gain * GainOfAttenuation(pan) : gain;
}

void Mixer::Add(Voice* voice) {
    std::lock_guard<std::mutex> hold(mLock);
    mVoices.push_back(voice);
}

void Mixer::Remove(Voice* voice) {
    std::lock_guard<std::mutex> hold(mLock);
    mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
}

ZeroedBytes Mixer::TakeBlock(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> hold(mKeptLock);
        const auto kept = std::find_if(mKept.begin(), mKept.end(),
                                       [bytes](const ZeroedBytes& block) { return block.size() == bytes; });
        if (kept != mKept.end()) {
            ZeroedBytes block = std::move(*kept);
            mKept.erase(kept);
            // A kept block still holds the samples of its last buffer.
            std::fill(block.begin(), block.end(), 0);
            return block;
        }
    }
    return ZeroedBytes(bytes);
}

void Mixer::GiveBack(ZeroedBytes block) {
    // A few sounds' worth: the sounds a scene plays at once, not every size ever made.
    constexpr std::size_t kKeptBlocks = 16;
    if (block.empty()) return;
    std::lock_guard<std::mutex> hold(mKeptLock);
    // When full, the block given back longest ago makes room.
    if (mKept.size() == kKeptBlocks) mKept.erase(mKept.begin());
    mKept.push_back(std::move(block));
}

void Mixer::SetMasterGain(float gain) {
    std::lock_guard<std::mutex> hold(mLock);
    mMasterGain = gain;
}

void Mixer::Mix(std::int16_t* samples, std::uint32_t frames) {
    std::lock_guard<std::mutex> hold(mLock);
    if (!samples) {
        for (Voice* voice : mVoices) {
            if (voice->playing && !voice->lost) AdvanceVoice(*voice, frames);
        }
        return;
    }
    // Float sums leave headroom: 30000 + 30000 - 30000 ends at 30000, where clipping after each
    // voice would give 2767.
    mSum.assign(static_cast<std::size_t>(frames) * kOutputChannels, 0.0f);
    for (Voice* voice : mVoices) {
        if (voice->playing && !voice->lost) MixVoice(*voice, mMasterGain, mSum.data(), frames);
    }
    for (std::size_t i = 0; i < mSum.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(mSum[i]), -32768L, 32767L));
    }
}

}  // namespace host::dsound
