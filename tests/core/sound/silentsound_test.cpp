#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/base/clock.h"
#include "core/sound/sound.h"
#include "core/sound/sounddatasource.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundmanagerdata.h"

namespace silentsound_test {

using namespace TS50;

// Silence of a fixed length; nothing reads its samples without a device.
class TSilence final : public TSoundDataSource {
public:
    explicit TSilence(double seconds) : mSeconds(seconds) {}
    std::uint32_t Read(void*, std::uint32_t, std::uint32_t) override { return 0; }
    std::uint64_t GetByteLength() const override { return static_cast<std::uint64_t>(mSeconds * 44100) * 4; }
    int GetSampleRate() const override { return 44100; }
    int GetChannels() const override { return 2; }
    double GetDuration() const override { return mSeconds; }

private:
    double mSeconds;
};

class TSilenceBuilder final : public TSoundDataSourceBuilder {
public:
    std::shared_ptr<TSoundDataSource> Build(const TString&, bool) override { return std::make_shared<TSilence>(0.05); }
};

// Engine time that only the test moves, so a sound's length passes when the test says.
std::atomic<std::uint32_t> gNow{1000};
std::uint32_t SteppedTime() { return gNow.load(); }

// Without a device the instance's clock tells when a one-shot is done. The manager's own sound thread asks while
// the main thread pauses and resumes the same instances (checked for races by the ThreadSanitizer build); a paused
// one-shot stands still meanwhile, and every one ends once its length has passed.
TEST(SoundWithoutDevice, PausingOneShotsWhileTheSoundThreadWatchesThem) {
    TSilenceBuilder builder;
    RegisterSoundDataSourceBuilder("silentpcm", &builder);
    SetSoundManagerDataFactory(nullptr);
    const TTimeSource before = SetEngineTimeSource(&SteppedTime);
    {
        TSoundManager manager(true);
        ASSERT_FALSE(manager.GetData()->HasDevice());
        auto sound = std::make_shared<TSound>("tick.silentpcm", 0, true);
        ASSERT_TRUE(sound->Process());
        std::vector<std::shared_ptr<TSoundInstance>> shots;
        for (int i = 0; i < 6; ++i) shots.push_back(sound->Play(false, 0.0f));
        const std::shared_ptr<TSoundInstance> held = sound->Play(false, 0.0f);
        held->SetPaused(true);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (manager.GetActiveCount() > 1 && std::chrono::steady_clock::now() < deadline) {
            for (const std::shared_ptr<TSoundInstance>& shot : shots) {
                shot->SetPaused(true);
                shot->SetPaused(false);
            }
            gNow += 2;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(manager.GetActiveCount(), 1u) << "the paused one-shot stands still, the others end";
        for (const std::shared_ptr<TSoundInstance>& shot : shots) EXPECT_TRUE(shot->IsDonePlaying());
        EXPECT_FALSE(held->IsDonePlaying());

        held->SetPaused(false);
        gNow += 100;
        while (manager.GetActiveCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(manager.GetActiveCount(), 0u);
        EXPECT_TRUE(held->IsDonePlaying());
    }
    SetEngineTimeSource(before);
    RegisterSoundDataSourceBuilder("silentpcm", nullptr);
}

}  // namespace silentsound_test
