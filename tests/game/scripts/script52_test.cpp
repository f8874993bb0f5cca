/*
 * Plays scene 52 through the shared chapter fixture and checks what its script does on entry, on
 * clicks, when timers run out and on leaving. Saved values are seeded before Enter, which starts
 * the scene from them; Click, Move and Wait then drive it. TakeCalls hands over the host calls
 * made since it was last asked and empties the record, so most tests drop the entry's calls before
 * checking a click's. Saved state outlives a visit, so entering again shows what the script kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scripts/chapter5scenetest.h"

namespace sample_test {
namespace {

class Script52Test : public Chapter5SceneTest {};

TEST_F(Script52Test, StartRunsTheFountainOnlyUntilSceneFiftyOnesValvesAreShut) {
    const std::vector<std::string> fountain = {"water521@640,500", "water522@640,500", "water523@430,500",
                                               "water524@430,500", "water525@535,585", "water526@535,585"};
    Enter("52");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ambient fountain 1.0"});
    EXPECT_EQ(EffectsAt(), fountain);
    for (const char* animation : {"zfront", "door", "ball"}) EXPECT_TRUE(HasAnimation(animation)) << animation;
    EXPECT_EQ(AnimationTime("ball"), 4000);
    EXPECT_EQ(AnimationTime("door"), 6000);
    EXPECT_TRUE(Shown("water_a") && Shown("water_b") && !Shown("water_d"));

    // With 52Water at 1 the entry makes no ambient call and places no effects, where the entry
    // above made one call and placed six.
    Seed({{"52Water", 1}});
    // A picture's visibility is stored under the scene's name, an underscore and the picture's
    // name. These flags reverse what the first entry showed (water_a up, water_d hidden), so the
    // check below fails if the start sets the pictures itself.
    prefs_->SetInt("levels/52_water_a", 0, TS50::TPrefsDB::kCurrentUser, false);
    prefs_->SetInt("levels/52_water_d", 1, TS50::TPrefsDB::kCurrentUser, false);
    Enter("52");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(EffectsAt().empty());
    EXPECT_TRUE(!Shown("water_a") && Shown("water_d")) << "the pictures scene 51 stored show";
}

// The upper door: a plain click asks for the key, the key opens the door (not passing it in the same run), and
// the open door, which says so, leads up to scene 53.
TEST_F(Script52Test, TheUpperDoorAsksForTheKeyOpensWithItSayingSoAndThenLeadsUp) {
    Enter("52");
    TakeCalls();
    // The key is offered before its task exists and nothing comes of it; the plain click that
    // follows is what creates tkey52, needing one key.
    Click("_53", "key52");
    EXPECT_FALSE(Task("tkey52"));
    Click("_53");
    ASSERT_TRUE(Task("tkey52"));
    EXPECT_EQ(items_->GetItemNeeded("key52"), 1);
    Click("_53");
    EXPECT_TRUE(TakeCalls().empty());
    // The key can be added now that its task exists, and from then on pointing at the door reports
    // an item hover.
    items_->actionItemAdd("key52");
    Move("_53");
    EXPECT_EQ(logic_->GetHoverKind(), Brassmoor::LevelLogic::kHoverSectorItem);
    Click("_53", "key52");
    EXPECT_TRUE(Shown("door53"));
    EXPECT_FALSE(Task("tkey52"));
    EXPECT_TRUE(TakeCalls().empty()) << "the key's run does not pass the door";
    EXPECT_EQ(Messages(), Names{"msg_keyopen"}) << "the door opened says so";
    Click("_53");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 53 0 -768"});
    EXPECT_FALSE(Task("tkey52")) << "an open door asks for no key";
    Leave();
    EXPECT_EQ(Flag("levels/52_door53"), 1);
}

TEST_F(Script52Test, TheDoorToFiftyOneOpensFiveSecondsAndIsFoundOpenComingFromThere) {
    Enter("52");
    TakeCalls();
    // The first click only opens the door: its value turns 1 and the animation, at 6000 since
    // entry, restarts from 0. The second click, made while it is open, changes the scene.
    Click("_51");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(Value("door52_51"), 1);
    EXPECT_EQ(AnimationTime("door"), 0);
    Click("_51");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 51 -1024 0"});
    Wait(5000);
    EXPECT_EQ(Value("door52_51"), 0);

    // Coming from 51 with that side's door open, this side starts open too, its animation already
    // at 1000 and its closing timer running, so one click is enough to pass.
    Seed({{"door51_52", 1}});
    Enter("52");
    EXPECT_EQ(Value("door52_51"), 1);
    EXPECT_EQ(AnimationTime("door"), 1000);
    EXPECT_EQ(Timers(), std::vector<std::string>{"door52_51"});
    TakeCalls();
    Click("_51");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 51 -1024 0"}) << "straight back through the open door";
    // No time has been waited out since this entry, so it is leaving, not the five seconds, that
    // brings the value back to 0.
    Leave();
    EXPECT_EQ(Value("door52_51"), 0);
}

TEST_F(Script52Test, TheTilesOpenTheTileWalkWhoseSolutionOpensTheCaseWithAWaterPiece) {
    Enter("52");
    TakeCalls();
    Click("_spy");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameSpy 52spy"});
    Click("_plitka", "plitka52");
    EXPECT_TRUE(TakeCalls().empty());
    Click("_plitka");
    ASSERT_TRUE(Task("tplitka52"));
    EXPECT_EQ(items_->GetItemNeeded("plitka52"), 10);
    // The script goes by the item's name and the task: no tile was added in this test, yet the
    // puzzle opens.
    Click("_plitka", "plitka52");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigamePlitka 52plitka"});
    EXPECT_FALSE(Shown("water02"));
    // Reports the puzzle solved without playing it. The script then swaps the tiles for the open
    // case, ends the task and switches the sector off.
    logic_->MinigameFinished("52plitka");
    EXPECT_TRUE(Shown("case01") && Shown("water02"));
    EXPECT_FALSE(Shown("plitka"));
    EXPECT_FALSE(Task("tplitka52"));
    EXPECT_FALSE(Enabled("_plitka"));
    // The water piece counts only towards a task of its own, so one is set up before the click.
    items_->actionTaskAdd("twater51", "water51", 5, "", 0);
    Click("water02");
    EXPECT_EQ(Count("water51"), 1);

    Click("_ball");
    EXPECT_EQ(AnimationTime("ball"), 0);
}

TEST_F(Script52Test, PiecesAreTakenForTheirTasksAndThePictureOnesAlways) {
    Enter("52");
    // Without their tasks these pieces ignore the click and stay in the picture.
    for (const char* picture : {"clock01", "plitka01", "water01"}) {
        Click(picture);
        EXPECT_TRUE(Shown(picture)) << picture;
    }
    items_->actionTaskAdd("tclock54", "clock54", 10, "arrow54", 2);
    items_->actionTaskAdd("tplitka52", "plitka52", 10, "", 0);
    items_->actionTaskAdd("twater51", "water51", 5, "", 0);
    EXPECT_EQ(HintTarget(), "clock01");
    for (const char* picture : {"clock01", "clock02", "clock03", "plitka01", "plitka02", "plitka03", "plitka04",
                                "water01", "pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05"}) {
        Click(picture);
        EXPECT_FALSE(Shown(picture)) << picture;
    }
    // The counts follow from the clicks above: three clock pieces, four tiles and one water piece,
    // as water02 is still inside the closed case.
    EXPECT_EQ(Count("clock54"), 3);
    EXPECT_EQ(Count("plitka52"), 4);
    EXPECT_EQ(Count("water51"), 1);
    EXPECT_EQ(Count("pazzle"), 0) << "no picture task, nothing counted";
}

TEST_F(Script52Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    Enter("52");
    ExpectPictures({"door53",       "case01",        "plitka",       "water01",  "water01done",  "water02",
                    "water02done",  "clock01",       "clock01done",  "clock02",  "clock02done",  "clock03",
                    "clock03done",  "plitka01",      "plitka01done", "plitka02", "plitka02done", "plitka03",
                    "plitka03done", "plitka04",      "plitka04done", "pazzle01", "pazzle01done", "pazzle02",
                    "pazzle02done", "pazzle03",      "pazzle03done", "pazzle04", "pazzle04done", "pazzle05",
                    "pazzle05done", "help:52plitka", "help:52spy"});
    ExpectSectors({"_53", "_51", "_spy", "_plitka", "_ball"});
    ExpectAnimations({"zfront", "door", "ball"});
    ExpectEffects({"water521", "water522", "water523", "water524", "water525", "water526"});
    ExpectAmbient("fountain");
    ExpectSounds({"52door_open", "52door_close", "52door2_open", "52case", "52ball", "sfxSpyPick"});
    ExpectItems({"tkey52", "key52", "tplitka52", "plitka52"});

    items_->actionTaskAdd("tclock54", "clock54", 10, "arrow54", 2);
    items_->actionTaskAdd("twater51", "water51", 5, "", 0);
    // _51 is clicked twice on purpose: once to open the door and once to pass through it.
    for (const char* name :
         {"_53", "_51", "_51", "_spy", "_plitka", "_ball", "clock01", "plitka01", "water01", "pazzle01"})
        Click(name);
    Click("_plitka", "plitka52");
    items_->actionItemAdd("key52");
    Click("_53", "key52");
    logic_->MinigameFinished("52plitka");
    Click("water02");
    // Five seconds let the door to 51 close, so the closing step runs before the log is checked.
    Wait(5000);
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
