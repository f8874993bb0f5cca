/*
 * Plays scene 31, a hall with two doors, a lift, a television and a peep view, and checks its
 * script by saved values, animation times, timers and recorded host calls. A visit starts with
 * Enter and ends with Leave; values seeded before Enter decide how the hall is set up. Most tests
 * seed Part3Start with 1, since the first visit otherwise plays the opening and holds the lift
 * back until that ends. Scene changes are only recorded, so a test can go on in the hall after
 * asking for one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/game/scripts/chapter3scripttest.h"

namespace sample_test {
namespace {

using Script31Test = Chapter3ScriptTest;

TEST_F(Script31Test, TheChapterThreeScenesRunTheirCompiledScripts) {
    ExpectCompiledScripts({"levels/31", "levels/32", "levels/33", "levels/34"});
}

TEST_F(Script31Test, TheFirstVisitRenewsThePieceTaskAndPlaysTheOpeningWhoseEndAddsTheLift) {
    // Brings 20 of 25 pieces from earlier play, so that the 0 after Enter shows a task begun anew.
    // An empty task would pass even if the script left it alone.
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    for (int i = 0; i < 20; ++i) items_->actionItemAdd("pazzle");
    Enter("31");
    EXPECT_EQ(Value("Part3Start"), 1);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 0);
    EXPECT_EQ(items_->GetItemNeeded("pazzle"), 25);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus022 animation end 6000"});
    // A time of -1 means that the animation is not in the scene. The lift is added by the callback
    // for bonus022, at 10000; the end of 31spy asks for nothing.
    EXPECT_EQ(AnimationTime("door34"), -1) << "the lift waits for the opening's end";
    for (const char* name : {"tv", "zfront", "door32", "door33", "lamp"}) EXPECT_NE(AnimationTime(name), -1) << name;
    EXPECT_EQ(AnimationTime("door32"), 5000);
    EXPECT_EQ(AnimationTime("door33"), 5000);

    logic_->MinigameFinished("bonus022");
    EXPECT_EQ(AnimationTime("door34"), 10000);
    logic_->MinigameFinished("31spy");
    EXPECT_TRUE(TakeCalls().empty());

    Enter("31");
    EXPECT_TRUE(TakeCalls().empty()) << "the opening plays once";
    EXPECT_EQ(AnimationTime("door34"), 10000);
}

TEST_F(Script31Test, StartSetsTheDoorsFromTheRoomsAndTheLiftFromItsWayDown) {
    struct Case {
        std::map<std::string, int> values;
        int door32, door33, door34;
    };
    // Each case sets the one key that tells where the player comes from, and moves one animation.
    // With door31 at 1, door32 starts at 2000 instead of 5000; with door31_34 at 1, the lift
    // starts at 2500 instead of 10000.
    const Case cases[] = {
        {{{"door31", 1}}, 2000, 5000, 10000},
        {{{"door31_33", 1}}, 5000, 2000, 10000},
        {{{"door31_34", 1}}, 5000, 5000, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.begin()->first);
        Seed({{"Part3Start", 1}, {"door31", 0}, {"door31_33", 0}, {"door31_34", 0}});
        Seed(c.values);
        Enter("31");
        EXPECT_EQ(AnimationTime("door32"), c.door32);
        EXPECT_EQ(AnimationTime("door33"), c.door33);
        EXPECT_EQ(AnimationTime("door34"), c.door34);
        // The lift's key counts for one arrival. If it stayed at 1, the next visit would start the
        // lift at 2500 again.
        EXPECT_EQ(Value("door31_34"), 0) << "the lift's key is cleared";
    }
}

TEST_F(Script31Test, TheTelevisionStartsAtARandomPointOfItsFourteenSeconds) {
    Seed({{"Part3Start", 1}});
    std::set<int> starts;
    for (int visit = 0; visit < 6; ++visit) {
        Enter("31");
        const int start = AnimationTime("tv");
        EXPECT_GE(start, 0);
        EXPECT_LT(start, 14000);
        starts.insert(start);
    }
    // Chance may give the same start twice, so the test asks for two different ones in six visits
    // and not for six different ones.
    EXPECT_GT(starts.size(), 1u);
}

// A click on a closed door only opens it; the next click while it is open goes through; it closes 5000 ms after
// the click that opened it, its sound at 4000 ms.
TEST_F(Script31Test, EachDoorOpensFiveSecondsOnAClickAndLetsThePlayerThroughWhileOpen) {
    struct Door {
        const char* sector;
        const char* key;
        const char* animation;
        const char* change;
        std::vector<std::string> timers;
    };
    const Door doors[] = {
        {"_32", "door32", "door32", "change 32 -1024 0", {"door32", "door32sound"}},
        {"_33", "door33", "door33", "change 33 1024 0", {"door33", "door33sound"}},
    };
    Seed({{"Part3Start", 1}});
    for (const Door& door : doors) {
        SCOPED_TRACE(door.sector);
        Enter("31");
        TakeCalls();
        Move(door.sector);
        EXPECT_EQ(logic_->GetHoverKind(), Brassmoor::LevelLogic::kHoverSector);
        EXPECT_EQ(Value(door.key), 0) << "pointing opens nothing";
        Click(door.sector);
        EXPECT_EQ(Value(door.key), 1);
        EXPECT_EQ(AnimationTime(door.animation), 0);
        // The opening click starts two timers, one for the door and one for its closing sound, and
        // both must be listed in this order.
        EXPECT_EQ(Timers(), door.timers);
        EXPECT_TRUE(TakeCalls().empty()) << "the first click only opens";
        Move(door.sector);
        EXPECT_TRUE(TakeCalls().empty());
        // At 4980 ms the door is still open and the click goes through. The remaining 20 ms reach
        // 5000, counted from the first click, so going through has not kept the door open longer.
        Wait(4980);
        Click(door.sector);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{door.change});
        Wait(20);
        EXPECT_EQ(Value(door.key), 0);
        Click(door.sector);
        EXPECT_TRUE(TakeCalls().empty()) << "a click after 5000 ms opens it again";
        EXPECT_EQ(Value(door.key), 1);
        // The third click has opened the door again, so the 0 after Leave comes from leaving and
        // not from the timer.
        Leave();
        EXPECT_EQ(Value(door.key), 0) << "the door closes as the hall goes";
    }
}

TEST_F(Script31Test, TheLiftGoesUpAndThePeepViewOpensOnAClick) {
    Seed({{"Part3Start", 1}});
    Enter("31");
    Click("_31spy");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameSpy 31spy"});
    // Unlike the doors, the lift needs one click: its animation starts from 0 and the change is
    // asked for at once.
    Click("_34");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 34 0 -768"});
    EXPECT_EQ(Value("door34"), 1);
    EXPECT_EQ(AnimationTime("door34"), 0);
}

// The pieces for the other rooms are taken only while their tasks stand, and the hint points at the first piece
// the rules ask for.
TEST_F(Script31Test, PiecesForOtherRoomsAreTakenOnlyForTheirTasks) {
    Seed({{"Part3Start", 1}});
    Enter("31");
    // Pictures and the items they give have different names: code01 gives code34, apple01 gives
    // apple32, and post02 and post03 both give post33, which is why 2 is expected there.
    ExpectOtherRoomsPiecesTakenOnlyForTheirTasks({"code01", "apple01", "post02", "post03"}, "pazzle02", "pazzle07",
                                                 {{"code34", 1}, {"apple32", 1}, {"post33", 2}, {"pazzle", 2}});
    EXPECT_FALSE(Shown("code01") || Shown("code01done") || Shown("pazzle07"));
    EXPECT_EQ(Saved("31", "post03"), 0);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Script31Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    // Set by hand because the names are checked before Enter has run.
    scene_ = "31";
    ExpectNames({"code01", "code01done", "apple01", "apple01done", "post02", "post02done", "post03", "post03done",
                 "pazzle02", "pazzle02done", "pazzle04", "pazzle04done", "pazzle05", "pazzle05done", "pazzle06",
                 "pazzle06done", "pazzle07", "pazzle07done"},
                {"_31spy", "_32", "_33", "_34"}, {"tv", "door32", "door33", "door34", "zfront", "lamp"}, {},
                {"31doorL_open", "31doorR_open", "31lift", "31doorL_close", "31doorR_close", "bonus022"},
                {"pazzle", "code34", "apple32", "post33"});
    const auto folder = [&](const std::string& dir) {
        for (const std::string& set : index_.sets)
            if (set == dir) return true;
        return false;
    };
    EXPECT_TRUE(folder("levels/31spy"));
    EXPECT_TRUE(folder("levels/bonus022"));

    // Without these tasks the pictures for the other rooms would not be taken, and the rules
    // behind them would be left out of the run.
    items_->actionTaskAdd("tcode34", "code34", 4, "", 0);
    items_->actionTaskAdd("tapple32", "apple32", 3, "", 0);
    items_->actionTaskAdd("tpost33", "post33", 12, "", 0);
    // Part3Start is not seeded, so the opening belongs to the run and its end must be reported
    // before the lift can be clicked. The doors appear twice in the list, once to open and once to
    // go through.
    Enter("31");
    logic_->MinigameFinished("bonus022");
    for (const char* name : {"_31spy", "_32", "_32", "_33", "_33", "code01", "apple01", "post02", "post03", "pazzle02",
                             "pazzle04", "pazzle05", "pazzle06", "pazzle07", "_34"})
        Click(name);
    // Lets the door timers run out before leaving, so that closing by time is part of the run
    // whose log is checked.
    Wait(5000);
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
