/*
 * Builds the small world the menu tests run in and gives them short ways to act on it. SetUp
 * writes pictures, animations and scripts to disk, mounts them, registers the window types and
 * sets the global menu flags. A test then calls OpenMenu to create the menu under the game window,
 * and looks up windows by name or reads preferences to see what happened. TearDown drops the
 * window manager and puts the flags back, since they outlive a single test.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/base/random.h"
#include "game/app/windowtypes.h"
#include "game/gamewindow/game.h"
#include "game/screens/mainmenu.h"
#include "tests/support/game/gametest.h"

namespace game_test {

// The menu family's screens on the GL device over small pictures on disk: a plate and a finished picture for the
// board with its masks, the picture set "levels/menu" with the opening sequences (each one animation), the fall
// animations and the still "intro_final2", and "levels/addimages" with its fades; the game's window types are
// registered and every test starts as the program does, with the first menu still to come.
class MenuTest : public GameTest {
protected:
    // Differs from the colours of the plate and the finished picture below, so a pixel can tell
    // the three apart.
    static constexpr std::uint32_t kBackground = 0xFF404040u;

    MenuTest() : GameTest({Device::kGl, 1024, 768, kBackground}) {}

    void SetUp() override {
        GameTest::SetUp();
        WritePngFile("assets/qen/pstart.png", 1024, 768, std::vector<std::uint32_t>(1024 * 768, 0xFF2040A0u));
        WritePngFile("assets/qen/pfinal.png", 1024, 768, std::vector<std::uint32_t>(1024 * 768, 0xFFC08040u));
        // The ps_ and pa_ masks are 10 pixels larger each way than the p_ ones, 98 by 66 against
        // 88 by 56, and each vert size is its hor size turned round.
        for (const auto& [name, w, h] :
             {std::tuple{"p_hor", 88, 56}, std::tuple{"p_vert", 56, 88}, std::tuple{"ps_hor", 98, 66},
              std::tuple{"ps_vert", 66, 98}, std::tuple{"pa_hor", 98, 66}, std::tuple{"pa_vert", 66, 98}}) {
            WritePngFile(std::string("assets/qen/") + name + ".png", w, h,
                         std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0xFFFFFFFFu));
        }
        // One text serves all five animations; its keys lie 1000 apart.
        const std::string still = "addLayer('l', false, 0) addKeyPos(0, 0, 0) addKeyPos(1000, 10, 0)\n";
        for (const char* name : {"intro1", "intro_final", "intro_final2", "down1", "down2"})
            Write(std::string("assets/levels/menu/") + name + ".ani", still);
        Write("assets/levels/menu/images.lua", "");
        Write("assets/levels/menu/sequence.lua", "addAnimation(0, 'intro1') stop(1000)\n");
        Write("assets/levels/menu/slong.lua", "addAnimation(0, 'intro1') stop(1000)\n");
        // Differs from slong.lua in both animation and length, 500 against 1000, so a test can
        // tell which of the two ran.
        Write("assets/levels/menu/sshort.lua", "addAnimation(0, 'intro_final') stop(500)\n");
        Write("assets/levels/addimages/images.lua", "");
        WritePngFile("assets/levels/addimages/shade.png", 64, 64, std::vector<std::uint32_t>(64 * 64, 0xFF000000u));
        // Both fades take 500 and differ only in the last colour value: fadeout runs from 0 to 1,
        // fadein from 1 to 0. The 64-pixel shade at scale 40 spans 2560, more than the screen's
        // width.
        for (const auto& [name, from, to] : {std::tuple{"fadeout", 0, 1}, std::tuple{"fadein", 1, 0}}) {
            Write(std::string("assets/levels/addimages/") + name + ".ani",
                  "addLayer('shade', false, 0) addKeyImage(0, 'shade') addKeyPos(0, 32, 32) addKeyScale(0, 40, 40)"
                  " addKeyColor(0, 1, 1, 1, " +
                      std::to_string(from) + ") addKeyColor(500, 1, 1, 1, " + std::to_string(to) + ")\n");
        }
        // Comes after all the writes, so that the mounted assets include every file above.
        Mount();
        // Needed before OpenMenu, whose script creates a MainMenu by its type name.
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gFirstMenu = true;
        Brassmoor::gMenuPuzzlePending = false;
        // A fixed seed makes the random choices repeat from run to run.
        TS50::srand(1);
    }
    void TearDown() override {
        // The manager goes before the flags are reset, so whatever its windows change while
        // closing cannot reach the next test.
        manager_.reset();
        Brassmoor::gFirstMenu = true;
        Brassmoor::gMenuPuzzlePending = false;
        GameTest::TearDown();
    }

    // The menu as the menu's dialog script makes it, with its buttons and texts.
    Brassmoor::TMainMenu* OpenMenu() {
        // The final () calls what MainMenu{...} returns. The menu is then looked up by name under
        // gameWindow_, so the name in the script and in FindChild must agree.
        manager_->RunScriptWithWindow(gameWindow_,
                                      "MainMenu{ name = 'menu', x = 0, y = 0, w = 1024, h = 768,"
                                      " Button{ name = 'continue', x = 800, y = 200, w = 100, h = 40 },"
                                      " Button{ name = 'gamemode2', x = 800, y = 200, w = 100, h = 40 },"
                                      " Button{ name = 'changeplayer', x = 800, y = 260, w = 100, h = 40 },"
                                      " Button{ name = 'options', x = 800, y = 320, w = 100, h = 40 },"
                                      " Button{ name = 'quit', x = 800, y = 380, w = 100, h = 40 },"
                                      " Text{ name = 'gTextWnd0001', x = 10, y = 740, w = 200, h = 20 },"
                                      " Text{ name = 'welcome', x = 10, y = 700, w = 400, h = 20 } }()");
        return TS50::CheckedCast<Brassmoor::TMainMenu>(gameWindow_->FindChild("menu", -1));
    }
    // An unknown name does nothing. Pointers to the window, such as the one from OpenMenu, are
    // dead afterwards.
    void CloseWindow(const char* name) {
        if (TS50::TWindow* window = gameWindow_->FindChild(name, -1)) {
            // Unlinked through its own parent, which need not be gameWindow_, and before the
            // delete, so the parent is not left holding a dead child.
            window->GetParent()->RemoveChild(window);
            delete window;
        }
    }
    // Also false when no such window exists, so a false result alone does not prove that it is
    // hidden.
    bool Shown(const char* name) {
        TS50::TWindow* window = gameWindow_->FindChild(name, -1);
        return window && window->HasFlag(TS50::kWindowVisible);
    }
    // As with Shown, a missing window counts as not enabled.
    bool Enabled(const char* name) {
        TS50::TWindow* window = gameWindow_->FindChild(name, -1);
        return window && window->HasFlag(TS50::kWindowEnabled);
    }
    bool Lua(const std::string& code) { return script_->DoLuaString(code.c_str()); }
    // The default of -1 lets a test tell a key that was never stored from a stored 0.
    int PrefInt(const char* key, int fallback = -1) {
        return prefs_->GetInt(key, fallback, TS50::TPrefsDB::kCurrentUser);
    }
    std::string PrefText(const char* key) { return prefs_->GetString(key, "", TS50::TPrefsDB::kCurrentUser).CStr(); }
    void SetPrefInt(const char* key, int value) { prefs_->SetInt(key, value, TS50::TPrefsDB::kCurrentUser, true); }
};

}  // namespace game_test
