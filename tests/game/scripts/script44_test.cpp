/*
 * Tests scene 44 at two levels. The first fixture drives the compiled script alone and checks the
 * shape board, the map with its sea piece and ships, the old man's clouds, and the two containers.
 * The second builds a real game window and slides between scenes 44 and 42, to show what the
 * teardown does with timers still running. Much of the behaviour is delayed: a solved board starts
 * a three second timer, which in turn starts a cloud that keeps the old man's sector off for 6.5
 * seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/clock.h"
#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/player/playclock.h"
#include "tests/game/scripts/chapter4scenetest.h"

namespace sample_test {
namespace {

using Brassmoor::TGame;

// Also the base of the game window fixture further down, so anything added to its setup runs there
// as well.
class Script44Test : public Chapter4SceneTest {
protected:
    Script44Test() : Chapter4SceneTest("44") {}
};

TEST_F(Script44Test, TheSceneRunsItsCompiledScriptNotLua) { ExpectCompiledScripts({"levels/44"}); }

// The shape board: its task on a plain click, opened with ten pieces; its solution turns the stand, and three
// seconds later shows the map's piece while the old man speaks, his sector off until his cloud ends.
TEST_F(Script44Test, TenShapePiecesOpenTheBoardAndItsSolutionShowsTheMapPieceThreeSecondsLater) {
    Enter();
    EXPECT_TRUE(images_->ropes);
    EXPECT_GE(AnimationTime("vint"), 0);
    // Using the item before the task exists must do nothing; the plain click that follows creates
    // the task.
    Click("_pento", "pento44");
    EXPECT_TRUE(TakeCalls().empty());
    Click("_pento");
    ASSERT_TRUE(items_->logicTaskExist("tpento44"));
    EXPECT_EQ(items_->GetItemNeeded("pento44"), 10);
    Click("_pento");
    EXPECT_TRUE(TakeCalls().empty());
    Give("pento44", 10);
    Click("_pento", "pento44");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigamePento 44pento item '' animation '' 0 ms"});

    logic_->MinigameFinished("44pento");
    EXPECT_FALSE(Enabled("_pento"));
    EXPECT_TRUE(Shown("mg02"));
    EXPECT_FALSE(Shown("mg01"));
    EXPECT_FALSE(items_->logicTaskExist("tpento44"));
    // The two waits add up to exactly 3000 ms, and the check between them falls 20 ms before the
    // end, so a piece that comes too early is caught as well as one that comes too late.
    Wait(2980);
    EXPECT_FALSE(Shown("map03"));
    Wait(20);
    EXPECT_TRUE(Shown("map03"));
    EXPECT_GE(AnimationTime("cloud1"), 0);
    EXPECT_FALSE(Enabled("_ded"));
    // The board's own timer is gone by now and the cloud's timer has taken its place, started when
    // the first one fired.
    EXPECT_EQ(Timers(), std::vector<std::string>{"cloud1"});
    Wait(6500);
    EXPECT_TRUE(Enabled("_ded"));
    EXPECT_EQ(AnimationTime("cloud1"), -1);
}

// The map: its task (the sea piece and eight ships), the sea piece used on it (done, the task kept), the link board
// opened with the ships, and three seconds after its solution the chest with the key and the old man's last words,
// after which he answers no more.
TEST_F(Script44Test, TheSeaPieceAndEightShipsOpenTheLinkBoardWhoseSolutionShowsTheKey) {
    Enter();
    // The piece is put on show by hand, which spares this test the shape board and its three
    // second wait.
    images_->actionImageShow("map03", true);
    Click("map03");
    EXPECT_TRUE(Shown("map03")) << "the sea piece is taken only for the map's task";
    Click("_map");
    ASSERT_TRUE(items_->logicTaskExist("tmore44"));
    EXPECT_EQ(items_->GetItemNeeded("more44"), 1);
    EXPECT_EQ(items_->GetItemNeeded("ship44"), 8);
    // All eight ships are ready before the sea piece has been used, so the click below fails to
    // open the board only because of the missing step.
    Give("ship44", 8);
    Click("_map", "ship44");
    EXPECT_TRUE(TakeCalls().empty()) << "the ships wait for the sea piece";
    Click("map03");
    EXPECT_EQ(items_->GetItemCount("more44"), 1);

    Click("_map", "more44");
    EXPECT_EQ(Value("more44"), 1);
    EXPECT_FALSE(Shown("map01"));
    EXPECT_TRUE(Shown("map02"));
    // The need for the sea piece drops to 0 once it is used, but the task has to stay because the
    // ships are still to be placed.
    EXPECT_EQ(items_->GetItemNeeded("more44"), 0);
    EXPECT_TRUE(items_->logicTaskExist("tmore44"));
    EXPECT_TRUE(TakeCalls().empty()) << "the sea piece's click opens no board";
    Click("_map", "ship44");
    // The board is called 43path although it belongs to scene 44. The solution must be reported
    // under this same name.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigamePath 43path item '' animation '' 0 ms"});

    logic_->MinigameFinished("43path");
    EXPECT_FALSE(Enabled("_map"));
    EXPECT_FALSE(items_->logicTaskExist("tmore44"));
    Wait(3000);
    EXPECT_TRUE(Shown("case03") && Shown("key01"));
    EXPECT_GE(AnimationTime("cloud_ex"), 0);
    EXPECT_FALSE(Enabled("_ded"));
    // This is the same length as the other clouds, but here the sector must still be off
    // afterwards; with cloud1 and cloud2 it comes back on.
    Wait(6500);
    EXPECT_FALSE(Enabled("_ded")) << "after the last cloud the old man says no more";
    EXPECT_EQ(AnimationTime("cloud_ex"), -1);

    Click("key01");
    EXPECT_TRUE(Shown("key01")) << "the key is taken for scene 43's task only";
    items_->actionTaskAdd("tkey43", "key43", 1, "", 0);
    Click("key01");
    EXPECT_EQ(items_->GetItemCount("key43"), 1);
}

TEST_F(Script44Test, TheOldManAnswersWithOneCloudAtATimeWhoseWordsFollowTheShapeBoard) {
    Enter();
    Click("_ded");
    EXPECT_GE(AnimationTime("cloud2"), 0);
    EXPECT_EQ(AnimationTime("cloud1"), -1);
    EXPECT_FALSE(Enabled("_ded"));
    // The click comes 3000 ms into the cloud and the wait below adds 3500. The cloud must end at
    // 6500 in all, so that click may neither restart nor lengthen its timer.
    Wait(3000);
    Click("_ded");
    EXPECT_EQ(Timers(), std::vector<std::string>{"cloud2"}) << "clicks during a cloud do nothing";
    Wait(3500);
    EXPECT_TRUE(Enabled("_ded"));
    EXPECT_EQ(AnimationTime("cloud2"), -1);

    // The choice of words depends on whether this picture is visible, so showing it by hand is
    // enough to switch from cloud2 to cloud1.
    images_->actionImageShow("mg02", true);
    Click("_ded");
    EXPECT_GE(AnimationTime("cloud1"), 0);
    EXPECT_EQ(AnimationTime("cloud2"), -1);
    Wait(6500);
    EXPECT_TRUE(Enabled("_ded"));
}

TEST_F(Script44Test, TheContainersShowTheirPiecesWhichTheOpeningClickDoesNotTake) {
    items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
    Enter();
    Click("_case02");
    EXPECT_TRUE(Shown("case02") && Shown("pento01") && Shown("pazzle01"));
    // Adding the counts checks both at once, since neither can be below zero: a sum of 0 means
    // that the opening click took neither piece.
    EXPECT_EQ(items_->GetItemCount("pento44") + items_->GetItemCount("pazzle"), 0);
    Click("pento01");
    Click("pazzle01");
    EXPECT_EQ(items_->GetItemCount("pento44"), 1);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 1);
    EXPECT_EQ(Value("lvl44pento"), 1);
    EXPECT_EQ(Value("lvl44pazzle01"), 1);

    // The first container is still open here, so both closing timers run together and the single
    // wait of five seconds shuts them both.
    Click("_case01");
    EXPECT_TRUE(Shown("case01") && Shown("pazzle03"));
    EXPECT_EQ(items_->GetItemCount("pazzle"), 1);
    Click("pazzle03");
    EXPECT_EQ(items_->GetItemCount("pazzle"), 2);
    EXPECT_EQ(Value("lvl44case01"), 1);
    Wait(5000);
    EXPECT_FALSE(Shown("case01") || Shown("case02"));
    Click("_case02");
    Click("_case01");
    EXPECT_FALSE(Shown("pento01") || Shown("pazzle01") || Shown("pazzle03")) << "taken pieces stay taken";
    // These three lie in the open and need no container. With the two already taken they make
    // five.
    for (const char* piece : {"pazzle02", "pazzle04", "pazzle05"}) Click(piece);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 5);
    Click("_42");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 42 0 768"});
}

TEST_F(Script44Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    // The lists run as pictures, sectors, animations, effects, sounds and items; the empty one
    // says that this scene uses no effects.
    ExpectNames({"mg01",         "mg02",     "map01",        "map02",    "map03",        "map03done",
                 "case01",       "case02",   "case03",       "key01",    "key01done",    "pento01",
                 "pento01done",  "pazzle01", "pazzle01done", "pazzle03", "pazzle03done", "pazzle02",
                 "pazzle02done", "pazzle04", "pazzle04done", "pazzle05", "pazzle05done"},
                {"_42", "_pento", "_map", "_case02", "_case01", "_ded"}, {"vint", "cloud1", "cloud2", "cloud_ex"}, {},
                {"44map", "44key", "sfxP4DedHelp", "sfxP4DedEx", "44case01_open", "44case01_close", "44case02_open",
                 "44case02_close"},
                {"pazzle", "pento44", "more44", "ship44", "key43"});
    EXPECT_TRUE(HasRope(34, 632, 50, 369));
    EXPECT_TRUE(HasRope(67, 637, 82, 378));
    EXPECT_TRUE(HasRope(285, 200, 715, 245));

    items_->actionTaskAdd("tkey43", "key43", 1, "", 0);
    Enter();
    // The plain click on the map creates the task without which the sea piece could not be taken
    // later. The key's task is added by hand above, since it belongs to scene 43.
    for (const char* name : {"_pento", "_map", "_case02", "pento01", "pazzle01", "_case01", "pazzle03", "_ded"})
        Click(name);
    logic_->MinigameFinished("44pento");
    Wait(3000);
    Click("map03");
    logic_->MinigameFinished("43path");
    Wait(3000);
    Click("key01");
    // Longer than the 6500 ms of the last cloud, so its ending is run and checked for errors
    // before the scene is left.
    Wait(7000);
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// The real road: the game window on the generated scene 44, the shape board reported solved, and the player going
// down to scene 42 before the three seconds are over. The teardown fires "pento44", whose cloud timer fires in the
// same teardown, so the old man's sector is back when the player returns.
class Script44GameTest : public Script44Test {
protected:
    // The order matters: the window types are registered and the play clock is running before the
    // script builds the window that uses them. A failed ASSERT in the base returns only from the
    // base, hence the check for a fatal failure before going on.
    void SetUp() override {
        Script44Test::SetUp();
        if (HasFatalFailure()) return;
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
        manager_->RunScriptWithWindow(gameWindow_,
                                      "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768, level = '44' }()");
        // The name matches the one given in the script above. The cast yields null for a missing
        // window or another type, and the ASSERT stops the setup before game_ is used.
        game_ = dynamic_cast<TGame*>(gameWindow_->FindChild("game", -1));
        ASSERT_NE(game_, nullptr);
        TickUntilShown(game_);
    }
    // Takes things down in the reverse order of the setup, so the clock still exists while the
    // manager is being destroyed.
    void TearDown() override {
        manager_.reset();
        Brassmoor::gPlayClock.reset();
        Script44Test::TearDown();
    }
    // Calls the game's timer once per step whatever its length, so Tick(1000) is one call and not
    // fifty calls of 20 ms.
    void Tick(int ms) {
        Step(ms);
        game_->OnTimer();
    }
    // Starts a scene change and ticks until it is over, then checks that the images come from the
    // new level's folder. The limit of 500 ticks of 20 ms, or 10 seconds, keeps a change that does
    // not end from hanging the test.
    void SlideTo(const char* level, int dx, int dy) {
        game_->actionChangeLevel(level, dx, dy);
        ASSERT_TRUE(game_->IsChanging());
        for (int i = 0; i < 500 && game_->IsChanging(); ++i) Tick(20);
        ASSERT_FALSE(game_->IsChanging());
        ASSERT_EQ(std::string(game_->GetImages()->GetDir().CStr()), std::string("levels/") + level);
    }

    // Found by name in SetUp() and not deleted here; it must not be used once the manager has been
    // reset.
    TGame* game_ = nullptr;
};

TEST_F(Script44GameTest, LeavingBeforeTheMapPieceShowsFiresItsTimerAndTheCloudsTimerSoTheOldManAnswersAgain) {
    Tick(20);
    ASSERT_NE(game_->GetLogic(), nullptr);
    game_->GetLogic()->MinigameFinished("44pento");
    // Only 1000 of the 3000 ms have passed, so the board's timer must still be waiting when the
    // player leaves.
    Tick(1000);
    EXPECT_EQ(game_->GetLogic()->GetTimerNames(), std::vector<TS50::TString>{"pento44"});

    SlideTo("42", 0, 768);
    // A flag's name is the level folder, an underscore and the object's name. The sector _ded
    // brings its own underscore, which gives the double one below.
    EXPECT_EQ(Flag("levels/44_map03"), 1) << "the map piece was shown as the scene went";
    EXPECT_EQ(Flag("levels/44__ded"), 1) << "the cloud started in the teardown ended in it too";
    EXPECT_FALSE(LogHas("still starts timers"));

    SlideTo("44", 0, -768);
    // Looked up after the slide, so that it describes the scene just loaded and not the one that
    // was left.
    const Brassmoor::LevelImages::Sector* ded = game_->GetImages()->FindSector("_ded");
    ASSERT_NE(ded, nullptr);
    EXPECT_TRUE(ded->enabled);
    EXPECT_TRUE(game_->GetImages()->LookupImage("map03")->visible);
    EXPECT_TRUE(game_->GetImages()->LookupImage("mg02")->visible);
    // Both timers ran out during the teardown, so coming back must not start the delay or the
    // cloud again.
    EXPECT_TRUE(game_->GetLogic()->GetTimerNames().empty());
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
