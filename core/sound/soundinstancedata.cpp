/*
 * Spools PCM out of a data source, turns volumes and fades into a device attenuation, and decides
 * when an instance is done. TSoundSpooler keeps the read position, TSoundFade is a ramp timed by
 * its own clock, and TSoundInstanceData combines the two under mMutex. Methods that hold this
 * mutex call others that take it, as SetVolume calls ApplyVolume, so the same thread must be able
 * to lock it again. A fade moves on only when ApplyVolume is called.
 */
#include "core/sound/soundinstancedata.h"

#include <algorithm>
#include <cstring>

#include "core/sound/sound.h"

namespace TS50 {

TSoundSpooler::TSoundSpooler(std::shared_ptr<TSound> sound, std::shared_ptr<TSoundDataSource> source)
    : mSound(std::move(sound)), mSource(std::move(source)) {}

TSoundSpooler::~TSoundSpooler() = default;

bool TSoundSpooler::Fill(std::uint32_t bytes, std::uint8_t* block, std::uint32_t* written, bool loop) {
    // Zero is silence in signed 16-bit PCM, so whatever part of the block stays unfilled is quiet.
    std::memset(block, 0, bytes);
    *written = 0;
    if (!mSource || mUsedUp) return false;
    // Bytes read since the data last started over: a loop that gets none in a whole pass is used up.
    std::uint64_t sinceWrap = mPosition;
    // A looping source of 100 bytes at position 80, asked for 50, gives 20 bytes, wraps, then
    // gives 30 from the start and leaves the position at 30.
    while (bytes > 0) {
        const std::uint64_t length = mSource->GetByteLength();
        std::uint32_t count = bytes;
        bool ended = false;
        // Reaching the end exactly counts as ended, so a one-shot returns false together with its
        // last bytes; callers need written to know how many there are. The sum is 64-bit so that
        // it cannot overflow.
        if (length <= static_cast<std::uint64_t>(mPosition) + bytes) {
            count = length > mPosition ? static_cast<std::uint32_t>(length - mPosition) : 0;
            ended = true;
        }
        const std::uint32_t got = count ? mSource->Read(block + *written, mPosition, count) : 0;
        // A short read is taken as the end of the data, even before the announced length.
        if (got < count) {
            count = got;
            ended = true;
        }
        mPosition += count;
        *written += count;
        bytes -= count;
        sinceWrap += count;
        if (!ended) continue;
        mPosition = 0;
        // Because sinceWrap starts from the position, a loop at byte 50 whose source has nothing
        // more still wraps. Only a pass that gave no bytes at all ends it, which would otherwise
        // spin here forever.
        if (!loop || sinceWrap == 0) {
            mUsedUp = true;
            return false;
        }
        sinceWrap = 0;
    }
    return true;
}

void TSoundSpooler::Rewind() {
    mPosition = 0;
    mUsedUp = false;
}

float TSoundSpooler::GetTotalDuration() const { return mSource ? static_cast<float>(mSource->GetDuration()) : 0.0f; }

int TSoundSpooler::GetSampleRate() const { return mSource ? mSource->GetSampleRate() : 0; }

int TSoundSpooler::GetChannels() const { return mSource ? mSource->GetChannels() : 0; }

TSoundFade::TSoundFade(float seconds, float fromFactor, float toFactor, bool stop)
    : clock(MakeClock()), duration(seconds), from(fromFactor), to(toFactor), stopAtEnd(stop) {
    clock->Start();
}

float TSoundFade::Evaluate(bool* ended) {
    const float t = static_cast<float>(clock->GetTime()) / 1000.0f;
    *ended = duration < t;
    if (*ended) return to;
    // A ramp from 0 to 1 over 2 s gives 0.25 after 0.5 s. StartFade makes ramps only for durations
    // above 0, so the division is defined.
    return from * (1.0f - t / duration) + to * (t / duration);
}

std::int32_t VolumeToAttenuation(float volume) {
    if (volume <= 0.0f) return -10000;
    // A volume of 0.5 gives -(1 - 0.5) * 5000 = -2500; volumes above 1 count as 1 and give 0.
    return static_cast<std::int32_t>(-(1.0f - std::min(volume, 1.0f)) * 5000.0f);
}

std::int32_t PanToDevicePan(float pan) { return static_cast<std::int32_t>(std::clamp(pan, -1.0f, 1.0f) * 10000.0f); }

// The source is copied into the base rather than moved, because mDuration still reads it
// afterwards.
TSoundInstanceData::TSoundInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source,
                                       std::shared_ptr<TSound> sound, bool loop)
    : TSoundSpooler(std::move(sound), source),
      mClock(std::move(clock)),
      mLoop(loop),
      mDuration(source ? static_cast<float>(source->GetDuration()) : 0.0f) {}

