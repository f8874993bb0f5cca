#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "core/prefs/prefsdb.h"
#include "game/gamewindow/game.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "tests/support/game/scenewindowtest.h"
#include "tests/support/testpaths.h"

namespace sample_test {
namespace {

using Brassmoor::TGame;

// The game window on the generated chapter-5 scenes with the program's player manager, so that a return to the menu
// closes the window's dialog; clicks go through the window's own mouse handling.
class SceneClickTest : public SceneMenuWindowTest {
protected:
    // A press and release on the sector or picture of the scene sliding in, where it is drawn now.
    void ClickOnTheNextScene(const std::string& scene, const std::string& name) {
        int x = -1, y = -1;
        ASSERT_TRUE(index_.PointOf("levels/" + scene + "/" + name, &x, &y));
        ASSERT_NE(game_->GetNextImages(), nullptr);
        const TS50::TVec2 drawn = game_->GetNextImages()->offset;
        x += static_cast<int>(drawn.x);
        y += static_cast<int>(drawn.y);
        game_->OnMouseMove({x, y});
        game_->OnMouseDown({x, y});
        game_->OnMouseUp({x, y});
    }
    // The same on the current scene, where it is drawn now.
    void ClickWhereDrawn(const std::string& scene, const std::string& name) {
        int x = -1, y = -1;
        ASSERT_TRUE(index_.PointOf("levels/" + scene + "/" + name, &x, &y));
        const TS50::TVec2 drawn = game_->GetImages()->offset;
        x += static_cast<int>(drawn.x);
        y += static_cast<int>(drawn.y);
        game_->OnMouseMove({x, y});
        game_->OnMouseDown({x, y});
        game_->OnMouseUp({x, y});
    }
};

// Chapter 5's last piece taken in scene 53, and the player goes up to 54 before the chapter's end comes: it comes as
// 53's logic is torn down, in the slide's end, which a click on 54's way down as drawn brings about. The chapter's
// end stands (the menu next, then the finale's scene), and the click does not take the player back down to 53.
struct ChapterEnd {
    const char* what;
    int laid;               // "menuPuzzle" before the chapter's end
    const char* curLevel;   // the player's scene after it
    const char* nextLevel;  // the scene the menu moves the player on to once the stage is laid
};

void PrintTo(const ChapterEnd& c, std::ostream* os) { *os << c.what; }

class ChapterEndClickTest : public SceneClickTest, public ::testing::WithParamInterface<ChapterEnd> {};

TEST_P(ChapterEndClickTest, AClickThatEndsTheSlideLeavesTheChaptersEndItFiredAsItWas) {
    const ChapterEnd& c = GetParam();
    prefs_->SetInt("logicScript_clock54", 3, TS50::TPrefsDB::kCurrentUser, false);
    prefs_->SetInt("menuPuzzle", c.laid, TS50::TPrefsDB::kCurrentUser, false);
    Open("53");
    game_->GetItems()->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    ClickOn("53", "pazzle01");
    ASSERT_EQ(Flag("logicScript_Part5Fin"), 1);
    ClickOn("53", "_54");
    ASSERT_TRUE(game_->IsChanging());
    for (int i = 0; i < 300 && !(game_->IsSliding() && game_->GetSlidePhase() > 1.5f); ++i) Tick(20);
    ASSERT_TRUE(game_->IsSliding());

    ClickOnTheNextScene("54", "_53");
    EXPECT_FALSE(game_->IsChanging()) << "the click started a change";
    ASSERT_NE(game_->GetImages(), nullptr);
    EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/54");
    EXPECT_FALSE(DialogOpen()) << "the game's dialog closed for the menu";
    EXPECT_EQ(Text("CurLevel"), c.curLevel);
    EXPECT_EQ(Text("NextLevel"), c.nextLevel);
    EXPECT_EQ(Brassmoor::gMenuPuzzlePending, c.laid < 5);
    for (int i = 0; i < 10; ++i) Tick(20);
    CloseGame();
    EXPECT_EQ(Text("CurLevel"), c.curLevel) << "as the window left it";
}

INSTANTIATE_TEST_SUITE_P(Stages, ChapterEndClickTest,
                         ::testing::Values(ChapterEnd{"StageLaidByTheMenuNext", 4, "54", "61"},
                                           ChapterEnd{"StageLaidAlready", 5, "61", ""}),
                         [](const ::testing::TestParamInfo<ChapterEnd>& info) { return info.param.what; });

// A click while the puzzle it asked for loads is the player's waiting for it: a click on the way out does not reach
// the scene, so no change is tried under the puzzle, and the puzzle opens over the scene.
TEST_F(SceneClickTest, AClickThatWouldChangeSceneWhileTheAskedPuzzleLoadsChangesNothingAndThePuzzleOpens) {
    Open("53");
    ClickOn("53", "_case01");
    ASSERT_EQ(game_->GetPuzzlePhase(), Brassmoor::PuzzleHost::Phase::kLoading);
    ClickOn("53", "_52");
    EXPECT_FALSE(game_->IsChanging());
    EXPECT_EQ(Text("CurLevel"), "53");
    for (int i = 0; i < 200 && game_->GetPuzzlePhase() == Brassmoor::PuzzleHost::Phase::kLoading; ++i) Tick(20);
    EXPECT_EQ(game_->GetPuzzlePhase(), Brassmoor::PuzzleHost::Phase::kOpen);
    EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), "53code");
    EXPECT_EQ(std::string(game_->GetImages()->GetDir().CStr()), "levels/53");
    EXPECT_FALSE(LogHas("refused")) << LogText();
}

// The room's words belong to the room: the blinking light's answer does not stay over the card table's close-up
// that the next click opens, where it stood over an unrelated screen.
TEST_F(SceneClickTest, TheRoomsWordsGoWhenAPuzzlesCloseUpOpensOverIt) {
    // The card table's room in its Lua form, as the game has it beside the archive.
    for (const char* file : {"scripts/chapter2.lua", "levels/22/start.lua", "levels/22/logic.lua"})
        Write(std::string("assets/") + file, ReadFile(std::string(BRASSMOOR_ASSETS) + "/" + file));
    Mount();
    prefs_->SetInt("logicScript_c2_tasks", 1, TS50::TPrefsDB::kCurrentUser, false);
    Open("22");
    ClickWhereDrawn("22", "_lamp");
    const Brassmoor::LevelImages::Image* words = game_->GetImages()->LookupImage("msg_lamp22");
    ASSERT_NE(words, nullptr);
    ASSERT_TRUE(words->visible);
    ClickWhereDrawn("22", "_cards");
    int ms = 0;
    for (; ms < 4000 && game_->GetPuzzlePhase() != Brassmoor::PuzzleHost::Phase::kOpen; ms += 20) Tick(20);
    ASSERT_EQ(std::string(game_->GetMinigameName().CStr()), "22pair");
    ASSERT_LT(ms, 3000) << "the words would have gone in their own time";
    EXPECT_FALSE(words->visible);
    CloseGame();
}

}  // namespace
}  // namespace sample_test
