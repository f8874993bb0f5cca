#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/sound/sound.h"
#include "core/sound/sounddatasource.h"
#include "core/sound/soundmanager.h"
#include "core/sound/soundmanagerdata.h"
#include "host/dsound/output.h"
#include "platform/sound/dssoundmanagerdata.h"
#include "tests/support/testlog.h"

namespace sound_test {

// PCM made by a function of the frame and channel, for checking the mix sample by sample.
class TFunctionSource : public TS50::TSoundDataSource {
public:
    using Sample = std::function<std::int16_t(std::uint32_t frame, int channel)>;
    TFunctionSource(double seconds, int channels, int rate, Sample sample)
        : mFrames(static_cast<std::uint32_t>(seconds * rate)),
          mChannels(channels),
          mRate(rate),
          mSample(std::move(sample)) {}

    std::uint32_t Read(void* block, std::uint32_t bytePosition, std::uint32_t count) override {
        ++reads;
        const std::uint64_t length = GetByteLength();
        if (bytePosition >= length) return 0;
        count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, length - bytePosition));
        auto* out = static_cast<std::int16_t*>(block);
        const std::uint32_t first = bytePosition / 2;
        for (std::uint32_t i = 0; i < count / 2; ++i) {
            const std::uint32_t index = first + i;
            out[i] = mSample(index / mChannels, static_cast<int>(index % mChannels));
        }
        return count;
    }
    std::uint64_t GetByteLength() const override { return std::uint64_t{mFrames} * mChannels * 2; }
    int GetSampleRate() const override { return mRate; }
    int GetChannels() const override { return mChannels; }
    double GetDuration() const override { return static_cast<double>(mFrames) / mRate; }

    int reads = 0;

private:
    std::uint32_t mFrames;
    int mChannels;
    int mRate;
    Sample mSample;
};

// Hands out the next source under the extension "testpcm", whatever the name.
class TNextSourceBuilder : public TS50::TSoundDataSourceBuilder {
public:
    std::shared_ptr<TS50::TSoundDataSource> Build(const TS50::TString&, bool) override { return next; }
    std::shared_ptr<TS50::TSoundDataSource> next;
};

// Hands out the source registered under the asset's name; none for a name it does not know.
struct TNamedSourceBuilder : TS50::TSoundDataSourceBuilder {
    std::shared_ptr<TS50::TSoundDataSource> Build(const TS50::TString& name, bool) override {
        const auto found = sources.find(name.CStr());
        return found == sources.end() ? nullptr : found->second;
    }
    std::map<std::string, std::shared_ptr<TS50::TSoundDataSource>> sources;
};

// Engine time follows the null output's clock, so ramps and instance clocks move with the mix.
inline host::dsound::NullOutput*& ClockOutput() {
    static host::dsound::NullOutput* output = nullptr;
    return output;
}
inline std::uint32_t OutputTimeMs() {
    return ClockOutput() ? static_cast<std::uint32_t>(ClockOutput()->GetFramesPlayed() * 1000 / 44100) : 0;
}

// One sound thread pass per 30 ms of output, for ms milliseconds; answers the mix (interleaved stereo).
inline std::vector<std::int16_t> RunSound(TS50::TSoundManager& manager, host::dsound::NullOutput& output,
                                          std::uint32_t ms) {
    std::vector<std::int16_t> mix;
    for (std::uint32_t done = 0; done < ms; done += 30) {
        manager.UpdateStreams();
        const std::vector<std::int16_t> part = output.AdvanceMs(std::min<std::uint32_t>(30, ms - done));
        mix.insert(mix.end(), part.begin(), part.end());
    }
    return mix;
}

using TS50::testing::TestLog;

// A sound manager on the DirectSound stand-in's null output, its passes driven by the test: Step runs one sound
// thread pass per 30 ms of output.
class NullOutputSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
        TS50::InstallDsSound();
        TS50::RegisterSoundDataSourceBuilder("testpcm", &builder_);
        TS50::SetEngineTimeSource(&OutputTimeMs);
        MakeManager();
    }
    void TearDown() override {
        manager_.reset();
        TS50::SetEngineTimeSource(nullptr);
        ClockOutput() = nullptr;
        TS50::RegisterSoundDataSourceBuilder("testpcm", nullptr);
        TS50::SetSoundManagerDataFactory(nullptr);
        host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
        host::dsound::ClearFaults();
    }

    // A new manager on a new device, whose output the clock then follows (from 0 again).
    void MakeManager() {
        manager_.reset();
        ClockOutput() = nullptr;
        manager_ = std::make_unique<TS50::TSoundManager>(false);
        output_ = host::dsound::GetNullOutput();
        ASSERT_NE(output_, nullptr);
        ClockOutput() = output_;
    }

    std::shared_ptr<TS50::TSound> MakeSound(std::shared_ptr<TS50::TSoundDataSource> source, int group = 0) {
        builder_.next = std::move(source);
        auto sound = std::make_shared<TS50::TSound>("tone.testpcm", group, false);
        EXPECT_TRUE(sound->Process());
        builder_.next.reset();
        return sound;
    }

    // Runs passes and output for ms milliseconds; answers the mix (interleaved stereo).
    std::vector<std::int16_t> Step(std::uint32_t ms) { return RunSound(*manager_, *output_, ms); }

    // Milliseconds of passes until the instance is done (up to limitMs); -1 when it never is.
    int MsUntilDone(const std::shared_ptr<TS50::TSoundInstance>& instance, int limitMs) {
        for (int ms = 0; ms <= limitMs; ms += 30) {
            if (instance->IsDonePlaying()) return ms;
            Step(30);
        }
        return -1;
    }

    TestLog log_;
    TNextSourceBuilder builder_;
    std::unique_ptr<TS50::TSoundManager> manager_;
    host::dsound::NullOutput* output_ = nullptr;
};

// A constant level on both channels.
inline std::shared_ptr<TFunctionSource> Level(double seconds, std::int16_t level) {
    return std::make_shared<TFunctionSource>(seconds, 2, 44100, [level](std::uint32_t, int) { return level; });
}

// Each frame carries its own number (mod 20000) on both channels, so a gap or a jump shows in the mix.
inline std::shared_ptr<TFunctionSource> Counter(double seconds) {
    return std::make_shared<TFunctionSource>(
        seconds, 2, 44100, [](std::uint32_t frame, int) { return static_cast<std::int16_t>(frame % 20000); });
}

// Frames of the mix whose left channel is not what the counter source would give at that point: empty when the
// mix runs on from frame `from` of the source without a gap or a jump.
inline std::vector<std::size_t> CounterBreaks(const std::vector<std::int16_t>& mix, std::uint32_t from,
                                              std::uint32_t period) {
    std::vector<std::size_t> breaks;
    for (std::size_t i = 0; i < mix.size() / 2; ++i) {
        if (mix[i * 2] != static_cast<std::int16_t>((from + i) % period % 20000)) breaks.push_back(i);
    }
    return breaks;
}

inline float GainOf(float volume) {
    if (volume <= 0.0f) return 0.0f;
    return std::pow(10.0f, static_cast<float>(static_cast<int>(-(1.0f - volume) * 5000.0f)) / 2000.0f);
}

}  // namespace sound_test
