#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/prefs/prefsdb.h"
#include "game/app/leveltips.h"
#include "game/app/startgame.h"
#include "game/gamewindow/game.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/minigames/minigameargs.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelhost.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/screens/windowtypes.h"
#include "game/scripts/levelscriptregistry.h"
#include "game/sound/gamesound.h"
#include "tests/tools/sample/sampletest.h"

namespace sample_test {

// The game window's part of a chapter-4 scene's logic, recorded as one line per command.
class Chapter4Host : public Brassmoor::LevelHost {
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
        calls.push_back("open " + std::string(puzzleClass.CStr()) + " " + args.name.CStr() + " item '" +
                        args.item.CStr() + "' animation '" + args.animation.CStr() + "' " +
                        std::to_string(args.durationMs) + " ms");
    }

    std::vector<std::string> calls;
};

// A chapter-4 scene's compiled script run by the real logic on the generated scene: the recording host takes the
// game window's part, the set, the task list and the player's values are the game's own. Events are clicks and
// moves at the points the sample's index gives for the scene's sectors and pictures.
class Chapter4SceneTest : public SampleTest {
protected:
    explicit Chapter4SceneTest(const char* scene) : scene_(scene), dir_(std::string("levels/") + scene) {}

    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
        items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    }
    void TearDown() override {
        logic_.reset();
        images_.reset();
        items_.reset();
        SampleTest::TearDown();
    }

    // The scene built anew from the player's values, as on every visit.
    void Enter() {
        logic_.reset();
        images_ = std::make_unique<Brassmoor::LevelImages>(dir_.c_str());
        logic_ = std::make_unique<Brassmoor::LevelLogic>(dir_.c_str(), *images_, &host_, items_.get(), *prefs_);
        // Hidden pictures load as the loader gets to them; a click's hit test needs their pixels at once.
        images_->LoadPicturesNow();
    }
    // The scene goes, as when the player leaves it: pending timers fire.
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
    // A saved flag of the scene's picture or sector: 1 shown or enabled, 0 not, -1 never saved.
    int Saved(const std::string& name) {
        return prefs_->GetInt((dir_ + "_" + name).c_str(), -1, TS50::TPrefsDB::kCurrentUser);
    }
    void Give(const char* item, int count) {
        for (int i = 0; i < count; ++i) items_->actionItemAdd(item);
    }

    // A point the scene's hit test takes for the sector ("_wt") or picture ("wt01").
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
        Land();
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
    void Land() { logic_->GetFlyingItems()->FinishAll(); }
    bool Shown(const char* picture) { return images_->LookupImage(picture) && images_->LookupImage(picture)->visible; }
    bool Enabled(const char* sector) {
        const Brassmoor::LevelImages::Sector* found = images_->FindSector(sector);
        return found && found->enabled;
    }
    // A loaded animation's time, or -1 when the scene has not loaded it.
    int AnimationTime(const char* name) {
        const Brassmoor::AniAnimation* animation = images_->FindAnimation(name);
        return animation ? animation->time : -1;
    }
    std::vector<std::string> Effects() const {
        std::vector<std::string> names;
        for (const Brassmoor::LevelImages::Fx& fx : images_->GetEffects())
            names.push_back(fx.name.IsEmpty() ? "flower" : fx.name.CStr());
        return names;
    }
    std::vector<std::string> Timers() const {
        std::vector<std::string> names;
        for (const TS50::TString& name : logic_->GetTimerNames()) names.push_back(name.CStr());
        return names;
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> calls;
        calls.swap(host_.calls);
        return calls;
    }
    // The shown picture the hint points at (its centre) after a hint request, or "none".
    std::string HintTarget() {
        logic_->DoTip();
        Brassmoor::LevelTips& tips = logic_->GetTips();
        if (!tips.showing) return "none";
        for (const PictureRecord& p : index_.pictures) {
            if (FolderOf(p.name) != dir_) continue;
            if (!Shown(LeafOf(p.name).c_str())) continue;
            const bool centre = tips.tipTarget.x == p.x + p.w / 2 && tips.tipTarget.y == p.y + p.h / 2;
            if (centre && LeafOf(p.name) != "back") return LeafOf(p.name);
        }
        return "elsewhere " + std::to_string(tips.tipTarget.x) + "," + std::to_string(tips.tipTarget.y);
    }

    // Every name the script uses is in the generated content; items as the panel's pictures.
    void ExpectNamesInContent(const std::vector<const char*>& pictures, const std::vector<const char*>& sectors,
                              const std::vector<const char*>& anims, const std::vector<const char*>& effects,
                              const std::vector<const char*>& sounds, const std::vector<const char*>& items) {
        const auto has = [](const auto& records, const std::string& name, auto key) {
            for (const auto& r : records)
                if (key(r) == name) return true;
            return false;
        };
        for (const char* p : pictures)
            EXPECT_TRUE(has(index_.pictures, dir_ + "/" + p, [](const PictureRecord& r) { return r.name; })) << p;
        for (const char* s : sectors)
            EXPECT_TRUE(has(index_.sectors, dir_ + "/" + s, [](const SectorRecord& r) { return r.name; })) << s;
        for (const char* a : anims)
            EXPECT_TRUE(has(index_.anims, a, [this](const Named& r) { return r.first == dir_ ? r.second : ""; })) << a;
        for (const char* e : effects) EXPECT_TRUE(has(index_.scripts, e, [](const Named& r) { return r.first; })) << e;
        for (const char* s : sounds) EXPECT_TRUE(has(index_.sounds, s, [](const Named& r) { return r.first; })) << s;
        for (const char* i : items)
            EXPECT_TRUE(has(index_.pictures, std::string("levels/items/") + i, [](const PictureRecord& r) {
                return r.name;
            })) << i;
    }
    // Whether the index records a rope of the scene with these ends (a hanging one: x1, y1 and its length as x2).
    bool HasRope(int x1, int y1, int x2, int y2, bool vertical = false) {
        for (const RopeRecord& r : index_.ropes) {
            if (r.folder != dir_ || r.vertical != vertical) continue;
            if (vertical ? (r.x1 == x1 && r.y1 == y1 && r.length == x2)
                         : (r.x1 == x1 && r.y1 == y1 && r.x2 == x2 && r.y2 == y2))
                return true;
        }
        return false;
    }

    std::string scene_;
    std::string dir_;
    Chapter4Host host_;
    std::unique_ptr<Brassmoor::GameItems> items_;
    std::unique_ptr<Brassmoor::LevelImages> images_;
    std::unique_ptr<Brassmoor::LevelLogic> logic_;
};

}  // namespace sample_test
