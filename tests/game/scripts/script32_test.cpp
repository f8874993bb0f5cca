/*
 * Plays scene 32 through the chapter's test fixture: values are seeded, the scene is entered, and
 * clicks, pointer moves and waits drive its script. What the script did is read back from
 * pictures, sectors, animation times, timers, item counts and recorded calls. Order matters
 * throughout, since the start reads the seeded values, a piece is taken only while its task
 * exists, and a closed case has to be opened by one click before the next can take what it holds.
 * The last test looks up the script's names in the content index and then plays the scene through,
 * expecting an empty error log.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/game/scripts/chapter3scripttest.h"

namespace sample_test {
namespace {

using Script32Test = Chapter3ScriptTest;

TEST_F(Script32Test, StartSetsTheDoorFromTheHallAndADoorClickOpensItFiveSeconds) {
    // Seeding comes before Enter because the start turns the hall's value into the door's
    // animation time: 1 gives 2000 and 0 gives 5000.
    for (const auto& [hallDoor, time] : {std::pair{1, 2000}, std::pair{0, 5000}}) {
        Seed({{"door32", hallDoor}});
        Enter("32");
        EXPECT_EQ(AnimationTime("door31"), time);
        // A time of -1 is what an animation that is not playing reads, as cloud_ex does further
        // down both before its start and after its end.
        EXPECT_NE(AnimationTime("tetka"), -1);
        EXPECT_NE(AnimationTime("zfront"), -1);
    }
    // The first click only opens the door and starts its two timers. The same click on the open
    // door is what changes the scene.
    Click("_31");
    EXPECT_EQ(Value("door31"), 1);
    EXPECT_EQ(Timers(), (std::vector<std::string>{"door31", "door31sound"}));
    EXPECT_TRUE(TakeCalls().empty());
    Click("_31");
    // TakeCalls empties the record as it reads it, so this list holds only what the second click
    // caused.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 31 1024 0"});
    Wait(5000);
    EXPECT_EQ(Value("door31"), 0);
}

// The click that opens the case shows the postcard without taking it; the next click takes it for the postcard
// task, and later openings no longer show it. The case closes after 5000 ms with what it shows.
TEST_F(Script32Test, TheCaseShowsItsPostcardWhichTheNextClickTakesForThePostcardTask) {
    // The task has to exist before the postcard is clicked. Scene 33 normally creates it when its
    // post case is asked, with the same count of 12.
    items_->actionTaskAdd("tpost33", "post33", 12, "", 0);
    Enter("32");
    Click("_case02");
    EXPECT_TRUE(Shown("case02") && Shown("post03"));
    EXPECT_EQ(items_->GetItemCount("post33"), 0) << "the opening click does not take the postcard";
    Click("post03");
    EXPECT_EQ(items_->GetItemCount("post33"), 1);
    // This stored value, not the picture, keeps the postcard away when the case is opened again
    // below.
    EXPECT_EQ(Value("lvl32post03"), 1);
    EXPECT_FALSE(Shown("post03"));
    Wait(5000);
    EXPECT_FALSE(Shown("case02"));
    Click("_case02");
    EXPECT_TRUE(Shown("case02"));
    EXPECT_FALSE(Shown("post03")) << "a taken postcard is not shown again";
}

TEST_F(Script32Test, WithoutThePostcardTaskTheCasesPostcardStays) {
    Enter("32");
    Click("_case02");
    Click("post03");
    EXPECT_TRUE(Shown("post03"));
    EXPECT_EQ(Value("lvl32post03"), 0);
    // The closing case hides the postcard as well, though it was not taken and its value is still
    // 0.
    Wait(5000);
    EXPECT_FALSE(Shown("post03"));
}

// The photo: the puzzle uncovers it, the frame asks for it, it is taken and hung. The apples: the bowl asks for
// three, which are placed. Then a mere pointer move starts the reward once: the cloud 2000 ms later, the coin case
// another 2000 ms later.
TEST_F(Script32Test, ThePhotoAndTheApplesInPlaceStartTheRewardOnceAndTheCoinFollowsFourSecondsLater) {
    Enter("32");
    Click("_photo");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigamePhotoSqrt2 32photo"});
    Click("_pic");
    ASSERT_TRUE(items_->logicTaskExist("tphoto32"));
    Click("photo01");
    EXPECT_EQ(items_->GetItemCount("photo32"), 0) << "the photo is not uncovered yet";
    // The name reported here is the last word of the recorded open call, which is how a result
    // finds its puzzle.
    logic_->MinigameFinished("32photo");
    EXPECT_FALSE(Enabled("_photo"));
    EXPECT_TRUE(Shown("photo01"));
    Click("photo01");
    EXPECT_EQ(items_->GetItemCount("photo32"), 1);
    Move("_pic");
    EXPECT_EQ(logic_->GetHoverKind(), Brassmoor::LevelLogic::kHoverSectorItem) << "the frame asks for an item";
    // A click with a second argument uses that item on the sector; the plain click before it only
    // made the frame ask.
    Click("_pic", "photo32");
    EXPECT_EQ(Value("pic32"), 1);
    EXPECT_TRUE(Shown("pic"));
    EXPECT_FALSE(Enabled("_pic"));
    EXPECT_FALSE(items_->logicTaskExist("tphoto32"));

    Click("_apple");
    ASSERT_TRUE(items_->logicTaskExist("tapple32"));
    EXPECT_EQ(items_->GetItemNeeded("apple32"), 3);
    Give("tapple32", "apple32", 3);
    Click("_apple", "apple32");
    EXPECT_EQ(Value("apple32"), 1);
    EXPECT_FALSE(Shown("apple"));
    EXPECT_FALSE(Enabled("_apple"));
    // pic32 went to 1 when the photo was hung and goes to 2 as the reward starts. That second
    // value keeps the pointer move below from starting the chain again.
    EXPECT_EQ(Value("pic32"), 2) << "the same run starts the reward";
    EXPECT_EQ(Timers(), std::vector<std::string>{"coin32_1"});
    Move("_tetka");
    EXPECT_EQ(Timers(), std::vector<std::string>{"coin32_1"}) << "once";

    // 1980 ms stops just short of the 2000 ms timer and the next 20 ms reach it, so both sides of
    // the limit are checked.
    Wait(1980);
    EXPECT_EQ(AnimationTime("cloud_ex"), -1);
    Wait(20);
    EXPECT_NE(AnimationTime("cloud_ex"), -1);
    EXPECT_FALSE(Enabled("_tetka"));
    // coin32_1 has fired and put two new timers in its place: cloud_ex ends the cloud, coin32
    // shows the case with the coin.
    EXPECT_EQ(Timers(), (std::vector<std::string>{"cloud_ex", "coin32"}));
    EXPECT_FALSE(Shown("mon01"));
    Wait(2000);
    EXPECT_TRUE(Shown("case01") && Shown("mon01"));
    Click("mon01");
    EXPECT_TRUE(Shown("mon01")) << "the coin is taken only for the kiosk";
    items_->actionTaskAdd("tkiosk33", "mon33", 1, "", 0);
    Click("mon01");
    EXPECT_EQ(items_->GetItemCount("mon33"), 1);
    // With the 2000 ms waited before, 6500 ms have passed since cloud_ex began, the same length
    // the ordinary cloud is given in the next test.
    Wait(4500);
    EXPECT_EQ(AnimationTime("cloud_ex"), -1);
    EXPECT_FALSE(Enabled("_tetka")) << "the character stays silent after the reward";
}

TEST_F(Script32Test, TheCharactersCloudPlaysOnEachClickOnceItsTimerHasEnded) {
    Enter("32");
    // The second round shows that the sector, disabled while the cloud plays, really works again
    // and is not merely reported as enabled.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click("_tetka");
        EXPECT_NE(AnimationTime("cloud"), -1);
        EXPECT_FALSE(Enabled("_tetka"));
        Wait(6500);
        EXPECT_EQ(AnimationTime("cloud"), -1);
        EXPECT_TRUE(Enabled("_tetka"));
    }
}

// The reward's chain started just before the player leaves: both of its timers fire as the room goes, in start
// order, so the coin is there on the next visit.
TEST_F(Script32Test, LeavingWithinTwoSecondsOfTheRewardStillShowsTheCoinOnTheNextVisit) {
    // Both values at 1 are the state just before the reward, with photo and apples in place, so
    // one pointer move is enough to start it.
    Seed({{"pic32", 1}, {"apple32", 1}});
    Enter("32");
    Move("_tetka");
    EXPECT_EQ(Timers(), std::vector<std::string>{"coin32_1"});
    // Only half of the first 2000 ms has run, so coin32 does not exist yet. Leaving has to fire
    // coin32_1 and then also the timer which that one starts.
    Wait(1000);
    Leave();
    EXPECT_EQ(Saved("32", "case01"), 1);
    EXPECT_EQ(Saved("32", "mon01"), 1);
    Enter("32");
    EXPECT_TRUE(Shown("case01") && Shown("mon01"));
    EXPECT_TRUE(Timers().empty());
}

TEST_F(Script32Test, PiecesForOtherRoomsAreTakenOnlyForTheirTasks) {
    Enter("32");
    // The expected counts follow from the names passed: one code part, three postcards, and two
    // puzzle pieces, the first and the last of the row.
    ExpectOtherRoomsPiecesTakenOnlyForTheirTasks({"code01", "post01", "post02", "post04"}, "pazzle01", "pazzle07",
                                                 {{"code34", 1}, {"post33", 3}, {"pazzle", 2}});
}

TEST_F(Script32Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    // ExpectNames is called before the scene is entered here, so the scene is named by hand.
    scene_ = "32";
    std::vector<std::string> pictures = {"case02", "post03", "post03done", "photo01",   "photo01done", "pic",
                                         "apple",  "case01", "mon01",      "mon01done", "code01",      "code01done"};
    for (const char* card : {"post01", "post02", "post04", "pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05",
                             "pazzle06", "pazzle07"}) {
        pictures.push_back(card);
        pictures.push_back(std::string(card) + "done");
    }
    ExpectNames(pictures, {"_31", "_case02", "_photo", "_pic", "_apple", "_tetka"},
                {"tetka", "door31", "zfront", "cloud", "cloud_ex"}, {},
                {"31doorL_open", "32case_open", "sfxP3TetkaHelp", "32poster", "31doorL_close", "32case_close",
                 "sfxP3TetkaEx", "32coin"},
                {"post33", "mon33", "code34", "photo32", "apple32", "pazzle", "tphoto32", "tapple32"});

    // With these tasks in place the clicks below run the branches that take a piece, not only
    // those that leave it.
    for (const auto& [task, item, count] :
         {std::tuple{"tpost33", "post33", 12}, std::tuple{"tkiosk33", "mon33", 1}, std::tuple{"tcode34", "code34", 4}})
        items_->actionTaskAdd(task, item, count, "", 0);
    Enter("32");
    // _case02 stands before post03 because the postcard can be clicked only while its case is
    // open.
    for (const char* name :
         {"_31", "_case02", "post03", "_photo", "_pic", "_apple", "code01", "post01", "post02", "post04", "pazzle01",
          "pazzle02", "pazzle03", "pazzle04", "pazzle05", "pazzle06", "pazzle07", "_tetka"})
        Click(name);
    logic_->MinigameFinished("32photo");
    Click("photo01");
    Click("_pic", "photo32");
    Give("tapple32", "apple32", 3);
    Click("_apple", "apple32");
    // The reward needs 2000 + 2000 ms to show the coin, so after 7000 ms mon01 is there to be
    // clicked.
    Wait(7000);
    Click("mon01");
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
