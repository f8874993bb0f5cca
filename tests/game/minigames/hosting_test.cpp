#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/gamewindow/game.h"
#include "game/minigames/minigamebase.h"
#include "game/minigames/minigamecode.h"
#include "game/minigames/minigamecode2.h"
#include "game/minigames/minigamecode3.h"
#include "game/minigames/minigametestlock.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "tests/game/minigames/puzzletest.h"

namespace game_test {
namespace {

constexpr const char* kOpenLock = "actionMgTestLock('lock')";

TEST_F(HostingTest, AScenesOpenerMakesThePuzzleAndTheReleaseOfThatClickDoesNotReachIt) {
    Open12(kOpenLock);
    Click(kLamp);
    ASSERT_NE(Puzzle(), nullptr);
    EXPECT_NE(dynamic_cast<Brassmoor::MinigameTestLock*>(Puzzle()), nullptr);
    EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), "lock");
    EXPECT_EQ(std::string(game_->GetMinigameClass().CStr()), "MinigameTestLock");
    EXPECT_EQ(std::string(Puzzle()->GetDir().CStr()), "levels/lock");
    EXPECT_FALSE(Puzzle()->WasPressed());
    EXPECT_TRUE(Puzzle()->helpTexture != nullptr);
}

// Each case opens the lock from the scene, plays, and counts the scene's "minigame finished" calls. Throughout,
// presses and moves reach only the puzzle: the scene's logic does not run once while it is open.
TEST_F(HostingTest, TheSceneHearsOfASolvedPuzzleOnceWhenItClosesAndOfNothingElse) {
    struct Case {
        const char* what;
        std::function<void(HostingTest&)> play;
        int finished;
        bool open;
    };
    const auto tick = [](HostingTest& t) { t.Tick(20); };
    const auto solve = [](HostingTest& t) {
        t.Click(kB2);
        t.Click(kB1);
    };
    const Case cases[] = {
        {"solved, done pressed",
         [&](HostingTest& t) {
             solve(t);
             t.Click(kClose);
             tick(t);
         },
         1, false},
        {"done pressed twice before the tick, then more ticks",
         [&](HostingTest& t) {
             solve(t);
             t.Click(kClose);
             t.Click(kClose);
             for (int i = 0; i < 5; ++i) tick(t);
         },
         1, false},
        {"a wrong press starts the lock over",
         [&](HostingTest& t) {
             t.Click(kB1);
             t.Click(kB2);
             t.Click(kB2);
             t.Click(kB1);
             t.Click(kClose);
             tick(t);
         },
         1, false},
        {"closed unsolved",
         [&](HostingTest& t) {
             t.Click(kB2);
             t.Click(kClose);
             tick(t);
         },
         0, false},
        {"solved and left open",
         [&](HostingTest& t) {
             solve(t);
             for (int i = 0; i < 5; ++i) tick(t);
         },
         0, true},
        {"the close is acted on at the tick, not at the click",
         [&](HostingTest& t) {
             solve(t);
             t.Click(kClose);
         },
         0, true},
        {"done pressed, then the scene torn down before the tick",
         [&](HostingTest& t) {
             solve(t);
             t.Click(kClose);
             t.Close();
         },
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPref("logicScript_finished", 0);
        SetPref("logicScript_last_lock", 0);
        Open12(kOpenLock);
        Click(kLamp);
        ASSERT_NE(Puzzle(), nullptr);
        const int runs = Runs();
        c.play(*this);
        EXPECT_EQ(Finished(), c.finished);
        EXPECT_EQ(Pref("logicScript_last_lock", 0), c.finished);
        EXPECT_EQ(Runs(), runs);
        if (game_) {
            EXPECT_EQ(Puzzle() != nullptr, c.open);
        }
        Close();
    }
}

TEST_F(HostingTest, AHintShowsTheHelpPageAndTheNextReleaseOnlyPutsItAway) {
    Open12(kOpenLock);
    Tick(20);
    const int meterBefore = game_->GetLogic()->GetTips().count;
    EXPECT_TRUE(TipShown() == (meterBefore >= Brassmoor::LevelTips::kMaxCount));
    Click(kLamp);
    ASSERT_NE(Puzzle(), nullptr);
    const int runs = Runs();
    Tick(20);
    EXPECT_TRUE(TipShown());  // a help page to show

    game_->doTip();
    EXPECT_TRUE(Puzzle()->helpShown);
    EXPECT_FALSE(TipShown());
    EXPECT_EQ(Runs(), runs);  // no hint run of the scene
    Tick(20);
    EXPECT_FALSE(TipShown());

    // b2 then b1 solves the lock: with the help shown neither press nor release of b2 counts.
    Click(kB2);
    EXPECT_FALSE(Puzzle()->helpShown);
    EXPECT_FALSE(Puzzle()->WasPressed());
    Click(kB1);
    EXPECT_FALSE(Puzzle()->IsDone());
    Click(kB2);
    Click(kB1);
    EXPECT_TRUE(Puzzle()->IsDone());
    Tick(20);
    EXPECT_TRUE(TipShown());
}

TEST_F(HostingTest, APuzzleWithoutAHelpPageKeepsTheTipButtonHidden) {
    Lock("nohelp", "a(1, 2)");
    Open12("actionMgTestLock('nohelp')");
    Click(kLamp);
    ASSERT_NE(Puzzle(), nullptr);
    EXPECT_EQ(Puzzle()->helpTexture, nullptr);
    for (int i = 0; i < 3; ++i) {
        Tick(20);
        EXPECT_FALSE(TipShown());
    }
}

TEST_F(HostingTest, OpeningIsRefusedWithALogLineWhileAPuzzleIsOpenOrASceneChangesAndForUnbuiltClassesOrBadNames) {
    Scene("13", "");
    Lock("other", "a(1, 2)");
    struct Case {
        const char* what;
        const char* before;  // scene Lua run first
        bool built;          // then the ticks that build the next scene of a change it asked for
        const char* open;    // then this; "" opens the class "MinigameNotBuilt" through the game window
        const char* logged;
        const char* openName;  // the puzzle open afterwards ("" for none)
    };
    const Case cases[] = {
        {"a second puzzle", "actionMgTestLock('lock')", false, "actionMgTestLock('other')", "another puzzle is open",
         "lock"},
        {"while the next scene is built", "actionChangeLevel('13', 1024, 0)", false, "actionMgTestLock('lock')",
         "while the next scene is built", ""},
        {"during a slide", "actionChangeLevel('13', 1024, 0)", true, "actionMgTestLock('lock')", "slides in", ""},
        {"a class not built", "", false, "", "class is not built", ""},
        {"a name unfit for a folder", "", false, "actionMgTestLock('../lock')", "not fit for a folder", ""},
        {"a scene change with a puzzle open", "actionMgTestLock('lock')", false, "actionChangeLevel('13', 1024, 0)",
         "while the puzzle \"lock\" is open", "lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open12("");
        ASSERT_TRUE(SceneLua(c.before));
        TickUntilThePuzzleOpens();
        if (c.built) TickThroughTheBuild();
        const std::size_t logBefore = LogText().size();
        if (*c.open) {
            ASSERT_TRUE(SceneLua(c.open));
        } else {
            Brassmoor::MinigameArgs args;
            args.name = "34none";
            game_->OpenMinigame("MinigameNotBuilt", args);
        }
        EXPECT_NE(LogText().find(c.logged, logBefore), std::string::npos);
        EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), c.openName);
        EXPECT_EQ(Puzzle() != nullptr, *c.openName != '\0');
        EXPECT_EQ(game_->IsSliding(), std::string(c.what) == "during a slide");
        Close();
    }
}

