/*
 * Runs scene 51 through its compiled script and checks the opening bonus, the timed door to scene
 * 52, the case with the water piece, the valves, and the pieces collected for tasks. Many tests
 * seed Part5Start with 1 first, because otherwise Enter() would replay the opening and leave its
 * request in the record. The effects reach beyond this scene: the solved valves change saved flags
 * of scene 52 and its peep view, and the door takes its starting state from a value of scene 52.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scripts/chapter5scenetest.h"

namespace sample_test {
namespace {

// Holds no scene name of its own, so each test passes the scene to Enter().
class Script51Test : public Chapter5SceneTest {};

TEST_F(Script51Test, TheChapterFiveScenesRunTheirCompiledScriptsNotLua) {
    ExpectCompiledScripts({"levels/51", "levels/52", "levels/53", "levels/54"});
}

// Until the opening has played to its end every start replays it and renews the piece task, pieces and all.
TEST_F(Script51Test, TheOpeningRenewsThePieceTaskAndPlaysUntilTheBonusHasFinished) {
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    // Seven pieces are in hand before the first start, so the count of 0 below proves that the old
    // task was replaced and not just kept.
    for (int i = 0; i < 7; ++i) items_->actionItemAdd("pazzle");
    Enter("51");
    // Requests are written in a shorter form here than in the chapter 4 tests, so expected strings
    // cannot be copied from one to the other.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameBonus bonus042 animation out 6000"});
    EXPECT_TRUE(Task("pazzle"));
    EXPECT_EQ(Count("pazzle"), 0);
    EXPECT_EQ(items_->GetItemNeeded("pazzle"), 25);
    EXPECT_FALSE(Shown("ship_c"));
    EXPECT_EQ(AnimationTime("door"), 6000) << "the door shows shut";
    EXPECT_TRUE(Timers().empty());

    // One piece is added again so that a task left as it was would show a count of 1.
    items_->actionItemAdd("pazzle");
    Enter("51");
    EXPECT_EQ(Count("pazzle"), 0) << "an unfinished opening renews the task again";
    EXPECT_EQ(TakeCalls().size(), 1u);
    logic_->MinigameFinished("bonus042");
    EXPECT_TRUE(Shown("ship_c"));
    EXPECT_EQ(Value("Part5Start"), 1);

    // The same step as before, but now the piece has to survive the start, because the finished
    // bonus has set Part5Start.
    items_->actionItemAdd("pazzle");
    Enter("51");
    EXPECT_TRUE(TakeCalls().empty()) << "the opening has played";
    EXPECT_EQ(Count("pazzle"), 1);
    EXPECT_TRUE(Shown("ship_c"));
}

// The door: opened by a click (never passed in the same run), passed by a click while open, shut after five
// seconds; found open from scene 52 it stays open four seconds.
TEST_F(Script51Test, TheDoorOpensForFiveSecondsAndASecondClickGoesThrough) {
    Seed({{"Part5Start", 1}});
    Enter("51");
    Click("_52");
    EXPECT_TRUE(TakeCalls().empty()) << "the opening click does not pass the door";
    // Value 1 means open. A click first looks at this value, so the opening click must not be read
    // as a second one that goes through.
    EXPECT_EQ(Value("door51_52"), 1);
    EXPECT_EQ(AnimationTime("door"), 0);
    EXPECT_EQ(Timers(), std::vector<std::string>{"door51"});
    // The click comes 20 ms before the end and still passes the door. It must not lengthen the
    // opening either: 4980 and 20 make the 5000 ms after which the door is shut.
    Wait(4980);
    Click("_52");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 52 1024 0"});
    Wait(20);
    EXPECT_EQ(Value("door51_52"), 0);
    Click("_52");
    EXPECT_TRUE(TakeCalls().empty()) << "a shut door opens again first";
    EXPECT_EQ(Value("door51_52"), 1);
    // The door was reopened just before and its timer is still running, so the closing has to come
    // from the teardown.
    Leave();
    EXPECT_EQ(Value("door51_52"), 0) << "the door shuts as the scene goes";

    // This is the value of the same door as seen from scene 52. The door then starts at time 1000,
    // as if already open for a second, which leaves 4000 of its 5000 ms.
    Seed({{"door52_51", 1}});
    Enter("51");
    EXPECT_EQ(Value("door51_52"), 1);
    EXPECT_EQ(AnimationTime("door"), 1000);
    Wait(4000);
    EXPECT_EQ(Value("door51_52"), 0);
}

TEST_F(Script51Test, TheCaseShowsTheWaterPieceWhichOnlyALaterClickTakesAndOnlyOnce) {
    Seed({{"Part5Start", 1}});
    Enter("51");
    // The plain click creates the task first, as the water piece can be taken only while it
    // exists.
    Click("_water");
    ASSERT_TRUE(Task("twater51"));
    EXPECT_EQ(items_->GetItemNeeded("water51"), 5);
    Click("_case01");
    EXPECT_TRUE(Shown("case01"));
    EXPECT_TRUE(Shown("water01"));
    EXPECT_EQ(Count("water51"), 0) << "the opening click does not take the piece";
    Click("_case01");
    EXPECT_EQ(Timers(), std::vector<std::string>{"case01"}) << "an open case is not opened again";
    Click("water01");
    EXPECT_EQ(Count("water51"), 1);
    EXPECT_EQ(Value("lvl51water"), 1);
    // Neither picture may remain once the piece is taken.
    EXPECT_FALSE(Shown("water01") || Shown("water01done"));
    Wait(5000);
    EXPECT_FALSE(Shown("case01"));
    Click("_case01");
    EXPECT_FALSE(Shown("water01")) << "a taken piece is not shown again";
    Wait(5000);

    // Clears both the mark of the taken piece and the task, so the next visit has a piece in the
    // case that nobody asks for.
    Leave();
    Seed({{"lvl51water", 0}});
    items_->actionTaskDel("twater51");
    Enter("51");
    Click("_case01");
    Click("water01");
    EXPECT_TRUE(Shown("water01")) << "without the task the piece stays";
    Wait(5000);
    EXPECT_FALSE(Shown("water01")) << "and goes back into the shut case";
}

TEST_F(Script51Test, TheWaterTaskOpensTheValvesWhoseSolutionDrainsSceneFiftyTwoAndItsPeepView) {
    Seed({{"Part5Start", 1}});
    Enter("51");
    // The item is used before the task exists; the two plain clicks that follow create the task
    // once and must not open the valves.
    Click("_water", "water51");
    EXPECT_TRUE(TakeCalls().empty()) << "no task, no valves";
    Click("_water");
    Click("_water");
    EXPECT_TRUE(Task("twater51"));
    EXPECT_TRUE(TakeCalls().empty());
    // With the task in place, moving over the sector must report it as one that takes an item,
    // before anything is clicked.
    Move("_water");
    EXPECT_EQ(logic_->GetHoverKind(), Brassmoor::LevelLogic::kHoverSectorItem);
    Click("_water", "water51");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameKran 51kran"});

    // An unknown name must leave the water as it is, so the change below can come only from the
    // valves.
    logic_->MinigameFinished("nosuch");
    EXPECT_EQ(Value("52Water"), 0);
    logic_->MinigameFinished("51kran");
    // The two names differ only in the case of one letter, and both are expected to be set, so
    // neither check replaces the other.
    EXPECT_EQ(Value("52Water"), 1);
    EXPECT_EQ(Value("52water"), 1);
    EXPECT_FALSE(Task("twater51"));
    EXPECT_FALSE(Enabled("_water"));
    // Neither level is loaded here, so the script has to write their saved flags directly. Each
    // name joins the level folder and the picture with an underscore, and 0 means hidden.
    EXPECT_EQ(Flag("levels/52spy_bg_water"), 0);
    for (const char* shown : {"key01", "arrow01", "pazzle01", "pazzle02"})
        EXPECT_EQ(Flag(std::string("levels/52spy_") + shown), 1) << shown;
    EXPECT_EQ(Flag("levels/52_water_a"), 0);
    EXPECT_EQ(Flag("levels/52_water_b"), 0);
    EXPECT_EQ(Flag("levels/52_water_d"), 1);
}

// Each scene's pieces are taken only while their task asks for them; the picture pieces always.
TEST_F(Script51Test, PiecesAreTakenForTheirTasksAndTheHintPointsAtTheFirstOneAsked) {
    Seed({{"Part5Start", 1}});
    Enter("51");
    EXPECT_EQ(HintTarget(), "pazzle01");
    // None of these tasks exists yet, so the clicks must leave all three pieces in place.
    for (const char* picture : {"clock01", "plitka01", "water02"}) {
        Click(picture);
        EXPECT_TRUE(Shown(picture)) << picture;
    }
    items_->actionTaskAdd("tclock54", "clock54", 10, "arrow54", 2);
    items_->actionTaskAdd("tplitka52", "plitka52", 10, "", 0);
    items_->actionTaskAdd("twater51", "water51", 5, "", 0);
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    EXPECT_EQ(HintTarget(), "clock01") << "the clock pieces are asked for first";
    // The loop takes 3 clock, 5 plitka, 1 water and 5 picture pieces, the totals checked below.
    // The other water piece is left out because it is inside the shut case.
    for (const char* picture : {"clock01", "clock02", "clock03", "plitka01", "plitka02", "plitka03", "plitka04",
                                "plitka05", "water02", "pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"}) {
        Click(picture);
        EXPECT_FALSE(Shown(picture)) << picture;
        EXPECT_EQ(Flag(Dir() + "_" + picture), 0) << picture;
    }
    EXPECT_EQ(Count("clock54"), 3);
    EXPECT_EQ(Count("plitka52"), 5);
    EXPECT_EQ(Count("water51"), 1);
    EXPECT_EQ(Count("pazzle"), 5);
    EXPECT_EQ(HintTarget(), "way52") << "past its own work, the way on";
}

TEST_F(Script51Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    Enter("51");
    // A prefix such as levels/52spy: names a picture in another level's content; these are the
    // pictures whose flags the solved valves change.
    ExpectPictures({"case01",
                    "ship_c",
                    "water01",
                    "water01done",
                    "water02",
                    "water02done",
                    "clock01",
                    "clock01done",
                    "clock02",
                    "clock02done",
                    "clock03",
                    "clock03done",
                    "plitka01",
                    "plitka01done",
                    "plitka02",
                    "plitka02done",
                    "plitka03",
                    "plitka03done",
                    "plitka04",
                    "plitka04done",
                    "plitka05",
                    "plitka05done",
                    "pazzle01",
                    "pazzle01done",
                    "pazzle02",
                    "pazzle02done",
                    "pazzle03",
                    "pazzle03done",
                    "pazzle04",
                    "pazzle04done",
                    "pazzle05",
                    "pazzle05done",
                    "levels/52spy:bg_water",
                    "levels/52spy:key01",
                    "levels/52spy:arrow01",
                    "levels/52spy:pazzle01",
                    "levels/52spy:pazzle02",
                    "levels/52:water_a",
                    "levels/52:water_b",
                    "levels/52:water_d"});
    ExpectSectors({"_52", "_case01", "_water"});
    ExpectAnimations({"door"});
    ExpectSounds({"51door_open", "51door_close", "51case_open", "51case_close", "51water", "bonus042"});
    ExpectItems({"pazzle", "water51", "clock54", "plitka52", "twater51"});
    ExpectPictures({"levels/bonus042:chapterfive", "help:bonus042", "help:51kran"});

    // A visit through every rule and callback logs nothing missing.
    items_->actionTaskAdd("tclock54", "clock54", 10, "arrow54", 2);
    // With this task and the clock task present, the clicks below run the taking steps and not
    // just the refusals. The water task comes from the plain click on its sector, which is why
    // that click stands before the water pieces.
    items_->actionTaskAdd("tplitka52", "plitka52", 10, "", 0);
    for (const char* name : {"_52", "_water", "_case01", "water01", "water02", "clock01", "plitka01", "pazzle01"})
        Click(name);
    Click("_water", "water51");
    // The opening was not skipped on this visit, so its end is reported here along with that of
    // the valves.
    for (const char* name : {"bonus042", "51kran"}) logic_->MinigameFinished(name);
    // Long enough for both the door and the case to close, so their closing steps run before the
    // log is checked.
    Wait(5000);
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
