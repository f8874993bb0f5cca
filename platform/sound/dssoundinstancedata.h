#pragma once

#include <cstdint>

#include "core/sound/soundinstancedata.h"
#include "host/dsound/dsound.h"
#include "host/os/sync.h"

namespace TS50 {

// Failed cursor reads of one device, reported at most once in a few seconds with the count skipped meanwhile.
// Only the sound manager's pass reports, so it needs no lock of its own.
class TCursorFailureLog {
public:
    void Report(host::HRESULT result, int line);

private:
    std::uint32_t mLastLog = 0;
    bool mLogged = false;
    std::uint32_t mSkipped = 0;
};

// One instance's DirectSound stream: a 512 KiB looping secondary buffer refilled half by half from the
// instance's data. The sound thread refills it (Refill, ApplyVolume); the main thread starts, stops, pauses and
// sets its volume and pan; the instance mutex serialises both, and the refill decodes into the manager's scratch
// block, which only the sound manager's pass touches. Without a buffer it behaves as the silent base.
class TDsSoundInstanceData final : public TSoundInstanceData {
public:
    static constexpr std::uint32_t kBufferBytes = 524288;
    static constexpr std::uint32_t kHalfBytes = kBufferBytes / 2;

    TDsSoundInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source, std::shared_ptr<TSound> sound,
                         bool loop, std::uint8_t* scratch, TCursorFailureLog* cursorLog);
    ~TDsSoundInstanceData() override;
    TDsSoundInstanceData(const TDsSoundInstanceData&) = delete;
    TDsSoundInstanceData& operator=(const TDsSoundInstanceData&) = delete;

    void Play(bool restart, float fadeIn) override;
    // A fade-out lets the stream go on in order until the ramp ends.
    void Stop(float fadeOut) override;
    // Resuming restarts only a buffer that was playing when it was paused.
    void SetPaused(bool paused) override;
    void SetPan(float pan) override;
    // A failed cursor read skips the step (logged at most every few seconds).
    bool Refill() override;

protected:
    void SetDeviceVolume(std::int32_t attenuation) override;
    bool IsSilent() const override { return mBuffer == nullptr; }

private:
    void StopBuffer();
    void StartBuffer();

    host::IDirectSoundBuffer* mBuffer = nullptr;
    host::IDirectSoundNotify* mNotify = nullptr;
    host::SyncHandle mEvents[3] = {};
    std::uint8_t* mScratch;
    TCursorFailureLog* mCursorLog;
    int mLastFilled = 2;
    int mEndHalf = 0;
    bool mStartPending = false;
    bool mDataEnded = false;
    bool mResumable = false;
};

}  // namespace TS50
