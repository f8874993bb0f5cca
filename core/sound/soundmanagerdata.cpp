/*
 * Picks the device side for a new sound manager: what the installed factory makes, or a silent
 * maker when none is installed. The factory sits in an atomic, and a change affects only later
 * calls of CreateSoundManagerData.
 */
#include "core/sound/soundmanagerdata.h"

#include <atomic>

namespace TS50 {

namespace {

class TSilentSoundManagerData final : public TSoundManagerData {
public:
    bool HasDevice() const override { return false; }
    std::unique_ptr<TSoundInstanceData> CreateInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source,
                                                           std::shared_ptr<TSound> sound, bool loop) override {
        return std::make_unique<TSoundInstanceData>(std::move(clock), std::move(source), std::move(sound), loop);
    }
};

std::atomic<TSoundManagerDataFactory> gFactory{nullptr};

}  // namespace

void SetSoundManagerDataFactory(TSoundManagerDataFactory factory) { gFactory = factory; }

std::unique_ptr<TSoundManagerData> CreateSoundManagerData() {
    // Read once, so the test and the call see the same pointer.
    const TSoundManagerDataFactory factory = gFactory;
    if (factory) return factory();
    return std::make_unique<TSilentSoundManagerData>();
}

}  // namespace TS50
