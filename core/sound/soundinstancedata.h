#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/base/clock.h"
#include "core/base/mutex.h"
#include "core/sound/sounddatasource.h"

namespace TS50 {

class TSound;
class TSoundInstance;

// Reads a sound's PCM into blocks, wrapping to the start at the end for looping sounds.
class TSoundSpooler {
public:
    TSoundSpooler(std::shared_ptr<TSound> sound, std::shared_ptr<TSoundDataSource> source);
    virtual ~TSoundSpooler();

    // Clears bytes of the block and fills it from the position. False once the data is used up (it stays used
    // up until Rewind). A loop whose source gives nothing from its start is used up rather than retried.
    bool Fill(std::uint32_t bytes, std::uint8_t* block, std::uint32_t* written, bool loop);
    void Rewind();
    float GetTotalDuration() const;
    int GetSampleRate() const;
    int GetChannels() const;

protected:
    std::shared_ptr<TSoundDataSource> GetSource() const { return mSource; }

private:
    // Keeps the sound (and its source) for as long as the instance lives, so neither is let go inside a refill.
    std::shared_ptr<TSound> mSound;
    std::shared_ptr<TSoundDataSource> mSource;
    std::uint32_t mPosition = 0;
    bool mUsedUp = false;
};

// A volume ramp over a clock of its own.
struct TSoundFade {
    TSoundFade(float seconds, float fromFactor, float toFactor, bool stop);

    // The factor now; ended tells whether the ramp is over (its factor is then the end one).
    float Evaluate(bool* ended);

    TClockPtr clock;
    float duration;
    float from, to;
    bool stopAtEnd;
};

// Hundredths of a decibel for a linear volume: 0 at full volume, falling linearly to almost -5000 just above 0,
// and -10000 (silence) at 0.
std::int32_t VolumeToAttenuation(float volume);
// Pan in hundredths of a decibel for -1 (left) .. 1 (right).
std::int32_t PanToDevicePan(float pan);

// The playing side of one sound instance: start, stop with a fade, pause, volumes and the refill of its stream.
// This base is the instance without a sound device, which plays silently: a one-shot sound is done once its
// length has passed on the instance's clock (which pauses with the instance), a looping one when stopped. The
// platform's device implementation derives from it. Every public operation takes the instance's mutex; the sound
// thread calls ApplyVolume, Refill and IsDone, the main thread the rest. IsDone reads the clock, so the clock is
// changed only through RestartClock and PauseClock, under the same mutex.
class TSoundInstanceData : public TSoundSpooler {
public:
    TSoundInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source, std::shared_ptr<TSound> sound,
                       bool loop);
    ~TSoundInstanceData() override;

    // With restart, from the beginning of the data; fadeIn > 0 ramps the volume up from silence.
    virtual void Play(bool restart, float fadeIn);
    // fadeOut > 0 ramps the volume down and stops at the end of the ramp; else stops at once.
    virtual void Stop(float fadeOut);
    virtual void SetPaused(bool paused);
    // Own volume, clamped to 0..1, applied at once.
    void SetVolume(float volume);
    // The group and master factor, clamped to 0..1; also advances the fade ramp.
    void ApplyVolume(float mix);
    virtual void SetPan(float pan);
    // One refill step of the stream (sound thread); false once the sound no longer plays.
    virtual bool Refill();
    bool IsDone();
    // Puts the instance's clock back to 0, running or standing still.
    void RestartClock(bool run);
    // Freezes the instance's clock where it is, or lets it go on from there.
    void PauseClock(bool paused);
    void SetOwner(const std::shared_ptr<TSoundInstance>& owner);

protected:
    // Sets the device volume for the attenuation; the caller holds the mutex.
    virtual void SetDeviceVolume(std::int32_t attenuation) {}
    // True while the instance has no device buffer and plays silently.
    virtual bool IsSilent() const { return true; }
    // Starts a ramp, replacing any running one; a duration of 0 or less just removes it.
    void StartFade(float seconds, float from, float to, bool stopAtEnd);
    void EndFade() { mFade.reset(); }

    TMutex mMutex;
    TClockPtr mClock;
    const bool mLoop;
    float mMixVolume = 1.0f;
    float mOwnVolume = 1.0f;
    bool mPlaying = false;
    std::atomic<bool> mDone{false};

private:
    std::unique_ptr<TSoundFade> mFade;
    std::weak_ptr<TSoundInstance> mOwner;
    float mDuration;
};

}  // namespace TS50
