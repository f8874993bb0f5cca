#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/sound/soundmanager.h"
#include "game/minigames/minigameclasses.h"
#include "tests/support/game/scenelogictest.h"
#include "tests/support/game/scenewindowtest.h"

namespace sample_test {
namespace {

using Brassmoor::LevelImages;
using Brassmoor::LevelLogic;
using TS50::TString;

// "open <class> <name> '<item>'": the gallery hands one puzzle an item.
std::string OpenedWithItem(const TString& puzzleClass, const Brassmoor::MinigameArgs& args) {
    return OpenedByName(puzzleClass, args) + " '" + args.item.CStr() + "'";
}

// The gallery's buttons as the scene asks them, with what each opens: class, instance and item.
struct GalleryButton {
    const char* button;
    const char* puzzleClass;
    const char* puzzle;
    const char* item;
};
constexpr GalleryButton kGallery[] = {
    {"mg11", "MinigameChain", "21chain", ""},
    {"mg12", "MinigamePhotoSqrt2", "32photo", ""},
    {"mg13", "MinigameBubbles", "14bubbles", "final"},
    {"mg14", "MinigameZX", "21zx", ""},
    {"mg15", "MinigamePlitka", "52plitka", ""},
    {"mg21", "MinigamePhotoSqrt", "24photo", ""},
    {"mg22", "MinigamePhotoExt", "22samo", ""},
    {"mg23", "MinigameRomb", "42romb", ""},
    {"mg24", "MinigameWt", "41wt", ""},
    {"mg25", "MinigamePhoto", "43photo", ""},
    {"mg31", "MinigamePath", "43path", ""},
    {"mg32", "MinigamePhotoExt", "11train", ""},
    {"mg33", "MinigameZX2", "34zx", ""},
    {"mg34", "MinigameRot", "11lamp", ""},
    {"mg35", "MinigameKran", "51kran", ""},
    {"mg51", "MinigameWater", "21water", ""},
    {"mg52", "MinigameCircle", "23circle", ""},
    {"mg53", "MinigameRot2", "34rot", ""},
    {"mg54", "MinigamePento", "44pento", ""},
    {"mg55", "MinigamePhoto", "13photo", ""},
};

std::string Opened(const GalleryButton& b) {
    return std::string("open ") + b.puzzleClass + " " + b.puzzle + " '" + b.item + "'";
}

// Scenes 61 and 62 run by the real logic on the generated scenes, with the recording host in the game window's
// place.
class FinaleSceneTest : public SceneLogicTest {
protected:
    FinaleSceneTest() { host_.openedAs = OpenedWithItem; }

