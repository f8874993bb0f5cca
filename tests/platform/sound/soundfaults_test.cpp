#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/base/settings.h"
#include "host/dsound/dsound.h"
#include "tests/platform/sound/soundtestsupport.h"

namespace soundfaults_test {

using namespace TS50;
using namespace sound_test;

std::uint32_t gNowMs = 0;
std::uint32_t NowMs() { return gNowMs; }

// A sound manager without a sound device: the platform's device side on a machine whose audio cannot be opened,
// or no device side at all. Engine time is set by hand.
struct NoDeviceCase {
    const char* name;
    bool withDeviceSide;
};

class NoDeviceSoundTest : public ::testing::TestWithParam<NoDeviceCase> {
protected:
    void SetUp() override {
        gNowMs = 1000;
        SetEngineTimeSource(&NowMs);
        if (GetParam().withDeviceSide) {
            host::dsound::SelectOutput(host::dsound::OutputKind::kNone);
            InstallDsSound();
        }
        RegisterSoundDataSourceBuilder("testpcm", &builder_);
        manager_ = std::make_unique<TSoundManager>(false);
    }
    void TearDown() override {
        manager_.reset();
        RegisterSoundDataSourceBuilder("testpcm", nullptr);
        SetSoundManagerDataFactory(nullptr);
        host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
        SetEngineTimeSource(nullptr);
    }
    void Pass(std::uint32_t ms) {
        gNowMs += ms;
        manager_->UpdateStreams();
    }

    TestLog log_;
    TNextSourceBuilder builder_;
    std::unique_ptr<TSoundManager> manager_;
};

// Ambient groups wait for their one-shots to finish: without a device one must still end, after its length on
// the instance clock, which stands still while the game is paused.
TEST_P(NoDeviceSoundTest, OneShotIsDoneAfterItsLengthOnTheInstanceClock) {
    ASSERT_FALSE(manager_->GetData()->HasDevice());
    builder_.next = Level(0.5, 1000);
    auto sound = std::make_shared<TSound>("effect.testpcm", 0, false);
    ASSERT_TRUE(sound->Process());
    std::shared_ptr<TSoundInstance> effect = sound->Play(false, 0.0f);
    std::shared_ptr<TSoundInstance> loop = sound->Play(true, 0.0f);
    Pass(300);
    manager_->SetPaused(true);
    Pass(2000);
    EXPECT_FALSE(effect->IsDonePlaying());
    manager_->SetPaused(false);
    Pass(190);
    EXPECT_FALSE(effect->IsDonePlaying());
    Pass(20);
    EXPECT_TRUE(effect->IsDonePlaying());
    Pass(30);
    EXPECT_EQ(manager_->GetActiveCount(), 1u);
    EXPECT_FALSE(loop->IsDonePlaying());
    loop->Kill(0.0f);
    EXPECT_TRUE(loop->IsDonePlaying());
}

INSTANTIATE_TEST_SUITE_P(Sound, NoDeviceSoundTest,
                         ::testing::Values(NoDeviceCase{"DeviceCannotOpen", true}, NoDeviceCase{"NoDeviceSide", false}),
                         [](const ::testing::TestParamInfo<NoDeviceCase>& info) { return info.param.name; });

// A finished effect's buffer still holds its last audio: a resume, whether it comes through the manager before the
// effect is removed or through a caller that kept the effect, must not start that buffer again.
TEST_F(NullOutputSoundTest, ResumeDoesNotRestartAFinishedSound) {
    struct Case {
        const char* name;
        bool throughManager;
    };
    for (const Case& c : {Case{"through the manager", true}, Case{"through the caller's handle", false}}) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<TSoundInstance> effect = MakeSound(Level(0.2, 1000))->Play(false, 0.0f);
        ASSERT_GE(MsUntilDone(effect, 4000), 0);
        if (c.throughManager) {
            manager_->SetPaused(true);
            manager_->SetPaused(false);
        } else {
            Step(30);
            ASSERT_EQ(manager_->GetActiveCount(), 0u);
            effect->SetPaused(true);
            effect->SetPaused(false);
        }
        const std::vector<std::int16_t> mix = Step(3000);
        EXPECT_EQ(std::count(mix.begin(), mix.end(), 0), static_cast<std::ptrdiff_t>(mix.size()));
        EXPECT_TRUE(effect->IsDonePlaying());
    }
}

