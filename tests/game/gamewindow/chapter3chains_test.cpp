#include <gtest/gtest.h>

#include <string>

#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "tests/game/gamewindow/gamewindowtest.h"

namespace game_test {
namespace {

// Chapter 3's timer chains on the real road: the compiled scenes 32 and 33 in the game window, left by a slide or by
// a quit to the menu while their timers are pending, so that the timers fire as the scene's logic is torn down.
class Chapter3ChainTest : public GameWindowTest {
protected:
    // A scene folder for a compiled scene: only its pictures (name, shown) at (x, 100), 20 x 20 each; names
    // beginning with "_" are click sectors.
    void Pictures(const std::string& scene, std::initializer_list<std::pair<const char*, bool>> pictures) {
        const std::string dir = "levels/" + scene;
        std::string description;
        int x = 40;
        for (const auto& [name, shown] : pictures) {
            Picture(name, 20, 20, 0xFF808080u, dir);
            description += std::string("addImage(\"") + name + "\", " + std::to_string(x) + ", 100, " +
                           (shown ? "true" : "false") + ")\n";
            x += 40;
        }
        Put(dir + "/images.lua", description);
    }
    void Seed(const char* key, int value) {
        prefs_->SetInt(TS50::TString("logicScript_") + key, value, TS50::TPrefsDB::kCurrentUser, false);
    }
    int Value(const char* key) { return Pref(std::string("logicScript_") + key, 0); }
    void Slide(const char* level) {
        SceneLua((std::string("actionChangeLevel('") + level + "', 1024, 0)").c_str());
        ASSERT_TRUE(game_->IsChanging());
        while (game_->IsChanging()) Tick(20);
    }
    bool Shown(const char* picture) {
        const auto* image = game_->GetImages()->LookupImage(picture);
        return image && image->visible;
    }
    void Scene32() {
        Pictures("32", {{"case01", false}, {"mon01", false}, {"pic", true}, {"apple", false}});
        Scene("12", "");
        Seed("pic32", 1);
        Seed("apple32", 1);
    }
};

// The photo and the apples are in place: the window's first pointer run starts the reward, and the player leaves
// within its first two seconds. "coin32_1" fires in the teardown and starts "coin32", which fires in the next round:
// the coin case is open on the next visit, so the kiosk of scene 33 can still be paid.
TEST_F(Chapter3ChainTest, LeavingSceneThirtyTwoWithinTwoSecondsOfTheRewardStillOpensTheCoinCase) {
    Scene32();
    Open("32");
    game_->OnMouseMove({500, 500});
    EXPECT_EQ(Value("pic32"), 2) << "the reward started";
    ASSERT_EQ(game_->GetLogic()->GetTimerNames(), std::vector<TS50::TString>{"coin32_1"});
    Tick(500);
    Slide("12");
    EXPECT_EQ(Pref("levels/32_case01"), 1);
    EXPECT_EQ(Pref("levels/32_mon01"), 1);
    EXPECT_FALSE(LogHas("left unfired"));
    Slide("32");
    EXPECT_TRUE(Shown("case01") && Shown("mon01"));
    EXPECT_TRUE(game_->GetLogic()->GetTimerNames().empty()) << "the reward starts once";
}

TEST_F(Chapter3ChainTest, QuittingSceneThirtyTwoWithinTwoSecondsOfTheRewardStillOpensTheCoinCase) {
    Scene32();
    Open("32");
    game_->OnMouseMove({500, 500});
    WindowLua("SendGameMessage('quit')");
    ASSERT_TRUE(game_->IsTornDown());
    EXPECT_EQ(Pref("levels/32_mon01"), 1);
    Close();
    Open("32");
    EXPECT_TRUE(Shown("case01") && Shown("mon01"));
}

// The postcards are delivered and the player quits before the 3000 ms are up: the chapter is finished all the same,
// the bonus the teardown asks for is refused with a log line, and the next visit plays it 2000 ms after its start.
// Quitting within those 2000 ms is refused the same way and leaves the chapter's end for the visit after.
TEST_F(Chapter3ChainTest, TheChapterEndsBonusAskedForDuringTheTeardownIsRefusedAndComesBackOnTheNextVisit) {
    Pictures("33", {{"_post", true},
                    {"planepost", false},
                    {"planecase", true},
                    {"planes02", true},
                    {"plane", true},
                    {"planew", true},
                    {"planes", true}});
    Open("33");
    Brassmoor::GameItems* items = game_->GetItems();
    items->actionTaskAdd("tpost33", "post33", 12, "", 0);
    for (int i = 0; i < 12; ++i) items->actionItemAdd("post33");
    items->selected = "post33";
    game_->OnMouseMove({50, 110});
    game_->OnMouseDown({50, 110});
    game_->OnMouseUp({50, 110});
    EXPECT_TRUE(Shown("planepost"));
    EXPECT_EQ(game_->GetLogic()->GetTimerNames(), std::vector<TS50::TString>{"finish3"});
    Tick(1000);
    WindowLua("SendGameMessage('quit')");
    EXPECT_EQ(Value("Part3Finish"), 1);
    EXPECT_TRUE(LogHas("puzzle \"bonus031\" of class MinigameBonus refused while the scene is torn down"));
    EXPECT_EQ(Pref("levels/33_plane"), 0);
    EXPECT_EQ(Pref("levels/33_planecase"), 0);
    Close();

    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        Open("33");
        EXPECT_TRUE(Shown("plane") && Shown("planew") && Shown("planes"));
        ASSERT_EQ(game_->GetLogic()->GetTimerNames(), std::vector<TS50::TString>{"finish"});
        if (visit == 0) {
            Tick(1000);
            WindowLua("SendGameMessage('quit')");
            EXPECT_EQ(game_->GetMinigame(), nullptr);
            Close();
            continue;
        }
        time_.Advance(2000);
        // As the draw pass fires them.
        game_->GetLogic()->UpdateTimers();
        TickUntilThePuzzleOpens();
        EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), "bonus031");
        EXPECT_FALSE(Shown("plane"));
    }
}

}  // namespace
}  // namespace game_test
