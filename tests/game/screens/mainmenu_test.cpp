#include "game/screens/mainmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <list>
#include <string>
#include <tuple>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "core/system/engineevent.h"
#include "core/window/text.h"
#include "game/gamewindow/game.h"
#include "game/scene/levelimages.h"
#include "game/screens/menupuzzleboard.h"
#include "game/screens/menusequence.h"
#include "host/d3d9/gldevice.h"
#include "tests/game/screens/menutest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using Brassmoor::MenuPuzzleBoard;
using Brassmoor::TMainMenu;

class MainMenuTest : public MenuTest {
protected:
    // The menu's clock runs ms further and the menu ticks.
    void Tick(TMainMenu& menu, int ms) {
        time_.Advance(static_cast<std::uint32_t>(ms));
        menu.OnTimer();
    }
    void DeleteAllPlayers() {
        while (prefs_->GetUserCount() > 0) player_->Manager().DeleteUser(0);
    }
    // The mouse presses at (x0, y0), moves to (x1, y1) and lets go there, through the window manager.
    void DragWithMouse(float x0, float y0, float x1, float y1) {
        const struct {
            int kind;
            float x, y;
        } steps[] = {{TS50::kEventMouseMove, x0, y0},
                     {TS50::kEventLeftButtonDown, x0, y0},
                     {TS50::kEventMouseMove, x1, y1},
                     {TS50::kEventLeftButtonUp, x1, y1}};
        for (const auto& step : steps) {
            TS50::TEngineEvent event;
            event.kind = step.kind;
            event.x = static_cast<int>(step.x);
            event.y = static_cast<int>(step.y);
            manager_->HandleEvent(event);
        }
    }
    // Drags every loose piece home through the menu's mouse handlers, the piece on top first: a press on its centre
    // takes it.
    void LayStage(TMainMenu& menu) {
        for (int guard = 0; guard < 100 && menu.GetBoard()->LooseCount() > 0; ++guard) {
            const MenuPuzzleBoard::Piece& piece = menu.GetBoard()->GetPieces().back();
            const int x = static_cast<int>(piece.position.x), y = static_cast<int>(piece.position.y);
            menu.OnMouseDown({x, y});
            menu.OnMouseMove({static_cast<int>(piece.home.x), static_cast<int>(piece.home.y)});
            menu.OnMouseUp({static_cast<int>(piece.home.x), static_cast<int>(piece.home.y)});
        }
    }
};

// Which opening a menu plays, which board it shows and when its buttons appear, by the players and whether it is
// the first menu since the start.
TEST_F(MainMenuTest, TheOpeningBoardAndButtonTimesFollowTheStartAndThePlayers) {
    struct Case {
        const char* what;
        bool players;
        bool first;
        int mode;
        bool sequence;
        int revealMs;  // 0: shown from the start
    };
    const Case cases[] = {
        {"the first menu with players", true, true, 0, true, 20000},
        {"a later menu", true, false, 0, false, 0},
        {"the very first start", false, true, 1, true, 70000},
        {"a later menu without players", false, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.players) DeleteAllPlayers();
        Brassmoor::gFirstMenu = c.first;
        TMainMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(Brassmoor::gFirstMenu) << "the first menu's Init clears the flag";
        EXPECT_EQ(menu->GetBoard()->GetMode(), c.mode);
        EXPECT_EQ(menu->GetSequence() != nullptr, c.sequence);
        EXPECT_EQ(menu->GetImages()->FindAnimation("intro_final2") != nullptr, !c.first);
        if (c.revealMs > 0) {
            EXPECT_FALSE(Shown("gamemode2") || Shown("options") || Shown("quit") || Shown("welcome"));
            Tick(*menu, c.revealMs - 20);
            EXPECT_FALSE(menu->ButtonsShown());
            Tick(*menu, 20);
        }
        EXPECT_TRUE(menu->ButtonsShown());
        EXPECT_TRUE(Shown("gamemode2") && Shown("options") && Shown("quit") && Shown("changeplayer"));
        EXPECT_FALSE(Shown("continue"));
        EXPECT_EQ(Enabled("changeplayer"), c.players);
        CloseWindow("menu");
        EXPECT_EQ(TMainMenu::Current(), nullptr);
    }
}

