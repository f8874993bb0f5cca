/*
 * Stress test that lets a manager with its own sound thread, a thread pulling output and the main
 * thread work on the same sounds at once. The loop varies its calls by remainders of i, so the
 * mixture is the same on each run while the interleaving is not. Sample values are not checked,
 * since they depend on timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/sound/soundtestsupport.h"

namespace soundthreads_test {

using namespace TS50;
using namespace sound_test;

// The three threads of a running game at once: the main thread starting, changing, pausing and stopping sounds,
// the sound thread refilling them every 30 ms, and the audio callback mixing them. Checked for races by the
// ThreadSanitizer build; here, that everything stopped ends stopped.
TEST(SoundThreads, MainThreadCallsRaceTheSoundThreadAndTheMix) {
    host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
    InstallDsSound();
    TNextSourceBuilder builder;
    RegisterSoundDataSourceBuilder("testpcm", &builder);
    {
        // Passing true leaves the passes to the manager's own thread; this test makes no
        // UpdateStreams call. The inner block destroys the manager before the builder and the
        // factory are withdrawn.
        TSoundManager manager(true);
        host::dsound::NullOutput* output = host::dsound::GetNullOutput();
        ASSERT_NE(output, nullptr);
        std::atomic<bool> stop{false};
        std::thread callback([&] {
            while (!stop) {
                // 10 ms of output for at least 2 ms of sleep: the mix runs at up to five times
                // real time.
                output->AdvanceMs(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        std::vector<std::shared_ptr<TSoundInstance>> held;
        for (int i = 0; i < 150; ++i) {
            builder.next = Level(0.05 + 0.01 * (i % 7), static_cast<std::int16_t>(100 + i));
            auto sound = std::make_shared<TSound>("step.testpcm", i % 2, i % 3 == 0);
            ASSERT_TRUE(sound->Process());
            std::shared_ptr<TSoundInstance> instance = sound->Play(i % 4 == 0, i % 5 == 0 ? 0.05f : 0.0f);
            instance->SetVolume(0.1f * (i % 11));
            instance->SetPan(0.2f * (i % 11) - 1.0f);
            // Only loops are held, and they have even i, so they are in group 0 and StopGroup(1)
            // does not reach them. Of 38 loops 17 are killed on the way, which leaves 21 for the
            // final check.
            if (i % 4 == 0) held.push_back(instance);
            if (i % 9 == 0 && !held.empty()) {
                held.front()->Kill(i % 2 ? 0.03f : 0.0f);
                held.erase(held.begin());
            }
            manager.SetGroupVolume(i % 2, 0.5f + 0.05f * (i % 10));
            manager.SetMasterVolume(i % 13 == 0 ? 0.0f : 1.0f);
            manager.SetMuted(TSoundMute::kPortal, i % 17 == 0);
            if (i % 25 == 0) manager.SetPaused(true);
            if (i % 25 == 5) manager.SetPaused(false);
            if (i % 50 == 49) manager.StopGroup(1);
            manager.OnFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        manager.SetPaused(false);
        manager.StopGroup(-1);
        EXPECT_EQ(manager.GetActiveCount(), 0u);
        for (const std::shared_ptr<TSoundInstance>& instance : held) EXPECT_TRUE(instance->IsDonePlaying());
        stop = true;
        // The thread uses stop and output by reference, so it must end before they leave scope.
        callback.join();
    }
    RegisterSoundDataSourceBuilder("testpcm", nullptr);
    SetSoundManagerDataFactory(nullptr);
    host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
}

}  // namespace soundthreads_test
