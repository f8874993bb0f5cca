#pragma once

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
class Chapter5Host : public Brassmoor::LevelHost {
public:
    void actionChangeLevel(TS50::TString level, int dx, int dy) override {
        calls.push_back("change " + std::string(level.CStr()) + " " + std::to_string(dx) + " " + std::to_string(dy));
    }
    void actionQuit(TS50::TString level) override { calls.push_back("quit " + std::string(level.CStr())); }
    void actionQuitPuzzle(TS50::TString level, int n) override {
        calls.push_back("quitpuzzle " + std::string(level.CStr()) + " " + std::to_string(n));
    }
    void PlayMusic(const TS50::TString& name) override { calls.push_back("music " + std::string(name.CStr())); }
    void SetAmbientVolume(const TS50::TString& name, float volume) override {
        calls.push_back("ambient " + std::string(name.CStr()) + " " + std::to_string(volume).substr(0, 3));
    }
    void OpenMinigame(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args) override {
        std::string line = "open " + std::string(puzzleClass.CStr()) + " " + args.name.CStr();
        if (args.code != 0) line += " code " + std::to_string(args.code);
        if (!args.animation.IsEmpty())
            line += " animation " + std::string(args.animation.CStr()) + " " + std::to_string(args.durationMs);
        calls.push_back(line);
    }

    std::vector<std::string> calls;
};

// A chapter-5 scene's compiled script run by the real logic on the generated scene: the recording host takes the
// game window's part (puzzles opened, scene changes, ambience, the quit to the menu); the set, the task list, the
// sounds and the player's values are the game's own. Events are clicks and moves at the points the sample's index
// gives for the scene's sectors and pictures.
class Chapter5SceneTest : public SampleTest {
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

    // The scene "levels/" + scene built anew from the player's values, as on every visit; the last scene goes
    // first, firing its pending timers.
    void Enter(const std::string& scene) {
        logic_.reset();
        images_.reset();
        dir_ = "levels/" + scene;
        images_ = std::make_unique<Brassmoor::LevelImages>(dir_.c_str());
        logic_ = std::make_unique<Brassmoor::LevelLogic>(dir_.c_str(), *images_, &host_, items_.get(), *prefs_);
    }
    void Leave() {
        logic_.reset();
        images_.reset();
    }
    void Seed(const std::map<std::string, int>& values) {
        for (const auto& [key, value] : values)
            prefs_->SetInt(TS50::TString(("logicScript_" + key).c_str()), value, TS50::TPrefsDB::kCurrentUser, false);
    }
    int Value(const char* key) {
        return prefs_->GetInt(TS50::TString("logicScript_") + key, 0, TS50::TPrefsDB::kCurrentUser);
    }
    int Saved(const std::string& key) { return prefs_->GetInt(key.c_str(), -1, TS50::TPrefsDB::kCurrentUser); }

    // A point the scene's hit test takes for the sector ("_52") or picture ("water01").
    std::vector<int> At(const std::string& name) const {
        const std::string full = dir_ + "/" + name;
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
        logic_->GetFlyingItems()->FinishAll();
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
    bool Shown(const char* picture) { return images_->LookupImage(picture) && images_->LookupImage(picture)->visible; }
    bool Enabled(const char* sector) {
        const Brassmoor::LevelImages::Sector* found = images_->FindSector(sector);
        return found && found->enabled;
    }
    // The animations added, in the order the scene keeps them, with the playing time of each.
    bool HasAnimation(const char* name) { return images_->FindAnimation(name) != nullptr; }
    int AnimationTime(const char* name) {
        const auto* animation = images_->FindAnimation(name);
        return animation ? animation->time : -1;
    }
    std::vector<std::string> Effects() const {
        std::vector<std::string> names;
        for (const Brassmoor::LevelImages::Fx& fx : images_->GetEffects()) {
            names.push_back(std::string(fx.name.CStr()) + "@" + std::to_string(static_cast<int>(fx.pos.x)) + "," +
                            std::to_string(static_cast<int>(fx.pos.y)));
        }
        return names;
    }
    std::vector<TS50::TString> Timers() { return logic_->GetTimerNames(); }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        calls.swap(host_.calls);
        return calls;
    }
    int Count(const char* item) { return items_->GetItemCount(item); }
    bool Task(const char* task) { return items_->logicTaskExist(task); }
    // The hint's target after a hint request, or "none".
    std::string HintTarget() {
        logic_->DoTip();
        Brassmoor::LevelTips& tips = logic_->GetTips();
        if (!tips.showing) return "none";
        for (const PictureRecord& p : index_.pictures) {
            if (FolderOf(p.name) != dir_) continue;
            if (tips.tipTarget.x >= p.x && tips.tipTarget.x < p.x + p.w && tips.tipTarget.y >= p.y &&
                tips.tipTarget.y < p.y + p.h && LeafOf(p.name).find("done") == std::string::npos &&
                LeafOf(p.name) != "back")
                return LeafOf(p.name);
        }
        return "elsewhere";
    }

    // Whether every name exists in the generated content: pictures and sectors of the scene's folder (or of the
    // folder given as "levels/52:name"), animations of the folder, shared effect scripts, sounds and panel items.
    void ExpectPictures(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const std::size_t colon = name.find(':');
            const std::string full =
                colon == std::string::npos ? dir_ + "/" + name : name.substr(0, colon) + "/" + name.substr(colon + 1);
            bool found = false;
            for (const PictureRecord& r : index_.pictures) found = found || r.name == full;
            EXPECT_TRUE(found) << full;
        }
    }
    void ExpectSectors(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            bool found = false;
            for (const SectorRecord& r : index_.sectors) found = found || r.name == dir_ + "/" + name;
            EXPECT_TRUE(found) << dir_ << "/" << name;
        }
    }
    void ExpectAnimations(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            bool found = false;
            for (const Named& r : index_.anims) found = found || (r.first == dir_ && r.second == name);
            EXPECT_TRUE(found) << dir_ << " animation " << name;
        }
    }
    void ExpectEffects(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            bool found = false;
            for (const Named& r : index_.scripts) found = found || r.first == name;
            EXPECT_TRUE(found) << "effect " << name;
        }
    }
    void ExpectSounds(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            bool found = false;
            for (const Named& r : index_.sounds) found = found || r.first == name;
            EXPECT_TRUE(found) << "sound " << name;
        }
    }
    void ExpectAmbient(const std::string& section) {
        bool found = false;
        for (const Named& r : index_.ambient)
            found = found || ((r.first == dir_ || r.first == dir_.substr(7)) && r.second == section);
        EXPECT_TRUE(found) << dir_ << " ambient " << section;
    }
    void ExpectItems(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            bool found = false;
            for (const PictureRecord& r : index_.pictures) found = found || r.name == "levels/items/" + name;
            EXPECT_TRUE(found) << "item " << name;
        }
    }

    Chapter5Host host_;
    std::string dir_;
    std::unique_ptr<Brassmoor::GameItems> items_;
    std::unique_ptr<Brassmoor::LevelImages> images_;
    std::unique_ptr<Brassmoor::LevelLogic> logic_;
};

}  // namespace sample_test
