#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/system/engineevent.h"
#include "game/gamewindow/game.h"
#include "game/minigames/minigamebonus.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "tests/game/minigames/puzzletest.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

using Brassmoor::LevelTips;

constexpr int kFull = LevelTips::kMaxCount;
constexpr int kFlyer[2] = {300, 300};

// The hint button and the hint meter around scene changes: scene 12 of the hosting fixture (a click on the lamp opens
// what the test names; the lamp is the hint's target), scene 13 beside it with a start script of the test's, the
// bonus overlay "bonus" whose layer "level" pans its scene 100 pixels right in 100 ms, and the peep view "spy"; both
// have help pages.
class HintButtonTest : public HostingTest {
protected:
    void SetUp() override {
        HostingTest::SetUp();
        Put("levels/bonus/images.lua", "");
        Put("levels/bonus/b01.ani", "addLayer('level', false, 0) addKeyPos(0, 512, 384) addKeyPos(100, 612, 384)\n");
        Help("bonus");
        Folder("levels/spy", {{"view", 362, 284, 300, 200}});
        Put("levels/spy/start.lua", "");
        Put("levels/spy/logic.lua", "");
        Help("spy");
    }

    LevelTips& Tips() { return game_->GetLogic()->GetTips(); }
    // The change to 13 and the ticks that build it: its slide has started.
    void Slide() {
        ASSERT_TRUE(SceneLua("actionChangeLevel('13', 1024, 0)"));
        TickThroughTheBuild();
    }
    void SlideToTheEnd() {
        for (int i = 0; i < 500 && game_->IsSliding(); ++i) Tick(20);
        ASSERT_FALSE(game_->IsSliding());
    }
    // The logic's first flyer put at (x, y), resting there.
    void PutFlyer(float x, float y) {
        LevelTips::TipFlyer& flyer = Tips().flyers.at(0);
        flyer.offset = TS50::TVec2(x - flyer.base.x, y - flyer.base.y);
        flyer.timer = 90.0f;
    }
};

