/*
 * Plays scene 42 through its compiled script with simulated clicks and waits, then checks what the
 * scene shows and which minigames or scene changes the script asked for. Enter() starts the scene
 * and Leave() tears it down, with stored values carrying over from one visit to the next.
 * TakeCalls() hands back the requests made since it was last read, so the order of clicks and
 * reads matters. A minigame's solution is reported to the script by name instead of being played.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scripts/chapter4scenetest.h"

namespace sample_test {
namespace {

class Script42Test : public Chapter4SceneTest {
protected:
    Script42Test() : Chapter4SceneTest("42") {}

    // Tests call this before Enter() so that the script accepts the pieces lying in the scene;
    // without the matching task a click leaves a piece where it is. Each call gives a main item
    // with its count and then a second one: tmore44 wants 1 more44 and 8 ship44, so ship pieces
    // count towards the same task as the sea piece.
    void AllTasks() {
        items_->actionTaskAdd("tmore44", "more44", 1, "ship44", 8);
        items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
        items_->actionTaskAdd("tslon43", "slon43", 4, "", 0);
    }
};

TEST_F(Script42Test, TheSceneRunsItsCompiledScriptNotLua) { ExpectCompiledScripts({"levels/42"}); }

TEST_F(Script42Test, StartRebuildsTheCostObjectFromItsStage) {
    // One stage of the cost42 value with the animations a start must load for it: neither at 0,
    // the arrow at time 0 at stage 1, and the cost animation already at 5000 at stage 2.
    struct Case {
        int cost42;
        int cost, arrow;  // animation times, -1 not loaded
    };
    // There is no Leave() between the rows, so each Enter() has to rebuild the scene from the
    // seeded value alone. The last row would catch a leftover, as it wants the arrow at -1 right
    // after the row that loaded it.
    for (const Case& c : {Case{0, -1, -1}, Case{1, -1, 0}, Case{2, 5000, -1}}) {
        SCOPED_TRACE(c.cost42);
        Seed({{"cost42", c.cost42}});
        Enter();
        EXPECT_EQ(AnimationTime("cost"), c.cost);
        EXPECT_EQ(AnimationTime("arrow"), c.arrow);
        // Time 6000 is how these two containers look when shut; opening one sets its animation
        // back to 0.
        EXPECT_EQ(AnimationTime("case03"), 6000);
        EXPECT_EQ(AnimationTime("case01"), 6000);
        EXPECT_TRUE(Shown("stick01"));
        EXPECT_EQ(Effects(), std::vector<std::string>(4, "flower"));
        EXPECT_TRUE(images_->ropes);
        EXPECT_TRUE(TakeCalls().empty());
    }
}

// The cost object: the task on a plain click, the slide opened with the four pieces, its solution showing the
// object and the stick target, whose click finishes it and opens the way up for good.
TEST_F(Script42Test, TheCostPiecesOpenTheSlideAndTheStickThenOpensTheWayUp) {
    Enter();
    // The item is used before the task exists, which must open nothing even though the sector
    // accepts clicks.
    Click("_cost", "cost42");
    EXPECT_TRUE(TakeCalls().empty());
    Click("_cost");
    ASSERT_TRUE(items_->logicTaskExist("tcost42"));
    EXPECT_EQ(items_->GetItemNeeded("cost42"), 4);
    Click("_cost");
    EXPECT_TRUE(TakeCalls().empty()) << "a plain click with the task does nothing";
    Give("cost42", 4);
    Click("_cost", "cost42");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameRomb 42romb item '' animation '' 0 ms"});

    // The name must match the one in the open request above, since the script picks its reaction
    // by it.
    logic_->MinigameFinished("42romb");
    EXPECT_EQ(Value("cost42"), 1);
    EXPECT_FALSE(items_->logicTaskExist("tcost42"));
    EXPECT_TRUE(Shown("cost01") && Shown("cost02"));
    EXPECT_TRUE(Enabled("_coststick"));
    EXPECT_EQ(AnimationTime("arrow"), 0);
    Click("_cost");
    EXPECT_FALSE(items_->logicTaskExist("tcost42")) << "the task is never made again";

    // The way up is still shut at stage 1; solving the slide only switches on the stick, and the
    // stick's click opens the exit.
    EXPECT_FALSE(Enabled("_44"));
    Click("_coststick");
    EXPECT_EQ(Value("cost42"), 2);
    EXPECT_FALSE(Enabled("_coststick"));
    EXPECT_TRUE(Enabled("_44"));
    EXPECT_FALSE(Shown("cost01") || Shown("stick01"));
    EXPECT_EQ(AnimationTime("arrow"), -1);
    // An animation that is not loaded reports -1, so any time from 0 up proves that it was loaded.
    EXPECT_GE(AnimationTime("cost"), 0);
    EXPECT_GE(AnimationTime("stick"), 0);
    Click("_44");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 44 0 -768"});
    // The second visit proves that the open exit comes from the saved state and not from the click
    // that opened it.
    Leave();
    EXPECT_EQ(Saved("_44"), 1);
    Enter();
    EXPECT_TRUE(Enabled("_44"));
    EXPECT_FALSE(Shown("stick01") && Enabled("_coststick"));
}

TEST_F(Script42Test, TheExitsLeadRightLeftAndUp) {
    Enter();
    Click("_43");
    Click("_41");
    // The offsets are one screen of 1024 to the right and to the left. The outer parentheses keep
    // the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"change 43 1024 0", "change 41 -1024 0"}));
}

// Each container shows its piece for five seconds; the click that opens one takes nothing, from it or from any
// container whose rule comes later, and the next click takes it.
TEST_F(Script42Test, AClickThatOpensAContainerTakesNoPieceAndTheNextOneDoes) {
    AllTasks();
    Enter();
    // A container's sector, the picture it shows when open, the piece inside, the item that piece
    // counts as, and the value set to 1 once the piece is taken.
    struct Case {
        const char* sector;
        const char* shown;
        const char* piece;
        const char* item;
        const char* value;
    };
    const Case cases[] = {
        {"_case06", "case06", "ship01", "ship44", "lvl42case06"},
        {"_case04", "case04", "pento03", "pento44", "lvl42pento03"},
        {"_case02", "case02b", "pento01", "pento44", "lvl42pento01"},
        {"_case05", "case05b", "pazzle03", "pazzle", "lvl42case05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sector);
        // The count is read afresh because rows share an item: pento44 goes from 0 to 1 in the
        // second row and from 1 to 2 in the third.
        const int before = items_->GetItemCount(c.item);
        Click(c.sector);
        EXPECT_TRUE(Shown(c.shown) && Shown(c.piece));
        EXPECT_EQ(items_->GetItemCount(c.item), before);
        Click(c.piece);
        EXPECT_EQ(items_->GetItemCount(c.item), before + 1);
        EXPECT_EQ(Value(c.value), 1);
        Wait(5000);
        EXPECT_FALSE(Shown(c.shown));
        // The container is opened a second time to see that the value set by the taking click
        // keeps the piece hidden. The wait below shuts it again, which the check after the loop
        // relies on.
        Click(c.sector);
        EXPECT_FALSE(Shown(c.piece)) << "a taken piece is not shown again";
        Wait(5000);
    }
    EXPECT_TRUE(Shown("case02") && Shown("case05")) << "the closed pictures come back";
}

TEST_F(Script42Test, TheStickPieceAndTheLastPuzzlePieceAreTakenOnlyWhileTheirContainerIsOpen) {
    AllTasks();
    Enter();
    // Both containers are shut here, so these clicks must take nothing although the shape task
    // already exists.
    Click("pento02");
    Click("pazzle05");
    EXPECT_EQ(items_->GetItemCount("pento44"), 0);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 0);

    Wait(1000);
    Click("_stick02");
    // This value means that the container is open, not that the piece was taken: it is 1 before
    // the piece is clicked and back to 0 after closing, with the piece already counted.
    EXPECT_EQ(Value("lvl42pento02"), 1);
    EXPECT_EQ(AnimationTime("case03"), 0);
    EXPECT_EQ(items_->GetItemCount("pento44"), 0);
    Click("pento02");
    EXPECT_EQ(items_->GetItemCount("pento44"), 1);
    Wait(5000);
    EXPECT_EQ(Value("lvl42pento02"), 0);
    EXPECT_TRUE(Shown("stick02b"));

    Click("_case01");
    EXPECT_EQ(Value("lvl42case01"), 1);
    EXPECT_EQ(AnimationTime("case01"), 0);
    // One opening starts two timers. The second click must leave the number at two, or the
    // container would have been opened again while still open.
    EXPECT_EQ(Timers(), (std::vector<std::string>{"case01", "case01sound"}));
    Click("_case01");
    EXPECT_EQ(Timers().size(), 2u) << "an open container does not open again";
    Click("pazzle05");
    EXPECT_EQ(items_->GetItemCount("pazzle"), 1);
    Wait(5000);
    EXPECT_EQ(Value("lvl42case01"), 0);
}

TEST_F(Script42Test, OpenContainersCloseAsTheSceneGoesSoTheirValuesNeverStayOpen) {
    Enter();
    Click("_stick02");
    Click("_case01");
    EXPECT_EQ(Value("lvl42pento02"), 1);
    EXPECT_EQ(Value("lvl42case01"), 1);
    // No time has passed since the clicks, so both closing timers are still pending and the
    // teardown itself has to do the closing. A saved 1 would make the container look open on the
    // next visit.
    Leave();
    EXPECT_EQ(Value("lvl42pento02"), 0);
    EXPECT_EQ(Value("lvl42case01"), 0);
    EXPECT_EQ(Saved("stick02b"), 1);
}

TEST_F(Script42Test, AHintNamesTheShipBeforeTheShapePieceWhenBothShow) {
    AllTasks();
    Enter();
    // The shape piece is uncovered first and the ship 20 ms later, so a hint that followed the
    // order of opening would name pento03. Both containers are still open when the hint is read.
    Click("_case04");
    Wait(20);
    Click("_case06");
    EXPECT_EQ(HintTarget(), "ship01");
    Click("ship01");
    EXPECT_EQ(HintTarget(), "pento03");
}

TEST_F(Script42Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    // The lists are, in order, pictures, sectors, animations, effects, sounds and items. A name
    // added to the script belongs in the matching list here.
    ExpectNames(
        {"case06",       "case04",     "case02",       "case02b",    "stick02",     "stick02b",     "case05",
         "case05b",      "cost01",     "cost02",       "stick01",    "ship01",      "ship01done",   "pento03",
         "pento03done",  "pento01",    "pento01done",  "pento02",    "pento02done", "pazzle03",     "pazzle03done",
         "slon01",       "slon01done", "ship02",       "ship02done", "pazzle01",    "pazzle01done", "pazzle02",
         "pazzle02done", "pazzle04",   "pazzle04done", "pazzle05",   "pazzle05done"},
        {"_43", "_41", "_44", "_cost", "_coststick", "_case06", "_case04", "_case02", "_stick02", "_case01", "_case05"},
        {"cost", "arrow", "stick", "case03", "case01"}, {"flower"},
        {"42cost", "42case06_open", "42case04_open", "42case02_open", "42stick_open", "42case01_open", "42case05_open",
         "42case06_close", "42case04_close", "42case02_close", "42stick_close", "42case01_close", "42case05_close"},
        {"pazzle", "cost42", "ship44", "pento44", "slon43"});
    EXPECT_TRUE(HasRope(39, 201, 520, 64));

    AllTasks();
    Enter();
    // Each container comes directly before its piece, because a piece is taken only while its
    // container is open.
    for (const char* name :
         {"_cost", "_case06", "ship01", "_case04", "pento03", "_case02", "pento01", "_stick02", "pento02", "_case01",
          "pazzle05", "_case05", "pazzle03", "slon01", "ship02", "pazzle01", "pazzle02", "pazzle04"})
        Click(name);
    // The order counts: the solution enables the stick, and the stick's click enables the exit
    // clicked below. The wait lets the containers close, so their closing steps run before the
    // error check too.
    logic_->MinigameFinished("42romb");
    Click("_coststick");
    Wait(5000);
    Click("_44");
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
