#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/base/clock.h"
#include "core/prefs/prefsdb.h"
#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/player/playclock.h"
#include "game/sound/gamesound.h"
#include "tests/support/game/gamewindowclose.h"
#include "tests/support/game/sampletest.h"

namespace sample_test {

// The game window on the generated scenes, made by a dialog script as the game makes it, with the game's window
// types and play clock; clicks go through the window's own mouse handling at the points the sample's index gives.
class SceneWindowTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        PutSharedSceneScripts();
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
    }
    void TearDown() override {
        Brassmoor::gPlayClock.reset();
        SampleTest::TearDown();
    }

    // The whole-screen game window, with the script's further fields (", level = '53'").
    Brassmoor::TGame& OpenGame(const std::string& fields = "") {
        manager_->RunScriptWithWindow(
            gameWindow_, ("GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768" + fields + " }()").c_str());
        game_ = dynamic_cast<Brassmoor::TGame*>(gameWindow_->FindChild("game", -1));
        EXPECT_NE(game_, nullptr);
        TickUntilShown(game_);
        return *game_;
    }
    // The window goes as the game's dialog closes it, committing the player's values.
    void CloseGame() { game_test::CloseGameWindow(game_); }
    // The time runs on and the game ticks, without the window manager's pass: a dialog closed for the menu then
    // stays scheduled for deletion, and the game can still be looked at.
    bool Tick(int ms) {
        time_.Advance(static_cast<std::uint32_t>(ms));
        return game_->OnTimer();
    }
    // A move to, then a press and release on, the scene's sector or picture.
    void ClickOn(const std::string& scene, const std::string& name) {
        const std::string full = "levels/" + scene + "/" + name;
        int x = -1, y = -1;
        ASSERT_TRUE(index_.PointOf(full, &x, &y)) << "the index has no " << full;
        game_->OnMouseMove({x, y});
        game_->OnMouseDown({x, y});
        game_->OnMouseUp({x, y});
    }
    // A saved player value by its whole key, or -1 when it was never saved.
    int Flag(const std::string& key) { return prefs_->GetInt(key.c_str(), -1, TS50::TPrefsDB::kCurrentUser); }

    Brassmoor::TGame* game_ = nullptr;
};

// The same on a level of the generated scenes, where a return to the menu closes the window's dialog as in the
// program; the menu's pending stage is cleared after each case.
class SceneMenuWindowTest : public SceneWindowTest {
protected:
    void TearDown() override {
        manager_.reset();
        Brassmoor::gMenuPuzzlePending = false;
        SceneWindowTest::TearDown();
    }

    Brassmoor::TGame& Open(const char* level) { return OpenGame(std::string(", level = '") + level + "'"); }
    bool DialogOpen() const {
        const auto& stack = manager_->GetModalStack();
        return std::find(stack.begin(), stack.end(), gameWindow_) != stack.end();
    }
    std::string Text(const char* key) { return prefs_->GetString(key, "", TS50::TPrefsDB::kCurrentUser).CStr(); }
};

}  // namespace sample_test