TSoundInstanceData::~TSoundInstanceData() = default;

void TSoundInstanceData::Play(bool restart, float fadeIn) {
    TMutexLock hold(mMutex, -1);
    // The ramp is set up before the volume is applied, so a fade-in starts from silence instead of
    // a moment at full volume.
    StartFade(fadeIn, 0.0f, 1.0f, false);
    ApplyVolume(mMixVolume);
    if (restart) Rewind();
    mPlaying = true;
}

void TSoundInstanceData::Stop(float) {
    TMutexLock hold(mMutex, -1);
    EndFade();
    mPlaying = false;
    mDone = true;
}

void TSoundInstanceData::SetPaused(bool) {
    TMutexLock hold(mMutex, -1);
    // The ramp runs on a clock that PauseClock does not stop, so it is dropped here; the next
    // ApplyVolume uses a fade factor of 1.
    EndFade();
}

void TSoundInstanceData::SetVolume(float volume) {
    TMutexLock hold(mMutex, -1);
    mOwnVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume(mMixVolume);
}

void TSoundInstanceData::ApplyVolume(float mix) {
    TMutexLock hold(mMutex, -1);
    mMixVolume = std::clamp(mix, 0.0f, 1.0f);
    float factor = 1.0f;
    if (mFade) {
        bool ended = false;
        factor = mFade->Evaluate(&ended);
        if (ended) {
            // Read before the reset, which destroys the fade.
            const bool stop = mFade->stopAtEnd;
            mFade.reset();
            if (stop) Stop(0.0f);
        }
    }
    // The factors multiply: mix 0.5, fade 1 and own volume 0.5 make 0.25, an attenuation of -3750.
    SetDeviceVolume(VolumeToAttenuation(mMixVolume * factor * mOwnVolume));
}

void TSoundInstanceData::SetPan(float) {}

bool TSoundInstanceData::Refill() { return false; }

// A silent one-shot of 2.5 s is done when its clock reaches 2500 ms. Requiring mPlaying keeps a
// sound that waits for its start from counting as done, even with a duration of 0.
bool TSoundInstanceData::IsDone() {
    TMutexLock hold(mMutex, -1);
    if (mDone) return true;
    // Without a device nothing plays the data to its end: the instance's clock stands in for it.
    if (IsSilent() && mPlaying && !mLoop && mClock && mClock->GetTime() >= mDuration * 1000.0f) mDone = true;
    return mDone;
}

void TSoundInstanceData::RestartClock(bool run) {
    TMutexLock hold(mMutex, -1);
    if (!mClock) return;
    mClock->Reset();
    if (run) mClock->Start();
}

void TSoundInstanceData::PauseClock(bool paused) {
    TMutexLock hold(mMutex, -1);
    if (!mClock) return;
    if (paused) {
        mClock->Pause();
    } else {
        mClock->Start();
    }
}

void TSoundInstanceData::SetOwner(const std::shared_ptr<TSoundInstance>& owner) {
    TMutexLock hold(mMutex, -1);
    // Held weakly: the instance owns this data, and a strong reference back would keep both alive
    // for good.
    mOwner = owner;
}

void TSoundInstanceData::StartFade(float seconds, float from, float to, bool stopAtEnd) {
    mFade.reset();
    if (seconds > 0.0f) mFade = std::make_unique<TSoundFade>(seconds, from, to, stopAtEnd);
}

}  // namespace TS50