// Claims a second of stereo but gives nothing once it has been read from its start `passes` times, as a stream
// cut short on disk. After many reads it gives in, so that a fill retrying it for ever still ends and the test can
// count the reads.
class GivesOutSource final : public TSoundDataSource {
public:
    explicit GivesOutSource(int passes) : mPasses(passes) {}
    std::uint32_t Read(void* block, std::uint32_t bytePosition, std::uint32_t count) override {
        ++reads;
        if (bytePosition == 0) ++mStarts;
        if (mStarts > mPasses && reads < 10000) return 0;
        count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, GetByteLength() - bytePosition));
        std::fill_n(static_cast<std::int16_t*>(block), count / 2, std::int16_t{1000});
        return count;
    }
    std::uint64_t GetByteLength() const override { return 44100 * 4; }
    int GetSampleRate() const override { return 44100; }
    int GetChannels() const override { return 2; }
    double GetDuration() const override { return 1.0; }

    int reads = 0;

private:
    int mPasses;
    int mStarts = 0;
};

TEST_F(NullOutputSoundTest, LoopWhoseSourceGivesNothingFromItsStartEndsAfterOnePass) {
    for (const int passes : {0, 1}) {
        SCOPED_TRACE(passes);
        const auto source = std::make_shared<GivesOutSource>(passes);
        std::shared_ptr<TSoundInstance> loop = MakeSound(source)->Play(true, 0.0f);
        EXPECT_GE(MsUntilDone(loop, 6000), 0);
        EXPECT_LE(source->reads, 3);
        Step(30);
        EXPECT_EQ(manager_->GetActiveCount(), 0u);
    }
}

