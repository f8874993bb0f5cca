#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/game/scenelogictest.h"
#include "tests/support/game/scenewindowtest.h"
#include "tests/support/loaderwaits.h"

namespace sample_test {
namespace {

// A program that ends abnormally keeps only what its last commit holds. The scenes are played up to a step that
// only a pending timer carries, the game window's commit runs, and the next run is played from the committed file
// alone: the scene built anew from it must still take the step. Among them the reward of scene 32, the postcard
// delivery of scene 33 and a gallery button of scene 62.
class SceneRestartTest : public SceneLogicTest {
protected:
    // Commits as the game window does, then drops everything the process held and opens the committed values as
    // the next run would. The old scene's teardown fires its timers into values no commit takes any more.
    void RestartIn(const std::string& scene) {
        items_->SaveTasks();
        prefs_->Commit();
        auto committed = std::make_unique<TS50::TPrefsDB>(false, path_.c_str());
        Leave();
        items_.reset();
        player_ = std::make_unique<game_test::PlayerScope>(std::move(committed));
        prefs_ = player_->Prefs();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
        TakeCalls();
        Enter(scene);
    }
    // A fresh player of its own, in the file at path.
    void NewPlayer(const std::string& path) {
        Leave();
        items_.reset();
        path_ = path;
        player_ = std::make_unique<game_test::PlayerScope>(game_test::OpenPlayerPrefs(path_));
        prefs_ = player_->Prefs();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
    }
    bool Pending(const std::string& timer) {
        const std::vector<std::string> names = Timers();
        return std::find(names.begin(), names.end(), timer) != names.end();
    }

