#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/gamewindow/game.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/game/scenewindowtest.h"

namespace sample_test {
namespace {

using Brassmoor::TGame;

// The game window on the generated chapter-5 scenes, made by a dialog script as the game makes it, with the
// program's player manager, so that a return to the menu closes the window's dialog.
class Chapter5GameTest : public SceneMenuWindowTest {};

// Taking the last piece and leaving scene 53 before its five seconds are up: the end's timer fires as scene 53 is
// torn down at the end of the slide. The chapter's stage and the next scene are stored, the slide still ends in
// scene 54, and the return to the menu comes once the old scene is gone.
TEST_F(Chapter5GameTest, TheChaptersEndFiringAsSceneFiftyThreeGoesStoresItsValuesAndReturnsToTheMenuAfter) {
    prefs_->SetInt("logicScript_clock54", 3, TS50::TPrefsDB::kCurrentUser, false);
    prefs_->SetInt("menuPuzzle", 4, TS50::TPrefsDB::kCurrentUser, false);
    Open("53");
    game_->GetItems()->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    ClickOn("53", "pazzle01");
    EXPECT_EQ(Flag("logicScript_Part5Fin"), 1);
    ASSERT_EQ(game_->GetLogic()->GetTimerNames(), std::vector<TS50::TString>{"Part5Fin"});
    Tick(1000);
    ClickOn("53", "_54");
    ASSERT_TRUE(game_->IsChanging());
    int ticks = 0;
    while (game_->IsChanging() && DialogOpen() && ticks < 300) {
        Tick(20);
        ++ticks;
    }
    EXPECT_LT(ticks * 20 + 1000, 5000) << "the timer had not run out in the scene";
    ASSERT_FALSE(game_->IsChanging());
    EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/54");
    EXPECT_NE(game_->GetLogic(), nullptr);
    EXPECT_EQ(Text("NextLevel"), "61");
    EXPECT_EQ(Flag("menuPuzzle"), 4);
    EXPECT_EQ(Flag(Brassmoor::kMenuPuzzlePendingKey), 1);
    EXPECT_TRUE(Brassmoor::gMenuPuzzlePending);
    EXPECT_EQ(game_->GetItems()->GetItemCount("pazzle"), 1);
    EXPECT_FALSE(DialogOpen()) << "the game's dialog closed for the menu";
    EXPECT_FALSE(LogHas("refused")) << LogText();
}

// Staying in scene 53, the five seconds run out in the scene (its timers fire in the draw pass): the same values,
// and the menu.
TEST_F(Chapter5GameTest, TheChaptersEndInTheSceneReturnsToTheMenuWithSceneSixtyOneNext) {
    prefs_->SetInt("logicScript_clock54", 3, TS50::TPrefsDB::kCurrentUser, false);
    prefs_->SetInt("menuPuzzle", 4, TS50::TPrefsDB::kCurrentUser, false);
    Open("53");
    game_->GetItems()->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    ClickOn("53", "pazzle01");
    int ms = 0;
    while (DialogOpen() && ms < 6000) {
        Tick(20);
        DrawFrame([this] { game_->Draw(); });
        ms += 20;
    }
    EXPECT_FALSE(DialogOpen());
    EXPECT_GE(ms, 5000);
    EXPECT_LE(ms, 5040);
    EXPECT_EQ(Text("NextLevel"), "61");
    EXPECT_EQ(Flag("menuPuzzle"), 4);
    EXPECT_TRUE(Brassmoor::gMenuPuzzlePending);
}

}  // namespace
}  // namespace sample_test
