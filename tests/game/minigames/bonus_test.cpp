#include <gtest/gtest.h>

#include <string>

#include "game/gamewindow/game.h"
#include "game/minigames/minigamebonus.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"
#include "tests/game/minigames/puzzletest.h"

namespace game_test {
namespace {

// The bonus "bonus" over scene 12: its animation "b01" has a layer "level" going from the screen centre 100 pixels
// right in 100 ms (the scene pans along), then a layer "other" that must not be taken for it.
class BonusTest : public HostingTest {
protected:
    void SetUp() override {
        HostingTest::SetUp();
        Put("levels/bonus/images.lua", "");
        Put("levels/bonus/b01.ani",
            "addLayer('level', false, 0) addKeyPos(0, 512, 384) addKeyPos(100, 612, 384)\n"
            "addLayer('other', false, 0) addKeyPos(0, 0, 0)\n");
        Put("levels/bonus/flat.ani", "addLayer('other', false, 0) addKeyPos(0, 10, 10)\n");
    }
    void OpenBonus(const char* animation, int ms) {
        Open12(std::string("actionMgFinal('bonus', '") + animation + "', " + std::to_string(ms) + ")");
        Click(kLamp);
    }
    float SceneX() { return game_->GetImages()->offset.x; }
    float SceneY() { return game_->GetImages()->offset.y; }
};

TEST_F(BonusTest, TheBonusPansTheSceneAlongItsLevelLayerThenClosesItselfSolvedAndPutsTheSceneBack) {
    OpenBonus("b01", 200);
    auto* bonus = dynamic_cast<Brassmoor::MinigameBonus*>(Puzzle());
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->smallFrame);
    EXPECT_TRUE(bonus->showInventory);
    ASSERT_NE(bonus->GetAnimation(), nullptr);
    EXPECT_TRUE(bonus->GetAnimation()->playing);
    Tick(20);
    EXPECT_NEAR(SceneX(), 20.0f, 0.01f);
    EXPECT_NEAR(SceneY(), 0.0f, 0.01f);
    Tick(30);
    EXPECT_NEAR(SceneX(), 50.0f, 0.01f);
    Tick(100);
    EXPECT_NEAR(SceneX(), 100.0f, 0.01f);  // the last key holds
    EXPECT_FALSE(Puzzle()->closeRequested);
    Tick(50);  // 200 ms: the bonus asks to close
    ASSERT_NE(Puzzle(), nullptr);
    EXPECT_TRUE(Puzzle()->closeRequested);
    EXPECT_TRUE(Puzzle()->IsDone());
    EXPECT_EQ(Finished(), 0);
    Tick(20);
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Finished(), 1);
    EXPECT_EQ(Pref("logicScript_last_bonus", 0), 1);
    EXPECT_FLOAT_EQ(SceneX(), 0.0f);
    EXPECT_FLOAT_EQ(SceneY(), 0.0f);
}

TEST_F(BonusTest, AReleaseOverTheCloseButtonsPlaceEndsTheBonusAtOnceReportedAndTheSceneBack) {
    OpenBonus("b01", 20000);
    Tick(20);
    Tick(20);
    EXPECT_NEAR(SceneX(), 40.0f, 0.01f);
    Click(kClose);
    Tick(20);
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Finished(), 1);
    EXPECT_FLOAT_EQ(SceneX(), 0.0f);
}

TEST_F(BonusTest, AZeroDurationAsksToCloseOnTheFirstTickAndGoesOnTheNext) {
    OpenBonus("b01", 0);
    Tick(20);
    ASSERT_NE(Puzzle(), nullptr);
    EXPECT_TRUE(Puzzle()->closeRequested);
    Tick(20);
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Finished(), 1);
    EXPECT_FLOAT_EQ(SceneX(), 0.0f);
}