TEST_F(MainMenuTest, ThePlayStateShowsContinueOnlyForAPlayerInAGame) {
    struct Case {
        int inGame;
        bool continueShown;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.inGame);
        SetPrefInt("logicScript_PlayerInGame", c.inGame);
        Brassmoor::gFirstMenu = false;
        OpenMenu();
        EXPECT_EQ(Shown("continue") && Enabled("continue"), c.continueShown);
        EXPECT_EQ(Shown("gamemode2") && Enabled("gamemode2"), !c.continueShown);
        CloseWindow("menu");
    }
}

// A finished chapter's stage: the buttons wait while its pieces lie loose; the tick after the last one is placed
// stores the progress and the next scene, clears the pending state and commits, once, and the buttons come with the
// tick after that, so that the commit's wait for the disk and the buttons' showing fall in two frames.
TEST_F(MainMenuTest, APendingStageIsLaidByDraggingItsPiecesAndStoredOnceAndCommitted) {
    SetPrefInt("menuPuzzle", 2);
    SetPrefInt(Brassmoor::kMenuPuzzlePendingKey, 1);
    prefs_->SetString("NextLevel", "31", TS50::TPrefsDB::kCurrentUser, true);
    Brassmoor::gFirstMenu = false;
    TMainMenu* menu = OpenMenu();
    EXPECT_EQ(menu->GetBoard()->GetNumber(), 3);
    EXPECT_EQ(menu->GetBoard()->LooseCount(), 37u);
    EXPECT_FALSE(Shown("gamemode2") || Shown("quit"));
    Tick(*menu, 20);
    EXPECT_FALSE(menu->ButtonsShown());

    menu->OnMouseDown({1, 1});
    menu->OnMouseUp({1, 1});
    EXPECT_EQ(menu->GetBoard()->LooseCount(), 37u);
    LayStage(*menu);
    EXPECT_EQ(menu->GetBoard()->LooseCount(), 0u);
    Tick(*menu, 20);
    EXPECT_EQ(PrefInt("menuPuzzle"), 3);
    EXPECT_FALSE(menu->ButtonsShown());
    Tick(*menu, 20);
    EXPECT_TRUE(menu->ButtonsShown());
    EXPECT_EQ(PrefInt("menuPuzzle"), 3);
    EXPECT_EQ(PrefInt(Brassmoor::kMenuPuzzlePendingKey), 0);
    EXPECT_EQ(PrefText("CurLevel"), "31");
    Tick(*menu, 20);
    EXPECT_EQ(PrefInt("menuPuzzle"), 3) << "the stage is stored once";

    // What was stored is on disk: another database on the same file reads it.
    const auto reread = OpenPlayerPrefs(UserFolder() + "/prefsdb.dat");
    EXPECT_EQ(reread->GetInt("menuPuzzle", -1, TS50::TPrefsDB::kCurrentUser), 3);
    EXPECT_EQ(reread->GetInt(Brassmoor::kMenuPuzzlePendingKey, -1, TS50::TPrefsDB::kCurrentUser), 0);
    EXPECT_EQ(std::string(reread->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser).CStr()), "31");
}

// On the first menu of a start the opening plays before the board is drawn: a pending stage's pieces cannot be seen
// then and no press takes one. Once the board shows they are laid as on any menu.
TEST_F(MainMenuTest, APendingStagesPiecesTakeTheMouseOnlyOnceTheBoardIsDrawn) {
    SetPrefInt(Brassmoor::kMenuPuzzlePendingKey, 1);
    TMainMenu* menu = OpenMenu();
    ASSERT_NE(menu->GetSequence(), nullptr) << "the first menu of a start plays its opening";
    ASSERT_EQ(menu->GetBoard()->LooseCount(), 29u);
    DrawWindows();
    EXPECT_FALSE(menu->BoardShown());
    const MenuPuzzleBoard::Piece* first = &menu->GetBoard()->GetPieces().back();  // on top
    const TS50::TVec2 start = first->position;
    DragWithMouse(start.x, start.y, first->home.x, first->home.y);
    EXPECT_EQ(menu->GetBoard()->LooseCount(), 29u) << "no piece is laid during the opening";
    EXPECT_EQ(first->position.x, start.x);
    EXPECT_EQ(first->position.y, start.y);
    EXPECT_EQ(menu->GetBoard()->GetHeld(), nullptr);

    Tick(*menu, 500);  // the test's short opening ends
    DrawWindows();
    ASSERT_TRUE(menu->BoardShown());
    DragWithMouse(start.x, start.y, first->home.x, first->home.y);
    EXPECT_EQ(menu->GetBoard()->LooseCount(), 28u) << "the drawn board takes the piece home";
    LayStage(*menu);
    Tick(*menu, 20);
    EXPECT_EQ(PrefInt("menuPuzzle"), 1);
}