// The fade-out keeps streaming in order: the half being heard is not written again while the level falls. The
// left channel counts frames and the right holds a constant, so their ratio gives the frame heard at any gain.
TEST_F(NullOutputSoundTest, FadeOutKeepsPlayingThroughTheHalfBeingHeard) {
    auto source = std::make_shared<TFunctionSource>(10.0, 2, 44100, [](std::uint32_t frame, int channel) {
        return static_cast<std::int16_t>(channel == 0 ? frame % 20000 : 10000);
    });
    std::shared_ptr<TSoundInstance> music = MakeSound(source)->Play(false, 0.0f);
    const std::size_t played = Step(300).size() / 2;
    music->Kill(1.0f);
    const std::vector<std::int16_t> mix = Step(600);
    int wrong = 0;
    for (std::size_t i = 0; i < mix.size() / 2; ++i) {
        const float heard = 10000.0f * mix[i * 2] / std::max<std::int16_t>(mix[i * 2 + 1], 1);
        if (std::fabs(heard - static_cast<float>((played + i) % 20000)) > 24.0f) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

// Volumes outside 0..1, one by one or multiplied, never make a sound louder than its own volume nor bring a
// silenced one back.
TEST_F(NullOutputSoundTest, VolumesOutsideZeroToOneAreClamped) {
    std::shared_ptr<TSoundInstance> music = MakeSound(Level(10.0, 10000), 1)->Play(true, 0.0f);
    Step(60);
    const struct {
        float master, group, own, heard;
    } cases[] = {
        {2.0f, 1.0f, 0.5f, 0.5f}, {1.0f, 4.0f, 0.25f, 0.25f}, {-1.0f, -1.0f, 1.0f, 0.0f}, {2.0f, -3.0f, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.master << " " << c.group << " " << c.own);
        manager_->SetMasterVolume(c.master);
        manager_->SetGroupVolume(1, c.group);
        music->SetVolume(c.own);
        EXPECT_FLOAT_EQ(manager_->GetVolume(-1), std::clamp(c.master, 0.0f, 1.0f));
        EXPECT_NEAR(output_->Advance(1)[0], 10000.0f * GainOf(c.heard), 2.0f);
        // The next pass sets the mix volume again and keeps it.
        Step(30);
        EXPECT_NEAR(output_->Advance(1)[0], 10000.0f * GainOf(c.heard), 2.0f);
    }
}

// While the cursors cannot be read nothing is written, so what plays runs on unbroken; the failures are logged
// once, and the next report says how many refills were skipped in between.
TEST_F(NullOutputSoundTest, FailedCursorReadsSkipTheirRefillsAndAreLoggedSparingly) {
    const char* const failure = "File dssoundinstancedata.cpp";
    std::shared_ptr<TSoundInstance> music = MakeSound(Counter(20.0))->Play(false, 0.0f);
    std::vector<std::int16_t> mix = Step(300);
    host::dsound::InjectFault(host::dsound::FaultCall::kGetCurrentPosition, host::DSERR_GENERIC, 40);
    for (const std::vector<std::int16_t>& part : {Step(1200), Step(4500)})
        mix.insert(mix.end(), part.begin(), part.end());
    EXPECT_TRUE(CounterBreaks(mix, 0, UINT32_MAX).empty());
    EXPECT_EQ(log_.Count(failure), 1) << log_.Text();
    host::dsound::InjectFault(host::dsound::FaultCall::kGetCurrentPosition, host::DSERR_GENERIC, 1);
    Step(30);
    EXPECT_EQ(log_.Count(failure), 2) << log_.Text();
    EXPECT_EQ(log_.Count("skipped for failed cursor reads since the last report: 39"), 1) << log_.Text();
}

// "warnondeadsound" is read once, when the manager is made: the sound thread never reads settings that the main
// thread may be writing, so a later change of the setting changes nothing for this manager.
TEST_F(NullOutputSoundTest, WarnOnDeadSoundIsReadWhenTheManagerIsMade) {
    const TString before = GetSetting("warnondeadsound");
    const char* const warning = "notices no owner - calls Kill.";
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart);
        SetSetting("warnondeadsound", atStart ? "1" : "0");
        MakeManager();
        SetSetting("warnondeadsound", atStart ? "0" : "1");
        std::shared_ptr<TSoundInstance> loop = MakeSound(Level(5.0, 1000))->Play(true, 0.0f);
        Step(60);
        // Only the manager made with the setting on lets the instance go, and the warning comes once.
        EXPECT_EQ(manager_->GetActiveCount(), atStart ? 0u : 1u);
        EXPECT_EQ(log_.Count(warning), 1) << log_.Text();
        loop->Kill(0.0f);
        Step(30);
    }
    SetSetting("warnondeadsound", before);
}

// Records how deeply the thread that lets it go holds the manager lock.
class WatchedSource final : public TFunctionSource {
public:
    explicit WatchedSource(int* heldDepth)
        : TFunctionSource(0.1, 2, 44100, [](std::uint32_t, int) { return std::int16_t{500}; }), mHeldDepth(heldDepth) {}
    ~WatchedSource() override { *mHeldDepth = TSoundManager::Instance()->GetLock().GetHeldDepth(); }

private:
    int* mHeldDepth;
};

// The last reference to a sound may go on the sound thread, and letting a sound go may take the asset cache's or
// the loader's locks: that happens after the manager lock is released.
TEST_F(NullOutputSoundTest, LastReferenceToASoundGoesWithoutTheManagerLock) {
    struct Case {
        const char* name;
        std::function<void(TSoundManager&)> end;
    };
    const Case cases[] = {
        {"finished at a pass",
         [this](TSoundManager&) {
             for (int i = 0; i < 200 && manager_->GetActiveCount() > 0; ++i) Step(30);
         }},
        {"stopped with its group", [](TSoundManager& manager) { manager.StopGroup(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int heldDepth = -1;
        MakeSound(std::make_shared<WatchedSource>(&heldDepth))->Play(false, 0.0f);
        Step(30);
        ASSERT_EQ(heldDepth, -1);
        c.end(*manager_);
        EXPECT_EQ(manager_->GetActiveCount(), 0u);
        EXPECT_EQ(heldDepth, 0);
    }
}

}  // namespace soundfaults_test