// An animation that cannot play is said in the log and the bonus still ends, reported: the scenes go on with
// their story only once they hear it end.
TEST_F(BonusTest, ABonusWhoseAnimationCannotPlayEndsReportedAndOneWithoutALevelLayerLeavesTheSceneInPlace) {
    const struct {
        const char* animation;
        const char* logged;
    } unplayable[] = {
        {"missing", "Minigame levels/bonus: the animation levels/bonus/missing.ani is missing; the bonus ends"},
        {"empty", "Minigame levels/bonus: the animation levels/bonus/empty.ani has no layers; the bonus ends"},
        {"../12/x", "Minigame levels/bonus: the animation name \"../12/x\" does not name a file of the folder"},
    };
    Put("levels/bonus/empty.ani", "");
    int finished = 0;
    for (const auto& c : unplayable) {
        SCOPED_TRACE(c.animation);
        OpenBonus(c.animation, 100);
        ASSERT_NE(Puzzle(), nullptr);
        EXPECT_FALSE(Puzzle()->HasFailed());
        EXPECT_TRUE(LogHas(c.logged)) << LogText();
        Tick(20);
        EXPECT_EQ(Puzzle(), nullptr);
        EXPECT_EQ(Finished(), ++finished);
        EXPECT_FLOAT_EQ(SceneX(), 0.0f);
        Close();
    }

    OpenBonus("flat", 100);
    ASSERT_NE(Puzzle(), nullptr);
    EXPECT_FALSE(Puzzle()->HasFailed());
    EXPECT_TRUE(LogHas("has no layer \"level\""));
    Tick(60);
    EXPECT_FLOAT_EQ(SceneX(), 0.0f);
    Tick(60);
    Tick(20);
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Finished(), finished + 1);
}

// The chapters whose end the bonus carries, on their compiled scenes in the game window: with the bonus's animation
// missing the chapter still ends, its stage handed to the menu and the next scene stored.
TEST_F(BonusTest, AChaptersEndGoesOnWhenItsBonusAnimationIsMissing) {
    const struct {
        const char* scene;
        const char* finished;  // the player's value that brings the bonus back on a visit
        int waitMs;            // before the scene asks for it
        const char* missing;
        const char* next;
        int stage;
    } chapters[] = {
        {"11", "Part1Finish", 0, "levels/bonus01/b01.ani", "23", 1},
        {"33", "Part3Finish", 2000, "levels/bonus031/start.ani", "41", 3},
        {"43", "Part4Finish", 0, "levels/bonus041/start.ani", "51", 4},
    };
    for (const auto& c : chapters) {
        SCOPED_TRACE(c.scene);
        Brassmoor::gMenuPuzzlePending = false;
        prefs_->SetInt("menuPuzzle", 0, TS50::TPrefsDB::kCurrentUser, false);
        prefs_->SetString("NextLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        SetPref(std::string("logicScript_") + c.finished, 1);
        Put(std::string("levels/") + c.scene + "/images.lua", "");
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        GameWindowTest::Open(c.scene);
        if (c.waitMs > 0) {
            time_.Advance(static_cast<std::uint32_t>(c.waitMs));
            game_->GetLogic()->UpdateTimers();
            TickUntilThePuzzleOpens();
        }
        ASSERT_NE(Puzzle(), nullptr) << LogText();
        EXPECT_TRUE(LogHas(std::string(c.missing) + " is missing")) << LogText();
        Tick(20);
        EXPECT_EQ(Puzzle(), nullptr);
        EXPECT_TRUE(Brassmoor::gMenuPuzzlePending);
        EXPECT_EQ(Pref("menuPuzzle"), c.stage - 1);
        EXPECT_EQ(std::string(prefs_->GetString("NextLevel", "", TS50::TPrefsDB::kCurrentUser).CStr()), c.next);
        Close();
    }
}

TEST_F(BonusTest, TearingTheSceneDownWithTheBonusOpenReportsNothing) {
    OpenBonus("b01", 20000);
    Tick(20);
    Close();
    EXPECT_EQ(Finished(), 0);
}

}  // namespace
}  // namespace game_test
