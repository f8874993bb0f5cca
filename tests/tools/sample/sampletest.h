#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/prefsdb.h"
#include "core/asset/assetmanager.h"
#include "core/file/filenames.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "core/sound/soundmanager.h"
#include "game/effects/fxsprite.h"
#include "game/player/playerprefs.h"
#include "game/scene/gamesound.h"
#include "host/dsound/output.h"
#include "platform/sound/dssoundmanagerdata.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/gamedatatest.h"
#include "tests/game/scene/glscreen.h"
#include "tests/game/scene/playerprefs.h"
#include "tests/platform/sound/soundtestsupport.h"
#include "tests/tools/sample/sampleindex.h"

namespace sample_test {

// The generated sample as the game reads it: its archive alone in a fresh assets folder (so nothing hand-written
// stands in for a generated file), an offscreen GL device as wide as the game, a sound manager on the null output
// with the real Ogg decoder, a player, and an engine time that only the test advances. The index is read.
class SampleTest : public game_test::GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        std::string error;
        ASSERT_TRUE(index_.Read(std::string(BRASSMOOR_SAMPLE_DIR) + "/sample.index", &error)) << error;
        std::filesystem::create_symlink(std::string(BRASSMOOR_SAMPLE_DIR) + "/sample.vtp",
                                        root_ + "/assets/sample.vtp");
        TS50::InitFileSystem();
        prefs_ = game_test::OpenPlayerPrefs(UserFolder() + "/prefsdb.dat");
        Brassmoor::SetPlayerPrefs(prefs_.get());
        screen_.Open("sample", 1024, 768);
        TS50::RegisterSoundFactories(*TS50::GetAssetManager());
        host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
        TS50::InstallDsSound();
        TS50::RegisterOggDataSource();
        sound_ = std::make_unique<TS50::TSoundManager>(false);
        output_ = host::dsound::GetNullOutput();
        ASSERT_NE(output_, nullptr);
        Brassmoor::GetFxAnimTask()->Step();
    }
    void TearDown() override {
        delete Brassmoor::gGameSound;
        Brassmoor::gGameSound = nullptr;
        sound_.reset();
        TS50::SetSoundManagerDataFactory(nullptr);
        host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
        screen_.Close();
        Brassmoor::SetPlayerPrefs(nullptr);
        prefs_.reset();
        GameDataTest::TearDown();
    }

    // The log lines that tell of something missing or failing.
    static std::vector<std::string> ErrorLines() {
        static const char* const kMarks[] = {"not found", "missing", "no valid", "cannot",     "could not",   "fail",
                                             "refused",   "error",   "corrupt",  "no picture", "out of range"};
        std::vector<std::string> lines;
        std::istringstream log(LogText());
        for (std::string line; std::getline(log, line);) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (std::any_of(std::begin(kMarks), std::end(kMarks),
                            [&](const char* mark) { return lower.find(mark) != std::string::npos; }))
                lines.push_back(line);
        }
        return lines;
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += "\n  " + line;
        return text;
    }

    // Draws one frame without reading it back (the scene's background covers the whole screen).
    static void DrawFrame(const std::function<void()>& draw) {
        TS50::TRenderer* renderer = TS50::TRenderer::Instance();
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        draw();
        renderer->End2d();
        renderer->GetData()->GetDrawCache()->Flush();
        renderer->EndDraw(1);
    }

    // The time runs ms further: effects step, and the sound manager mixes that long.
    void Step(int ms) {
        time_.Advance(static_cast<std::uint32_t>(ms));
        Brassmoor::GetFxAnimTask()->Step();
        sound_test::RunSound(*sound_, *output_, static_cast<std::uint32_t>(ms));
    }

    TS50::TFakeEngineTime time_{70000};
    SampleIndex index_;
    std::unique_ptr<TS50::TPrefsDB> prefs_;
    game_test::GlScreen screen_;
    std::unique_ptr<TS50::TSoundManager> sound_;
    host::dsound::NullOutput* output_ = nullptr;
};

}  // namespace sample_test
