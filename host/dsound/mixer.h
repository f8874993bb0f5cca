#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/dsound/dsound.h"
#include "host/os/zeroedbuffer.h"

namespace host::dsound {

// The format, cursors and mixing state of one secondary buffer. Owned by its buffer object; read and changed only
// under the mixer's lock.
struct Voice {
    ZeroedBytes data;  // starts silent
    std::uint32_t channels = 2;
    std::uint32_t frequency = 44100;
    std::uint64_t position = 0;  // in frames, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    bool lost = false;
    float leftGain = 1.0f, rightGain = 1.0f;

    std::uint32_t FrameCount() const { return static_cast<std::uint32_t>(data.size() / (channels * 2)); }
    std::uint32_t PlayByte() const { return static_cast<std::uint32_t>(position >> 32) * channels * 2; }
};

// Linear gain of an attenuation in hundredths of a decibel; DSBVOLUME_MIN and below is silence.
float GainOfAttenuation(LONG hundredthsOfDb);
// Left and right gains of a volume and a pan in hundredths of a decibel.
void PanGains(LONG volume, LONG pan, float* left, float* right);

// Sums the playing voices into the output format: each voice resampled from its frequency with linear
// interpolation, mono spread to both sides, scaled by its gains and the master gain, clipped to 16 bits. Voices
// join and leave under the lock, which Mix holds while it runs. Without samples to fill, Mix only moves the voices'
// cursors as far, ending the ones that reach their end.
class Mixer {
public:
    std::mutex& Lock() { return mLock; }
    void Add(Voice* voice);
    void Remove(Voice* voice);
    void SetMasterGain(float gain);
    // Every voice of this mixer, for fault injection; the caller holds the lock.
    const std::vector<Voice*>& Voices() const { return mVoices; }
    void Mix(std::int16_t* samples, std::uint32_t frames);

    // Sample storage of the buffers that went, kept for the next buffers of the same size: the game makes a buffer
    // for every sound it plays, and fresh storage costs a page fault for each page as the sound is first written.
    // A block taken is all zeros.
    ZeroedBytes TakeBlock(std::size_t bytes);
    void GiveBack(ZeroedBytes block);

private:
    std::mutex mLock;
    std::vector<Voice*> mVoices;
    std::mutex mKeptLock;
    std::vector<ZeroedBytes> mKept;
    std::vector<float> mSum;
    float mMasterGain = 1.0f;
};

}  // namespace host::dsound