// A scene change or a puzzle asked for in each phase of a change or of a puzzle's loading. At rest each starts at
// once. While the next scene is built or slides in, a second change is refused and so is a puzzle, each with its
// line. Asked by the next scene's own start, the change is refused too, and the puzzle waits for the end of the slide
// and then opens over that scene. While a puzzle loads, a change and a second puzzle are refused as while it is open.
TEST_F(HostingTest, AChangeOrAPuzzleAskedInEachPhaseOfAChangeIsRefusedOrWaitsWithItsLine) {
    Scene("14", "");
    enum class When { kAtRest, kBuilding, kNextStart, kSliding, kPuzzleLoading };
    struct Case {
        const char* what;
        When when;
        const char* ask;
        const char* logged;  // "" for none
        const char* sceneAfter;
        bool openAfter;  // the lock is open once every change has ended
    };
    constexpr const char* kChange = "actionChangeLevel('14', 0, 1024)";
    const Case cases[] = {
        {"a puzzle at rest", When::kAtRest, kOpenLock, "", "12", true},
        {"a puzzle while the next scene is built", When::kBuilding, kOpenLock,
         "puzzle \"lock\" of class MinigameTestLock refused while the next scene is built", "13", false},
        {"a puzzle the next scene's start asks for", When::kNextStart, kOpenLock,
         "puzzle \"lock\" opens when the slide to its scene ends", "13", true},
        {"a puzzle during the slide", When::kSliding, kOpenLock,
         "puzzle \"lock\" of class MinigameTestLock refused while a scene slides in", "13", false},
        {"a change at rest", When::kAtRest, kChange, "", "14", false},
        {"a change while the next scene is built", When::kBuilding, kChange,
         "change to scene \"14\" refused while another change runs", "13", false},
        {"a change the next scene's start asks for", When::kNextStart, kChange,
         "change to scene \"14\" refused while another change runs", "13", false},
        {"a change during the slide", When::kSliding, kChange,
         "change to scene \"14\" refused while another change runs", "13", false},
        {"a puzzle while another loads", When::kPuzzleLoading, "actionMgTestLock('other')",
         "puzzle \"other\" of class MinigameTestLock refused while another puzzle is open", "12", true},
        {"a change while a puzzle loads", When::kPuzzleLoading, kChange,
         "change to scene \"14\" refused while the puzzle \"lock\" is open", "12", true},
    };
    Lock("other", "a(1, 2)");
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compiled start files are cached by name: each case's next scene has a folder of its own.
        const std::string next = "13";
        const std::string nextDir = "n" + std::to_string(++folder);
        Scene(nextDir, "", c.when == When::kNextStart ? c.ask : "");
        Open12("");
        const std::string change = "actionChangeLevel('" + nextDir + "', 1024, 0)";
        if (c.when == When::kPuzzleLoading) {
            ASSERT_TRUE(SceneLua(kOpenLock));
        } else if (c.when != When::kAtRest) {
            ASSERT_TRUE(SceneLua(change.c_str()));
        }
        if (c.when == When::kSliding) TickThroughTheBuild();
        const std::size_t logBefore = LogText().size();
        if (c.when == When::kNextStart) {
            TickThroughTheBuild();
        } else {
            ASSERT_TRUE(SceneLua(c.ask));
        }
        if (*c.logged) {
            EXPECT_NE(LogText().find(c.logged, logBefore), std::string::npos) << LogText().substr(logBefore);
        } else {
            EXPECT_EQ(LogText().find("TGame:", logBefore), std::string::npos) << LogText().substr(logBefore);
        }
        EXPECT_EQ(Puzzle(), nullptr) << "a puzzle opens once its pictures have loaded, and none over a change";
        for (int i = 0; i < 500 && game_->IsChanging(); ++i) {
            Tick(20);
            if (game_->IsChanging()) {
                ASSERT_EQ(Puzzle(), nullptr);
            }
        }
        // A puzzle the next scene's start asked for starts loading at the first tick after the slide.
        Tick(20);
        TickUntilThePuzzleOpens();
        const std::string sceneAfter = std::string(c.sceneAfter) == next ? nextDir : c.sceneAfter;
        EXPECT_EQ(std::string(game_->GetLevel().CStr()), sceneAfter);
        EXPECT_EQ(Puzzle() != nullptr, c.openAfter);
        if (c.openAfter) {
            EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), "lock");
        }
        Close();
    }
}

