/*
 * Plays scene 34, whose value astrostage34 rises from 0 to 4 as its puzzles are solved and decides
 * which of them answer a click. The tests drive the script by clicks, handed-over items and
 * reported puzzle results, then read the stage, tasks, pictures and recorded open calls. The rings
 * lead to the table, the code lock sets stage 3 from wherever the stage stands, and only then does
 * the ship game open. Solving that game also changes the saved state of scene 33. The last test
 * checks the script's names and walks the full order without an error line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/scripts/chapter3scripttest.h"

namespace sample_test {
namespace {

using Script34Test = Chapter3ScriptTest;

TEST_F(Script34Test, StartShowsTheStageAndTheLiftFromItsWayUp) {
    struct Case {
        int stage;
        int door34;
        int door31;  // the lift's animation time
        bool zx, zx2;
    };
    // The door value picks the lift's time, 1 giving 2500 and 0 giving 10000. The stage picks the
    // animation: zx plays at 3, zx2 at 4, and neither at 0.
    const Case cases[] = {
        {0, 1, 2500, false, false}, {0, 0, 10000, false, false}, {3, 0, 10000, true, false}, {4, 1, 2500, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " " + std::to_string(c.door34));
        Seed({{"astrostage34", c.stage}, {"door34", c.door34}});
        Enter("34");
        EXPECT_EQ(AnimationTime("door31"), c.door31);
        // The start uses the door value up: rows seeded with 1 read 0 afterwards, so a later entry
        // does not find the old mark.
        EXPECT_EQ(Value("door34"), 0);
        EXPECT_EQ(AnimationTime("zx") != -1, c.zx);
        EXPECT_EQ(AnimationTime("zx2") != -1, c.zx2);
        EXPECT_NE(AnimationTime("zfront"), -1);
        EXPECT_NE(AnimationTime("add"), -1);
        EXPECT_TRUE(images_->ropes);
    }
    // The lift needs one click only. It changes the scene at once, where the doors of scenes 32
    // and 33 have to be opened first.
    Click("_31");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 31 0 768"});
    EXPECT_EQ(Value("door31_34"), 1);
    EXPECT_EQ(AnimationTime("door31"), 0);
}

// The four puzzles in their order: the ring puzzle with the star chart, the table with its piece (and again with a
// click), the code lock with four parts, the ship game at stage 3 only.
TEST_F(Script34Test, TheStageRisesThroughTheRingsTheTableTheCodeAndTheShipGame) {
    Enter("34");
    // At stage 0 both clicks must do nothing, neither open a puzzle nor set a task.
    Click("_zx");
    Click("_table");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_FALSE(items_->logicTaskExist("ttable34")) << "the table waits for the rings";

    Click("_astro");
    ASSERT_TRUE(items_->logicTaskExist("tastro34"));
    Give("tastro34", "astro34", 1);
    Click("_astro", "astro34");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameAstro 34astro"});
    logic_->MinigameFinished("34astro");
    EXPECT_EQ(Value("astrostage34"), 1);
    EXPECT_FALSE(Enabled("_astro"));
    EXPECT_FALSE(items_->logicTaskExist("tastro34"));
    // Solving the rings brings out table01, the piece the table will ask for.
    EXPECT_TRUE(Shown("astro01") && Shown("table01"));

    Click("table01");
    EXPECT_TRUE(Shown("table01")) << "the piece is taken only for the table's task";
    Click("_table");
    ASSERT_TRUE(items_->logicTaskExist("ttable34"));
    // Once the task exists, the hint points to the piece that serves it.
    EXPECT_EQ(HintTarget(), "table01");
    Click("table01");
    EXPECT_EQ(items_->GetItemCount("table34"), 1);
    Click("_table", "table34");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameTable 34table"});
    // Putting the piece in raises the stage to 2 at once, before the table is solved. That is why
    // its reported solution further down leaves the stage alone.
    EXPECT_EQ(Value("astrostage34"), 2);
    EXPECT_EQ(Value("table34"), 1);
    EXPECT_FALSE(items_->logicTaskExist("ttable34"));
    Click("_table");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameTable 34table"}) << "the table can be reopened";
    logic_->MinigameFinished("34table");
    EXPECT_EQ(Value("astrostage34"), 2) << "the table's solution changes nothing";

    Click("_code");
    ASSERT_TRUE(items_->logicTaskExist("tcode34"));
    Click("code01");
    EXPECT_EQ(items_->GetItemCount("code34"), 1);
    Give("tcode34", "code34", 4);
    Click("_code", "code34");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameCode2 34code code 3132"});
    // The code's result does several things together: stage 3, the lock disabled, the ship game
    // enabled, and the second case shown with its apple.
    logic_->MinigameFinished("34code");
    EXPECT_EQ(Value("astrostage34"), 3);
    EXPECT_FALSE(Enabled("_code"));
    EXPECT_TRUE(Enabled("_zx"));
    EXPECT_TRUE(Shown("case02") && Shown("apple01"));
    EXPECT_FALSE(items_->logicTaskExist("tcode34"));
    EXPECT_NE(AnimationTime("zx"), -1);

    Click("_zx");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameZX2 34zx"});
    logic_->MinigameFinished("34zx");
    EXPECT_EQ(Value("astrostage34"), 4);
    // This is one of the two steps scene 33 counts. The kiosk's coin was not paid in this test, so
    // the value is 1 and not 2.
    EXPECT_EQ(Value("enablePlane33"), 1);
    EXPECT_FALSE(Enabled("_zx"));
    EXPECT_NE(AnimationTime("zx2"), -1);
    // The plane's pictures belong to scene 33, so they are written to its saved state and show on
    // the next visit there.
    for (const char* picture : {"planes", "planew", "plane"}) EXPECT_EQ(Saved("33", picture), 1) << picture;
    Click("_zx");
    EXPECT_TRUE(TakeCalls().empty());
}

// The code lock does not wait for the stage: solving it first moves the stage to 3 and drops the other tasks.
TEST_F(Script34Test, TheCodeLockSolvedFirstClearsTheRingAndTableTasks) {
    Enter("34");
    // This sets the ring task, which is still open when the code is solved and has to be gone
    // afterwards.
    Click("_astro");
    Click("_code");
    Give("tcode34", "code34", 4);
    Click("_code", "code34");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameCode2 34code code 3132"});
    logic_->MinigameFinished("34code");
    EXPECT_EQ(Value("astrostage34"), 3);
    EXPECT_FALSE(items_->logicTaskExist("tastro34"));
    // The ship game asks for stage 3 alone; that rings and table were never solved does not hold
    // it back.
    Click("_zx");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameZX2 34zx"});
}

// The case opens for 5000 ms with the piece and the postcard not yet taken; the opening click takes nothing, the
// postcard only for the postcard task.
TEST_F(Script34Test, TheSmallCaseShowsWhatIsNotYetTakenForFiveSeconds) {
    Enter("34");
    Click("_case01");
    EXPECT_TRUE(Shown("case01") && Shown("pazzle01") && Shown("post01"));
    EXPECT_TRUE(items_->GetItemCount("pazzle") == 0);
    // Only the puzzle task is added, so of the two clicks below one takes its piece and the other
    // leaves the postcard.
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    Click("pazzle01");
    Click("post01");
    EXPECT_EQ(items_->GetItemCount("pazzle"), 1);
    EXPECT_EQ(Value("pazzle0134"), 1);
    EXPECT_TRUE(Shown("post01")) << "no postcard task yet";
    Wait(5000);
    EXPECT_FALSE(Shown("case01") || Shown("post01"));
    items_->actionTaskAdd("tpost33", "post33", 12, "", 0);
    // The second opening decides for each piece on its own: pazzle0134 is 1 and hides the puzzle
    // piece, while the postcard is still shown.
    Click("_case01");
    EXPECT_FALSE(Shown("pazzle01"));
    EXPECT_TRUE(Shown("post01"));
    Click("post01");
    // post03 lies outside the case. Together with post01 it makes the count of 2.
    Click("post03");
    EXPECT_EQ(items_->GetItemCount("post33"), 2);
    EXPECT_EQ(Value("post0134"), 1);
    // Leaving and coming back shows that the taken marks outlast the visit.
    Leave();
    Enter("34");
    Click("_case01");
    EXPECT_FALSE(Shown("pazzle01") || Shown("post01"));
}

TEST_F(Script34Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    scene_ = "34";
    std::vector<std::string> pictures = {"case01", "astro01", "case02"};
    for (const char* piece : {"pazzle01", "post01", "table01", "apple01", "code01", "post03", "pazzle02", "pazzle03",
                              "pazzle04", "pazzle05", "pazzle06"}) {
        pictures.push_back(piece);
        pictures.push_back(std::string(piece) + "done");
    }
    ExpectNames(pictures, {"_31", "_zx", "_code", "_table", "_astro", "_case01"},
                {"zx", "zx2", "door31", "zfront", "add"}, {}, {"31lift", "34case_open", "34case_close"},
                {"code34", "table34", "astro34", "pazzle", "post33", "apple32", "tcode34", "ttable34", "tastro34"});
    EXPECT_TRUE(HasRope(921, 217, 150, 0, true));

    // Tasks that other rooms set are added here, so that the clicks on their pieces take them.
    items_->actionTaskAdd("tpost33", "post33", 12, "", 0);
    items_->actionTaskAdd("tapple32", "apple32", 3, "", 0);
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    Enter("34");
    // The order counts: _code sets the task for code01, and _case01 shows pazzle01 and post01
    // before they are clicked.
    for (const char* name : {"_astro", "_code", "code01", "_case01", "pazzle01", "post01", "post03", "pazzle02",
                             "pazzle03", "pazzle04", "pazzle05", "pazzle06"})
        Click(name);
    Give("tastro34", "astro34", 1);
    Click("_astro", "astro34");
    logic_->MinigameFinished("34astro");
    // The table answers only after the rings are reported, and its task must exist before table01
    // can be taken.
    Click("_table");
    Click("table01");
    Click("_table", "table34");
    Give("tcode34", "code34", 4);
    Click("_code", "code34");
    logic_->MinigameFinished("34code");
    // apple01 appears only with the solved code, so its click cannot stand in the list above.
    Click("apple01");
    Click("_zx");
    logic_->MinigameFinished("34zx");
    Wait(5000);
    Click("_31");
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
