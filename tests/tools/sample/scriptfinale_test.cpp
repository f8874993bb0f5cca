#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/prefs/prefsdb.h"
#include "core/sound/soundmanager.h"
#include "game/app/leveltips.h"
#include "game/app/startgame.h"
#include "game/gamewindow/game.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigameargs.h"
#include "game/minigames/minigameclasses.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelhost.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/screens/windowtypes.h"
#include "game/scripts/levelscriptregistry.h"
#include "game/sound/gamesound.h"
#include "tests/tools/sample/sampletest.h"

namespace sample_test {
namespace {

using Brassmoor::LevelImages;
using Brassmoor::LevelLogic;
using TS50::TString;

// The game window's part of a scene's logic, recorded as one line per command.
class FinaleHost : public Brassmoor::LevelHost {
public:
    void actionChangeLevel(TString level, int dx, int dy) override {
        calls.push_back("change " + std::string(level.CStr()) + " " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void actionQuit(TString level) override { calls.push_back("quit " + std::string(level.CStr())); }
    void actionQuitPuzzle(TString level, int n) override {
        calls.push_back("quitpuzzle " + std::string(level.CStr()) + " " + std::to_string(n));
    }
    void PlayMusic(const TString& name) override { calls.push_back("music " + std::string(name.CStr())); }
    void SetAmbientVolume(const TString& name, float) override {
        calls.push_back("ambient " + std::string(name.CStr()));
    }
    void OpenMinigame(const TString& puzzleClass, const Brassmoor::MinigameArgs& args) override {
        calls.push_back("open " + std::string(puzzleClass.CStr()) + " " + args.name.CStr() + " '" + args.item.CStr() +
                        "'");
    }

    std::vector<std::string> calls;
};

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
// place; events are clicks and moves at the points the sample's index gives for their sectors and pictures.
class FinaleSceneTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
    }
    void TearDown() override {
        logic_.reset();
        images_.reset();
        items_.reset();
        SampleTest::TearDown();
    }

    void Enter(const std::string& scene) {
        logic_.reset();
        dir_ = "levels/" + scene;
        images_ = std::make_unique<LevelImages>(dir_.c_str());
        logic_ = std::make_unique<LevelLogic>(dir_.c_str(), *images_, &host_, items_.get(), *prefs_);
    }
    void Seed(const std::map<std::string, int>& values) {
        for (const auto& [key, value] : values) prefs_->SetInt(key.c_str(), value, TS50::TPrefsDB::kCurrentUser, false);
    }
    int Value(const char* key) { return logic_->actionGetGlobal(key); }

    std::vector<int> At(const std::string& name) const {
        const std::string full = dir_ + "/" + name;
        for (const SectorRecord& s : index_.sectors)
            if (s.name == full) return {s.hitX, s.hitY};
        for (const PictureRecord& p : index_.pictures)
            if (p.name == full && p.hasKey) return {p.keyX, p.keyY};
        ADD_FAILURE() << "the index has no " << full;
        return {1, 1};
    }
    void Click(const std::string& name) {
        const std::vector<int> at = At(name);
        const int point[2] = {at[0], at[1]};
        logic_->OnClick(point);
    }
    void Move(const std::string& name) {
        const std::vector<int> at = At(name);
        const int point[2] = {at[0], at[1]};
        logic_->OnMouseMove(point);
    }
    void Wait(int ms) {
        for (int t = 0; t < ms; t += 20) {
            Step(20);
            logic_->UpdateTimers();
        }
    }
    bool Shown(const std::string& picture) {
        const LevelImages::Image* image = images_->LookupImage(picture.c_str());
        return image && image->visible;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        calls.swap(host_.calls);
        return calls;
    }
    std::string HintTarget() {
        logic_->DoTip();
        Brassmoor::LevelTips& tips = logic_->GetTips();
        if (!tips.showing) return "none";
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, dir_)) {
            if (p.state == "file" || LeafOf(p.name) == "back" || !Shown(LeafOf(p.name))) continue;
            if (tips.tipTarget.x >= p.x && tips.tipTarget.x < p.x + p.w && tips.tipTarget.y >= p.y &&
                tips.tipTarget.y < p.y + p.h)
                return LeafOf(p.name);
        }
        return "elsewhere";
    }
    bool Has(const std::string& picture) const {
        for (const PictureRecord& p : index_.pictures)
            if (p.name == picture) return true;
        return false;
    }