// The board's plate and loose pieces are made on the CPU as the menu opens. They reach the device a part a frame
// while the opening plays, so the frame that first shows the board sends none of them, and shows them whole.
TEST_F(MainMenuTest, ThePendingBoardReachesTheDeviceWhileTheOpeningPlays) {
    SetPrefInt(Brassmoor::kMenuPuzzlePendingKey, 1);
    TMainMenu* menu = OpenMenu();
    ASSERT_NE(menu->GetSequence(), nullptr) << "the first menu of a start plays its opening";
    for (int frame = 0; frame < 30; ++frame) DrawWindows();
    ASSERT_FALSE(menu->BoardShown());

    Tick(*menu, 500);  // the test's short opening ends
    auto* gl = static_cast<host::GlDevice*>(device_);
    const std::uint64_t before = gl->TextureUploads();
    const std::vector<std::uint32_t> frame = DrawWindows();
    ASSERT_TRUE(menu->BoardShown());
    EXPECT_EQ(gl->TextureUploads() - before, 0u) << "the board's pictures were on the device before it showed";
    for (const MenuPuzzleBoard::Piece& piece : menu->GetBoard()->GetPieces()) {
        const std::uint32_t centre = At(frame, static_cast<int>(piece.position.x), static_cast<int>(piece.position.y));
        EXPECT_FALSE(TS50::testing::RgbNear(centre, 0xFF2040A0u, 8))
            << "a loose piece is drawn over the plate at " << piece.position.x << ", " << piece.position.y;
    }
}

// Where two loose pieces overlap, a press through the menu's window takes the one drawn on top and drags it; the
// one beneath stays. The dragged piece is drawn last from then on.
TEST_F(MainMenuTest, APressWherePiecesOverlapDragsThePieceOnTop) {
    SetPrefInt(Brassmoor::kMenuPuzzlePendingKey, 1);
    Brassmoor::gFirstMenu = false;
    TMainMenu* menu = OpenMenu();
    ASSERT_TRUE(menu->BoardShown());
    std::list<MenuPuzzleBoard::Piece>& pieces = menu->GetBoard()->GetPieces();
    ASSERT_GE(pieces.size(), 3u);
    for (MenuPuzzleBoard::Piece& piece : pieces) piece.position = {980.0f, 720.0f};
    MenuPuzzleBoard::Piece* lower = &*std::next(pieces.begin());
    MenuPuzzleBoard::Piece* upper = &*std::prev(pieces.end(), 2);
    lower->position = {400.0f, 400.0f};
    upper->position = {410.0f, 405.0f};

    DragWithMouse(405, 402, 505, 302);
    EXPECT_EQ(upper->position.x, 510.0f);
    EXPECT_EQ(upper->position.y, 305.0f);
    EXPECT_EQ(lower->position.x, 400.0f) << "the piece beneath stays";
    EXPECT_EQ(lower->position.y, 400.0f);
    EXPECT_EQ(&pieces.back(), upper) << "the dragged piece is drawn over the others";
    EXPECT_EQ(pieces.size(), menu->GetBoard()->LooseCount());
}