TEST_F(HintButtonTest, TheHintButtonShowsForAFullMeterOrAPuzzlesHelpPageNotOnScreenAlsoDuringASlide) {
    Lock("nohelp", "a(1, 2)");
    Scene("13", "");
    struct Case {
        const char* what;
        int meter;
        const char* opener;            // the puzzle a click on the lamp opens ("" for none)
        std::function<void()> before;  // then this
        bool shown;
    };
    const Case cases[] = {
        {"meter one short", kFull - 1, "", [] {}, false},
        {"meter full", kFull, "", [] {}, true},
        {"puzzle with a help page", 0, "actionMgTestLock('lock')", [this] { Click(kLamp); }, true},
        {"its help page shown", kFull, "actionMgTestLock('lock')",
         [this] {
             Click(kLamp);
             game_->doTip();
         },
         false},
        {"puzzle without a help page", kFull, "actionMgTestLock('nohelp')", [this] { Click(kLamp); }, false},
        {"peep view, which shows its help page", 0, "actionMgSpy('spy')", [this] { Click(kLamp); }, true},
        {"bonus, which shows none", kFull, "actionMgFinal('bonus', 'b01', 1000)", [this] { Click(kLamp); }, false},
        {"sliding, meter full", kFull, "", [this] { Slide(); }, true},
        {"sliding, meter one short", kFull - 1, "", [this] { Slide(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPref("gameTips", c.meter);
        Open12(c.opener);
        c.before();
        // The tick sets the button either way.
        tip_->SetFlags(c.shown ? tip_->GetFlags() & ~TS50::kWindowVisible : tip_->GetFlags() | TS50::kWindowVisible);
        Tick(20);
        EXPECT_EQ(TipShown(), c.shown);
        Close();
    }
}

// The game's own dialog: its "tip" button starts hidden and stays so for a meter one short, where a press goes to the
// scene; a flyer caught through the mouse fills the meter, the button shows over it, and a press asks for the hint.
TEST_F(HintButtonTest, ThePlayerFillsTheMeterAndPressesTheDialogsHintButtonWhichSendsTheMarkerToTheHint) {
    std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/scripts/game.lua", std::ios::binary);
    Put("scripts/game.lua", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    for (const char* picture : {"tip.png", "tip_down.png", "tip_over.png"})
        Picture(picture, 39, 71, 0xFFA08040u, "pictures/ui");
    Open12("");
    Close();
    SetPref("gameTips", kFull - 1);
    prefs_->SetString("CurLevel", "12", TS50::TPrefsDB::kCurrentUser, false);
    ASSERT_TRUE(WindowLua("return function() DoModal('scripts/game.lua') end"));
    TS50::TModalWindow* top = manager_->GetModalStack().back();
    game_ = dynamic_cast<Brassmoor::TGame*>(top->FindChild("game", -1));
    ASSERT_NE(game_, nullptr);
    TickUntilShown();
    TS50::TWindow* tip = top->FindChild("tip", -1);
    ASSERT_NE(tip, nullptr);
    const auto shown = [tip] { return tip->HasFlag(TS50::kWindowVisible); };
    const auto click = [this](const int at[2]) {
        for (const int kind : {TS50::kEventMouseMove, TS50::kEventLeftButtonDown, TS50::kEventLeftButtonUp}) {
            TS50::TEngineEvent event;
            event.kind = kind;
            event.x = at[0];
            event.y = at[1];
            manager_->HandleEvent(event);
        }
    };
    const int button[2] = {983, 40};
    EXPECT_FALSE(shown()) << "hidden until the first tick";
    Tick(20);
    EXPECT_FALSE(shown());
    int runs = Runs();
    click(button);
    EXPECT_EQ(Runs(), runs + 2) << "a move and a click of the scene under the hidden button";
    EXPECT_FALSE(Tips().showing);

    PutFlyer(300.0f, 300.0f);
    click(kFlyer);
    ASSERT_TRUE(Tips().flyers.at(0).caught);
    for (int i = 0; i < 100 && Tips().count < kFull; ++i) Tick(20);
    ASSERT_EQ(Tips().count, kFull);
    EXPECT_TRUE(shown());

    runs = Runs();
    click(button);
    EXPECT_TRUE(Tips().showing);
    EXPECT_FLOAT_EQ(Tips().tipTarget.x, 110.0f) << "the lamp";
    EXPECT_EQ(Tips().count, 0);
    EXPECT_EQ(Pref("gameTips"), 0);
    EXPECT_FALSE(shown());
    EXPECT_EQ(Runs(), runs + 1) << "the hint run only: the button took the pointer";
    Tick(20);
    EXPECT_FALSE(shown());
}

// The scene sliding out is the current one until the slide ends: its meter is the one shown, a hint asked for goes
// to it, and a flyer it caught before the change still arrives in it. The scene sliding in read its meter before
// all that, and reads it again when it becomes the current one.
TEST_F(HintButtonTest, TheSceneSlidingInReadsTheMeterTheSceneSlidingOutStored) {
    Scene("13", "");
    struct Case {
        const char* what;
        int meter;
        bool catchBeforeTheChange;
        bool hintDuringTheSlide;
        int after;
    };
    const Case cases[] = {
        {"a flyer caught just before the change", kFull - 1, true, false, kFull},
        {"a hint asked for during the slide", kFull, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPref("gameTips", c.meter);
        Open12("");
        const int runs = Runs();
        if (c.catchBeforeTheChange) {
            PutFlyer(300.0f, 300.0f);
            Press(kFlyer);
            ASSERT_TRUE(Tips().flyers.at(0).caught);
        }
        Slide();
        ASSERT_TRUE(game_->IsSliding());
        Brassmoor::LevelLogic* next = game_->GetNextLogic();
        EXPECT_EQ(next->GetTips().count, c.meter);
        Tick(20);
        if (c.hintDuringTheSlide) {
            ASSERT_TRUE(TipShown());
            ASSERT_TRUE(WindowLua("doTip()"));
            EXPECT_TRUE(Tips().showing) << "the scene sliding out shows the hint";
            EXPECT_EQ(Tips().count, 0);
            EXPECT_EQ(Runs(), runs + 1) << "its hint run";
            EXPECT_FALSE(TipShown());
            EXPECT_FALSE(next->GetTips().showing);
        }
        for (int i = 0; i < 90 && Tips().flyers.at(0).caught; ++i) Tick(20);
        ASSERT_TRUE(game_->IsSliding());
        EXPECT_EQ(Tips().count, c.after) << "the scene sliding out";
        EXPECT_EQ(next->GetTips().count, c.meter) << "read before";
        SlideToTheEnd();
        ASSERT_EQ(game_->GetLogic(), next);
        EXPECT_EQ(Tips().count, c.after);
        EXPECT_EQ(Pref("gameTips"), c.after);
        Tick(20);
        EXPECT_EQ(TipShown(), c.after == kFull);
        Close();
    }
}

// A peep view's puzzle runs a scene of its own with a meter of its own; what that stores shows in the scene's meter
// once the puzzle closes, and a catch the scene delivers meanwhile adds to it.
TEST_F(HintButtonTest, HintsStoredWhileAPuzzleWasOpenShowInTheScenesMeterWhenItCloses) {
    SetPref("gameTips", 10);
    Open12("actionMgTestLock('lock')");
    PutFlyer(300.0f, 300.0f);
    Press(kFlyer);
    Click(kLamp);
    ASSERT_NE(Puzzle(), nullptr);
    SetPref("gameTips", 14);  // as the puzzle's own scene stores its catches
    for (int i = 0; i < 60 && Tips().flyers.at(0).caught; ++i) Tick(20);
    EXPECT_EQ(Pref("gameTips"), 15);
    SetPref("gameTips", 17);
    Click(kClose);
    Tick(20);
    ASSERT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Tips().count, 17);
}

// A puzzle the next scene's start opens while the change builds that scene is not opened over the scene sliding out
// (with its pictures, which go after the slide): it opens when the slide has ended, over its own scene, and reports
// to that scene's logic.
TEST_F(HintButtonTest, APuzzleTheNextScenesStartOpensWaitsForTheSlideAndTakesThatScenesPictures) {
    Scene("13", "",
          "actionMgFinal('bonus', 'b01', 3000)\n"
          "function minigameFinished(name) actionSetGlobal('finished13', 1) end\n");
    Open12("");
    Slide();
    ASSERT_TRUE(game_->IsSliding());
    EXPECT_TRUE(LogHas("puzzle \"bonus\" opens when the slide to its scene ends"));
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_TRUE(SceneLua("actionMgTestLock('lock')")) << "the scene sliding out opens none meanwhile";
    int ticksWithAPuzzle = 0;
    for (int i = 0; i < 30; ++i) {
        Tick(20);
        if (Puzzle()) ++ticksWithAPuzzle;
    }
    EXPECT_EQ(ticksWithAPuzzle, 0);
    SlideToTheEnd();
    EXPECT_EQ(Puzzle(), nullptr);
    Tick(20);
    TickUntilThePuzzleOpens();
    ASSERT_NE(dynamic_cast<Brassmoor::MinigameBonus*>(Puzzle()), nullptr);
    EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), "bonus");
    Brassmoor::LevelImages* scene13 = game_->GetImages();
    // The scene that slid out goes a part per tick meanwhile; the bonus moves the new scene only.
    for (int i = 0; i < 5; ++i) Tick(20);
    EXPECT_EQ(game_->GetRetiredImages(), nullptr);
    EXPECT_GT(scene13->offset.x, 0.0f);
    for (int i = 0; i < 200 && Puzzle(); ++i) Tick(20);
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Pref("logicScript_finished13", 0), 1);
    EXPECT_EQ(Finished(), 0) << "not the scene that slid out";
    EXPECT_FLOAT_EQ(scene13->offset.x, 0.0f);
}

// A change the next scene's start asks for while its scene is built is refused like any second change: the change
// under way keeps its slots, and the logic it built works on its own pictures.
TEST_F(HintButtonTest, ASceneChangeTheNextScenesStartAsksForIsRefusedAndTheSceneKeepsItsOwnPictures) {
    Scene("13", "", "actionChangeLevel('14', 0, 1024)\nactionImageShow('lamp', false)\n");
    Scene("14", "");
    Open12("");
    Slide();
    EXPECT_TRUE(LogHas("change to scene \"14\" refused while another change runs"));
    ASSERT_TRUE(game_->IsSliding());
    ASSERT_NE(game_->GetNextImages(), nullptr);
    EXPECT_EQ(std::string(game_->GetNextImages()->GetDir().CStr()), "levels/13");
    EXPECT_FALSE(game_->GetNextImages()->logicImageVisible("lamp")) << "its start acted on its own pictures";
    EXPECT_TRUE(game_->GetImages()->logicImageVisible("lamp"));
    EXPECT_EQ(PrefText("CurLevel"), "13");
    SlideToTheEnd();
    EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/13");
    ASSERT_TRUE(SceneLua("actionImageShow('lamp', true)"));
    EXPECT_TRUE(game_->GetImages()->logicImageVisible("lamp"));
    for (int i = 0; i < 10; ++i) Tick(20);
    EXPECT_EQ(game_->GetRetiredImages(), nullptr);
}

}  // namespace
}  // namespace game_test
