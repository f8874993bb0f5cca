#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "game/app/leveltips.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigameargs.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelhost.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/sound/gamesound.h"
#include "tests/tools/sample/sampletest.h"

namespace sample_test {

// The game window's part of a scene's logic, recorded as one line per command.
class Chapter3Host : public Brassmoor::LevelHost {
public:
    void actionChangeLevel(TS50::TString level, int dx, int dy) override {
        calls.push_back("change " + std::string(level.CStr()) + " " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void actionQuit(TS50::TString level) override { calls.push_back("quit " + std::string(level.CStr())); }
    void actionQuitPuzzle(TS50::TString level, int n) override {
        calls.push_back("quitpuzzle " + std::string(level.CStr()) + " " + std::to_string(n));
    }
    void PlayMusic(const TS50::TString& name) override { calls.push_back("music " + std::string(name.CStr())); }
    void SetAmbientVolume(const TS50::TString& name, float) override {
        calls.push_back("ambient " + std::string(name.CStr()));
    }
    void OpenMinigame(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args) override {
        std::string line = "open " + std::string(puzzleClass.CStr()) + " " + args.name.CStr();
        if (args.code != 0) line += " code " + std::to_string(args.code);
        if (!args.animation.IsEmpty()) {
            line += " animation " + std::string(args.animation.CStr()) + " " + std::to_string(args.durationMs);
        }
        calls.push_back(line);
    }

    std::vector<std::string> calls;
};

// A compiled scene of chapter 3 run by the real logic on its generated folder: the recording host takes the game
// window's part, the set, the task list and the player's values are the game's own. Events are clicks and moves at
// the points the sample's index gives for the scene's sectors and pictures.
class Chapter3ScriptTest : public SampleTest {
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

    // The scene ("31") built anew from the player's values, as on every visit; the one before goes first.
    void Enter(const std::string& scene) {
        Leave();
        scene_ = scene;
        images_ = std::make_unique<Brassmoor::LevelImages>(Dir().c_str());
        logic_ = std::make_unique<Brassmoor::LevelLogic>(Dir().c_str(), *images_, &host_, items_.get(), *prefs_);
    }
    // The scene goes, firing its pending timers.
    void Leave() {
        logic_.reset();
        images_.reset();
    }
    std::string Dir() const { return "levels/" + scene_; }

    void Seed(const std::map<std::string, int>& values) {
        for (const auto& [key, value] : values)
            prefs_->SetInt(TS50::TString(("logicScript_" + key).c_str()), value, TS50::TPrefsDB::kCurrentUser, false);
    }
    int Value(const char* key) {
        return prefs_->GetInt(TS50::TString("logicScript_") + key, 0, TS50::TPrefsDB::kCurrentUser);
    }
    int Saved(const std::string& scene, const std::string& name) {
        return prefs_->GetInt(("levels/" + scene + "_" + name).c_str(), -1, TS50::TPrefsDB::kCurrentUser);
    }

    // A point the scene's hit test takes for the sector ("_32") or picture ("code01").
    std::vector<int> At(const std::string& name) const {
        const std::string full = Dir() + "/" + name;
        for (const SectorRecord& s : index_.sectors)
            if (s.name == full) return {s.hitX, s.hitY};
        for (const PictureRecord& p : index_.pictures)
            if (p.name == full && p.hasKey) return {p.keyX, p.keyY};
        ADD_FAILURE() << "the index has no " << full;
        return {1, 1};
    }
    void Click(const std::string& name, const char* held = "") {
        const std::vector<int> at = At(name);
        items_->selected = held;
        const int point[2] = {at[0], at[1]};
        logic_->OnClick(point);
        items_->selected = "";
        if (logic_) logic_->GetFlyingItems()->FinishAll();
    }
    void Move(const std::string& name, const char* held = "") {
        const std::vector<int> at = At(name);
        items_->selected = held;
        const int point[2] = {at[0], at[1]};
        logic_->OnMouseMove(point);
        items_->selected = "";
    }
    // Time passes in frames of 20 ms; the logic's timers fire as the game window fires them.
    void Wait(int ms) {
        for (int t = 0; t < ms; t += 20) {
            Step(20);
            logic_->UpdateTimers();
        }
    }
    // A task with the item complete, as when the player has gathered it.
    void Give(const char* task, const char* item, int count) {
        if (!items_->logicTaskExist(task)) items_->actionTaskAdd(task, item, count, "", 0);
        while (items_->GetItemCount(item) < count) items_->actionItemAdd(item);
    }
    bool Shown(const char* picture) { return images_->LookupImage(picture) && images_->LookupImage(picture)->visible; }
    bool Enabled(const char* sector) {
        const Brassmoor::LevelImages::Sector* found = images_->FindSector(sector);
        return found && found->enabled;
    }
    // An animation's time, or -1 when the scene has not added it.
    int AnimationTime(const char* name) {
        const auto* animation = images_->FindAnimation(name);
        return animation ? animation->time : -1;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        calls.swap(host_.calls);
        return calls;
    }
    std::vector<std::string> Timers() const {
        std::vector<std::string> names;
        for (const TS50::TString& name : logic_->GetTimerNames()) names.push_back(name.CStr());
        return names;
    }
    // The picture the hint points at after a hint request, or "none".
    std::string HintTarget() {
        logic_->DoTip();
        Brassmoor::LevelTips& tips = logic_->GetTips();
        if (!tips.showing) return "none";
        for (const PictureRecord& p : index_.pictures) {
            if (FolderOf(p.name) != Dir()) continue;
            if (tips.tipTarget.x >= p.x && tips.tipTarget.x < p.x + p.w && tips.tipTarget.y >= p.y &&
                tips.tipTarget.y < p.y + p.h && LeafOf(p.name).find("done") == std::string::npos &&
                LeafOf(p.name) != "back")
                return LeafOf(p.name);
        }
        return "elsewhere";
    }

    // Whether the generated content has each name: scene pictures and sectors, its animations, effect scripts,
    // sounds and item pictures.
    void ExpectNames(const std::vector<std::string>& pictures, const std::vector<std::string>& sectors,
                     const std::vector<std::string>& animations, const std::vector<std::string>& sounds,
                     const std::vector<std::string>& itemPictures) const {
        const auto has = [](const auto& records, const std::string& name, auto key) {
            for (const auto& r : records)
                if (key(r) == name) return true;
            return false;
        };
        const std::string dir = Dir();
        for (const std::string& p : pictures)
            EXPECT_TRUE(has(index_.pictures, dir + "/" + p, [](const PictureRecord& r) { return r.name; })) << p;
        for (const std::string& s : sectors)
            EXPECT_TRUE(has(index_.sectors, dir + "/" + s, [](const SectorRecord& r) { return r.name; })) << s;
        for (const std::string& a : animations)
            EXPECT_TRUE(has(index_.anims, a, [&](const Named& r) { return r.first == dir ? r.second : ""; })) << a;
        for (const std::string& s : sounds)
            EXPECT_TRUE(has(index_.sounds, s, [](const Named& r) { return r.first; })) << s;
        for (const std::string& i : itemPictures) {
            EXPECT_TRUE(has(index_.pictures, "levels/items/" + i, [](const PictureRecord& r) { return r.name; })) << i;
        }
    }

    Chapter3Host host_;
    std::string scene_;
    std::unique_ptr<Brassmoor::GameItems> items_;
    std::unique_ptr<Brassmoor::LevelImages> images_;
    std::unique_ptr<Brassmoor::LevelLogic> logic_;
};

}  // namespace sample_test