// The menu stands under the player choice: when the choice closes, its script calls SetWelcomeName, and the buttons
// follow the player now current; a player with a stage still to lay gets it loose and the buttons wait for it.
TEST_F(MainMenuTest, TheStandingMenuFollowsThePlayerChosenOverIt) {
    Brassmoor::gFirstMenu = false;
    TMainMenu* menu = OpenMenu();
    ASSERT_TRUE(menu->ButtonsShown());
    ASSERT_TRUE(Shown("gamemode2") && !Shown("continue"));

    player_->Manager().CreateNewUser("Bea");
    SetPrefInt("logicScript_PlayerInGame", 1);
    ASSERT_TRUE(Lua("SetWelcomeName()"));
    EXPECT_TRUE(Shown("continue") && Enabled("continue") && !Shown("gamemode2"));
    const auto* welcome = TS50::CheckedCast<TS50::TText>(gameWindow_->FindChild("welcome", -1));
    ASSERT_NE(welcome, nullptr);
    EXPECT_NE(std::string(welcome->GetText().CStr()).find("Bea"), std::string::npos);

    player_->Manager().CreateNewUser("Cy");
    SetPrefInt("menuPuzzle", 1);
    SetPrefInt(Brassmoor::kMenuPuzzlePendingKey, 1);
    prefs_->SetString("NextLevel", "31", TS50::TPrefsDB::kCurrentUser, true);
    ASSERT_TRUE(Lua("SetWelcomeName()"));
    EXPECT_FALSE(menu->ButtonsShown());
    EXPECT_FALSE(Shown("gamemode2") || Shown("continue") || Shown("options") || Shown("quit"));
    EXPECT_EQ(menu->GetBoard()->GetNumber(), 2);
    EXPECT_EQ(menu->GetBoard()->LooseCount(), 27u);
    LayStage(*menu);
    Tick(*menu, 20);
    Tick(*menu, 20);
    EXPECT_TRUE(menu->ButtonsShown());
    EXPECT_TRUE(Shown("gamemode2") && Shown("options") && Shown("quit"));
    EXPECT_EQ(PrefInt("menuPuzzle"), 2);
    EXPECT_EQ(PrefText("CurLevel"), "31");
}

// While there is no player the menu's "Player" button is drawn faded, the menu beneath showing through its picture
// and its label; once there is a player again it is drawn as the others are.
TEST_F(MainMenuTest, ThePlayerButtonLooksDisabledWhileThereIsNoPlayer) {
    constexpr std::uint32_t kFace = 0xFFC08040u;
    WritePngFile("assets/ui/face.png", 96, 36, std::vector<std::uint32_t>(96 * 36, kFace));
    Mount();
    DeleteAllPlayers();
    Brassmoor::gFirstMenu = false;
    const std::string pictures = "graphics = { 'ui/face.png', 'ui/face.png', 'ui/face.png' }";
    manager_->RunScriptWithWindow(gameWindow_,
                                  ("MainMenu{ name = 'menu', x = 0, y = 0, w = 1024, h = 768,"
                                   " Button{ name = 'changeplayer', x = 800, y = 260, label = '#Player', " +
                                   pictures +
                                   " }, Button{ name = 'options', x = 800, y = 320, "
                                   "label = '#Options', " +
                                   pictures + " } }()")
                                      .c_str());
    ASSERT_NE(TMainMenu::Current(), nullptr);
    ASSERT_TRUE(Shown("changeplayer") && !Enabled("changeplayer") && Enabled("options"));
    // A point of a button's face clear of its label, the pixel beside the button, and the label's brightest green.
    const auto look = [&](const std::vector<std::uint32_t>& pixels, const char* name) {
        const TS50::TRect r = gameWindow_->FindChild(name, -1)->GetScreenRect();
        int green = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                green = std::max(green, static_cast<int>((At(pixels, x, y) >> 8) & 0xFF));
        return std::make_tuple(At(pixels, r.left + 2, r.top + 2), At(pixels, r.left - 2, r.top + 2), green);
    };
    const auto faded = [](std::uint32_t face, std::uint32_t beneath) {
        std::uint32_t blend = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const float f = static_cast<float>((face >> shift) & 0xFF),
                        b = static_cast<float>((beneath >> shift) & 0xFF);
            blend |= static_cast<std::uint32_t>(0.4f * f + 0.6f * b + 0.5f) << shift;
        }
        return blend;
    };
    std::vector<std::uint32_t> pixels = DrawWindows();
    const auto [playerFace, playerBeside, playerGreen] = look(pixels, "changeplayer");
    const auto [optionsFace, optionsBeside, optionsGreen] = look(pixels, "options");
    EXPECT_TRUE(TS50::testing::RgbNear(optionsFace, kFace, 3));
    EXPECT_TRUE(TS50::testing::RgbNear(playerFace, faded(kFace, playerBeside), 6));
    EXPECT_LT(playerGreen, optionsGreen - 60) << "the label is faded too";

    player_->Manager().CreateNewUser("Bea");
    ASSERT_TRUE(Lua("SetWelcomeName()"));
    ASSERT_TRUE(Enabled("changeplayer"));
    pixels = DrawWindows();
    const auto [face, beside, green] = look(pixels, "changeplayer");
    EXPECT_TRUE(TS50::testing::RgbNear(face, kFace, 3)) << "the picture as it is";
    EXPECT_EQ(green, optionsGreen) << "the label as bright as the others";
}

