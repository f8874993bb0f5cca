#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "tests/platform/sound/soundtestsupport.h"
#include "tests/support/game/gamedatatest.h"

namespace game_test {

// The game's data files in memory, a sound manager on the null output whose passes the test drives, and an asset
// manager that makes sounds. A sound file is any registered name with a PCM source given by the test: the ".ogg"
// builder hands out the source put under the file's name.
class SceneSoundTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
        TS50::InstallDsSound();
        TS50::RegisterSoundDataSourceBuilder("ogg", &builder_);
        TS50::SetEngineTimeSource(&sound_test::OutputTimeMs);
        manager_ = std::make_unique<TS50::TSoundManager>(false);
        output_ = host::dsound::GetNullOutput();
        ASSERT_NE(output_, nullptr);
        sound_test::ClockOutput() = output_;
        assets_ = std::make_unique<TS50::TAssetManager>();
        TS50::RegisterSoundFactories(*assets_);
    }
    void TearDown() override {
        assets_.reset();
        manager_.reset();
        TS50::SetEngineTimeSource(nullptr);
        sound_test::ClockOutput() = nullptr;
        TS50::RegisterOggDataSource();
        TS50::SetSoundManagerDataFactory(nullptr);
        host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
        GameDataTest::TearDown();
    }

    // A sound file of that name whose samples are a constant level on both channels.
    void PutSound(const std::string& name, double seconds, std::int16_t level) {
        Put(name, "pcm");
        builder_.sources[name] = sound_test::Level(seconds, level);
    }

    // Runs sound passes and output for ms milliseconds; answers the mix (interleaved stereo).
    std::vector<std::int16_t> Step(std::uint32_t ms) { return sound_test::RunSound(*manager_, *output_, ms); }
    // The left sample heard next, after one pass.
    int NextLevel() { return Step(30)[0]; }

    sound_test::TNamedSourceBuilder builder_;
    std::unique_ptr<TS50::TSoundManager> manager_;
    std::unique_ptr<TS50::TAssetManager> assets_;
    host::dsound::NullOutput* output_ = nullptr;
};

}  // namespace game_test
