/*
 * Checks scene 43 by clicking through its compiled script: the stand with its jigsaw and peep
 * view, the key that ends the chapter, one container, and the pieces collected for other scenes.
 * The steps build on each other, as a plain click creates a task, the task lets pieces be
 * collected, and using the pieces opens a minigame whose reported solution changes the scene.
 * Requests for minigames and scene changes are read with TakeCalls(), which empties the record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scripts/chapter4scenetest.h"

namespace sample_test {
namespace {

class Script43Test : public Chapter4SceneTest {
protected:
    Script43Test() : Chapter4SceneTest("43") {}
};

TEST_F(Script43Test, TheSceneRunsItsCompiledScriptNotLua) { ExpectCompiledScripts({"levels/43"}); }

TEST_F(Script43Test, StartAddsTheFlowersAndTheFrontAndOnlyAFinishedChapterOpensTheBonus) {
    Enter();
    EXPECT_EQ(Effects(), std::vector<std::string>(4, "flower"));
    EXPECT_GE(AnimationTime("zfront"), 0);
    EXPECT_TRUE(TakeCalls().empty());
    Leave();
    // The flag is seeded between two visits, so the same scene is seen to start without the bonus
    // first and with it afterwards. Using the key sets this same flag and asks for the same bonus.
    Seed({{"Part4Finish", 1}});
    Enter();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus041 item '' animation 'start' 20000 ms"});
}

// The stand: its task on a plain click, the jigsaw opened with the four pieces (and not again once solved), the
// door to the peep view opened by the solution.
TEST_F(Script43Test, FourStandPiecesOpenTheJigsawWhoseSolutionOpensThePeepView) {
    Enter();
    // Without the stand's task the piece must stay in the scene; the same click takes it further
    // down, once the task exists.
    Click("slon01");
    EXPECT_TRUE(Shown("slon01"));
    Click("_ispy");
    EXPECT_TRUE(TakeCalls().empty()) << "the peep view is shut";
    Click("_slon");
    ASSERT_TRUE(items_->logicTaskExist("tslon43"));
    EXPECT_EQ(items_->GetItemNeeded("slon43"), 4);
    Click("slon01");
    EXPECT_EQ(items_->GetItemCount("slon43"), 1);
    // One piece came from the scene and three are given here, which makes the four that the task
    // needs.
    Give("slon43", 3);
    Click("_slon", "slon43");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigamePhoto 43photo item '' animation '' 0 ms"});
    // The first request was already taken out of the record, so a size of 1 means that this click
    // made a new one.
    Click("_slon", "slon43");
    EXPECT_EQ(TakeCalls().size(), 1u) << "closed unsolved, the jigsaw opens again";

    // The solution does several things at once: it ends the task, switches the stand off and the
    // peep view on, and swaps the pictures of the stand and the door.
    logic_->MinigameFinished("43photo");
    EXPECT_EQ(Value("slon43"), 1);
    EXPECT_FALSE(items_->logicTaskExist("tslon43"));
    EXPECT_FALSE(Enabled("_slon"));
    EXPECT_TRUE(Enabled("_ispy"));
    EXPECT_TRUE(Shown("mg02"));
    EXPECT_FALSE(Shown("mg01") || Shown("door01") || Shown("door02"));
    EXPECT_GE(AnimationTime("door"), 0);
    Click("_ispy");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameSpy 43spy item '' animation '' 0 ms"});
    // The solution switched this sector off, so a click would not show whether the script also
    // checks the solved value. Switching it on by hand brings the click to that check.
    images_->actionSectorEnable("_slon", true);
    Click("_slon");
    EXPECT_FALSE(items_->logicTaskExist("tslon43")) << "a solved stand makes no new task";
}

// The key: its task on a plain click, the key used hides the ships, marks the chapter finished and plays the
// closing bonus, whose end quits to the menu with scene 51 next and the chapter's board piece.
TEST_F(Script43Test, TheKeyFinishesTheChapterAndTheBonusEndQuitsToTheMenuWithSceneFiftyOneNext) {
    Enter();
    Click("_key");
    ASSERT_TRUE(items_->logicTaskExist("tkey43"));
    EXPECT_EQ(items_->GetItemNeeded("key43"), 1);
    // With the task in place but no key in use, the click must not play the closing bonus.
    Click("_key");
    EXPECT_TRUE(TakeCalls().empty());
    Give("key43", 1);
    Click("_key", "key43");
    EXPECT_EQ(Value("key43"), 1);
    EXPECT_EQ(Value("Part4Finish"), 1);
    EXPECT_FALSE(items_->logicTaskExist("tkey43"));
    EXPECT_FALSE(Shown("ship_a") || Shown("ship_b") || Shown("ship_c"));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus041 item '' animation 'start' 20000 ms"});
    Click("_key");
    EXPECT_FALSE(items_->logicTaskExist("tkey43")) << "a used key makes no new task";
    logic_->MinigameFinished("bonus041");
    // An unknown minigame name must be ignored; the single quit request below would otherwise gain
    // a second entry.
    logic_->MinigameFinished("nosuch");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"quitpuzzle 51 4"});
}

TEST_F(Script43Test, TheContainerShowsItsPieceWhichTheOpeningClickDoesNotTake) {
    items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
    Enter();
    Click("_case01");
    EXPECT_TRUE(Shown("case01") && Shown("pento02"));
    EXPECT_EQ(items_->GetItemCount("pento44"), 0);
    Click("pento02");
    EXPECT_EQ(items_->GetItemCount("pento44"), 1);
    // The value outlives the opening, which is why the container shows no piece when it is opened
    // again below.
    EXPECT_EQ(Value("lvl43pento"), 1);
    Wait(5000);
    EXPECT_FALSE(Shown("case01"));
    Click("_case01");
    EXPECT_FALSE(Shown("pento02"));
}

TEST_F(Script43Test, PiecesForOtherScenesAreTakenForTheirTasksAndHintedInRuleOrder) {
    Enter();
    // With no task added, the hint falls back to a picture piece. Once the tasks exist, the pieces
    // they ask for come before it.
    EXPECT_EQ(HintTarget(), "pazzle01");
    items_->actionTaskAdd("tslon43", "slon43", 4, "", 0);
    items_->actionTaskAdd("tcost42", "cost42", 4, "", 0);
    items_->actionTaskAdd("tmore44", "more44", 1, "ship44", 8);
    items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
    // The array holds the order in which the script offers its hints. Each click takes the hinted
    // piece, so the next round must find the hint moved on by one; a piece that was not taken
    // would hold it back.
    for (const char* piece : {"slon01", "cost01", "ship01", "ship02", "pento01"}) {
        EXPECT_EQ(HintTarget(), piece);
        Click(piece);
    }
    EXPECT_EQ(items_->GetItemCount("slon43"), 1);
    EXPECT_EQ(items_->GetItemCount("cost42"), 1);
    // Both ships count towards tmore44, where ship44 is the second item, so the total is 2 of 8.
    EXPECT_EQ(items_->GetItemCount("ship44"), 2);
    EXPECT_EQ(items_->GetItemCount("pento44"), 1);
    Click("_42");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 42 -1024 0"});
}

TEST_F(Script43Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    ExpectNames(
        {"mg01",    "mg02",        "door01",  "door02",      "ship_a",   "ship_b",       "ship_c",   "case01",
         "pento02", "pento02done", "slon01",  "slon01done",  "cost01",   "cost01done",   "ship01",   "ship01done",
         "ship02",  "ship02done",  "pento01", "pento01done", "pazzle01", "pazzle01done", "pazzle05", "pazzle05done"},
        {"_42", "_ispy", "_slon", "_key", "_case01"}, {"door", "zfront"}, {"flower"},
        {"43door", "43case_open", "43case_close", "bonus041"},
        {"pazzle", "slon43", "key43", "cost42", "ship44", "pento44"});

    // The tasks must exist for the clicks below to reach the taking steps, otherwise the pieces
    // would stay and those steps would go unchecked for logged errors.
    items_->actionTaskAdd("tslon43", "slon43", 4, "", 0);
    items_->actionTaskAdd("tcost42", "cost42", 4, "", 0);
    items_->actionTaskAdd("tmore44", "more44", 1, "ship44", 8);
    items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
    Enter();
    for (const char* name : {"_key", "_case01", "pento02", "slon01", "cost01", "ship01", "ship02", "pento01",
                             "pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"})
        Click(name);
    // Reporting the solution directly switches on the peep view, so the next click runs its rule
    // without four stand pieces being collected.
    logic_->MinigameFinished("43photo");
    Click("_ispy");
    Wait(5000);
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