    std::string path_;
};

TEST_F(SceneRestartTest, AStepOnlyAPendingTimerCarriesHappensAfterAProgramThatEndedWithinIt) {
    struct Case {
        const char* scene;
        const char* timer;
        int ms;
        std::function<void()> play;      // from a fresh player up to the timer's start
        std::function<bool()> happened;  // in the scene built from the committed values, once the timer ran
    };
    const Case cases[] = {
        {"11", "tutor2", 5000,
         [&] {
             Seed({{"tutor", 1}});
             Enter("11");
             Click("pazzle03");
         },
         [&] { return Value("tutor") == 2 && Shown("t_02"); }},
        {"11", "11but", 1000,
         [&] {
             Seed({{"tutor", 2}});
             Enter("11");
             Click("_but12");
         },
         [&] { return Value("door11to12") == 2 && Shown("door12") && Enabled("_level12"); }},
        {"11", "engine01", 1000,
         [&] {
             Seed({{"tutor", 7}, {"bolt11", 3}});
             items_->actionTaskAdd("tengine01", "key11", 1, "", 0);
             Enter("11");
             Move("_whell");
         },
         [&] { return Shown("engine01") && Enabled("_engine"); }},
        {"41", "arr41", 1500,
         [&] {
             Seed({{"Part4Start", 1}});
             Enter("41");
             logic_->MinigameFinished("41wt");
         },
         [&] { return Value("arr41") == 1 && Enabled("_42") && Shown("bar02"); }},
        {"44", "pento44", 3000,
         [&] {
             Enter("44");
             logic_->MinigameFinished("44pento");
         },
         [&] { return Shown("map03"); }},
        {"44", "map44", 3000,
         [&] {
             Enter("44");
             logic_->MinigameFinished("43path");
         },
         [&] { return Shown("case03") && Shown("key01"); }},
        {"32", "coin32_1", 4000,
         [&] {
             Seed({{"pic32", 1}, {"apple32", 1}});
             Enter("32");
             Move("_tetka");
         },
         [&] { return Shown("case01") && Shown("mon01"); }},
        {"33", "finish3", 3000,
         [&] {
             Enter("33");
             images_->actionSectorEnable("_post", true);
             items_->actionTaskAdd("tpost33", "post33", 12, "", 0);
             Click("_post", "post33");
         },
         [&] {
             return Value("Part3Finish") == 1 && TakeCalls() == std::vector<std::string>{"open MinigameBonus bonus031"};
         }},
        {"62", "mg34", 100,
         [&] {
             Enter("62");
             Click("mg34");
         },
         [&] {
             return Shown("mg34") && !Shown("mg34_click") &&
                    TakeCalls() == std::vector<std::string>{"open MinigameRot 11lamp"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        NewPlayer(UserFolder() + "/" + c.timer + ".dat");
        c.play();
        ASSERT_TRUE(Pending(c.timer));
        EXPECT_FALSE(c.happened());

        RestartIn(c.scene);
        EXPECT_TRUE(Pending(c.timer)) << "the timer starts again with the scene";
        Wait(c.ms);
        EXPECT_TRUE(c.happened());
        EXPECT_FALSE(Pending(c.timer)) << "and fires once";
        Leave();
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// A new player's first scene is stored when the game window opens it, before any scene change, so that every
// commit names the scene its progress belongs to.
TEST_F(SceneWindowTest, TheFirstSceneIsStoredAsThePlayersSceneWhenTheGameWindowOpens) {
    ASSERT_EQ(std::string(prefs_->GetString("CurLevel", "none", TS50::TPrefsDB::kCurrentUser).CStr()), "none");
    OpenGame(", level = '44'");
    EXPECT_EQ(std::string(prefs_->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser).CStr()), "44");
}

// The pictures the inventory panel and the pointer draw are asked for with the game window's first scene: once it
// shows and the loader has done what it was asked, the first frame drawn waits for none of them.
TEST_F(SceneWindowTest, TheGameWindowsFirstFrameWaitsForNoPictureOfThePanelOrThePointer) {
    prefs_->SetString("Tasks",
                      "loadTask(\"pazzle\", \"pazzle\", 25, 3, \"\", 0, 0); "
                      "loadTask(\"tfuse22\", \"fuse21\", 3, 1, \"\", 0, 0); ",
                      TS50::TPrefsDB::kCurrentUser, false);
    OpenGame(", level = '22'");
    ASSERT_TRUE(game_->IsShown());
    TS50::TLoader* loader = assets_->GetLoader();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(TS50::testing::WaitUntilLoaderIdle(*loader));

    const TS50::testing::LoaderWaits waits;
    game_->OnMouseMove({300, 300});
    DrawWindows();
    for (const std::string& name : waits.Names()) {
        EXPECT_FALSE(name.rfind("levels/items/", 0) == 0 || name.rfind("qen/", 0) == 0) << "waited for " << name;
    }
}

// The first scene's build waits for its pictures on a schedule, so the loader has them before the window's own:
// behind the sky (2 megapixels) the build's early steps waited for the scene's background.
TEST_F(SceneWindowTest, TheFirstScenesPicturesReachTheLoaderBeforeTheSkyAndThePanel) {
    const TS50::testing::LoaderStarts starts;
    OpenGame(", level = '22'");
    ASSERT_TRUE(game_->IsShown());
    ASSERT_TRUE(TS50::testing::WaitUntilLoaderIdle(*assets_->GetLoader()));

    const std::vector<std::string> names = starts.Names();
    // A picture's name as the loader has it may end in the file's extension.
    const auto at = [&](const std::string& name) {
        return std::find_if(names.begin(), names.end(),
                            [&](const std::string& loaded) { return loaded.rfind(name, 0) == 0; }) -
               names.begin();
    };
    const auto scene = std::find_if(names.rbegin(), names.rend(),
                                    [](const std::string& name) { return name.rfind("levels/22/", 0) == 0; });
    ASSERT_NE(scene, names.rend()) << "the scene's pictures were not loaded";
    const auto lastScene = names.rend() - scene - 1;
    for (const char* own : {"qen/sky", "qen/main_ui"}) {
        ASSERT_LT(at(own), static_cast<std::ptrdiff_t>(names.size())) << own << " was not loaded";
        EXPECT_GT(at(own), lastScene) << own << " was loaded before " << *scene;
    }
}

}  // namespace
}  // namespace sample_test
