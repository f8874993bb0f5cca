#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/game/scenelogictest.h"

namespace sample_test {
namespace {

namespace fs = std::filesystem;

const char* const kScenes[] = {"21", "22", "23", "24"};

// Chapter 2's Lua-form scenes on the generated sample: their hand-written start and logic files and their
// chapter's hint rules beside the archive, run by the real scene logic with a recording host in the game window's
// place, the game's task list and the player's values. An opened puzzle is written by its name alone.
class ChapterTwoScenesTest : public SceneLogicTest {
protected:
    void SetUp() override {
        SceneLogicTest::SetUp();
        if (HasFatalFailure()) return;
        // The shared scene scripts are there already (SceneLogicTest).
        std::vector<std::string> files = {"scripts/chapter2.lua"};
        for (const char* scene : kScenes)
            for (const char* file : {"start.lua", "logic.lua"})
                files.push_back(std::string("levels/") + scene + "/" + file);
        for (const std::string& relative : files)
            Write("assets/" + relative, ReadFile(fs::path(BRASSMOOR_ASSETS) / relative));
        Mount();
    }

    // Every picture the scene gives to be taken: its pieces and its fuse.
    Names Takeable() { return SceneLogicTest::Takeable({"pazzle", "fuse"}); }
};

// Every name a string literal gives a scene call in the scenes' files is in the generated sample: pictures, sectors
// and animations in the scene's own folder, items, tasks, sounds, and the folders of the puzzles they open and the
// scenes they lead to. The quit's target "31" is the next chapter's and is left to its scene. A task named as its
// item ("pazzle") has the item's picture for its own. The names a scene makes by joining (the picture pieces' "done"
// pictures) are left to the tests that click them.
TEST_F(ChapterTwoScenesTest, EveryNameTheScenesUseIsInTheSample) {
    enum Kind { kPicture, kSector, kAnimation, kItem, kTask, kSound, kFolder, kIgnored };
    const std::map<std::string, std::vector<Kind>> calls = {
        {"logicImageClick", {kPicture}},
        {"logicImageVisible", {kPicture}},
        {"actionImageShow", {kPicture}},
        {"actionImageShowFast", {kPicture}},
        {"actionImageToItem", {kPicture, kItem}},
        {"logicSectorClick", {kSector}},
        {"actionSectorEnable", {kSector}},
        {"logicSectorItemClick", {kSector, kItem}},
        {"logicSectorAnyClick", {kSector}},
        {"logicItemComplete", {kItem}},
        {"actionAnimationAdd", {kAnimation}},
        {"actionAnimationDel", {kAnimation}},
        {"actionItemAdd", {kItem}},
        {"actionItemSub", {kItem}},
        {"actionItemDel", {kItem}},
        {"actionTaskAdd", {kTask, kItem}},
        {"actionTaskDel", {kTask}},
        {"logicTaskExist", {kTask}},
        {"actionSound", {kSound}},
        {"actionChangeLevel", {kFolder}},
        {"actionMgCircle", {kFolder}},
        {"actionMgPhotoSqrt", {kFolder}},
        {"actionMgPair", {kFolder}},
        {"actionMgPhotoExt", {kFolder}},
        {"actionMgAds", {kFolder}},
        {"actionMgChain", {kFolder}},
        {"actionMgWater", {kFolder}},
        {"actionMgZX", {kFolder}},
        {"actionMgBox", {kFolder}},
        {"actionQuitPuzzle", {kIgnored}},
        {"actionSetGlobal", {kIgnored}},
        {"actionGetGlobal", {kIgnored}},
        {"actionMsg", {kIgnored}},
        {"actionTipAdd", {kIgnored}},
    };
    std::set<std::string> sounds, tasks, sets(index_.sets.begin(), index_.sets.end());
    for (const Named& s : index_.sounds) sounds.insert(s.first);
    for (const TaskRecord& t : index_.tasks) tasks.insert(t.task);

    const std::regex call(R"((\w+)\s*\(([^()]*)\))");
    // A literal joined to a name (piece .. "done") is the end of a name, not a name.
    const std::regex literal(R"lua((\.\.\s*)?"([^"]*)")lua");
    std::set<std::string> used;
    for (const char* scene : kScenes) {
        const std::string folder = std::string("levels/") + scene;
        int checked = 0;
        for (const char* file : {"start.lua", "logic.lua"}) {
            const std::string text = ReadFile(fs::path(BRASSMOOR_ASSETS) / folder / file);
            ASSERT_FALSE(text.empty()) << folder << "/" << file;
            for (std::sregex_iterator c(text.begin(), text.end(), call), end; c != end; ++c) {
                const std::string function = (*c)[1];
                const std::string arguments = (*c)[2];
                if (function.rfind("action", 0) != 0 && function.rfind("logic", 0) != 0) continue;
                const auto kinds = calls.find(function);
                if (kinds == calls.end()) {
                    ADD_FAILURE() << folder << "/" << file << " calls " << function
                                  << ", which this test does not know";
                    continue;
                }
                used.insert(function);
                std::size_t n = 0;
                for (std::sregex_iterator a(arguments.begin(), arguments.end(), literal); a != end; ++a, ++n) {
                    if (n >= kinds->second.size() || kinds->second[n] == kIgnored) continue;
                    const std::string name = (*a)[2];
                    if (name.empty() || (*a)[1].matched) continue;
                    bool found = false;
                    switch (kinds->second[n]) {
                        case kPicture:
                            found = HasPicture(folder + "/" + name);
                            break;
                        case kSector:
                            found = HasSector(folder + "/" + name);
                            break;
                        case kAnimation:
                            found = HasAnimation(folder, name);
                            break;
                        case kItem:
                            found = HasPicture("levels/items/" + name);
                            break;
                        case kTask:
                            found = tasks.count(name) > 0 || HasPicture("levels/items/" + name);
                            break;
                        case kSound:
                            found = sounds.count(name) > 0;
                            break;
                        case kFolder:
                            found = sets.count("levels/" + name) > 0;
                            break;
                        case kIgnored:
                            found = true;
                            break;
                    }
                    EXPECT_TRUE(found) << folder << "/" << file << ": " << function << " \"" << name << "\"";
                    ++checked;
                }
            }
        }
        EXPECT_GE(checked, 10) << folder << ": too few names were found to check";
    }
    // Each puzzle of the chapter that a scene opens is opened by name.
    for (const char* opener : {"actionMgCircle", "actionMgPhotoSqrt", "actionMgPair", "actionMgPhotoExt", "actionMgAds",
                               "actionMgChain", "actionMgWater", "actionMgZX", "actionMgBox", "actionQuitPuzzle"})
        EXPECT_EQ(used.count(opener), 1u) << opener;
}

// Each puzzle opens from its place once what it waits for is done, and not again once it is solved; the card pairs
// and the pouring vessels (which no compiled scene opens), never reported solved, open as often as they are clicked.
TEST_F(ChapterTwoScenesTest, EachPuzzleOpensFromItsPlaceOnlyWhenItsSceneIsReady) {
    struct Case {
        const char* scene;
        const char* place;
        std::map<std::string, int> values;
        std::vector<std::string> calls;
    } cases[] = {
        {"23", "_rings", {}, {"open MinigameCircle 23circle"}},
        {"23", "_rings", {{"c2_circle", 1}}, {}},
        {"24", "_picture", {}, {"open MinigamePhotoSqrt 24photo"}},
        {"24", "_picture", {{"c2_photo", 1}}, {}},
        {"24", "_jugs", {}, {"open MinigameBox 41box"}},
        {"24", "_jugs", {{"c2_photo", 1}}, {"open MinigameBox 41box"}},
        {"22", "_cards", {}, {"open MinigamePair 22pair"}},
        {"22", "_samo", {}, {"open MinigamePhotoExt 22samo"}},
        {"22", "_samo", {{"c2_samo", 1}}, {}},
        {"22", "_panel", {}, {}},
        {"22", "_panel", {{"c2_panel", 1}}, {"open MinigameAds 22ads"}},
        {"22", "_panel", {{"c2_panel", 1}, {"c2_ads", 1}}, {}},
        {"21", "_signal", {}, {"open MinigameChain 21chain"}},
        {"21", "_signal", {{"c2_chain", 1}}, {}},
        {"21", "_pipes", {}, {}},
        {"21", "_pipes", {{"c2_valve", 1}}, {"open MinigameWater 21water"}},
        {"21", "_pipes", {{"c2_valve", 1}, {"c2_water", 1}}, {}},
        {"21", "_monitor", {{"c2_chain", 1}}, {}},
        {"21", "_monitor", {{"c2_water", 1}}, {}},
        {"21", "_monitor", {{"c2_chain", 1}, {"c2_water", 1}}, {"open MinigameZX 21zx"}},
        {"21", "_monitor", {{"c2_chain", 1}, {"c2_water", 1}, {"c2_zx", 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.place + " with " + std::to_string(c.values.size()) + " values");
        for (const char* key :
             {"c2_circle", "c2_photo", "c2_samo", "c2_panel", "c2_ads", "c2_chain", "c2_valve", "c2_water", "c2_zx"})
            Seed({{key, 0}});
        Seed(c.values);
        Enter(c.scene);
        TakeCalls();
        Click(c.place);
        EXPECT_EQ(TakeCalls(), c.calls);
        Click(c.place);
        EXPECT_EQ(TakeCalls(), c.calls) << "a second click";
    }
}

// The first visit of scene 23 hands out the chapter's three tasks and a new piece task in place of chapter 1's, once;
// the hint points at the fuse; the locked door answers only the key, and the rings' door only the solved rings,
// each then leading on.
TEST_F(ChapterTwoScenesTest, SceneTwentyThreeHandsOutTheTasksOnceAndItsDoorsOpenWithTheRingsAndTheKey) {
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    for (int i = 0; i < 8; ++i) items_->actionItemAdd("pazzle");
    Enter("23");
    EXPECT_TRUE(items_->logicTaskExist("tfuse22") && items_->logicTaskExist("tdoor22") &&
                items_->logicTaskExist("tvalve21"));
    EXPECT_EQ(items_->GetItemCount("pazzle"), 0) << "the chapter's piece task starts anew";
    items_->actionItemAdd("pazzle");
    Enter("23");
    EXPECT_EQ(items_->tasks.size(), 4u) << "a second visit hands out nothing";
    EXPECT_EQ(items_->GetItemCount("pazzle"), 1);
    EXPECT_EQ(HintTarget(), "fuse1");

    Click("fuse1");
    EXPECT_EQ(items_->GetItemCount("fuse21"), 1);
    EXPECT_EQ(Value("c2_fuses"), 1);
    Click("fuse1");
    EXPECT_EQ(Value("c2_fuses"), 1) << "the fuse is counted once";

    Click("_door24");
    Click("_door22");
    EXPECT_TRUE(TakeCalls().empty()) << "both doors are shut";
    logic_->MinigameFinished("23circlex");
    EXPECT_FALSE(Shown("door24done")) << "an unknown puzzle name does nothing";
    logic_->MinigameFinished("23circle");
    EXPECT_EQ(Value("c2_circle"), 1);
    EXPECT_TRUE(Shown("door24done") && !Shown("door24") && Enabled("_door24"));
    Click("_door24");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 24 1024 0"});

    items_->actionItemAdd("key22");
    Click("_door22", "fuse21");
    EXPECT_EQ(Value("c2_door22"), 0) << "another item does not open the door";
    Click("_door22", "key22");
    EXPECT_EQ(Value("c2_door22"), 1);
    EXPECT_TRUE(Shown("door22done") && !items_->logicTaskExist("tdoor22"));
    EXPECT_TRUE(TakeCalls().empty()) << "the key's click only opens the door";
    Click("_door22");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 22 -1024 0"});
}

// The panel of scene 22 takes the fuses only once all three are in, and the lit indicators open the door to scene
// 21; the ship game brought home in scene 21 ends the chapter into "31" with the board's second stage.
TEST_F(ChapterTwoScenesTest, ThePanelWantsAllThreeFusesAndTheShipGameEndsTheChapterIntoThirtyOne) {
    Seed({{"c2_tasks", 1}, {"c2_fuses", 2}});
    items_->actionTaskAdd("tfuse22", "fuse21", 3, "", 0);
    Enter("22");
    Click("_panel", "fuse21");
    EXPECT_EQ(Value("c2_panel"), 0);
    EXPECT_TRUE(items_->logicTaskExist("tfuse22"));
    Seed({{"c2_fuses", 3}});
    Click("_panel", "fuse21");
    EXPECT_EQ(Value("c2_panel"), 1);
    EXPECT_TRUE(Shown("paneldone") && !items_->logicTaskExist("tfuse22"));
    EXPECT_TRUE(TakeCalls().empty());
    logic_->MinigameFinished("22ads");
    EXPECT_TRUE(Shown("door21done") && Enabled("_door21"));
    Click("_door21");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 21 -1024 0"});

    Enter("21");
    logic_->MinigameFinished("21chain");
    EXPECT_TRUE(Shown("monitordone"));
    logic_->MinigameFinished("21water");
    EXPECT_TRUE(TakeCalls().empty());
    logic_->MinigameFinished("21zx");
    EXPECT_EQ(Value("Part2Finish"), 1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"quitpuzzle 31 2"});
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// Where the chapter's used items went is said as they go (the fuses into the panel, the valve onto the pipes, the
// key into the door), a shut door or safe, the panel short of fuses and the pipes without their valve say so (the
// hall's shut door and the safe with what opens them), the monitor says which of the signal and the pipes it still
// waits for, and a held thing used where it does not go, also on a thing
// done with or on a way, is answered with a message and the refusal sound and changes nothing.
TEST_F(ChapterTwoScenesTest, UsedItemsSayWhereTheyWentAndAThingUsedWhereItDoesNotGoIsAnswered) {
    const struct {
        const char* scene;
        const char* place;
        const char* held;
        std::map<std::string, int> values;
        const char* message;
        const char* done;  // the value the use sets, or ""
    } cases[] = {
        {"22", "_panel", "fuse21", {{"c2_fuses", 3}}, "msg_panel", "c2_panel"},
        {"22", "_panel", "fuse21", {{"c2_fuses", 2}}, "msg_fuses", ""},
        {"22", "_panel", "key22", {{"c2_fuses", 3}}, "msg_nouse", ""},
        {"22", "_panel", "", {{"c2_fuses", 3}}, "msg_fuses", ""},
        {"22", "_door21", "", {}, "msg_shut21", ""},
        {"22", "_door21", "valve21", {}, "msg_nouse", ""},
        {"22", "_cards", "fuse21", {}, "msg_nouse", ""},
        {"21", "_pipes", "valve21", {}, "msg_valve", "c2_valve"},
        {"21", "_pipes", "key22", {}, "msg_nouse", ""},
        {"21", "_monitor", "", {}, "msg_monitor", ""},
        {"21", "_monitor", "", {{"c2_chain", 1}}, "msg_monitorpipes", ""},
        {"21", "_monitor", "", {{"c2_water", 1}}, "msg_monitorsignal", ""},
        {"21", "_signal", "pazzle", {}, "msg_nouse", ""},
        {"23", "_door22", "key22", {}, "msg_lock", "c2_door22"},
        {"23", "_door22", "", {}, "msg_locked", ""},
        {"23", "_door22", "fuse21", {}, "msg_nouse", ""},
        {"23", "_door24", "", {}, "msg_rings", ""},
        {"23", "_rings", "valve21", {}, "msg_nouse", ""},
        {"24", "_jugs", "key22", {}, "msg_nouse", ""},
        {"24", "_safe", "", {}, "msg_safe", ""},
        {"24", "_safe", "fuse21", {}, "msg_nouse", ""},
        {"24", "_picture", "fuse21", {}, "msg_nouse", ""},
        // What moves by itself says so, whatever is held.
        {"21", "_gear", "", {}, "msg_gear21", ""},
        {"22", "_lamp", "", {}, "msg_lamp22", ""},
        {"23", "_gears", "", {}, "msg_gears23", ""},
        {"24", "_swing", "", {}, "msg_swing24", ""},
        {"22", "_lamp", "fuse21", {}, "msg_lamp22", ""},
        {"23", "_gears", "key22", {}, "msg_gears23", ""},
        // Clicked with nothing held before the valve, the pipes say what they want.
        {"21", "_pipes", "", {}, "msg_pipes", ""},
        // Things done with and the ways answer a held thing too.
        {"21", "_signal", "key22", {{"c2_chain", 1}}, "msg_nouse", ""},
        {"21", "_pipes", "fuse21", {{"c2_valve", 1}, {"c2_water", 1}}, "msg_nouse", ""},
        {"21", "_monitor", "pazzle", {{"c2_chain", 1}, {"c2_water", 1}}, "msg_nouse", ""},
        {"21", "_back", "valve21", {}, "msg_nouse", ""},
        {"22", "_samo", "fuse21", {{"c2_samo", 1}}, "msg_nouse", ""},
        {"22", "_panel", "valve21", {{"c2_panel", 1}, {"c2_ads", 1}}, "msg_nouse", ""},
        {"22", "_to23", "key22", {}, "msg_nouse", ""},
        {"23", "_rings", "key22", {{"c2_circle", 1}}, "msg_nouse", ""},
        {"24", "_picture", "key22", {{"c2_photo", 1}}, "msg_nouse", ""},
        {"24", "_back", "fuse21", {}, "msg_nouse", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.place + " with " + c.held);
        for (const char* key : {"c2_circle", "c2_photo", "c2_samo", "c2_panel", "c2_ads", "c2_chain", "c2_valve",
                                "c2_water", "c2_zx", "c2_door22", "c2_fuses"})
            Seed({{key, 0}});
        Seed({{"c2_tasks", 1}});
        Seed(c.values);
        Enter(c.scene);
        TakeCalls();
        const int refusals = Brassmoor::gGameSound->TimesPlayed("sfxC2NoUse");
        Click(c.place, c.held);
        EXPECT_EQ(Messages(), Names{c.message});
        const bool refused = std::string(c.message) == "msg_nouse";
        EXPECT_EQ(Brassmoor::gGameSound->TimesPlayed("sfxC2NoUse") - refusals, refused ? 1 : 0);
        EXPECT_TRUE(TakeCalls().empty()) << "no puzzle opens and no scene changes";
        if (*c.done) {
            EXPECT_EQ(Value(c.done), 1);
        }
        Wait(4000);
        EXPECT_EQ(Messages(), Names{}) << "the message went";
    }
}

// The hint points at what may be taken first, then at the next thing to use or open in the scene (a puzzle not yet
// solved, the locked door once the key is taken, the panel once the three fuses are, the pipes once the valve is),
// then at the way to a scene where something is left (each scene keeps what is left in it for the others), and
// nowhere once the chapter is finished. The card table and the jugs, which have no goal, are no target. Each case is
// a visit with the earlier play's values and taken pictures.
TEST_F(ChapterTwoScenesTest, TheHintPointsAtWhatToTakeThenTheNextStepThenTheWayToWhereSomethingIsLeft) {
    struct Case {
        const char* scene;
        const char* what;
        std::map<std::string, int> values;
        bool takeAll;  // every picture to take is gone
        Names shown;   // pictures the earlier play showed
        const char* target;
    };
    std::map<std::string, int> cleared = {{"c2_tasks", 1}};
    for (const char* key : {"c2_circle", "c2_photo", "c2_samo", "c2_panel", "c2_ads", "c2_chain", "c2_valve",
                            "c2_water", "c2_zx", "c2_door22", "c2_fuses", "c2_haskey", "c2_hasvalve", "Part2Finish"})
        cleared[key] = 0;
    for (const char* scene : kScenes) {
        cleared[std::string("c2_seen") + scene] = 0;
        cleared[std::string("c2_free") + scene] = 0;
    }
    // The other rooms seen with nothing left in them but what the case names.
    auto seen = [](std::map<std::string, int> values) {
        for (const char* scene : kScenes) values.emplace(std::string("c2_seen") + scene, 1);
        for (const char* key : {"c2_circle", "c2_photo", "c2_samo", "c2_panel", "c2_ads"}) values.emplace(key, 1);
        values.emplace("c2_door22", 1);
        return values;
    };
    const Case cases[] = {
        {"23", "a fuse to take", {}, false, {}, "fuse1"},
        {"23", "the rings", {}, true, {}, "rings"},
        {"23", "the gallery not yet seen", {{"c2_circle", 1}}, true, {"door24done"}, "door24"},
        {"23", "the key taken", {{"c2_circle", 1}, {"c2_haskey", 1}}, true, {"door24done"}, "door22"},
        {"23",
         "the key not yet taken",
         {{"c2_circle", 1}, {"c2_seen24", 1}, {"c2_free24", 1}},
         true,
         {"door24done"},
         "door24"},
        {"23",
         "the rooms beyond the open door",
         {{"c2_circle", 1}, {"c2_seen24", 1}, {"c2_photo", 1}, {"c2_door22", 1}},
         true,
         {"door24done", "door22done"},
         "door22"},
        {"23", "the ship left in the signal room", seen({}), true, {"door24done", "door22done"}, "door22"},
        {"23",
         "the chapter finished",
         seen({{"c2_zx", 1}, {"Part2Finish", 1}}),
         true,
         {"door24done", "door22done"},
         "none"},
        {"24", "a fuse to take", {}, false, {}, "fuse2"},
        {"24", "the sliding picture", {}, true, {}, "picture"},
        {"24", "the key in the open safe", {{"c2_photo", 1}}, true, {"key22"}, "key22"},
        {"24", "the key taken", {{"c2_photo", 1}}, true, {}, "wayback"},
        {"24", "the chapter finished", seen({{"c2_zx", 1}, {"Part2Finish", 1}}), true, {}, "none"},
        {"22", "a fuse to take", {}, false, {}, "fuse3"},
        {"22", "the torn picture", {}, true, {}, "samo"},
        {"22", "the valve behind the whole picture", {{"c2_samo", 1}}, true, {"valve21"}, "valve21"},
        {"22", "the three fuses taken", {{"c2_samo", 1}, {"c2_fuses", 3}}, true, {}, "panel"},
        {"22", "a fuse left elsewhere", {{"c2_samo", 1}, {"c2_fuses", 2}}, true, {}, "wayback"},
        {"22", "the powered panel", {{"c2_samo", 1}, {"c2_panel", 1}}, true, {"paneldone"}, "panel"},
        {"22", "the signal room beyond the open door", seen({}), true, {"paneldone", "door21done"}, "door21"},
        {"21", "a piece to take", {}, false, {}, "pazzle20"},
        {"21", "the signal post", {}, true, {}, "signal"},
        {"21", "the valve taken", {{"c2_chain", 1}, {"c2_hasvalve", 1}}, true, {"monitordone"}, "pipes"},
        {"21", "the valve not yet taken", {{"c2_chain", 1}}, true, {"monitordone"}, "wayback"},
        {"21", "the valve fitted", seen({{"c2_chain", 1}, {"c2_valve", 1}}), true, {"monitordone"}, "pipes"},
        {"21",
         "the ship game",
         seen({{"c2_chain", 1}, {"c2_valve", 1}, {"c2_water", 1}}),
         true,
         {"monitordone"},
         "monitor"},
    };
    // The key lies in the safe: the picture the hint points at is the one centred on its point.
    const HintRule centred = [](const PictureRecord& p, float x, float y) {
        return std::abs(p.x + p.w / 2.0f - x) <= 1.0f && std::abs(p.y + p.h / 2.0f - y) <= 1.0f &&
               LeafOf(p.name).find("done") == std::string::npos;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.what);
        Seed(cleared);
        Seed(c.values);
        Enter(c.scene);
        const Names taken = c.takeAll ? Takeable() : Names{};
        Gone(taken);
        Show(c.shown);
        EXPECT_EQ(HintTarget(centred), c.target);
        logic_->GetTips().EndTip();
        Show(taken);
        Gone(c.shown);
    }
}

// Each room keeps how many of its pictures wait to be taken and that it was seen, for the hints of the others:
// counted on every visit and as they are taken; the key and the valve, once taken, are remembered.
TEST_F(ChapterTwoScenesTest, EachRoomKeepsWhatIsLeftInItAndTheKeyAndTheValveAreRememberedOnceTaken) {
    Seed({{"c2_tasks", 1}});
    EXPECT_EQ(Value("c2_seen24"), 0);
    Enter("24");
    EXPECT_EQ(Value("c2_seen24"), 1);
    EXPECT_EQ(Value("c2_free24"), 7) << "the fuse and six pieces; the key is in the shut safe";
    Click("fuse2");
    EXPECT_EQ(Value("c2_free24"), 6);
    logic_->MinigameFinished("24photo");
    Click("pazzle08");
    EXPECT_EQ(Value("c2_free24"), 6) << "the key shows in the open safe";
    EXPECT_EQ(Value("c2_haskey"), 0);
    Click("key22");
    EXPECT_EQ(Value("c2_haskey"), 1);
    EXPECT_EQ(Value("c2_free24"), 5);

    Enter("22");
    EXPECT_EQ(Value("c2_free22"), 7) << "the fuse and six pieces";
    logic_->MinigameFinished("22samo");
    Click("valve21");
    EXPECT_EQ(Value("c2_hasvalve"), 1);
    EXPECT_EQ(Value("c2_free22"), 7);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// The chapter's four scenes hold the twenty-five picture pieces its task counts, each taken by a click.
TEST_F(ChapterTwoScenesTest, TheFourScenesGiveTheTwentyFivePiecesOfTheChaptersTask) {
    Enter("23");
    int pieces = 0;
    for (const char* scene : kScenes) {
        Enter(scene);
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, Dir())) {
            const std::string leaf = LeafOf(p.name);
            if (leaf.rfind("pazzle", 0) != 0 || leaf.find("done") != std::string::npos) continue;
            Click(leaf);
            ++pieces;
            EXPECT_FALSE(Shown(leaf)) << leaf;
        }
    }
    EXPECT_EQ(pieces, 25);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 25);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// A thing that wants what the panel already holds whole says to take it from the panel and click here, where its
// words that it wants a key sent a player looking for one they had: the locked door with the key found, the panel
// with the three fuses, the pipes with the valve. Short of it (two fuses of three, no key yet) the words say what
// it wants, as before.
TEST_F(ChapterTwoScenesTest, AThingWantingWhatThePanelHoldsWholeSaysToTakeItFromThePanel) {
    const struct {
        const char* scene;
        const char* place;
        const char* task;
        const char* item;
        int need;
        int found;
        const char* message;
    } cases[] = {
        {"23", "_door22", "tdoor22", "key22", 1, 1, "msg_takekey22"},
        {"23", "_door22", "tdoor22", "key22", 1, 0, "msg_locked"},
        {"22", "_panel", "tfuse22", "fuse21", 3, 3, "msg_takefuse21"},
        {"22", "_panel", "tfuse22", "fuse21", 3, 2, "msg_fuses"},
        {"21", "_pipes", "tvalve21", "valve21", 1, 1, "msg_takevalve21"},
        {"21", "_pipes", "tvalve21", "valve21", 1, 0, "msg_pipes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.place + " with " + std::to_string(c.found) + " found");
        items_->actionTaskDel(c.task);
        items_->actionTaskAdd(c.task, c.item, c.need, "", 0);
        for (int i = 0; i < c.found; ++i) items_->actionItemAdd(c.item);
        Seed({{"c2_tasks", 1},
              {"c2_fuses", c.item == std::string("fuse21") ? c.found : 0},
              {"c2_panel", 0},
              {"c2_valve", 0},
              {"c2_door22", 0}});
        Enter(c.scene);
        Click(c.place);
        EXPECT_EQ(Messages(), Names{c.message});
        EXPECT_TRUE(TakeCalls().empty()) << "nothing opens";
        EXPECT_TRUE(items_->logicTaskExist(c.task)) << "the words use nothing up";
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// A door a puzzle opens says so once, as the puzzle closes: the rings' door on the right and the lamps' door on the
// left, where each opened with no word and a player did not know what the puzzle had done.
TEST_F(ChapterTwoScenesTest, ADoorAPuzzleOpensSaysSoAsThePuzzleCloses) {
    const struct {
        const char* scene;
        const char* puzzle;
        const char* door;
        const char* message;
    } cases[] = {{"23", "23circle", "door24done", "msg_ringsopen"}, {"22", "22ads", "door21done", "msg_lampsopen"}};
    Seed({{"c2_tasks", 1}, {"c2_panel", 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.puzzle);
        Enter(c.scene);
        EXPECT_EQ(Messages(), Names{});
        logic_->MinigameFinished(c.puzzle);
        EXPECT_TRUE(Shown(c.door));
        EXPECT_EQ(Messages(), Names{c.message});
        Wait(4000);
        EXPECT_EQ(Messages(), Names{}) << "the words go in their time";
    }
}

// The pointer shows its sign of something to do over what answers a click with something to do, and none over what
// moves by itself, whose words say there is nothing to do there; with a thing held it shows no sign of taking it
// there either.
TEST_F(ChapterTwoScenesTest, ThePointerShowsNoSignOfSomethingToDoOverWhatMovesByItself) {
    using Brassmoor::LevelLogic;
    const struct {
        const char* scene;
        const char* place;
        const char* held;
        int hover;
    } cases[] = {
        {"21", "_gear", "", LevelLogic::kHoverNone},       {"22", "_lamp", "", LevelLogic::kHoverNone},
        {"23", "_gears", "", LevelLogic::kHoverNone},      {"24", "_swing", "", LevelLogic::kHoverNone},
        {"23", "_gears", "key22", LevelLogic::kHoverNone}, {"23", "_rings", "", LevelLogic::kHoverSector},
        {"22", "_cards", "", LevelLogic::kHoverSector},    {"23", "_door22", "key22", LevelLogic::kHoverSectorItem},
    };
    Seed({{"c2_tasks", 1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.place + " with " + c.held);
        Enter(c.scene);
        Move(c.place, c.held);
        EXPECT_EQ(logic_->GetHoverKind(), c.hover);
    }
}

// What moves by itself answers where it is drawn: each turning, blinking or swinging layer's place lies inside the
// sector that says so, not beside it.
TEST_F(ChapterTwoScenesTest, EachMovingDecorationsSectorHoldsThePlaceItMovesAt) {
    const struct {
        const char* folder;
        const char* anim;
        const char* sector;
    } cases[] = {{"levels/21", "wheel21", "_gear"},
                 {"levels/22", "lamp22", "_lamp"},
                 {"levels/23", "gears23", "_gears"},
                 {"levels/24", "pendulum", "_swing"}};
    for (const auto& c : cases) {
        const SectorRecord* sector = nullptr;
        for (const SectorRecord& r : index_.sectors)
            if (r.name == std::string(c.folder) + "/" + c.sector) sector = &r;
        ASSERT_NE(sector, nullptr) << c.sector;
        int layers = 0;
        for (const LayerRecord& l : index_.layers) {
            if (l.folder != c.folder || l.anim != c.anim) continue;
            ++layers;
            EXPECT_TRUE(l.x > sector->x + 4 && l.x < sector->x + sector->w - 4 && l.y > sector->y + 4 &&
                        l.y < sector->y + sector->h - 4)
                << c.anim << " at " << l.x << ", " << l.y;
        }
        EXPECT_EQ(layers, 1) << c.anim;
    }
}

}  // namespace
}  // namespace sample_test
