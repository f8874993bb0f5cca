/*
 * Plays scene 33, where the plane is freed in two steps and sent off with the postcards, through
 * the same fixture of seeded values, clicks, waits and read-back state. One step comes from the
 * kiosk's coin, the other from the ship game in scene 34, which writes its result into this room's
 * saved state, so some tests move between the two scenes. The order is fixed: the map uncovers the
 * kiosk, two steps enable the button, the button opens the post case, and twelve postcards there
 * end the chapter. The last test checks the names in the content index and plays that whole path
 * without an error line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/scripts/chapter3scripttest.h"

namespace sample_test {
namespace {

using Script33Test = Chapter3ScriptTest;

TEST_F(Script33Test, StartSetsUpTheRoomAndADoorClickOpensItFiveSeconds) {
    // The start maps the hall's value to the animation time of the door, 1 to 2000 and 0 to 5000,
    // so it must be seeded before each Enter.
    for (const auto& [hallDoor, time] : {std::pair{1, 2000}, std::pair{0, 5000}}) {
        Seed({{"door33", hallDoor}});
        Enter("33");
        EXPECT_EQ(AnimationTime("door31"), time);
        // The start sets the animation to 3000. The click on _whell further down puts it back to
        // 0, so it plays from its beginning.
        EXPECT_EQ(AnimationTime("whell"), 3000);
        EXPECT_NE(AnimationTime("zfront"), -1);
    }
    int flowers = 0;
    // The flowers are counted as the effects without a name; an effect that carries one would not
    // add to the seven.
    for (const Brassmoor::LevelImages::Fx& fx : images_->GetEffects()) flowers += fx.name.IsEmpty() ? 1 : 0;
    EXPECT_EQ(flowers, 7);
    EXPECT_TRUE(images_->ropes);
    EXPECT_TRUE(Timers().empty());
    EXPECT_FALSE(Shown("plane"));

    // The door needs two clicks: one opens it and records no call, the next, within its 5000 ms,
    // changes the scene.
    Click("_31");
    EXPECT_EQ(Value("door31_33"), 1);
    EXPECT_TRUE(TakeCalls().empty());
    Click("_31");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 31 -1024 0"});
    Click("_whell");
    EXPECT_EQ(AnimationTime("whell"), 0);
    Wait(5000);
    EXPECT_EQ(Value("door31_33"), 0);
}

TEST_F(Script33Test, TheCaseShowsItsPostcardWhichTheNextClickTakesForThePostcardTask) {
    items_->actionTaskAdd("tpost33", "post33", 12, "", 0);
    Enter("33");
    Click("_case01");
    EXPECT_TRUE(Shown("case01") && Shown("post01"));
    // The task already exists at the opening click, so a count of 0 shows that this click is kept
    // from also taking the postcard just shown under it.
    EXPECT_EQ(items_->GetItemCount("post33"), 0);
    Click("post01");
    EXPECT_EQ(items_->GetItemCount("post33"), 1);
    EXPECT_EQ(Value("lvl33post01"), 1);
    Wait(5000);
    EXPECT_FALSE(Shown("case01"));
    // lvl33post01 is now 1, so the case opens without its postcard.
    Click("_case01");
    EXPECT_FALSE(Shown("post01"));
}

// The map frees the kiosk; the kiosk asks for the coin, and paying it is one plane step. With the other step (the
// ship game of scene 34) the button shows, opens the post case, and the case asks for twelve postcards.
TEST_F(Script33Test, TheMapFreesTheKioskWhoseCoinAndTheShipGameEnableThePlanesButton) {
    Enter("33");
    Click("_kiosk");
    EXPECT_FALSE(items_->logicTaskExist("tkiosk33")) << "the kiosk is behind its cover";
    Click("_map");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameRot2 34rot"});
    // Reporting the map's puzzle removes the cover: the picture kiosk goes, the sector _kiosk is
    // enabled, and the map itself can no longer be clicked.
    logic_->MinigameFinished("34rot");
    EXPECT_FALSE(Enabled("_map"));
    EXPECT_TRUE(Enabled("_kiosk"));
    EXPECT_FALSE(Shown("kiosk"));
    Click("_kiosk");
    ASSERT_TRUE(items_->logicTaskExist("tkiosk33"));
    // The coin comes from scene 32 in play; here it is handed over directly.
    Give("tkiosk33", "mon33", 1);
    Click("_kiosk", "mon33");
    EXPECT_EQ(Value("enablePlane33"), 1);
    EXPECT_FALSE(Enabled("_kiosk"));
    EXPECT_TRUE(Shown("coinarr"));
    EXPECT_FALSE(items_->logicTaskExist("tkiosk33"));
    EXPECT_FALSE(Enabled("_but")) << "one step is not enough";

    // One step stands counted before the move to scene 34, so the ship game there brings the value
    // from 1 to 2.
    Seed({{"enablePlane33", 1}});
    Leave();
    // The ship game is solved in scene 34: its step is saved for this room's next start.
    Enter("34");
    logic_->MinigameFinished("34zx");
    EXPECT_EQ(Value("enablePlane33"), 2);
    // Scene 34 is the one running, so the button can only be read from what is saved for scene 33.
    // Entering 33 then turns these values into a shown picture and an enabled sector.
    EXPECT_EQ(Saved("33", "but02"), 1);
    EXPECT_EQ(Saved("33", "_but"), 1);
    Enter("33");
    EXPECT_TRUE(Shown("but02") && Enabled("_but"));
    EXPECT_TRUE(Shown("plane") && Shown("planew") && Shown("planes"));

    Click("_post");
    EXPECT_FALSE(items_->logicTaskExist("tpost33")) << "the post case is shut";
    // The press swaps but02 for but01, disables the button so that it works once, and enables the
    // post case with its two pictures.
    Click("_but");
    EXPECT_FALSE(Enabled("_but"));
    EXPECT_TRUE(Shown("but01") && !Shown("but02"));
    EXPECT_TRUE(Shown("planes02") && Shown("planecase") && Enabled("_post"));
    Click("_post");
    ASSERT_TRUE(items_->logicTaskExist("tpost33"));
    EXPECT_EQ(items_->GetItemNeeded("post33"), 12);
}

TEST_F(Script33Test, PlaneStepsStopAtTwo) {
    // With two steps already counted, the kiosk's coin would be a third; the value has to stay at
    // 2.
    Seed({{"enablePlane33", 2}});
    Enter("33");
    // The kiosk accepts nothing until the map's puzzle is reported, so this comes before the coin.
    logic_->MinigameFinished("34rot");
    Give("tkiosk33", "mon33", 1);
    Click("_kiosk", "mon33");
    EXPECT_EQ(Value("enablePlane33"), 2);
}

// The plane's button, far from the kiosk and away from scene 34, is said once in this room: as the kiosk's coin
// makes the second step, or on the first visit after the ship game of scene 34 made it.
TEST_F(Script33Test, TheSecondPlaneStepSaysOnceInThisRoomThatTheButtonShows) {
    struct Case {
        const char* second;
        // Chooses who makes the second step: true pays the coin in this room, false solves the
        // ship game in scene 34.
        bool kiosk;
    };
    for (const Case& c : {Case{"the kiosk's coin", true}, Case{"the ship game", false}}) {
        SCOPED_TRACE(c.second);
        // The rounds share one fixture, so both values are set back each time. Otherwise the
        // second round would begin with two steps counted and the message already said.
        Seed({{"enablePlane33", 1}, {"planeButtonSaid33", 0}});
        if (c.kiosk) {
            Enter("33");
            logic_->MinigameFinished("34rot");
            Give("tkiosk33", "mon33", 1);
            Click("_kiosk", "mon33");
        } else {
            Enter("34");
            logic_->MinigameFinished("34zx");
            EXPECT_TRUE(Messages().empty()) << "scene 34 draws no button";
            Enter("33");
        }
        EXPECT_TRUE(Shown("but02") && Enabled("_but"));
        EXPECT_EQ(Messages(), Names{"msg_planebutton"});
        // The message is gone after 4000 ms, so whatever the next visit showed would have to be a
        // new one.
        Wait(4000);
        EXPECT_TRUE(Messages().empty());
        Enter("33");
        EXPECT_TRUE(Messages().empty()) << "the next visit says it no more";
    }
}

// Twelve postcards delivered: the post shows at once, the door is shut, and 3000 ms later the plane leaves, the
// chapter is finished and its bonus opens, whose end goes to the menu with scene 41 next. A later visit plays the
// bonus again after 2000 ms.
TEST_F(Script33Test, DeliveringThePostcardsFinishesTheChapterWithItsBonusAndALaterVisitReplaysIt) {
    Enter("33");
    // Both plane steps were counted: the button and the plane show, as scene 34 leaves them.
    for (const char* picture : {"plane", "planew", "planes", "but02"}) images_->actionImageShowFast(picture, true);
    images_->actionSectorEnable("_but", true);
    // The button has to come first, because it opens the post case; only then does a click on
    // _post set the task that takes the postcards.
    Click("_but");
    Click("_post");
    Give("tpost33", "post33", 12);
    Click("_post", "post33");
    EXPECT_TRUE(Shown("planepost"));
    // The condition fails if either sector is enabled, so both the post case and the way out must
    // be shut while the plane waits to leave.
    EXPECT_FALSE(Enabled("_post") || Enabled("_31"));
    EXPECT_FALSE(items_->logicTaskExist("tpost33"));
    EXPECT_EQ(Timers(), std::vector<std::string>{"finish3"});
    // 2980 ms is just short of the 3000 ms timer and the next 20 ms reach it, so the chapter is
    // not finished too early or too late.
    Wait(2980);
    EXPECT_EQ(Value("Part3Finish"), 0);
    Wait(20);
    EXPECT_EQ(Value("Part3Finish"), 1);
    EXPECT_FALSE(Shown("planepost") || Shown("planecase") || Shown("planes02"));
    EXPECT_FALSE(Shown("plane") || Shown("planew") || Shown("planes"));
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus031 animation start 10500"});
    logic_->MinigameFinished("bonus031");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"quitpuzzle 41 3"});

    // Part3Finish is 1 now, so this start shows the plane again and sets the timer finish, where
    // the delivery had set finish3.
    Enter("33");
    EXPECT_TRUE(Shown("plane") && Shown("planew") && Shown("planes"));
    EXPECT_EQ(Timers(), std::vector<std::string>{"finish"});
    Wait(2000);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus031 animation start 10500"});
    EXPECT_FALSE(Shown("plane"));
}

TEST_F(Script33Test, PiecesForOtherRoomsAreTakenOnlyForTheirTasks) {
    Enter("33");
    // The counts follow from the names: one code part, one apple, two postcards, and the first and
    // last puzzle piece of the row.
    ExpectOtherRoomsPiecesTakenOnlyForTheirTasks({"code01", "apple01", "post02", "post03"}, "pazzle01", "pazzle08",
                                                 {{"code34", 1}, {"apple32", 1}, {"post33", 2}, {"pazzle", 2}});
}

TEST_F(Script33Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    scene_ = "33";
    std::vector<std::string> pictures = {"case01", "post01", "post01done", "planepost", "planecase",  "planes02",
                                         "plane",  "planew", "planes",     "but01",     "but02",      "coinarr",
                                         "kiosk",  "code01", "code01done", "apple01",   "apple01done"};
    for (const char* card : {"post02", "post03", "pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05", "pazzle06",
                             "pazzle07", "pazzle08"}) {
        // A piece that can be taken has a second picture under its name with done added, and that
        // one must exist too.
        pictures.push_back(card);
        pictures.push_back(std::string(card) + "done");
    }
    ExpectNames(pictures, {"_31", "_whell", "_case01", "_map", "_post", "_but", "_kiosk"},
                {"zfront", "door31", "whell"}, {"flower"},
                {"31doorR_open", "33whell", "33case_open", "33plane_open", "33kiosk", "31doorR_close", "33case_close",
                 "33plane_close", "bonus031"},
                {"post33", "mon33", "code34", "apple32", "pazzle", "tpost33", "tkiosk33"});
    // Ropes are held for the levels together, so those of this room are picked out by their
    // folder.
    int ropes = 0;
    for (const RopeRecord& r : index_.ropes) ropes += r.folder == "levels/33" ? 1 : 0;
    EXPECT_EQ(ropes, 2);
    // The bonus has pictures of its own, outside this room's folder, and the chapter's end needs
    // them.
    EXPECT_NE(std::find(index_.sets.begin(), index_.sets.end(), "levels/bonus031"), index_.sets.end());

    // One step is counted beforehand, so the coin below makes the second and the later click on
    // _but finds the button enabled.
    Seed({{"enablePlane33", 1}});
    for (const auto& [task, item, count] : {std::tuple{"tcode34", "code34", 4}, std::tuple{"tapple32", "apple32", 3}})
        items_->actionTaskAdd(task, item, count, "", 0);
    Enter("33");
    for (const char* name : {"_31", "_whell", "_case01", "post01", "_map", "code01", "apple01", "pazzle01", "pazzle02",
                             "pazzle03", "pazzle04", "pazzle05", "pazzle06", "pazzle07", "pazzle08"})
        Click(name);
    logic_->MinigameFinished("34rot");
    Click("_kiosk");
    Give("tkiosk33", "mon33", 1);
    Click("_kiosk", "mon33");
    Click("_but");
    Click("_post");
    // post02 waits until _post has been clicked, since that click sets the postcard task.
    Click("post02");
    Give("tpost33", "post33", 12);
    Click("_post", "post33");
    // This covers the 3000 ms until the plane leaves, so the bonus is open before its end is
    // reported.
    Wait(5000);
    logic_->MinigameFinished("bonus031");
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