    // The hint's target among the pictures shown, finished ones included.
    std::string HintTarget() {
        return SceneLogicTest::HintTarget([this](const PictureRecord& p, float x, float y) {
            return p.state != "file" && Shown(LeafOf(p.name)) && Holds(p, x, y);
        });
    }
};

TEST_F(FinaleSceneTest, BothScenesRunTheirCompiledScripts) { ExpectCompiledScripts({"levels/61", "levels/62"}); }

// Start: the seven animations playing with the radio at rest, the smoke on the old man's layer, and the picture
// task gone whatever it held.
TEST_F(FinaleSceneTest, SceneSixtyOneStartsItsTableauAndDropsThePictureTask) {
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    for (int i = 0; i < 7; ++i) items_->actionItemAdd("pazzle");
    Enter("61");
    EXPECT_FALSE(items_->logicTaskExist("pazzle"));
    for (const char* name : {"arr", "svecha", "lamp", "ded", "more", "prez", "radio"}) {
        const Brassmoor::AniAnimation* animation = images_->FindAnimation(name);
        ASSERT_NE(animation, nullptr) << name;
        EXPECT_TRUE(animation->playing) << name;
        EXPECT_EQ(animation->time, std::string(name) == "radio" ? 10000 : 0) << name;
    }
    ASSERT_EQ(images_->GetEffects().size(), 1u);
    const LevelImages::Fx& smoke = images_->GetEffects().front();
    EXPECT_EQ(smoke.name, "smokefx24");
    EXPECT_TRUE(smoke.bound);
    EXPECT_EQ(smoke.animation, "ded");
    EXPECT_EQ(smoke.layer, "fx");
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(logic_->GetTimerNames(), std::vector<TString>{});
}

// Five clicks from a fresh player play the chapters 2, 3, 4, 5 and 1 and leave the radio where it began; each
// restarts the radio's animation and plays the click.
TEST_F(FinaleSceneTest, TheRadioCyclesTheFiveChapterTunesOneStepPerClick) {
    Enter("61");
    const struct {
        const char* music;
        int after;
    } steps[] = {{"chapter2", 1}, {"chapter3", 2}, {"chapter4", 3}, {"chapter5", 4}, {"chapter1", 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.music);
        images_->actionAnimationSetTime("radio", 5000);
        const std::size_t sounds = sound_->GetActiveCount();
        Click("_radio");
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{std::string("music ") + step.music});
        EXPECT_EQ(Value("FinRadio"), step.after);
        EXPECT_EQ(images_->FindAnimation("radio")->time, 0);
        EXPECT_EQ(sound_->GetActiveCount(), sounds + 1) << "the radio's click";
    }
    EXPECT_EQ(prefs_->GetInt("logicScript_FinRadio", -1, TS50::TPrefsDB::kCurrentUser), 0);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// A damaged "FinRadio" is never used as a place: the radio plays nothing, says so, and keeps the value.
TEST_F(FinaleSceneTest, ARadioPlaceOutsideZeroToFourPlaysNothingAndStays) {
    for (const int damaged : {-1, 5, 1000, -2147483647 - 1}) {
        SCOPED_TRACE(damaged);
        Seed({{"FinRadio", damaged}});
        Enter("61");
        TakeCalls();
        Click("_radio");
        EXPECT_TRUE(TakeCalls().empty());
        EXPECT_EQ(Value("FinRadio"), damaged);
        EXPECT_TRUE(LogHas("Script61: the radio's place \"FinRadio\" is " + std::to_string(damaged) + ", not 0-4"));
        EXPECT_EQ(images_->FindAnimation("radio")->time, 0) << "the click itself still shows";
    }
}

// The rules in their order: the exit, the radio, then the radio's picture asked only for hints.
TEST_F(FinaleSceneTest, SceneSixtyOneLeadsRightToTheGalleryAndHintsAtTheRadio) {
    Enter("61");
    Move("_62");
    EXPECT_EQ(logic_->GetHoverKind(), LevelLogic::kHoverSector);
    Move("_radio");
    EXPECT_EQ(logic_->GetHoverKind(), LevelLogic::kHoverSector);
    EXPECT_TRUE(TakeCalls().empty()) << "pointing does nothing";
    EXPECT_EQ(HintTarget(), "radio2");
    EXPECT_TRUE(TakeCalls().empty()) << "a hint request plays nothing";
    EXPECT_EQ(Value("FinRadio"), 0);
    Click("_62");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 62 1024 0"});
    logic_->MinigameFinished("21chain");
    logic_->TimerFinished("mg11");
    EXPECT_TRUE(TakeCalls().empty());
}

// Each button: pressed at once, its puzzle opened by its own timer 100 ms later, the button back up.
TEST_F(FinaleSceneTest, EachGalleryButtonShowsItsPressedPictureAndOpensItsPuzzleAfterAHundredMilliseconds) {
    Enter("62");
    ASSERT_EQ(images_->GetEffects().size(), 1u);
    EXPECT_EQ(images_->GetEffects().front().name, "smoke");
    EXPECT_FLOAT_EQ(images_->GetEffects().front().pos.x, 845.0f);
    EXPECT_FLOAT_EQ(images_->GetEffects().front().pos.y, 610.0f);
    for (const GalleryButton& b : kGallery) {
        SCOPED_TRACE(b.button);
        const std::string pressed = std::string(b.button) + "_click";
        EXPECT_TRUE(Shown(b.button));
        EXPECT_FALSE(Shown(pressed));
        Move(b.button);
        EXPECT_TRUE(Shown(b.button)) << "a move presses nothing";
        Click(b.button);
        EXPECT_FALSE(Shown(b.button));
        EXPECT_TRUE(Shown(pressed));
        EXPECT_EQ(logic_->GetTimerNames(), std::vector<TString>{b.button});
        Wait(80);
        EXPECT_TRUE(TakeCalls().empty());
        Click(b.button);
        EXPECT_EQ(logic_->GetTimerNames(), std::vector<TString>{b.button}) << "the pressed button takes no click";
        Wait(20);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{Opened(b)});
        EXPECT_TRUE(Shown(b.button));
        EXPECT_FALSE(Shown(pressed));
        EXPECT_TRUE(logic_->GetTimerNames().empty());
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// Rules in order: the exit first, then the buttons in table order, so a hint points at the first button shown.
TEST_F(FinaleSceneTest, TheGalleryHintsAtTheFirstButtonUpAndTheWayLeadsBackLeft) {
    Enter("62");
    EXPECT_EQ(HintTarget(), "mg11");
    Click("mg11");
    EXPECT_EQ(HintTarget(), "mg12");
    Move("_61");
    EXPECT_EQ(logic_->GetHoverKind(), LevelLogic::kHoverSector);
    Click("_61");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 61 -1024 0"});
    logic_->TimerFinished("nosuch");
    logic_->TimerFinished("MG11");
    EXPECT_TRUE(TakeCalls().empty());
}

// A replayed puzzle's end changes no value, picture or task, whatever its name.
TEST_F(FinaleSceneTest, FinishingAReplayedPuzzleChangesNothingInTheGallery) {
    Enter("62");
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    prefs_->Commit();
    const auto flags = [&] {
        std::string text;
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/62"))
            text += LeafOf(p.name) + (Shown(LeafOf(p.name)) ? "+" : "-");
        return text + " " + items_->FormatTasks().CStr();
    };
    const std::string before = flags();
    for (const GalleryButton& b : kGallery) logic_->MinigameFinished(b.puzzle);
    logic_->MinigameFinished("bonus01");
    EXPECT_EQ(flags(), before);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(logic_->GetTimerNames().empty());
}

// Every name the two scripts use is in the generated content, and every puzzle the gallery reopens has its folder
// and help page.
TEST_F(FinaleSceneTest, EveryNameTheScriptsUseAndEveryPuzzleTheGalleryOpensIsInTheGeneratedContent) {
    scene_ = "61";
    ExpectNames({"radio2"}, {"_62", "_radio"}, {"arr", "svecha", "lamp", "ded", "more", "prez", "radio"},
                {"smokefx24", "smoke"}, {"sfxMgChainWhait"}, {});
    EXPECT_TRUE(std::any_of(index_.layers.begin(), index_.layers.end(), [](const LayerRecord& r) {
        return r.folder == "levels/61" && r.anim == "ded" && r.layer == "fx";
    }));
    for (const char* m : {"chapter1", "chapter2", "chapter3", "chapter4", "chapter5"})
        EXPECT_TRUE(std::find(index_.music.begin(), index_.music.end(), m) != index_.music.end()) << m;
    scene_ = "62";
    ExpectSectors({"_61"});
    for (const GalleryButton& b : kGallery) {
        SCOPED_TRACE(b.button);
        ExpectPictures({b.button, std::string(b.button) + "_click", std::string("help:") + b.puzzle});
        EXPECT_TRUE(Brassmoor::FindMinigameClass(b.puzzleClass)) << b.puzzleClass;
        EXPECT_TRUE(std::find(index_.sets.begin(), index_.sets.end(), std::string("levels/") + b.puzzle) !=
                    index_.sets.end())
            << b.puzzle;
    }
    for (const char* scene : {"61", "62"}) EXPECT_TRUE(HasFirst(index_.ambient, scene)) << scene;

    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    Enter("61");
    for (int i = 0; i < 5; ++i) Click("_radio");
    Click("_62");
    HintTarget();
    Enter("62");
    for (const GalleryButton& b : kGallery) Click(b.button);
    Wait(100);
    Click("_61");
    logic_.reset();
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// The gallery in the game window on the generated scenes, as the program runs it: a tick, then a drawn frame, in
// which the scene's timers fire.
class FinaleWindowTest : public SceneWindowTest {
protected:
    void TearDown() override {
        CloseGame();
        SceneWindowTest::TearDown();
    }

    // The game window on the player's current scene.
    Brassmoor::TGame& Open(const char* level) {
        prefs_->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);
        return OpenGame();
    }
    // One frame of 20 ms: the window's tick, then, when drawn, its drawing.
    void Frame(bool drawn) {
        Step(20);
        game_->OnTimer();
        if (drawn) DrawWindows();
    }
    bool Shown(const char* picture) {
        const LevelImages::Image* image = game_->GetImages() ? game_->GetImages()->LookupImage(picture) : nullptr;
        return image && image->visible;
    }
};

// A button pressed just before the player leaves: its timer still fires, in the change's drawn frames or in the old
// scene's teardown, where the game window refuses the puzzle with a log line; the button is up again, no puzzle
// opens and the scene goes on to 61.
TEST_F(FinaleWindowTest, AButtonPressedAsThePlayerLeavesRestoresItselfAndItsPuzzleIsRefused) {
    const struct {
        const char* road;
        bool drawn;  // the slide's frames drawn, as in the program, or only ticked, so that the teardown fires it
        const char* refusal;
    } roads[] = {
        {"back to 61, frames drawn", true,
         "TGame: puzzle \"21chain\" of class MinigameChain refused while the next scene is built"},
        {"back to 61, frames ticked", false,
         "TGame: puzzle \"21chain\" of class MinigameChain refused while the scene is torn down"},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const std::size_t mark = LogText().size();
        const auto logged = [&] { return LogText().find(road.refusal, mark) != std::string::npos; };
        Open("62");
        ClickOn("62", "mg11");
        EXPECT_TRUE(Shown("mg11_click"));
        ClickOn("62", "_61");
        ASSERT_TRUE(game_->IsChanging());
        EXPECT_FALSE(logged());
        for (int i = 0; i < 200 && game_->IsChanging(); ++i) Frame(road.drawn && i < 10);
        EXPECT_FALSE(game_->IsChanging());
        EXPECT_EQ(std::string(game_->GetLevel().CStr()), "61");
        EXPECT_TRUE(logged());
        EXPECT_EQ(game_->GetMinigame(), nullptr);
        EXPECT_EQ(Flag("levels/62_mg11"), 1);
        EXPECT_EQ(Flag("levels/62_mg11_click"), 0);
        CloseGame();
    }
}

TEST_F(FinaleWindowTest, AButtonPressedAsThePlayerQuitsToTheMenuIsRefusedInTheTeardownAndUpAgain) {
    Open("62");
    ClickOn("62", "mg55");
    Frame(true);
    EXPECT_TRUE(Shown("mg55_click"));
    game_->SendGameMessage("quit");
    EXPECT_TRUE(game_->IsTornDown());
    EXPECT_TRUE(LogHas("TGame: puzzle \"13photo\" of class MinigamePhoto refused while the scene is torn down"));
    EXPECT_EQ(game_->GetMinigame(), nullptr);
    EXPECT_EQ(Flag("levels/62_mg55"), 1);
    EXPECT_EQ(Flag("levels/62_mg55_click"), 0);
}

// Without leaving, the button's timer asks for its puzzle 100 ms after the click, which opens in the game window
// once its pictures have loaded.
TEST_F(FinaleWindowTest, AButtonAsksForItsPuzzleAHundredMillisecondsAfterTheClickAndItOpensInTheGameWindow) {
    Open("62");
    ClickOn("62", "mg35");
    for (int i = 0; i < 5; ++i) Frame(true);
    EXPECT_EQ(game_->GetMinigame(), nullptr);
    for (int i = 0; i < 100 && !game_->GetMinigame(); ++i) Frame(true);
    ASSERT_NE(game_->GetMinigame(), nullptr);
    EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), "51kran");
    EXPECT_EQ(std::string(game_->GetMinigameClass().CStr()), "MinigameKran");
    EXPECT_TRUE(Shown("mg35"));
    EXPECT_FALSE(Shown("mg35_click"));
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