TEST_F(HostingTest, ASolvedPuzzlesReportCanQuitToTheMenuWithTheNextScene) {
    Open12(kOpenLock, "actionQuitPuzzle('13', 3)");
    Click(kLamp);
    Click(kB2);
    Click(kB1);
    Click(kClose);
    Tick(20);
    EXPECT_EQ(Finished(), 1);
    EXPECT_TRUE(Brassmoor::gMenuPuzzlePending);
    EXPECT_EQ(PrefText("NextLevel"), "13");
    EXPECT_EQ(Pref("menuPuzzle"), 2);
    EXPECT_EQ(Puzzle(), nullptr);
}

// A puzzle whose data file is missing or damaged closes itself at the next tick, logged, and the scene hears
// nothing and goes on; the file runs with nothing but its registering function.
TEST_F(HostingTest, APuzzleWithoutAUsableDataFileClosesUnsolvedAndTheSceneGoesOn) {
    struct Case {
        const char* folder;
        const char* data;
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"syntax", "a(2, 1"},
        {"twocalls", "a(2, 1) a(1, 2)"},
        {"samebutton", "a(1, 1)"},
        {"nolibrary", "os.exit(3) a(2, 1)"},
        {"noloading", "loadstring('a(2, 1)')()"},
        {"endless", "while true do end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Lock(c.folder, c.data);
        Open12(std::string("actionMgTestLock('") + c.folder + "')");
        Click(kLamp);
        ASSERT_NE(Puzzle(), nullptr);
        EXPECT_TRUE(Puzzle()->HasFailed());
        EXPECT_TRUE(LogHas(std::string("Minigame levels/") + c.folder));
        Tick(20);
        EXPECT_EQ(Puzzle(), nullptr);
        EXPECT_EQ(Finished(), 0);
        const int runs = Runs();
        Click(kLamp);
        EXPECT_GT(Runs(), runs);
        Tick(20);
        Close();
    }
}

