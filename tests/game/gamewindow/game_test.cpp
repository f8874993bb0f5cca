#include "game/gamewindow/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/system/engineevent.h"
#include "game/effects/fxsprite.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/world/sky.h"
#include "game/scripts/scenescripts.h"
#include "tests/game/gamewindow/gamewindowtest.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

using Brassmoor::TGame;

// Every logic run counts itself into the player's value "runs".
constexpr const char* kCountingLogic = "actionSetGlobal('runs', actionGetGlobal('runs') + 1)\n";

class GameWindowSceneTest : public GameWindowTest {
protected:
    int Runs() { return Pref("logicScript_runs", 0); }
    // The change as the scene asks for it, and the ticks that build the next scene: its slide has started.
    void StartSlide(const char* level, int dx, int dy) {
        SceneLua(
            (std::string("actionChangeLevel('") + level + "', " + std::to_string(dx) + ", " + std::to_string(dy) + ")")
                .c_str());
        TickThroughTheBuild();
    }
    // The game's pause dialog, and the main loop's coroutine waiting for messages as it does in the program.
    void WaitWithThePauseDialog() {
        for (const std::string script : {"scripts/pause.lua", "scripts/dialogframe.lua"}) {
            std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/" + script, std::ios::binary);
            Put(script, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        ASSERT_TRUE(WindowLua("return function() while true do WaitForMessage() end end"));
        ASSERT_TRUE(script_->IsYielded());
    }
    // A whole key press as the window system delivers it: key down, its character, key up.
    void Press(int key, int character) {
        TS50::TEngineEvent event;
        event.kind = TS50::kEventKeyDown;
        event.code = key;
        manager_->HandleEvent(event);
        event.kind = TS50::kEventCharacter;
        event.code = character;
        manager_->HandleEvent(event);
        event.kind = TS50::kEventKeyUp;
        event.code = key;
        manager_->HandleEvent(event);
    }
    int LogCount(const std::string& text) {
        const std::string log = LogText();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
};

TEST_F(GameWindowSceneTest, SceneStartTakesTheStoredSceneThenTheStyleThenElevenAndRefusesNamesUnfitForAFolder) {
    struct Case {
        const char* stored;
        const char* style;
        const char* level;
        bool logged;
    };
    const Case cases[] = {
        {"13", "12", "13", false},  {"", "12", "12", false}, {"", "", "11", false},
        {"../x", "12", "11", true}, {"", "a b", "11", true}, {"", "12;os", "11", true},
    };
    for (const char* name : {"11", "12", "13"}) Scene(name, kCountingLogic);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.style);
        prefs_->SetString("CurLevel", c.stored, TS50::TPrefsDB::kCurrentUser, false);
        const std::size_t logBefore = LogText().size();
        TGame& game = Open(c.style);
        EXPECT_EQ(std::string(game.GetLevel().CStr()), c.level);
        ASSERT_NE(game.GetImages(), nullptr);
        EXPECT_EQ(std::string(game.GetImages()->GetDir().CStr()), std::string("levels/") + c.level);
        EXPECT_EQ(LogText().find("is not allowed", logBefore) != std::string::npos, c.logged);
        Close();
    }
}

TEST(GameWindowMusicTest, ChapterMusicGoesByTheSceneNamesFirstCharacter) {
    const std::pair<const char*, const char*> cases[] = {
        {"21", "chapter2"}, {"3a", "chapter3"}, {"45", "chapter4"}, {"5", "chapter5"},
        {"11", "chapter1"}, {"61", "chapter1"}, {"x2", "chapter1"}, {"0", "chapter1"},
    };
    for (const auto& [level, music] : cases) {
        EXPECT_EQ(std::string(TGame::ChapterMusic(level).CStr()), std::string("audio/music/") + music + ".ogg?group=1")
            << level;
    }
}

TEST_F(GameWindowSceneTest, TheStartScriptRunsThenOneHoverRunAtTheOrigin) {
    Scene("12",
          "if actionGetGlobal('runs') == 0 then actionSetGlobal('first', actionGetGlobal('started')) end\n"
          "actionSetGlobal('runs', actionGetGlobal('runs') + 1)\n",
          "actionSetGlobal('started', 7)");
    Open("12");
    EXPECT_EQ(Pref("logicScript_first", -1), 7);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(game_->GetLogic()->GetHoverKind(), Brassmoor::LevelLogic::kHoverNone);
}

TEST_F(GameWindowSceneTest, ACompiledSceneStartsWithTheWindowAndItsHelpersReachTheWindow) {
    // Scene 31's class, standing in for its chapter: counts its runs and leaves for 13 when the lamp is clicked.
    class Scene31 : public Brassmoor::ScriptBase {
    public:
        void Start() override { actionSetGlobal("started", actionGetGlobal("started") + 1); }
        void RunLogic() override {
            actionSetGlobal("runs", actionGetGlobal("runs") + 1);
            if (logicImageClick("lamp")) actionChangeLevel("13", 1024, 0);
        }
        void MinigameFinished(TS50::TString) override {}
        void TimerFinished(TS50::TString) override {}
    };
    const Brassmoor::ScopedSceneScript filed("levels/31", [] { return std::make_unique<Scene31>(); });
    Scene("31", "actionSetGlobal('lua', 1)", "actionSetGlobal('lua', 1)");
    Scene("13", nullptr);
    Open("31");
    EXPECT_EQ(Pref("logicScript_started", 0), 1);
    EXPECT_EQ(Runs(), 0);
    EXPECT_EQ(Pref("logicScript_lua", 0), 0);

    game_->OnMouseMove({110, 110});
    game_->OnMouseDown({110, 110});
    game_->OnMouseUp({110, 110});
    EXPECT_EQ(Runs(), 2);
    EXPECT_TRUE(game_->IsChanging());
    EXPECT_EQ(PrefText("CurLevel"), "13");
    TickThroughTheBuild();
    EXPECT_TRUE(game_->IsSliding());
    ASSERT_NE(game_->GetNextImages(), nullptr);
    EXPECT_EQ(std::string(game_->GetNextImages()->GetDir().CStr()), "levels/13");
}

TEST_F(GameWindowSceneTest, ASlideEndsOnTick105At20MsAndTick63At34MsOrMore) {
    Scene("12", kCountingLogic);
    Scene("13", kCountingLogic);
    for (const auto& [ms, ticks] : {std::pair{20, 105}, std::pair{34, 63}, std::pair{50, 63}}) {
        SCOPED_TRACE(ms);
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        Open("12");
        StartSlide("13", 1024, 0);
        ASSERT_TRUE(game_->IsSliding());
        EXPECT_EQ(PrefText("CurLevel"), "13");
        ASSERT_NE(game_->GetNextImages(), nullptr);
        EXPECT_FLOAT_EQ(game_->GetNextImages()->offset.x, 1024.0f);
        int count = 0;
        while (game_->IsSliding() && count < 500) {
            Tick(ms);
            ++count;
        }
        EXPECT_EQ(count, ticks);
        EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/13");
        EXPECT_EQ(game_->GetNextImages(), nullptr);
        EXPECT_EQ(game_->GetNextLogic(), nullptr);
        EXPECT_FLOAT_EQ(game_->GetImages()->offset.x, 0.0f);
        Close();
    }
}

TEST_F(GameWindowSceneTest, ASlideDrawsBothScenesAndTheSkyAtWholePixelsSideBySide) {
    Scene("12", kCountingLogic);
    Scene("13", kCountingLogic);
    Open("12");
    StartSlide("13", 1024, -300);
    int ticks = 0;
    for (; game_->IsSliding(); ++ticks) {
        Tick(17);
        if (!game_->IsSliding()) break;
        const TS50::TVec2 out = game_->GetImages()->offset;
        const TS50::TVec2 next = game_->GetNextImages()->offset;
        for (const float v : {out.x, out.y, next.x, next.y, game_->GetSky().slideX, game_->GetSky().slideY})
            ASSERT_EQ(v, std::round(v)) << "tick " << ticks;
        ASSERT_EQ(next.x - out.x, 1024.0f) << "tick " << ticks;
        ASSERT_EQ(next.y - out.y, -300.0f) << "tick " << ticks;
    }
    EXPECT_GT(ticks, 60);
}

TEST_F(GameWindowSceneTest, ASlideEasesBothScenesAndTheSkyAtHalfTheDistanceAndStaysInPlaceForZero) {
    Scene("12", kCountingLogic);
    Scene("13", kCountingLogic);
    Open("12");
    StartSlide("13", 1000, -200);
    // Halfway through the slide's phase after 52 ticks of 20 ms and a shorter last one: both scenes halfway.
    using Brassmoor::SceneChange;
    for (int i = 0; i < 52; ++i) Tick(20);
    const float rest = (SceneChange::kSlideEndPhase / 2.0f - game_->GetSlidePhase()) / SceneChange::kSlideStepPerMs;
    Tick(static_cast<int>(std::lround(rest)));
    const float k = 0.5f + 0.5f * std::cos(game_->GetSlidePhase());
    EXPECT_NEAR(k, 0.5f, 0.01f);
    EXPECT_NEAR(game_->GetImages()->offset.x, -1000.0f * (1 - k), 0.5f);
    EXPECT_NEAR(game_->GetImages()->offset.y, 200.0f * (1 - k), 0.5f);
    EXPECT_NEAR(game_->GetNextImages()->offset.x, 1000.0f * k, 0.5f);
    EXPECT_NEAR(game_->GetSky().slideX, -500.0f * (1 - k), 0.5f);
    EXPECT_NEAR(game_->GetSky().slideY, 100.0f * (1 - k), 0.5f);
    while (game_->IsSliding()) Tick(20);
    Close();

    Open("13");
    const float skyX = game_->GetSky().x;
    StartSlide("12", 0, 0);
    for (int i = 0; i < 60; ++i) {
        Tick(20);
        EXPECT_FLOAT_EQ(game_->GetImages()->offset.x, 0.0f);
        EXPECT_FLOAT_EQ(game_->GetNextImages()->offset.y, 0.0f);
        EXPECT_FLOAT_EQ(game_->GetSky().slideX, 0.0f);
    }
    while (game_->IsSliding()) Tick(20);
    EXPECT_FLOAT_EQ(game_->GetSky().x, skyX);
}

TEST_F(GameWindowSceneTest, ASecondChangeDuringASlideIsRefusedWithALogLine) {
    Scene("12", kCountingLogic);
    Scene("13", kCountingLogic);
    Scene("14", kCountingLogic);
    Open("12");
    StartSlide("13", 1024, 0);
    Tick(20);
    SceneLua("actionChangeLevel('14', 0, 1024)");
    EXPECT_TRUE(LogHas("change to scene \"14\" refused while another change runs"));
    EXPECT_EQ(std::string(game_->GetNextImages()->GetDir().CStr()), "levels/13");
    EXPECT_EQ(PrefText("CurLevel"), "13");
    while (game_->IsSliding()) Tick(20);
    EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/13");
}

TEST_F(GameWindowSceneTest, TheOldLogicsLastTimersFindTheNewSceneCurrentAndCannotStartAnotherChange) {
    Scene("12",
          "function timerFinished(name) actionChangeLevel('14', 0, 0) actionQuit('12') end\n"
          "if actionGetGlobal('armed') == 0 then actionSetGlobal('armed', 1) actionTimer('late', 600000) end\n");
    Scene("13", kCountingLogic);
    Scene("14", kCountingLogic);
    Open("12");
    StartSlide("13", 1024, 0);
    while (game_->IsSliding()) Tick(20);
    EXPECT_TRUE(LogHas("change to scene \"14\" refused while a scene is torn down"));
    EXPECT_FALSE(game_->IsSliding());
    ASSERT_NE(game_->GetImages(), nullptr);
    EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/13");
    EXPECT_EQ(game_->GetNextImages(), nullptr);
    // The quit the timer asked for waited until the old logic was gone.
    EXPECT_EQ(PrefText("CurLevel"), "12");
}

// Closing the old scene's script states all in the slide's last frame would make that frame several frames long:
// the last tick only finishes the old logic (its timers fire there); the progress is committed in the next, and
// the old scene goes a part per tick after.
TEST_F(GameWindowSceneTest, TheSceneThatSlidOutIsFinishedAtTheEndAndLetGoOfAPartPerTickAfter) {
    Scene("12",
          "function timerFinished(name) actionSetGlobal('fired', actionGetGlobal('fired') + 1) end\n"
          "if actionGetGlobal('armed') == 0 then actionSetGlobal('armed', 1) actionTimer('late', 600000) end\n");
    Put("levels/12/fx.lua", "addFx('glow', 10, 10)\naddFlower('bloom', 5, 5)\n");
    Scene("13", kCountingLogic);
    Scene("14", kCountingLogic);
    Open("12");
    StartSlide("13", 1024, 0);
    while (game_->IsSliding()) Tick(20);
    EXPECT_EQ(Pref("logicScript_fired", 0), 1) << "the old logic's timers fire on the slide's last tick";
    const Brassmoor::LevelImages* old = game_->GetRetiredImages();
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(std::string(old->GetDir().CStr()), "levels/12");
    EXPECT_EQ(old->GetEffects().size(), 2u);
    Tick(20);  // the commit
    Tick(20);  // the old logic
    ASSERT_EQ(game_->GetRetiredImages(), old);
    EXPECT_EQ(old->GetEffects().size(), 2u);
    Tick(20);
    EXPECT_EQ(old->GetEffects().size(), 1u);
    Tick(20);
    EXPECT_EQ(old->GetEffects().size(), 0u);
    Tick(20);
    EXPECT_EQ(game_->GetRetiredImages(), nullptr);
    EXPECT_EQ(Pref("logicScript_fired", 0), 1) << "the timers fired once";

    // A window that goes while the old scene is still going lets go of all of it, its logic before its pictures.
    StartSlide("14", 0, 0);
    while (game_->IsSliding()) Tick(20);
    EXPECT_NE(game_->GetRetiredImages(), nullptr);
    Close();
}

TEST_F(GameWindowSceneTest, MouseRoutingKeepsTheLogicOutDuringAChangeAndPlacesTheClickAtTheLastMove) {
    Scene("12", kCountingLogic);
    Scene("13", kCountingLogic);
    Open("12");
    struct Step {
        const char* what;
        const char* ask;  // scene Lua run first
        bool built;       // then the ticks that build the next scene
        int runsAdded;
    };
    const Step steps[] = {{"at rest", "", false, 2},
                          {"while the next scene is built", "actionChangeLevel('13', 1024, 0)", false, 0},
                          {"during the slide", "", true, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SceneLua(step.ask);
        if (step.built) TickThroughTheBuild();
        const int before = Runs();
        game_->OnMouseMove({300, 200});
        game_->OnMouseDown({310, 210});
        game_->OnMouseUp({310, 210});
        EXPECT_EQ(Runs() - before, step.runsAdded);
        EXPECT_EQ(game_->GetItems()->clickX, 310);
        EXPECT_EQ(game_->GetClickCountdown(), TGame::kClickFrames);
        ASSERT_NE(game_->GetClickEffect(), nullptr);
        EXPECT_FLOAT_EQ(game_->GetClickEffect()->particleOffset.x, 300.0f);
        EXPECT_FLOAT_EQ(game_->GetClickEffect()->particleOffset.y, 200.0f);
    }
}

// A click on the next scene while it slides in lands on what the player sees there: the slide ends at once, as its
// last tick would have ended it (the sky where the slide leaves it), and the click reaches the new scene at the
// point drawn under the pointer. One on the scene sliding out still reaches nothing.
TEST_F(GameWindowSceneTest, AClickOnTheNextSceneAsDrawnDuringItsSlideEndsTheSlideAndLandsOnWhatItClicked) {
    Scene("12", kCountingLogic);
    Scene("13", "if logicImageClick('lamp') then actionSetGlobal('took', actionGetGlobal('took') + 1) end\n");
    struct Case {
        const char* what;
        int dx, dy;
        float reach;  // ticks until the next scene is drawn this near where it comes to rest
        bool onNext;  // the click on the lamp as drawn; else on the scene sliding out, beside the next one
    };
    const Case cases[] = {
        {"from above, 42 px short of rest", 0, -768, 42.0f, true},
        {"from the right, 42 px short of rest", 1024, 0, 42.0f, true},
        {"from the left, halfway", -1024, 0, 512.0f, true},
        {"from below and the right, a few px short of rest", 1024, 768, 4.0f, true},
        {"on the scene sliding out", 1024, 0, 512.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPref("logicScript_took", 0);
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        Open("12");
        const float skyX = game_->GetSky().x, skyY = game_->GetSky().y;
        StartSlide("13", c.dx, c.dy);
        auto away = [this] {
            const TS50::TVec2 at = game_->GetNextImages()->offset;
            return std::max(std::fabs(at.x), std::fabs(at.y));
        };
        while (game_->IsSliding() && away() > c.reach) Tick(20);
        ASSERT_TRUE(game_->IsSliding());
        const TS50::TVec2 drawn = game_->GetNextImages()->offset;
        ASSERT_GT(std::max(std::fabs(drawn.x), std::fabs(drawn.y)), 0.0f);
        const int runs = Runs();
        // The lamp, 20 x 20 at (100, 100), as drawn; or a point as far to the left of the next scene's edge.
        const int x = c.onNext ? 110 + static_cast<int>(drawn.x) : static_cast<int>(drawn.x) - 110;
        const int y = 110 + static_cast<int>(drawn.y);
        game_->OnMouseMove({x, y});
        game_->OnMouseDown({x, y});
        game_->OnMouseUp({x, y});
        EXPECT_EQ(Runs(), runs) << "the scene sliding out heard the click";
        if (c.onNext) {
            EXPECT_FALSE(game_->IsChanging());
            EXPECT_EQ(Pref("logicScript_took", 0), 1);
            ASSERT_NE(game_->GetImages(), nullptr);
            EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/13");
            EXPECT_FLOAT_EQ(game_->GetImages()->offset.x, 0.0f);
            EXPECT_FLOAT_EQ(game_->GetImages()->offset.y, 0.0f);
            EXPECT_FLOAT_EQ(game_->GetSky().x, skyX - static_cast<float>(c.dx) / 2.0f);
            EXPECT_FLOAT_EQ(game_->GetSky().y, skyY - static_cast<float>(c.dy) / 2.0f);
            EXPECT_FLOAT_EQ(game_->GetSky().slideX, 0.0f);
            EXPECT_FLOAT_EQ(game_->GetSky().slideY, 0.0f);
            // The scene that slid out goes a part per tick, as after a slide's own end.
            for (int i = 0; i < 10; ++i) Tick(20);
            EXPECT_EQ(game_->GetRetiredImages(), nullptr);
        } else {
            EXPECT_TRUE(game_->IsSliding());
            EXPECT_EQ(Pref("logicScript_took", 0), 0);
        }
        Close();
    }
}

// Counts the releases of the buttons it was given.
class GameTestButtons : public Brassmoor::LevelImages::ButtonCallback {
public:
    void OnButton(TS50::TString name) override { released.emplace_back(name.CStr()); }
    std::vector<std::string> released;
};

// The press that ends a slide lands on the next scene where it was drawn, and so does its release: a button pressed
// there is released there, and answers once.
TEST_F(GameWindowSceneTest, APressThatEndsASlideAndItsReleaseLandOnTheSamePointOfTheNextScene) {
    Scene("12", kCountingLogic);
    Scene("13", kCountingLogic);
    const struct {
        const char* what;
        int dx, dy;
    } cases[] = {{"from above", 0, -768}, {"from the left", -1024, 0}, {"from below and the right", 1024, 768}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        Open("12");
        StartSlide("13", c.dx, c.dy);
        while (game_->IsSliding() && game_->GetSlidePhase() < 2.0f) Tick(20);
        ASSERT_TRUE(game_->IsSliding());
        GameTestButtons buttons;
        Brassmoor::LevelImages* next = game_->GetNextImages();
        next->AddButton("lamp", &buttons);
        // The lamp, 20 x 20 at (100, 100), as drawn.
        const int x = 110 + static_cast<int>(next->offset.x), y = 110 + static_cast<int>(next->offset.y);
        game_->OnMouseMove({x, y});
        game_->OnMouseDown({x, y});
        ASSERT_FALSE(game_->IsSliding());
        EXPECT_EQ(next->GetButtons().front().state, Brassmoor::LevelImages::Button::kPressed);
        game_->OnMouseUp({x, y});
        EXPECT_EQ(buttons.released, std::vector<std::string>{"lamp"});
        Close();
    }
}

TEST_F(GameWindowSceneTest, QuitMenuTearsDownOnTheFirstTickAfter1000MsAndQuitAtOnce) {
    Scene("12", kCountingLogic);
    Open("12");
    WindowLua("SendGameMessage('quitmenu')");
    EXPECT_TRUE(Tick(999));
    EXPECT_FALSE(game_->IsTornDown());
    EXPECT_FALSE(Tick(1));
    EXPECT_TRUE(game_->IsTornDown());
    // Nothing is left to draw, tick or take input.
    EXPECT_FALSE(Tick(20));
    game_->OnMouseMove({10, 10});
    game_->OnMouseDown({10, 10});
    game_->OnMouseUp({10, 10});
    WindowLua("doTip()");
    Close();

    Open("12");
    WindowLua("SendGameMessage('other')");
    EXPECT_FALSE(game_->IsTornDown());
    WindowLua("SendGameMessage('quit')");
    EXPECT_TRUE(game_->IsTornDown());
    EXPECT_EQ(game_->GetLogic(), nullptr);
}

// A whole key press as the window system delivers it (key down, its character, key up) while the main loop's
// coroutine waits for messages, as it does in the program: the pause dialog opens and stays open.
TEST_F(GameWindowSceneTest, EscapeOpensThePauseDialogWhichTheSamePressLeavesOpen) {
    Scene("12", kCountingLogic);
    Open("12");
    ASSERT_NO_FATAL_FAILURE(WaitWithThePauseDialog());
    const std::size_t depth = manager_->GetModalStack().size();
    Press('A', 'a');
    EXPECT_EQ(manager_->GetModalStack().size(), depth);
    Press(TS50::kKeyEscape, TS50::kKeyEscape);
    ASSERT_EQ(manager_->GetModalStack().size(), depth + 1);
    EXPECT_NE(manager_->GetModalStack().back()->FindChild("pause", -1), nullptr);
    EXPECT_TRUE(script_->IsYielded());
}

// Until the first scene stands the window draws nothing: Escape waits for it as a click does, so that the pause
// dialog does not open over a black window, and the press does not reach the dialog the window stands in.
TEST_F(GameWindowSceneTest, EscapeBeforeTheFirstSceneShowsOpensNoPauseDialogAndOnceItShowsDoes) {
    Scene("12", kCountingLogic);
    manager_->RunScriptWithWindow(dialog_,
                                  "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768, level = '12' }()");
    game_ = dynamic_cast<TGame*>(dialog_->FindChild("game", -1));
    ASSERT_NE(game_, nullptr);
    ASSERT_NO_FATAL_FAILURE(WaitWithThePauseDialog());
    const std::size_t depth = manager_->GetModalStack().size();
    for (int tick = 0; !game_->IsShown() && tick < 500; ++tick) {
        SCOPED_TRACE(tick);
        Press(TS50::kKeyEscape, TS50::kKeyEscape);
        ASSERT_EQ(manager_->GetModalStack().size(), depth);
        EXPECT_EQ(manager_->GetTopModal(), dialog_);
        Tick(20);
    }
    ASSERT_TRUE(game_->IsShown());
    Press(TS50::kKeyEscape, TS50::kKeyEscape);
    ASSERT_EQ(manager_->GetModalStack().size(), depth + 1);
    EXPECT_NE(manager_->GetModalStack().back()->FindChild("pause", -1), nullptr);
}

// A logic that runs away on pointer moves costs its budget at most kMostStopsInARow runs in a row: then it runs no
// more, said in one line, and the window still answers clicks and Escape. A run that ends between two stops starts
// the count again.
TEST_F(GameWindowSceneTest, ALogicStoppedThreeRunsInARowRunsNoMoreAndTheWindowStillAnswersClicksAndEscape) {
    TS50::SetSetting("luainstructions", "1000000");
    Scene("12",
          "actionSetGlobal('runs', actionGetGlobal('runs') + 1)\n"
          "if actionGetGlobal('loop') == 1 then while true do end end\n");
    Open("12");
    ASSERT_NO_FATAL_FAILURE(WaitWithThePauseDialog());
    const std::string stopped = "Lua: levels/12/logic.lua ran past its budget of 1000000 Lua instructions";
    const std::string dropped =
        "LevelLogic: \"levels/12/logic.lua\" was stopped 3 runs in a row; the scene's logic "
        "runs no more";
    const struct {
        int loop;
        bool ran;
        int stops;  // in all, after the move
        bool dropped;
    } moves[] = {{1, true, 1, false}, {1, true, 2, false}, {0, true, 2, false}, {1, true, 3, false},
                 {1, true, 4, false}, {1, true, 5, true},  {1, false, 5, true}, {0, false, 5, true}};
    int runs = Runs();
    for (const auto& move : moves) {
        SCOPED_TRACE(runs);
        SetPref("logicScript_loop", move.loop);
        game_->OnMouseMove({300, 200});
        if (move.ran) ++runs;
        EXPECT_EQ(Runs(), runs);
        EXPECT_EQ(LogCount(stopped), move.stops) << LogText();
        EXPECT_EQ(game_->GetLogic()->IsLogicDropped(), move.dropped);
        EXPECT_EQ(LogCount(dropped), move.dropped ? 1 : 0);
    }

    game_->OnMouseDown({310, 210});
    game_->OnMouseUp({310, 210});
    EXPECT_EQ(game_->GetClickCountdown(), TGame::kClickFrames);
    EXPECT_TRUE(Tick(20));
    const std::size_t depth = manager_->GetModalStack().size();
    Press(TS50::kKeyEscape, TS50::kKeyEscape);
    ASSERT_EQ(manager_->GetModalStack().size(), depth + 1);
    EXPECT_NE(manager_->GetModalStack().back()->FindChild("pause", -1), nullptr);
    EXPECT_EQ(LogCount(stopped), 5);
    TS50::SetSetting("luainstructions", "");
}

// A door to a scene whose folder is missing would slide into an empty scene and store it as the player's: the
// change is refused with a line, and the player stays where he is.
TEST_F(GameWindowSceneTest, AChangeToASceneWhoseFolderIsMissingIsRefusedAndThePlayerStays) {
    Scene("12", kCountingLogic);
    Open("12");
    const int runs = Runs();
    StartSlide("77", 1024, 0);
    EXPECT_FALSE(game_->IsSliding());
    EXPECT_EQ(game_->GetNextImages(), nullptr);
    EXPECT_TRUE(LogHas("TGame: change to scene \"77\" refused: its folder levels/77 is missing")) << LogText();
    EXPECT_EQ(PrefText("CurLevel"), "12");
    EXPECT_STREQ(game_->GetImages()->GetDir().CStr(), "levels/12");
    game_->OnMouseMove({300, 200});
    EXPECT_EQ(Runs(), runs + 1);

    Scene("77", kCountingLogic);
    StartSlide("77", 1024, 0);
    EXPECT_TRUE(game_->IsSliding());
    EXPECT_EQ(PrefText("CurLevel"), "77");
}

TEST_F(GameWindowSceneTest, UpdatePuzzleIsNilOnceTheWindowGoesUnlessAnotherWindowTookIt) {
    Scene("12", kCountingLogic);
    Open("12");
    ASSERT_TRUE(WindowLua("keep = UpdatePuzzle; assert(type(keep) == 'function') keep()"));
    Close();
    EXPECT_TRUE(WindowLua("assert(UpdatePuzzle == nil and SendGameMessage == nil and doTip == nil)"));
    EXPECT_TRUE(WindowLua("assert(not pcall(keep))"));

    Open("12");
    ASSERT_TRUE(WindowLua("function UpdatePuzzle() menuTick = true end"));
    Close();
    EXPECT_TRUE(WindowLua("UpdatePuzzle() assert(menuTick)"));
}

TEST_F(GameWindowSceneTest, ActionQuitPuzzleMarksThePendingPieceAndStoresItsValues) {
    Scene("12", kCountingLogic);
    Open("12");
    SceneLua("actionQuitPuzzle('14', 3)");
    EXPECT_TRUE(Brassmoor::gMenuPuzzlePending);
    EXPECT_EQ(Pref("menuPuzzle", -1), 2);
    EXPECT_EQ(PrefText("NextLevel"), "14");
    SceneLua("actionQuit('13')");
    EXPECT_EQ(PrefText("CurLevel"), "13");
}

// The chapter's end hands the menu its stage once, as the player's own pending state (committed with the return to
// the menu). Reached again after the stage is laid, it only moves the player on.
TEST_F(GameWindowSceneTest, AChaptersEndHandsOverItsStageOnceAndCommitted) {
    struct Case {
        const char* what;
        int laid;  // "menuPuzzle" before the chapter's end
        bool pending;
        int storedAfter;
        const char* curLevel;
    };
    const Case cases[] = {
        {"first time", 2, true, 2, "12"},
        {"reached again while pending", 2, true, 2, "12"},
        {"after the stage was laid", 3, false, 3, "14"},
        {"long after", 5, false, 5, "14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Brassmoor::gMenuPuzzlePending = false;
        prefs_->SetInt("menuPuzzle", c.laid, TS50::TPrefsDB::kCurrentUser, false);
        prefs_->SetInt(Brassmoor::kMenuPuzzlePendingKey, 0, TS50::TPrefsDB::kCurrentUser, false);
        prefs_->SetString("CurLevel", "12", TS50::TPrefsDB::kCurrentUser, false);
        Scene("12", kCountingLogic);
        Open("12");
        SceneLua("actionQuitPuzzle('14', 3)");
        EXPECT_EQ(Brassmoor::gMenuPuzzlePending, c.pending);
        EXPECT_EQ(Pref("menuPuzzle", -1), c.storedAfter);
        EXPECT_EQ(Pref(Brassmoor::kMenuPuzzlePendingKey, -1), c.pending ? 1 : 0);
        EXPECT_EQ(PrefText("CurLevel"), c.curLevel);
        Close();
    }
}

TEST_F(GameWindowSceneTest, BadSceneDataIsLoggedWhileTheSceneShowsAndTheNextEventRuns) {
    Scene("12", nullptr, nullptr);
    Scene("13", "actionSetGlobal('runs', actionGetGlobal('runs') + 1)\nerror('broken on purpose')\n");
    Open("12");
    EXPECT_TRUE(LogHas("levels/12/start.lua"));
    ASSERT_NE(game_->GetImages(), nullptr);
    EXPECT_TRUE(game_->GetImages()->logicImageVisible("lamp"));
    game_->OnMouseMove({5, 5});
    EXPECT_TRUE(Tick(20));
    Close();

    // The window stored scene 12 as the player's: the style's scene is taken by a player without one.
    prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
    Open("13");
    EXPECT_TRUE(LogHas("broken on purpose"));
    const int before = Runs();
    game_->OnMouseMove({5, 5});
    EXPECT_EQ(Runs(), before + 1);
    EXPECT_TRUE(Tick(20));
}

// The player's values on disk, as the game keeps them: only a commit makes a write visible to another reader.
class GameWindowCommitTest : public GameWindowSceneTest {
protected:
    void SetUp() override {
        GameWindowSceneTest::SetUp();
        prefs_ = nullptr;
        player_.reset();
        player_ = std::make_unique<PlayerScope>(OpenPlayerPrefs(Path()));
        prefs_ = player_->Prefs();
    }
    std::string Path() const { return UserFolder() + "/prefsdb.dat"; }
    void Write(const char* value) { prefs_->SetString("progress", value, TS50::TPrefsDB::kCurrentUser, false); }
    std::string Committed(const char* key = "progress") const {
        TS50::TPrefsDB reader(false, Path().c_str());
        return reader.GetString(key, "", 0).CStr();
    }
    int CommittedInt(const char* key) const {
        TS50::TPrefsDB reader(false, Path().c_str());
        return reader.GetInt(key, -1000, 0);
    }
};

TEST_F(GameWindowCommitTest, ProgressIsCommittedEveryMinuteInTheTickAfterASceneChangeAndWhenTheWindowGoes) {
    Scene("12", "");
    Scene("13", "");
    Open("12");
    Write("first minute");
    EXPECT_TRUE(Tick(59999));
    EXPECT_EQ(Committed(), "") << "nothing is committed before the minute is up";
    EXPECT_TRUE(Tick(1));
    EXPECT_EQ(Committed(), "first minute");

    // The commit clock starts again at the commit, not at the window's start.
    Write("second minute");
    EXPECT_TRUE(Tick(20));
    EXPECT_EQ(Committed(), "first minute");
    EXPECT_TRUE(Tick(59960));
    EXPECT_EQ(Committed(), "first minute");
    EXPECT_TRUE(Tick(20));
    EXPECT_EQ(Committed(), "second minute");

    Write("slide");
    StartSlide("13", 1024, 0);
    int ticks = 0;
    while (game_->IsSliding() && ticks++ < 200) {
        EXPECT_EQ(Committed(), "second minute") << "tick " << ticks;
        Tick(20);
    }
    EXPECT_FALSE(game_->IsSliding());
    EXPECT_EQ(Committed(), "second minute") << "the tick that ends the slide does no more than that";
    EXPECT_TRUE(Tick(20));
    EXPECT_EQ(Committed(), "slide") << "the first tick at rest commits the scene change";

    Write("window gone");
    EXPECT_TRUE(Tick(20));
    EXPECT_EQ(Committed(), "slide");
    Close();
    EXPECT_EQ(Committed(), "window gone");
}

// The player's scene and the sky's position are committed as a pair: a commit at any tick of a change (the window
// going, as when the program ends, or the minute's commit followed by a crash) holds the next scene with the sky
// where its slide leaves it, never the next scene under the sky of the one before; the game resumes so.
TEST_F(GameWindowCommitTest, ACommitAtAnyTickOfAChangeHoldsTheNextSceneWithTheSkyItsSlideLeaves) {
    Scene("12", "");
    Scene("13", "");
    using Phase = Brassmoor::SceneChange::Phase;
    const auto building = [](TGame& g) { return g.GetChangePhase() == Phase::kBuilding; };
    const auto beforeHalfway = [](TGame& g) {
        return g.IsChanging() && !(g.IsSliding() && g.GetSlidePhase() >= Brassmoor::SceneChange::kSlideEndPhase / 2.0f);
    };
    const auto changing = [](TGame& g) { return g.IsChanging(); };
    const auto never = [](TGame&) { return false; };
    const struct {
        const char* when;
        bool (*tickWhile)(TGame&);
        int ticksAfter;
        Phase phase;  // the change's, at the commit
    } moments[] = {
        {"as the change starts", never, 0, Phase::kBuilding},
        {"in the build's first tick", never, 1, Phase::kBuilding},
        {"once the slide starts", building, 0, Phase::kSliding},
        {"in the slide's first tick", building, 1, Phase::kSliding},
        {"halfway through the slide", beforeHalfway, 0, Phase::kSliding},
        {"in the tick that ends the slide", changing, 0, Phase::kIdle},
        {"at rest after the slide", changing, 1, Phase::kIdle},
    };
    for (const bool minute : {false, true}) {
        for (const auto& m : moments) {
            SCOPED_TRACE(std::string(m.when) + (minute ? ", the minute's commit" : ", the window going"));
            prefs_->SetString("CurLevel", "12", TS50::TPrefsDB::kCurrentUser, false);
            SetPref("SkyPosX", 512);
            SetPref("SkyPosY", -192);
            prefs_->Commit();
            Open();
            ASSERT_EQ(game_->GetSky().x, 512.0f);
            SceneLua("actionChangeLevel('13', 1024, -400)");
            for (int i = 0; i < 300 && m.tickWhile(*game_); ++i) Tick(20);
            for (int i = 0; i < m.ticksAfter; ++i) Tick(20);
            ASSERT_EQ(game_->GetChangePhase(), m.phase);
            if (minute) {
                Tick(TGame::kCommitMs);
                // What a crash right after it would leave.
                EXPECT_EQ(Committed("CurLevel"), "13");
                EXPECT_EQ(CommittedInt("SkyPosX"), 0);
                EXPECT_EQ(CommittedInt("SkyPosY"), 8);
                Close();
                continue;
            }
            Close();
            EXPECT_EQ(Committed("CurLevel"), "13");
            EXPECT_EQ(CommittedInt("SkyPosX"), 0);
            EXPECT_EQ(CommittedInt("SkyPosY"), 8);
            Open();
            EXPECT_STREQ(game_->GetLevel().CStr(), "13");
            EXPECT_EQ(game_->GetSky().x, 0.0f);
            EXPECT_EQ(game_->GetSky().y, 8.0f);
            Close();
        }
    }
}

// The window going while a change builds its scene (the program ends, or the player quits to the menu) lets go of
// the half-built scene. The commit holds the scene the change decided on and nothing of its start, which had not run
// yet: the next visit builds that scene whole and runs its start then.
TEST_F(GameWindowCommitTest, TheWindowGoingWhileTheNextSceneIsBuiltDropsItAndTheNextVisitBuildsItWhole) {
    Scene("12", kCountingLogic);
    const struct {
        const char* how;
        const char* level;
    } cases[] = {{"the program ends", "13"}, {"the player quits to the menu", "14"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string dir = std::string("levels/") + c.level;
        Scene(c.level, kCountingLogic, "actionSetGlobal('started', actionGetGlobal('started') + 1)");
        // Enough pictures for a build of several steps (the test's pictures have no file to read their size from).
        std::string images;
        const auto pictures = 2 * Brassmoor::LevelImages::kStepPixels / Brassmoor::LevelImages::kUnknownPixels + 1;
        for (int i = 0; i < static_cast<int>(pictures); ++i) {
            const std::string name = "dot" + std::to_string(i);
            Picture(name, 4, 4, 0xFF00FF00u, dir);
            images += "addImage(\"" + name + "\", " + std::to_string(10 * i) + ", 10, true)\n";
        }
        Put(dir + "/images.lua", images);
        SetPref("logicScript_started", 0);
        prefs_->SetString("CurLevel", "12", TS50::TPrefsDB::kCurrentUser, false);
        Open();
        SceneLua((std::string("actionChangeLevel('") + c.level + "', 1024, 0)").c_str());
        Tick(20);
        Tick(20);
        ASSERT_EQ(game_->GetChangePhase(), Brassmoor::SceneChange::Phase::kBuilding);
        ASSERT_NE(game_->GetNextImages(), nullptr);
        if (std::string(c.how) == "the program ends") {
            Close();
        } else {
            WindowLua("SendGameMessage('quit')");
            EXPECT_TRUE(game_->IsTornDown());
            EXPECT_FALSE(game_->IsChanging());
            EXPECT_EQ(game_->GetNextImages(), nullptr);
            Close();
        }
        EXPECT_EQ(Committed("CurLevel"), c.level);
        EXPECT_EQ(Committed("logicScript_started"), "0");
        EXPECT_EQ(Pref("logicScript_started", 0), 0);

        Open();
        EXPECT_STREQ(game_->GetLevel().CStr(), c.level);
        EXPECT_EQ(Pref("logicScript_started", 0), 1);
        Close();
    }
}

}  // namespace
}  // namespace game_test
