/*
 * Plays scenes 53 and 54, which share the saved value clock54: scene 54 raises it as the clock is
 * repaired, and scene 53 reads it to show the clock and release the last picture piece. Taking
 * that piece sets Part5Fin, whose timer ends the chapter. The tests seed these values, enter a
 * scene, drive it with clicks and waits, and compare pictures, animations, tasks, timers and
 * recorded host calls. Loops over several cases must put stored flags back between rounds, because
 * what one visit hides or switches off stays so for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/scripts/chapter5scenetest.h"

namespace sample_test {
namespace {

// Neither class adds to the fixture; they only keep the two scenes' tests in separate suites.
class Script53Test : public Chapter5SceneTest {};
class Script54Test : public Chapter5SceneTest {};

TEST_F(Script53Test, StartShowsTheClockByScene54sStageAndKeepsTheChaptersEndDue) {
    struct Case {
        int stage;
        int fin;
        bool clock;
        std::vector<std::string> timers;
    };
    // Only stage 3 counts as a whole clock: 9 is out of range and shows the still pictures, just
    // as 0 does. Part5Fin at 1 must start its timer on entry.
    const Case cases[] = {{0, 0, false, {}}, {3, 0, true, {}}, {3, 1, true, {"Part5Fin"}}, {9, 0, false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stage) + " " + std::to_string(c.fin));
        Seed({{"clock54", c.stage}, {"Part5Fin", c.fin}});
        Enter("53");
        EXPECT_EQ(HasAnimation("clock"), c.clock);
        EXPECT_EQ(Shown("clock_a"), !c.clock);
        EXPECT_EQ(Shown("clock_as"), !c.clock);
        EXPECT_EQ(Shown("clock_b"), !c.clock);
        EXPECT_EQ(Timers(), c.timers);
        Leave();
        TakeCalls();
        // The stage 3 rounds hide these pictures and the hiding is stored. Without setting the
        // flags back to 1, the round with stage 9 would find them hidden and fail.
        for (const char* picture : {"clock_a", "clock_as", "clock_b"})
            prefs_->SetInt((std::string("levels/53_") + picture).c_str(), 1, TS50::TPrefsDB::kCurrentUser, false);
    }
}

TEST_F(Script53Test, TheLockOpensTheCaseOnceAndTheWaysLeadUpAndDown) {
    Enter("53");
    Click("_case01");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameCode3 53code code 2133"});
    Click("_case01");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameCode3 53code code 2133"})
        << "an unsolved lock opens again";
    // Solving the lock shows the open case with its arrow and switches the sector off, so the next
    // click on it makes no call.
    logic_->MinigameFinished("53code");
    EXPECT_FALSE(Enabled("_case01"));
    EXPECT_TRUE(Shown("case01") && Shown("arrow01"));
    Click("_case01");
    EXPECT_TRUE(TakeCalls().empty());
    Click("arrow01");
    EXPECT_TRUE(Shown("arrow01")) << "the arrow waits for the clock's task";
    items_->actionTaskAdd("tclock54", "clock54", 10, "arrow54", 2);
    for (const char* picture : {"arrow01", "clock01", "clock02"}) Click(picture);
    EXPECT_EQ(Count("arrow54"), 1);
    EXPECT_EQ(Count("clock54"), 2);

    Click("_54");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 54 0 -768"});
    Click("_52");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 52 0 768"});
}

// The last piece: not taken (nor hinted) until the clock is whole; taken, it ends the chapter five seconds later,
// or as the scene goes when the player leaves before.
TEST_F(Script53Test, TheLastPieceEndsTheChapterFiveSecondsLaterOrAsTheSceneGoes) {
    // The picture task is there from the start, so at stage 2 it is the unfinished clock alone
    // that holds pazzle01 back, and the hint passes on to pazzle02.
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    Seed({{"clock54", 2}});
    Enter("53");
    EXPECT_EQ(HintTarget(), "pazzle02");
    Click("pazzle01");
    EXPECT_TRUE(Shown("pazzle01"));
    EXPECT_EQ(Count("pazzle"), 0);
    Leave();

    Seed({{"clock54", 3}});
    Enter("53");
    EXPECT_EQ(HintTarget(), "pazzle01");
    Click("pazzle01");
    // The finished form of the piece must not be left showing either.
    EXPECT_FALSE(Shown("pazzle01") || Shown("pazzle01done"));
    EXPECT_EQ(Count("pazzle"), 1);
    EXPECT_EQ(Value("Part5Fin"), 1);
    // 4980 ms is 20 short of the five seconds, so nothing may have happened yet; the next 20 ms
    // complete them and the end is called.
    Wait(4980);
    EXPECT_TRUE(TakeCalls().empty());
    Wait(20);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"quitpuzzle 61 5"});

    // Part5Fin is still 1 after the end was called, so a new visit starts the timer afresh.
    Enter("53");
    EXPECT_EQ(Timers(), std::vector<std::string>{"Part5Fin"}) << "every visit keeps the end due";
    // Only one of the five seconds has passed when the player goes. The click records just the
    // change of scene, and the end follows when the scene is left.
    Wait(1000);
    Click("_54");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 54 0 -768"});
    Leave();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"quitpuzzle 61 5"}) << "the timer fires as the scene goes";
}

TEST_F(Script53Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    Enter("53");
    ExpectPictures({"case01",   "arrow01",      "arrow01done", "clock_a",      "clock_as", "clock_b",
                    "pazzle01", "pazzle01done", "pazzle02",    "pazzle02done", "pazzle03", "pazzle03done",
                    "pazzle04", "pazzle04done", "pazzle05",    "pazzle05done", "clock01",  "clock01done",
                    "clock02",  "clock02done",  "help:53code"});
    ExpectSectors({"_54", "_52", "_case01"});
    ExpectAnimations({"clock"});
    ExpectSounds({"53case"});
    Leave();

    // The second visit starts with a whole clock, the end due and both tasks set, so the steps
    // that the first visit could not reach run as well.
    Seed({{"clock54", 3}, {"Part5Fin", 1}});
    items_->actionTaskAdd("tclock54", "clock54", 10, "arrow54", 2);
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    Enter("53");
    for (const char* name : {"_54", "_52", "_case01", "clock01", "clock02", "pazzle01", "pazzle02"}) Click(name);
    // The arrow comes into view only with the solved lock, so this must come before its click.
    logic_->MinigameFinished("53code");
    Click("arrow01");
    Wait(5000);
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

TEST_F(Script54Test, StartShowsTheClocksStageAndAWholeClockAtARandomPhase) {
    struct Case {
        int stage;
        const char* animation;
        std::vector<std::string> calls;
    };
    // Stages 0 to 3 each have their own animation, and only the whole clock has an ambient sound.
    // Values outside that range, here -4 and 12, fall back to clock_b.
    const Case cases[] = {
        {0, "clock_b", {}},  {1, "clock_1", {}},  {2, "clock_2", {}}, {3, "clock_c", {"ambient clock_room 1.0"}},
        {-4, "clock_b", {}}, {12, "clock_b", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Seed({{"clock54", c.stage}});
        Enter("54");
        EXPECT_EQ(TakeCalls(), c.calls);
        for (const char* stage : {"clock_b", "clock_1", "clock_2", "clock_c"})
            EXPECT_EQ(HasAnimation(stage), std::string(stage) == c.animation) << stage;
        EXPECT_TRUE(HasAnimation("clock") && HasAnimation("ded"));
        EXPECT_EQ(EffectsAt(), std::vector<std::string>{"smoke2@944,76"});
        if (c.stage == 3) {
            // The starting time is random, so only its range can be checked: from 0 up to but not
            // including 180000.
            EXPECT_GE(AnimationTime("clock_c"), 0);
            EXPECT_LT(AnimationTime("clock_c"), 180000);
        }
    }
}

// Pieces first or arrows first, the clock ends whole; an item used once leaves the task; a damaged stage reads
// as the bare clock, so the clock can still be finished.
TEST_F(Script54Test, TheClockIsFinishedWithItsPiecesAndArrowsInEitherOrder) {
    struct Case {
        const char* first;
        const char* second;
        int saved;  // the stage before
        int between;
        const char* stageAnimation;
    };
    // The pieces add 1 to the stage and the arrows add 2, so either order ends at 3: 0, 1, 3 or 0,
    // 2, 3. A saved 7 is taken as 0, so the pieces bring it to 1 as well.
    const Case cases[] = {
        {"clock54", "arrow54", 0, 1, "clock_1"},
        {"arrow54", "clock54", 0, 2, "clock_2"},
        {"clock54", "arrow54", 7, 1, "clock_1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " first from " + std::to_string(c.saved));
        Seed({{"clock54", c.saved}});
        // Makes sure the round begins without the clock's task, which the first use of an item
        // below relies on.
        items_->actionTaskDel("tclock54");
        Enter("54");
        TakeCalls();
        Click("_clock", c.first);
        // Compared with the saved value rather than 0: a damaged 7 stays as it is until an item is
        // really used.
        EXPECT_EQ(Value("clock54"), c.saved) << "no task, no use";
        Click("_clock");
        ASSERT_TRUE(Task("tclock54"));
        EXPECT_EQ(items_->GetItemNeeded("clock54"), 10);
        EXPECT_EQ(items_->GetItemNeeded("arrow54"), 2);
        Click("_clock", c.first);
        EXPECT_EQ(Value("clock54"), c.between);
        EXPECT_TRUE(HasAnimation(c.stageAnimation));
        EXPECT_FALSE(HasAnimation("clock_b"));
        EXPECT_EQ(items_->GetItemNeeded(c.first), 0) << "the used item leaves the task";
        // Using the same item again must not add its share a second time; 1 would otherwise become
        // 2 and pass for the arrows.
        Click("_clock", c.first);
        EXPECT_EQ(Value("clock54"), c.between);
        Click("_clock", c.second);
        EXPECT_EQ(Value("clock54"), 3);
        EXPECT_TRUE(HasAnimation("clock_c") && HasAnimation("cloud_ex"));
        EXPECT_FALSE(HasAnimation(c.stageAnimation));
        EXPECT_FALSE(Task("tclock54"));
        EXPECT_FALSE(Enabled("_clock") || Enabled("_ded"));
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ambient clock_room 1.0"});
        // This is as long as the old man's ordinary cloud lasts, but after that one he can be
        // clicked again, and after this one he cannot.
        Wait(6500);
        EXPECT_FALSE(HasAnimation("cloud_ex"));
        EXPECT_FALSE(Enabled("_ded")) << "the old man says no more";
        Leave();
        // Finishing the clock switched both sectors off and that is stored, so the next round
        // needs them set back to 1.
        for (const char* sector : {"_clock", "_ded"})
            prefs_->SetInt((std::string("levels/54_") + sector).c_str(), 1, TS50::TPrefsDB::kCurrentUser, false);
    }
}

TEST_F(Script54Test, TheCaseShowsItsPieceTheOldManAnswersOneClickAtATimeAndTheWaysLeadOn) {
    Enter("54");
    TakeCalls();
    // Gives the task for the clock, without which the piece in the case could not be counted.
    Click("_clock");
    Click("_case01");
    EXPECT_TRUE(Shown("case01") && Shown("clock01"));
    EXPECT_EQ(Count("clock54"), 0) << "the opening click does not take the piece";
    Click("clock01");
    EXPECT_EQ(Count("clock54"), 1);
    EXPECT_EQ(Value("lvl54clock"), 1);
    Wait(5000);
    EXPECT_FALSE(Shown("case01"));
    // The case has closed by itself after five seconds. Opened again it is empty, because
    // lvl54clock remembers that the piece was taken.
    Click("_case01");
    EXPECT_FALSE(Shown("clock01"));

    // The second round shows that he answers again once his cloud has gone. While it is up, for
    // 6480 + 20 = 6500 ms, his sector is off.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click("_ded");
        EXPECT_TRUE(HasAnimation("cloud"));
        EXPECT_FALSE(Enabled("_ded"));
        Wait(6480);
        EXPECT_TRUE(HasAnimation("cloud"));
        Wait(20);
        EXPECT_FALSE(HasAnimation("cloud"));
        EXPECT_TRUE(Enabled("_ded"));
    }

    Click("_spy");
    Click("_53");
    // The inner parentheses are needed: the macro would otherwise split its arguments at the comma
    // between the two strings.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"open MinigameSpy 54spy", "change 53 0 768"}));
    Click("pazzle03");
    EXPECT_FALSE(Shown("pazzle03"));
}

TEST_F(Script54Test, EveryNameTheScriptUsesIsInTheGeneratedContent) {
    Enter("54");
    ExpectPictures({"case01", "clock01", "clock01done", "pazzle01", "pazzle01done", "pazzle02", "pazzle02done",
                    "pazzle03", "pazzle03done", "pazzle04", "pazzle04done", "pazzle05", "pazzle05done", "help:54spy",
                    "levels/54spy:clock01", "levels/52spy:plitka01", "levels/52spy:water01"});
    ExpectSectors({"_53", "_spy", "_clock", "_case01", "_ded"});
    ExpectAnimations({"clock", "clock_b", "clock_1", "clock_2", "clock_c", "cloud", "cloud_ex", "ded"});
    ExpectEffects({"smoke2"});
    ExpectAmbient("clock_room");
    ExpectSounds({"54case_open", "54case_close", "54clock", "sfxP5DedHelp", "sfxP5DedEx"});
    ExpectItems({"tclock54", "clock54", "arrow54"});

    // The order matters: _clock sets the task and _case01 uncovers clock01 before that piece is
    // clicked.
    for (const char* name : {"_53", "_spy", "_clock", "_case01", "clock01", "_ded", "pazzle01"}) Click(name);
    items_->actionItemAdd("arrow54");
    items_->actionItemAdd("arrow54");
    // Arrows and then pieces take the stage to 3, so the repair, its cloud and the wait that ends
    // it all run before the log is read.
    Click("_clock", "arrow54");
    Click("_clock", "clock54");
    Wait(6500);
    Leave();
    // Entering with the clock already whole runs the start that the first visit did not, with
    // clock_c and its ambient sound.
    Seed({{"clock54", 3}});
    Enter("54");
    Leave();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
