#pragma once

#include <cstdint>
#include <vector>

#include "core/sound/soundmanagerdata.h"
#include "host/dsound/dsound.h"
#include "platform/sound/dssoundinstancedata.h"

namespace TS50 {

// The sound manager's DirectSound device and primary buffer (44.1 kHz, 16-bit stereo). Made on the main thread
// with the manager and released with it; while it lives the device is published for GetDirectSound. Without a
// device (creation failed, logged) every instance it makes plays silently. It also owns the scratch block (one
// half of a stream buffer) into which the sound thread decodes each refill before copying it to a buffer; only the
// sound manager's pass uses it.
class TDsSoundManagerData final : public TSoundManagerData {
public:
    TDsSoundManagerData();
    ~TDsSoundManagerData() override;
    TDsSoundManagerData(const TDsSoundManagerData&) = delete;
    TDsSoundManagerData& operator=(const TDsSoundManagerData&) = delete;

    bool HasDevice() const override { return mDirectSound != nullptr; }
    std::unique_ptr<TSoundInstanceData> CreateInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source,
                                                           std::shared_ptr<TSound> sound, bool loop) override;

private:
    host::IDirectSound8* mDirectSound = nullptr;
    host::IDirectSoundBuffer* mPrimary = nullptr;
    std::vector<std::uint8_t> mScratch;
    TCursorFailureLog mCursorLog;
};

// The process's DirectSound device, or null when there is none.
host::IDirectSound8* GetDirectSound();
// Makes new sound managers use DirectSound.
void InstallDsSound();

}  // namespace TS50