    FinaleHost host_;
    std::string dir_;
    std::unique_ptr<Brassmoor::GameItems> items_;
    std::unique_ptr<LevelImages> images_;
    std::unique_ptr<LevelLogic> logic_;
};

TEST_F(FinaleSceneTest, BothScenesRunTheirCompiledScriptsAndTheRegistryHoldsNoStandIn) {
    Brassmoor::LevelScriptRegistry registry(nullptr, nullptr, nullptr, nullptr);
    for (const char* dir : {"levels/61", "levels/62"}) {
        EXPECT_NE(registry.Find(dir), nullptr) << dir;
        EXPECT_FALSE(registry.IsStandIn(dir)) << dir;
    }
}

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
        Seed({{"logicScript_FinRadio", damaged}});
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

// A program that ended inside a button's 100 ms left it pressed in the saved flags: the next visit restores it.
TEST_F(FinaleSceneTest, AButtonLeftPressedByAnEndedProgramIsUpAgainOnTheNextVisit) {
    Enter("62");
    Click("mg34");
    ASSERT_TRUE(Shown("mg34_click"));
    const int saved[] = {prefs_->GetInt("levels/62_mg34", -1, TS50::TPrefsDB::kCurrentUser),
                         prefs_->GetInt("levels/62_mg34_click", -1, TS50::TPrefsDB::kCurrentUser)};
    EXPECT_EQ(saved[0], 0);
    EXPECT_EQ(saved[1], 1);
    logic_.reset();
    // The saved flags as a program killed inside the 100 ms leaves them.
    Seed({{"levels/62_mg34", saved[0]}, {"levels/62_mg34_click", saved[1]}});
    TakeCalls();
    Enter("62");
    EXPECT_TRUE(Shown("mg34"));
    EXPECT_FALSE(Shown("mg34_click"));
    Click("mg34");
    Wait(100);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigameRot 11lamp ''"});
}

// Every name the two scripts use is in the generated content, and every puzzle the gallery reopens has its folder
// and help page.
TEST_F(FinaleSceneTest, EveryNameTheScriptsUseAndEveryPuzzleTheGalleryOpensIsInTheGeneratedContent) {
    const auto has = [](const auto& records, const std::string& name, auto key) {
        for (const auto& r : records)
            if (key(r) == name) return true;
        return false;
    };
    const auto picture = [](const PictureRecord& r) { return r.name; };
    const auto sector = [](const SectorRecord& r) { return r.name; };
    EXPECT_TRUE(Has("levels/61/radio2"));
    for (const char* s : {"_62", "_radio"})
        EXPECT_TRUE(has(index_.sectors, std::string("levels/61/") + s, sector)) << s;
    for (const char* a : {"arr", "svecha", "lamp", "ded", "more", "prez", "radio"})
        EXPECT_TRUE(has(index_.anims, a, [](const Named& r) { return r.first == "levels/61" ? r.second : ""; })) << a;
    EXPECT_TRUE(has(index_.layers, "ded/fx",
                    [](const LayerRecord& r) { return r.folder == "levels/61" ? r.anim + "/" + r.layer : ""; }));
    for (const char* e : {"smokefx24", "smoke"})
        EXPECT_TRUE(has(index_.scripts, e, [](const Named& r) { return r.first; })) << e;
    EXPECT_TRUE(has(index_.sounds, "sfxMgChainWhait", [](const Named& r) { return r.first; }));
    for (const char* m : {"chapter1", "chapter2", "chapter3", "chapter4", "chapter5"})
        EXPECT_TRUE(std::find(index_.music.begin(), index_.music.end(), m) != index_.music.end()) << m;
    EXPECT_TRUE(has(index_.sectors, "levels/62/_61", sector));
    for (const GalleryButton& b : kGallery) {
        SCOPED_TRACE(b.button);
        EXPECT_TRUE(has(index_.pictures, std::string("levels/62/") + b.button, picture));
        EXPECT_TRUE(has(index_.pictures, std::string("levels/62/") + b.button + "_click", picture));
        EXPECT_TRUE(Brassmoor::FindMinigameClass(b.puzzleClass)) << b.puzzleClass;
        EXPECT_TRUE(has(index_.pictures, std::string("help/") + b.puzzle, picture)) << b.puzzle;
        EXPECT_TRUE(std::find(index_.sets.begin(), index_.sets.end(), std::string("levels/") + b.puzzle) !=
                    index_.sets.end())
            << b.puzzle;
    }
    for (const char* scene : {"61", "62"})
        EXPECT_TRUE(has(index_.ambient, scene, [](const Named& r) { return r.first; })) << scene;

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
class FinaleWindowTest : public SampleTest {
protected:
    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        Brassmoor::RegisterWindowTypes(*manager_, Brassmoor::GameWindowTypes());
        Brassmoor::gPlayClock = TS50::MakeClock();
        Brassmoor::gPlayClock->Start();
    }
    void TearDown() override {
        Close();
        Brassmoor::gPlayClock.reset();
        SampleTest::TearDown();
    }

    Brassmoor::TGame& Open(const char* level) {
        prefs_->SetString("CurLevel", level, TS50::TPrefsDB::kCurrentUser, false);
        manager_->RunScriptWithWindow(gameWindow_, "GameWindow{ name = 'game', x = 0, y = 0, w = 1024, h = 768 }()");
        game_ = dynamic_cast<Brassmoor::TGame*>(gameWindow_->FindChild("game", -1));
        EXPECT_NE(game_, nullptr);
        return *game_;
    }
    void Close() {
        if (!game_) return;
        gameWindow_->RemoveChild(game_);
        delete game_;
        game_ = nullptr;
    }

    // The window's own mouse handling at the index's point for a picture or sector of the scene.
    void ClickOn(const std::string& scene, const std::string& name) {
        const std::string full = "levels/" + scene + "/" + name;
        int x = -1, y = -1;
        for (const SectorRecord& s : index_.sectors)
            if (s.name == full) x = s.hitX, y = s.hitY;
        for (const PictureRecord& p : index_.pictures)
            if (p.name == full && p.hasKey) x = p.keyX, y = p.keyY;
        ASSERT_GE(x, 0) << "the index has no " << full;
        game_->OnMouseMove({x, y});
        game_->OnMouseDown({x, y});
        game_->OnMouseUp({x, y});
    }
    // One frame of 20 ms: the window's tick, then, when drawn, its drawing.
    void Frame(bool drawn) {
        Step(20);
        game_->OnTimer();
        if (drawn) DrawWindows();
    }
    int Flag(const std::string& key) { return prefs_->GetInt(key.c_str(), -1, TS50::TPrefsDB::kCurrentUser); }
    bool Shown(const char* picture) {
        const LevelImages::Image* image = game_->GetImages() ? game_->GetImages()->LookupImage(picture) : nullptr;
        return image && image->visible;
    }

    Brassmoor::TGame* game_ = nullptr;
};

