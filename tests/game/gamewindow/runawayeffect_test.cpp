#include <gtest/gtest.h>

#include <string>

#include "core/base/settings.h"
#include "core/script/script.h"
#include "game/app/windowtypes.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/game.h"
#include "game/player/playclock.h"
#include "game/scene/levelimages.h"
#include "tests/support/game/gametest.h"

namespace game_test {
namespace {

using Brassmoor::TGame;

// The game window drawn on the recording device over a scene on disk whose one effect runs away in its Update, as
// the frame loop runs it: the window's timer, the program-wide effect task and the draw pass.
class RunawayEffectTest : public GameTest {
protected:
    RunawayEffectTest() : GameTest(Screen{Device::kRecording}) {}

    void SetUp() override {
        GameTest::SetUp();
        TS50::SetSetting("luainstructions", "1000000");
        TS50::SetSetting("luamemory", "16");
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
    }
    void TearDown() override {
        manager_.reset();
        Brassmoor::gPlayClock.reset();
        GameTest::TearDown();
    }

    // The scene with the one effect fx/<effect>.lua, whose Update counts its calls into gCalls, then runs away.
    TGame* Open(const std::string& scene, const std::string& effect, const std::string& runaway) {
        const std::string dir = "assets/levels/" + scene;
        Write(dir + "/images.lua", "");
        Write(dir + "/fx.lua", "addFx('" + effect + "', 300, 300)\n");
        Write(dir + "/start.lua", "");
        Write(dir + "/logic.lua", "");
        Write("assets/fx/" + effect + ".lua",
              "gCalls = 0\nfunction Update(seconds) gCalls = gCalls + 1 " + runaway + " end\n");
        Mount();
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        manager_->RunScriptWithWindow(
            gameWindow_,
            ("GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768, level = '" + scene + "' }()").c_str());
        auto* game = dynamic_cast<TGame*>(gameWindow_->FindChild("game", -1));
        TickUntilShown(game);
        return game;
    }
    int LogCount(const std::string& text) {
        const std::string log = LogText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
};

// The first run that goes past its budget is the only one: the effect's Update is dropped with one line and is not
// run again, while the window goes on drawing and ticking the scene.
TEST_F(RunawayEffectTest, AnEffectWhoseUpdateRunsAwayIsStoppedOnceAndItsUpdateRunsNoMore) {
    const struct {
        const char* scene;
        const char* effect;
        const char* runaway;
        const char* stopped;
    } cases[] = {
        {"12", "spin", "while true do end", "Lua: fx/spin.lua ran past its budget of 1000000 Lua instructions"},
        {"13", "grow", "local s = 'xx' while true do s = s .. s end",
         "Lua: fx/grow.lua needed more than its budget of 16384 KB of Lua memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        TGame* game = Open(c.scene, c.effect, c.runaway);
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->GetImages()->GetEffects().size(), 1u);
        Brassmoor::TFxSprite& fx = *game->GetImages()->GetEffects()[0].sprite;
        for (int frame = 0; frame < 50; ++frame) {
            DrawWindows();
            Step(20);
        }
        EXPECT_EQ(LogCount(c.stopped), 1) << LogText();
        EXPECT_EQ(LogCount(std::string("TLuaParticleSystem: the Update of fx/") + c.effect +
                           ".lua was stopped; the effect runs it no more"),
                  1);
        EXPECT_TRUE(fx.GetParticleSystem().IsUpdateDropped());
        TS50::TScript* script = fx.GetParticleSystem().GetScript();
        ASSERT_TRUE(script->DoLuaString("return gCalls", -1, 1));
        EXPECT_EQ(script->PopNumber(), 1.0) << "Update ran again after its stop";
        EXPECT_FALSE(game->IsTornDown());
        gameWindow_->RemoveChild(game);
        delete game;
    }
}

}  // namespace
}  // namespace game_test
