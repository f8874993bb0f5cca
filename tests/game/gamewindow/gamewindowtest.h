#pragma once

#include <luajit-2.1/lua.hpp>
#include <memory>
#include <string>

#include "core/base/clock.h"
#include "core/script/script.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/player/playclock.h"
#include "game/scene/levellogic.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/scene/levelimagestest.h"
#include "tests/support/game/gamewindowclose.h"

namespace game_test {

// The game window made by a dialog script through its window type, in a stand-alone window manager without a
// screen, over scenes of in-memory files, on the engine time and the play clock that only the test advances.
class GameWindowTest : public LevelImagesTest {
protected:
    void SetUp() override {
        LevelImagesTest::SetUp();
        manager_ = std::make_unique<TS50::TWindowManager>();
        manager_->SetScreen(1024, 768);
        script_ = std::make_unique<TS50::TWindowScript>();
        manager_->SetScript(script_.get());
        dialog_ = new TS50::TModalWindow();
        dialog_->SetSize(1024, 768);
        manager_->PushModal(dialog_);
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
    }
    void TearDown() override {
        Close();
        manager_.reset();
        script_.reset();
        Brassmoor::gPlayClock.reset();
        Brassmoor::gMenuPuzzlePending = false;
        LevelImagesTest::TearDown();
    }

    // The scene levels/name with the picture lamp (shown, 20 x 20 at (100, 100)) and these scripts (a file left out
    // when null).
    void Scene(const std::string& name, const char* logic, const char* start = "") {
        const std::string dir = "levels/" + name;
        Picture("lamp", 20, 20, 0xFF808080u, dir);
        Put(dir + "/images.lua", "addImage(\"lamp\", 100, 100, true)\n");
        if (start) Put(dir + "/start.lua", start);
        if (logic) Put(dir + "/logic.lua", logic);
    }

    // Opens the game window as a dialog does, with the style's level when one is given.
    Brassmoor::TGame& Open(const std::string& level = "") {
        std::string code = "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768";
        if (!level.empty()) code += ", level = '" + level + "'";
        manager_->RunScriptWithWindow(dialog_, (code + " }()").c_str());
        game_ = dynamic_cast<Brassmoor::TGame*>(dialog_->FindChild("game", -1));
        EXPECT_NE(game_, nullptr);
        TickUntilShown();
        return *game_;
    }
    // Ticks of 20 ms while the window builds its first scene (and opens the puzzle its start asked for).
    void TickUntilShown() {
        for (int i = 0; game_ && i < 500 && !game_->IsShown() && !game_->IsTornDown(); ++i) Tick(20);
    }
    void Close() { game_test::CloseGameWindow(game_); }

    // The time runs ms further, then the window ticks.
    bool Tick(int ms) {
        time_.Advance(static_cast<std::uint32_t>(ms));
        return game_->OnTimer();
    }
    // Ticks of 20 ms while a scene change builds the next scene; its slide has started after them.
    void TickThroughTheBuild() {
        for (int i = 0; i < 200 && game_->GetChangePhase() == Brassmoor::SceneChange::Phase::kBuilding; ++i) Tick(20);
        EXPECT_NE(game_->GetChangePhase(), Brassmoor::SceneChange::Phase::kBuilding);
    }
    // Ticks of 20 ms while a puzzle asked for loads its pictures; it is open after them.
    void TickUntilThePuzzleOpens() {
        for (int i = 0; i < 200 && game_->GetPuzzlePhase() == Brassmoor::PuzzleHost::Phase::kLoading; ++i) Tick(20);
        EXPECT_NE(game_->GetPuzzlePhase(), Brassmoor::PuzzleHost::Phase::kLoading);
    }
    bool SceneLua(const char* code) { return game_->GetLogic()->GetScript().DoLuaString(code); }
    bool WindowLua(const char* code) { return script_->DoLuaString(code); }
    std::string PrefText(const char* key) { return prefs_->GetString(key, "", TS50::TPrefsDB::kCurrentUser).CStr(); }

    TS50::TFakeEngineTime time_{100000};
    std::unique_ptr<TS50::TWindowManager> manager_;
    std::unique_ptr<TS50::TWindowScript> script_;
    TS50::TModalWindow* dialog_ = nullptr;
    Brassmoor::TGame* game_ = nullptr;
};

}  // namespace game_test
