#pragma once

#include <memory>

#include "core/base/clock.h"
#include "core/sound/soundinstancedata.h"

namespace TS50 {

// The sound device side of the sound manager: the device and its primary buffer, made when the manager is made
// and released with it, and the maker of each instance's playing side. The platform implements it; without one
// (or without a device) every instance plays silently.
class TSoundManagerData {
public:
    virtual ~TSoundManagerData() = default;
    virtual bool HasDevice() const = 0;
    // The playing side of a new instance; called on the main thread.
    virtual std::unique_ptr<TSoundInstanceData> CreateInstanceData(TClockPtr clock,
                                                                   std::shared_ptr<TSoundDataSource> source,
                                                                   std::shared_ptr<TSound> sound, bool loop) = 0;
};

// Makes the platform's device side for a new sound manager; the platform's start-up installs one. Null puts the
// silent one back.
using TSoundManagerDataFactory = std::unique_ptr<TSoundManagerData> (*)();
void SetSoundManagerDataFactory(TSoundManagerDataFactory factory);
std::unique_ptr<TSoundManagerData> CreateSoundManagerData();

}  // namespace TS50
