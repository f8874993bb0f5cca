#pragma once

#include <string>

#include "core/window/window.h"
#include "game/minigames/minigamebase.h"
#include "tests/game/gamewindow/gamewindowtest.h"

namespace game_test {

// The game window over in-memory scenes with the puzzle frames ("levels/mgmini", "levels/mgbig": "bclose" and
// "bdone" 40 x 40 at (900, 100)), the test lock ("levels/lock": "b1" at (300, 300) and "b2" at (500, 300), 40 x
// 40, to be pressed b2 then b1, help page "help/lock") and a "tip" button beside the game window.
class HostingTest : public GameWindowTest {
protected:
    static constexpr int kClose[2] = {920, 120};
    static constexpr int kB1[2] = {320, 320};
    static constexpr int kB2[2] = {520, 320};
    static constexpr int kLamp[2] = {110, 110};

    void SetUp() override {
        GameWindowTest::SetUp();
        for (const char* frame : {"levels/mgmini", "levels/mgbig"}) {
            for (const char* name : {"bclose", "bclose_hover", "bclose_click", "bdone", "bdone_hover", "bdone_click"}) {
                Picture(name, 40, 40, 0xFF808080u, frame);
            }
            Put(std::string(frame) + "/images.lua",
                "addImage('bclose', 900, 100, true) addImage('bclose_hover', 900, 100, false)\n"
                "addImage('bclose_click', 900, 100, false) addImage('bdone', 900, 100, false)\n"
                "addImage('bdone_hover', 900, 100, false) addImage('bdone_click', 900, 100, false)\n");
        }
        Lock("lock", "a(2, 1)");
        Picture("lock", 200, 100, 0xFF00FF00u, "help");
        tip_ = new TS50::TWindow();
        tip_->SetName("tip");
        dialog_->AddChild(tip_, false);
    }

    // A test lock folder with this data file (none when null).
    void Lock(const std::string& name, const char* data) {
        const std::string dir = "levels/" + name;
        for (const char* button : {"b1", "b1_hover", "b1_click"}) Picture(button, 40, 40, 0xFF808080u, dir);
        for (const char* button : {"b2", "b2_hover", "b2_click"}) Picture(button, 40, 40, 0xFF808080u, dir);
        Put(dir + "/images.lua",
            "addImage('b1', 300, 300, true) addImage('b1_hover', 300, 300, false) addImage('b1_click', 300, 300, "
            "false)\naddImage('b2', 500, 300, true) addImage('b2_hover', 500, 300, false) addImage('b2_click', 500, "
            "300, false)\n");
        if (data) Put(dir + "/level.lua", data);
    }

    // The scene "12": every click run counts into "runs", a click on the lamp opens the puzzle the code names, and
    // minigameFinished counts into "finished", sets "last_" + its name and does what onFinished says.
    void Open12(const std::string& opener, const std::string& onFinished = "") {
        Scene("12",
              ("actionSetGlobal('runs', actionGetGlobal('runs') + 1)\n"
               "if logicImageClick('lamp') then " +
               opener + " end\n")
                  .c_str(),
              ("function minigameFinished(name) actionSetGlobal('finished', actionGetGlobal('finished') + 1) "
               "actionSetGlobal('last_' .. name, 1) " +
               onFinished + " end\n")
                  .c_str());
        prefs_->SetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser, false);
        Open("12");
    }

public:
    using GameWindowTest::Close;
    using GameWindowTest::Tick;
    void Press(const int p[2]) { game_->OnMouseDown({p[0], p[1]}); }
    void Release(const int p[2]) { game_->OnMouseUp({p[0], p[1]}); }
    void Click(const int p[2]) {
        game_->OnMouseMove({p[0], p[1]});
        Press(p);
        Release(p);
    }

protected:
    Brassmoor::MinigameBase* Puzzle() { return game_->GetMinigame(); }
    int Finished() { return Pref("logicScript_finished", 0); }
    int Runs() { return Pref("logicScript_runs", 0); }
    bool TipShown() { return (tip_->GetFlags() & TS50::kWindowVisible) != 0; }

    TS50::TWindow* tip_ = nullptr;
};

}  // namespace game_test