// The locks act on the press, so the click that opens one from the scene must not reach it: its press runs the
// scene's logic alone, and its release comes before any press inside the lock. A knob or a wheel's window lying
// under the scene's clickable place stays as it is; the next click there moves it.
TEST_F(HostingTest, TheClickThatOpensALockTurnsNoKnobOrWheelUnderThePointer) {
    struct Case {
        const char* opener;
        const char* under;  // the knob or wheel window over the lamp
        std::vector<const char*> others;
    };
    const Case cases[] = {
        {"actionMgCode2('knobs', 3132)", "b01", {"b02", "b03", "b04", "n1", "n2", "n3", "n4", "na", "nb", "nc", "nd"}},
        {"actionMgCode('wheels', 713)",
         "_num1",
         {"_num2", "_num3", "bg", "bg2", "bg3", "box", "glass", "but", "inum0", "inum1", "inum2", "inum3", "inum4",
          "inum5", "inum6", "inum7", "inum8", "inum9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        const std::string folder = std::string(c.opener).substr(std::string(c.opener).find('\'') + 1);
        const std::string dir = "levels/" + folder.substr(0, folder.find('\''));
        // Sectors are enabled, pictures hidden: the lock draws them itself.
        const auto add = [&](const char* name, int at) {
            Picture(name, 20, 20, 0xFF808080u, dir);
            return std::string("addImage('") + name + "', " + std::to_string(at) + ", " + std::to_string(at) +
                   (name[0] == '_' ? ", true)\n" : ", false)\n");
        };
        std::string images = add(c.under, 100);
        for (const char* name : c.others) images += add(name, 400);
        Put(dir + "/images.lua", images);
        Open12(c.opener);
        const auto shown = [&] {
            std::string digits;
            if (auto* knobs = dynamic_cast<Brassmoor::MinigameCode2*>(Puzzle()))
                for (const int d : knobs->GetView().digits) digits += std::to_string(d);
            if (auto* wheels = dynamic_cast<Brassmoor::MinigameCode*>(Puzzle())) {
                for (int i = 0; i < 30; ++i) Tick(20);
                for (const int d : wheels->GetView().digits) digits += std::to_string(d);
            }
            return digits;
        };
        Click(kLamp);
        ASSERT_NE(Puzzle(), nullptr);
        EXPECT_FALSE(Puzzle()->closeRequested);
        const std::string opened = shown();
        EXPECT_TRUE(opened == "3333" || opened == "111") << opened;
        Click(kLamp);
        EXPECT_NE(shown(), opened) << "a click inside the lock turns it";
        Close();
    }
}

// The press that opens a lock ends its input: a knob or lever lying under the same point stays as it is, so the
// done button shows over a code that opens and its close tells the scene. Overlapping knobs all turn up to the one
// whose turn opens the lock.
TEST_F(HostingTest, ThePressThatOpensALockMovesNoPartUnderItAfterThatAndTheCloseReportsTheLockSolved) {
    // Knobs b01 and b02 overlap over x 321-349, the stick lies over "bigr" over x 500-544, y 300-470.
    const std::vector<Pic> knobs = {
        {"b01", 280, 380, 70, 70, false}, {"b02", 320, 380, 70, 70, false}, {"b03", 530, 380, 70, 70, false},
        {"b04", 655, 380, 70, 70, false}, {"n1", 0, 0, 40, 40, false},      {"n2", 0, 0, 40, 40, false},
        {"n3", 0, 0, 40, 40, false},      {"n4", 0, 0, 40, 40, false},      {"na", 0, 0, 8, 8, false},
        {"nb", 0, 0, 8, 8, false},        {"nc", 0, 0, 8, 8, false},        {"nd", 0, 0, 8, 8, false}};
    const std::vector<Pic> levers = {{"bigl", 300, 300, 60, 200, false},
                                     {"smalll", 345, 360, 40, 120, false},
                                     {"bigr", 500, 300, 60, 200, false},
                                     {"smallr", 625, 360, 40, 120, false},
                                     {"stick", 480, 250, 64, 220, false}};
    Folder("levels/knobs2", knobs);
    Folder("levels/levers", levers);
    struct Case {
        const char* what;
        const char* puzzleClass;
        const char* name;
        int code;
        int x, y;            // the press over two parts
        const char* digits;  // after it
    };
    const Case cases[] = {
        {"the first knob under the press opens the lock", "MinigameCode2", "knobs2", 4333, 335, 415, "4333"},
        {"the second knob under the press opens the lock", "MinigameCode2", "knobs2", 4433, 335, 415, "4433"},
        {"the stick's pull opens the lock over a lever", "MinigameCode3", "levers", 1111, 520, 400, "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open12("");
        Brassmoor::MinigameArgs args;
        args.name = c.name;
        args.code = c.code;
        game_->OpenMinigame(c.puzzleClass, args);
        TickUntilThePuzzleOpens();
        ASSERT_NE(Puzzle(), nullptr);
        const auto digits = [this] {
            std::string shown;
            if (auto* lock = dynamic_cast<Brassmoor::MinigameCode2*>(Puzzle()))
                for (const int d : lock->GetView().digits) shown += std::to_string(d);
            if (auto* lock = dynamic_cast<Brassmoor::MinigameCode3*>(Puzzle()))
                for (const int d : lock->GetView().digits) shown += std::to_string(d);
            return shown;
        };
        const int pressAt[2] = {c.x, c.y};
        Click(pressAt);
        EXPECT_EQ(digits(), c.digits);
        EXPECT_TRUE(Puzzle()->IsDone());
        EXPECT_TRUE(Puzzle()->IsSolved());
        const int finished = Finished();
        Click(kClose);
        Tick(20);
        EXPECT_EQ(Puzzle(), nullptr);
        EXPECT_EQ(Finished(), finished + 1);
        Close();
    }
}

}  // namespace
}  // namespace game_test