// A button pressed just before the player leaves: its timer still fires, in the slide's drawn frames or in the old
// scene's teardown, where the game window refuses the puzzle with a log line; the button is up again, no puzzle
// opens and the scene goes on to 61.
TEST_F(FinaleWindowTest, AButtonPressedAsThePlayerLeavesRestoresItselfAndItsPuzzleIsRefused) {
    const struct {
        const char* road;
        bool drawn;  // the slide's frames drawn, as in the program, or only ticked, so that the teardown fires it
        const char* refusal;
    } roads[] = {
        {"back to 61, frames drawn", true,
         "TGame: puzzle \"21chain\" of class MinigameChain refused while a scene slides in"},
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
        ASSERT_TRUE(game_->IsSliding());
        EXPECT_FALSE(logged());
        for (int i = 0; i < 200 && game_->IsSliding(); ++i) Frame(road.drawn && i < 10);
        EXPECT_FALSE(game_->IsSliding());
        EXPECT_EQ(std::string(game_->GetLevel().CStr()), "61");
        EXPECT_TRUE(logged());
        EXPECT_EQ(game_->GetMinigame(), nullptr);
        EXPECT_EQ(Flag("levels/62_mg11"), 1);
        EXPECT_EQ(Flag("levels/62_mg11_click"), 0);
        Close();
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

// Without leaving, the button's timer opens its puzzle in the game window 100 ms after the click.
TEST_F(FinaleWindowTest, AButtonOpensItsPuzzleInTheGameWindowAfterAHundredMilliseconds) {
    Open("62");
    ClickOn("62", "mg35");
    for (int i = 0; i < 5; ++i) Frame(true);
    EXPECT_EQ(game_->GetMinigame(), nullptr);
    Frame(true);
    Frame(true);
    ASSERT_NE(game_->GetMinigame(), nullptr);
    EXPECT_EQ(std::string(game_->GetMinigameName().CStr()), "51kran");
    EXPECT_EQ(std::string(game_->GetMinigameClass().CStr()), "MinigameKran");
    EXPECT_TRUE(Shown("mg35"));
    EXPECT_FALSE(Shown("mg35_click"));
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
