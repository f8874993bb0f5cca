#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "core/script/script.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "core/sound/sounddatasource.h"
#include "core/sound/soundmanager.h"
#include "game/effects/fxsprite.h"
#include "game/scene/leveltips.h"
#include "game/sound/gamesound.h"
#include "host/dsound/output.h"
#include "platform/sound/dssoundmanagerdata.h"
#include "tests/platform/sound/soundtestsupport.h"
#include "tests/support/game/gametest.h"

namespace game_test {

// A scene's hint system on the game screen: the meter picture "qen/tip" (33 x 63, each row its own colour, so the
// full picture centred at (983.5, 40.5) covers x 967..999 and y 9..71), effect scripts that only keep their switch,
// and the three hint sounds on the null output, each a constant level of its own bit so that one sample of the mix
// tells which played.
class LevelTipsTest : public GameTest {
protected:
    static constexpr std::uint32_t kTipWidth = 33, kTipHeight = 63;
    static constexpr int kTipLeft = 967, kTipTop = 9;
    static constexpr int kClick = 64, kAdd = 256, kReady = 1024;

    explicit LevelTipsTest(Device device = Device::kRecording) : GameTest({device, 1024, 768, 0xFF000000u}) {}

    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        std::vector<std::uint32_t> rows;
        for (std::uint32_t y = 0; y < kTipHeight; ++y) rows.insert(rows.end(), kTipWidth, TipRow(y));
        Put("qen/tip.png", Png(kTipWidth, kTipHeight, rows));
        for (const char* script : {"fx/helpfx.lua", "fx/helpfull.lua", "fx/tipfx.lua"}) Put(script, "gActive = 7\n");

        TS50::RegisterSoundFactories(*assets_);
        host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
        TS50::InstallDsSound();
        TS50::RegisterSoundDataSourceBuilder("ogg", &builder_);
        sound_ = std::make_unique<TS50::TSoundManager>(false);
        output_ = host::dsound::GetNullOutput();
        ASSERT_NE(output_, nullptr);
        std::string table;
        for (const auto& [name, level] :
             {std::pair<const char*, int>{"sfxHelpClick", kClick}, {"sfxHelpAdd", kAdd}, {"sfxHelpReady", kReady}}) {
            const std::string file = std::string("audio/sfx/") + name + ".ogg";
            Put(file, "pcm");
            builder_.sources[file] = sound_test::Level(0.02, static_cast<std::int16_t>(level));
            table += std::string("registerSFX(\"") + name + "\", \"sfx/" + name + "\")\n";
        }
        Put(Brassmoor::GameSound::kTablePath, table);
        Brassmoor::gGameSound = new Brassmoor::GameSound();
    }
    void TearDown() override {
        delete Brassmoor::gGameSound;
        Brassmoor::gGameSound = nullptr;
        sound_.reset();
        TS50::RegisterOggDataSource();
        TS50::SetSoundManagerDataFactory(nullptr);
        host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
        GameTest::TearDown();
    }

    // Row y of the meter picture: red rises and green falls down the picture.
    static std::uint32_t TipRow(std::uint32_t y) { return 0xFF000040u | (y * 4) << 16 | (255 - y * 4) << 8; }

    // The current player's stored hint count; -1 when none is stored.
    int StoredCount() { return prefs_->GetInt("gameTips", -1, TS50::TPrefsDB::kCurrentUser); }
    void StoreCount(int count) { prefs_->SetInt("gameTips", count, TS50::TPrefsDB::kCurrentUser, false); }

    // The effect script's switch.
    static double Active(Brassmoor::TFxSprite& sprite) {
        TS50::TScript* script = sprite.GetParticleSystem().GetScript();
        EXPECT_TRUE(script->DoLuaString("return gActive", -1, 1));
        return script->PopNumber();
    }
    static TS50::TVec2 Position(const Brassmoor::TFxSprite& sprite) {
        return TS50::TVec2(sprite.spec.transform.m[2].x, sprite.spec.transform.m[2].y);
    }

    // The sum of the hint sounds that started since the last call (0: none).
    int Heard() {
        const int level = sound_test::RunSound(*sound_, *output_, 30)[0];
        sound_test::RunSound(*sound_, *output_, 60);
        return level;
    }

    // Puts the flyer at (x, y) on the screen, wandering.
    static void PlaceFlyer(Brassmoor::LevelTips::TipFlyer& flyer, float x, float y) {
        flyer.offset = TS50::TVec2(x - flyer.base.x, y - flyer.base.y);
    }
    // Catches the first flyer where it is and runs ticks until it has reached the meter; false when it never does.
    bool CatchAndDeliver(Brassmoor::LevelTips& tips) {
        const TS50::TVec2 at = tips.flyers[0].base;
        PlaceFlyer(tips.flyers[0], at.x, at.y);
        const int point[2] = {static_cast<int>(at.x), static_cast<int>(at.y)};
        if (!tips.OnClick(point) || !tips.flyers[0].caught) return false;
        for (int tick = 0; tick < 200; ++tick) {
            tips.Update();
            if (!tips.flyers[0].caught) return true;
        }
        return false;
    }

    sound_test::TNamedSourceBuilder builder_;
    std::unique_ptr<TS50::TSoundManager> sound_;
    host::dsound::NullOutput* output_ = nullptr;
};

}  // namespace game_test