// The stored progress is a player's value like any other and may hold anything: the board takes it within its
// stages, and a stage pending beyond the last completes at once without overshooting.
TEST_F(MainMenuTest, TheStoredProgressIsKeptWithinTheBoardsStages) {
    struct Case {
        int stored;
        bool pending;
        int number;
        int storedAfter;
    };
    const Case cases[] = {
        {-5, false, 0, -5}, {-5, true, 1, -5}, {5, true, 6, 6}, {99, true, 6, 6}, {1000000, false, 6, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SetPrefInt("menuPuzzle", c.stored);
        SetPrefInt(Brassmoor::kMenuPuzzlePendingKey, c.pending ? 1 : 0);
        Brassmoor::gFirstMenu = false;
        TMainMenu* menu = OpenMenu();
        EXPECT_EQ(menu->GetBoard()->GetNumber(), c.number);
        if (c.pending && c.number == 6) {
            EXPECT_EQ(menu->GetBoard()->LooseCount(), 0u);
            Tick(*menu, 20);
            Tick(*menu, 20);
            EXPECT_TRUE(menu->ButtonsShown());
            EXPECT_EQ(PrefText("CurLevel"), Brassmoor::TGame::kDefaultLevel) << "no NextLevel was stored";
        }
        EXPECT_EQ(PrefInt("menuPuzzle"), c.storedAfter);
        CloseWindow("menu");
    }
}

// The menu's Lua functions live as long as it does: afterwards the names are gone, unless a later window has
// bound them for itself.
TEST_F(MainMenuTest, TheMenusLuaFunctionsGoWithItAndLeaveALaterWindowsBindingsAlone) {
    Brassmoor::gFirstMenu = false;
    ASSERT_NE(OpenMenu(), nullptr);
    ASSERT_TRUE(Lua("UpdatePuzzle() SetWelcomeName() SendGameMessage('x') SendMenuMessage('Twitter')"));
    CloseWindow("menu");
    for (const char* name : {"UpdatePuzzle", "SendGameMessage", "SetWelcomeName", "SendMenuMessage", "GoBlack"})
        EXPECT_TRUE(Lua(std::string("assert(") + name + " == nil)")) << name;

    ASSERT_NE(OpenMenu(), nullptr);
    ASSERT_TRUE(Lua("function UpdatePuzzle() laterWindow = true end"));
    CloseWindow("menu");
    EXPECT_TRUE(Lua("UpdatePuzzle() assert(laterWindow)"));
}

// A device reset rebuilds the board still, from the stored progress, also the first start's falling board.
TEST_F(MainMenuTest, ADeviceResetReplacesTheFallingBoardWithAStillOne) {
    DeleteAllPlayers();
    TMainMenu* menu = OpenMenu();
    ASSERT_EQ(menu->GetBoard()->GetMode(), 1);
    menu->UpdatePuzzle();
    EXPECT_EQ(menu->GetBoard()->GetMode(), 1) << "UpdatePuzzle leaves the falling board alone";
    menu->RebuildPuzzle();
    EXPECT_EQ(menu->GetBoard()->GetMode(), 0);
    EXPECT_EQ(menu->GetBoard()->GetNumber(), 0);
    menu->GoBlack();
    EXPECT_FALSE(menu->HasFlag(TS50::kWindowVisible));
}

}  // namespace
}  // namespace game_test
