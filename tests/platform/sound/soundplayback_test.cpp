/*
 * Plays generated PCM through a sound manager into the null output and compares the mix with
 * computed samples. MakeSound wraps a source, Play starts an instance, and Step alternates manager
 * passes with 30 ms of output. Engine time is taken from the frames the output has played, so
 * fades move with the mix and no test waits on a real clock. Calling Advance on the output
 * directly moves time without a manager pass.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/settings.h"
#include "host/dsound/dsound.h"
#include "tests/platform/sound/soundtestsupport.h"

namespace soundplayback_test {

using namespace TS50;
using namespace sound_test;

TEST_F(NullOutputSoundTest, ShortEffectIsDoneAboutHalfABufferAfterItsEndAndThenRemoved) {
    std::shared_ptr<TSoundInstance> effect = MakeSound(Level(0.2, 1000))->Play(false, 0.0f);
    ASSERT_TRUE(effect);
    // Time is counted in 30 ms passes, so the results that meet both bounds are 1500, 1530 and
    // 1560. The -1 of an instance that never ends fails the lower bound.
    const int ms = MsUntilDone(effect, 4000);
    // Half a 512 KiB buffer of 44.1 kHz stereo lasts 1486 ms: the effect and its silence fill the first half, and
    // it is done once the second, silent half is heard.
    EXPECT_GE(ms, 1486);
    EXPECT_LE(ms, 1486 + 90);
    Step(30);
    EXPECT_EQ(manager_->GetActiveCount(), 0u);
}

TEST_F(NullOutputSoundTest, ShortLoopRepeatsWithoutAGap) {
    const std::shared_ptr<TFunctionSource> source = Counter(0.1);
    std::shared_ptr<TSoundInstance> loop = MakeSound(source)->Play(true, 0.0f);
    // 3000 ms is 132300 frames: exactly 30 rounds of the 4410-frame source, and more than the
    // 131072 frames a 512 KiB buffer holds.
    const std::vector<std::int16_t> mix = Step(3000);
    const std::vector<std::size_t> breaks = CounterBreaks(mix, 0, 4410);
    // The message is evaluated only on failure, when breaks has a first element.
    EXPECT_TRUE(breaks.empty()) << breaks.size() << " frames differ, the first at " << breaks[0];
    EXPECT_FALSE(loop->IsDonePlaying());
}

TEST_F(NullOutputSoundTest, FadeOutFallsByTheVolumeLawAndStops) {
    std::shared_ptr<TSoundInstance> music = MakeSound(Level(10.0, 10000))->Play(true, 0.0f);
    Step(300);
    music->Kill(1.0f);
    // The ramp is sampled by each 30 ms pass, so the level heard lags it by up to one pass.
    for (const int at : {240, 480, 720}) {
        const std::vector<std::int16_t> mix = Step(240);
        const float heard = mix[mix.size() - 2];
        // At 240 ms the volume lies between 0.79 and 0.76, so the sample must lie between about
        // 2985 and 2512, give or take 2%.
        const float before = 10000.0f * GainOf(1.0f - (at - 30) / 1000.0f);
        const float after = 10000.0f * GainOf(1.0f - at / 1000.0f);
        EXPECT_LE(heard, before * 1.02f) << at;
        EXPECT_GE(heard, after * 0.98f) << at;
    }
    // 720 + 330 = 1050 ms, just past the end of the one-second fade.
    Step(330);
    EXPECT_TRUE(music->IsDonePlaying());
    const std::vector<std::int16_t> after = Step(60);
    for (std::int16_t sample : after) ASSERT_EQ(sample, 0);
}

TEST_F(NullOutputSoundTest, PauseKeepsThePosition) {
    std::shared_ptr<TSoundInstance> music = MakeSound(Counter(10.0))->Play(false, 0.0f);
    const std::size_t played = Step(510).size() / 2;
    manager_->SetPaused(true);
    for (std::int16_t sample : Step(600)) ASSERT_EQ(sample, 0);
    manager_->SetPaused(false);
    // 510 ms is 22491 frames, so the mix must resume with the value 2491. Had the position run on
    // through the 600 ms pause, it would resume at frame 48951 with 8951. UINT32_MAX as the period
    // means no loop is expected.
    EXPECT_TRUE(CounterBreaks(Step(900), static_cast<std::uint32_t>(played), UINT32_MAX).empty());
}

TEST_F(NullOutputSoundTest, InstanceStartedWhilePausedBeginsOnResume) {
    manager_->SetPaused(true);
    // Pausing twice still needs only one resume: pauses are not counted.
    manager_->SetPaused(true);
    std::shared_ptr<TSoundInstance> effect = MakeSound(Counter(5.0))->Play(false, 0.0f);
    for (std::int16_t sample : Step(300)) ASSERT_EQ(sample, 0);
    manager_->SetPaused(false);
    EXPECT_TRUE(CounterBreaks(Step(600), 0, UINT32_MAX).empty());
}

TEST_F(NullOutputSoundTest, GroupAndMasterVolumesApplyAtOnce) {
    std::shared_ptr<TSoundInstance> music = MakeSound(Level(10.0, 10000), 1)->Play(true, 0.0f);
    std::shared_ptr<TSoundInstance> effect = MakeSound(Level(10.0, 1000), 0)->Play(true, 0.0f);
    Step(60);
    const struct {
        float master, music, effects;
    } cases[] = {{1.0f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, {1.0f, 1.0f, 0.0f}, {2.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        manager_->SetMasterVolume(c.master);
        manager_->SetGroupVolume(1, c.music);
        manager_->SetGroupVolume(0, c.effects);
        // No pass in between: the next sample already has the new levels. Volumes beyond 1 count as 1.
        const std::vector<std::int16_t> mix = output_->Advance(1);
        const float master = std::min(c.master, 1.0f);
        // Master and group volume are multiplied before the volume law: 0.5 * 0.5 = 0.25 turns
        // 10000 into about 133, while the effect at 0.5 gives about 56.
        const float expected = 10000.0f * GainOf(master * c.music) + 1000.0f * GainOf(master * c.effects);
        EXPECT_NEAR(mix[0], expected, 2.0f) << c.master << " " << c.music << " " << c.effects;
    }
}

TEST_F(NullOutputSoundTest, MixedToneHasItsFrequencyLevelAndPan) {
    // A 1 kHz mono tone at 22.05 kHz: resampled, spread to both sides, then panned half left.
    const double pi = std::acos(-1.0);
    auto tone = std::make_shared<TFunctionSource>(5.0, 1, 22050, [pi](std::uint32_t frame, int) {
        return static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2.0 * pi * 1000.0 * frame / 22050.0)));
    });
    std::shared_ptr<TSoundInstance> instance = MakeSound(tone)->Play(false, 0.0f);
    instance->SetPan(-0.5f);
    Step(30);
    const std::vector<std::int16_t> mix = output_->Advance(44100);
    // A sine changes sign twice per period, so 1000 periods in 44100 frames give about 2000
    // crossings.
    int crossings = 0;
    float peakLeft = 0, peakRight = 0;
    for (std::size_t i = 1; i < mix.size() / 2; ++i) {
        if ((mix[(i - 1) * 2] < 0) != (mix[i * 2] < 0)) ++crossings;
        peakLeft = std::max(peakLeft, std::fabs(static_cast<float>(mix[i * 2])));
        peakRight = std::max(peakRight, std::fabs(static_cast<float>(mix[i * 2 + 1])));
    }
    EXPECT_NEAR(crossings, 2000, 4);
    EXPECT_NEAR(peakLeft, 16000.0f, 160.0f);
    // Pan -5000 takes 50 dB off the right.
    EXPECT_NEAR(peakRight, 16000.0f * std::pow(10.0f, -2.5f), 3.0f);
}

}  // namespace soundplayback_test
