#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelhost.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "game/scene/leveltips.h"
#include "game/scene/minigameargs.h"
#include "game/scripts/scenescripts.h"
#include "game/sound/gamesound.h"
#include "tests/support/game/recordinglevelhost.h"
#include "tests/support/game/sampletest.h"

namespace sample_test {

using game_test::OpenedByName;
using game_test::OpenedWithCodeAndAnimation;
using game_test::OpenedWithEveryArgument;
using game_test::RecordingLevelHost;

// A scene's script run by the real logic on its generated folder: the recording host takes the game window's part
// (puzzles opened, scene changes, music and ambience, the quit to the menu); the set, the task list, the sounds and
// the player's values are the game's own. Events are clicks and moves at the points the sample's index gives for
// the scene's sectors and pictures, and the index says whether every name a scene uses was generated. The shared
// scene scripts (scripts/scenemessages.lua, scripts/scenehints.lua) stand beside the archive, as in the game.
class SceneLogicTest : public SampleTest {
protected:
    SceneLogicTest() = default;
    explicit SceneLogicTest(const char* scene) : scene_(scene) {}

    void SetUp() override {
        SampleTest::SetUp();
        if (HasFatalFailure()) return;
        PutSharedSceneScripts();
        Brassmoor::gGameSound = new Brassmoor::GameSound();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
    }
    void TearDown() override {
        logic_.reset();
        images_.reset();
        items_.reset();
        SampleTest::TearDown();
    }

    // Each scene ("levels/31") runs its compiled script: the table makes one.
    static void ExpectCompiledScripts(const std::vector<std::string>& dirs) {
        for (const std::string& dir : dirs) {
            EXPECT_NE(Brassmoor::MakeSceneScript(dir.c_str()), nullptr) << dir;
        }
    }

    // The scene ("31") built anew from the player's values, as on every visit. The last scene's logic goes first,
    // firing its pending timers; its pictures go once the new set has them.
    void Enter(const std::string& scene) {
        logic_.reset();
        scene_ = scene;
        images_ = std::make_unique<Brassmoor::LevelImages>(Dir().c_str());
        logic_ = std::make_unique<Brassmoor::LevelLogic>(Dir().c_str(), *images_, &host_, items_.get(), *prefs_,
                                                         Brassmoor::MakeSceneScript(Dir().c_str()));
    }
    // The scene goes, as when the player leaves it: pending timers fire.
    void Leave() {
        logic_.reset();
        images_.reset();
    }
    std::string Dir() const { return "levels/" + scene_; }

    // The script's values ("Part3Start"), as the player's earlier play left them.
    void Seed(const std::map<std::string, int>& values) {
        for (const auto& [key, value] : values)
            prefs_->SetInt(TS50::TString(("logicScript_" + key).c_str()), value, TS50::TPrefsDB::kCurrentUser, false);
    }
    int Value(const char* key) {
        return prefs_->GetInt(TS50::TString("logicScript_") + key, 0, TS50::TPrefsDB::kCurrentUser);
    }
    // A saved player value by its whole key ("levels/52_door53"), or -1 when it was never saved.
    int Flag(const std::string& key) { return prefs_->GetInt(key.c_str(), -1, TS50::TPrefsDB::kCurrentUser); }

    // A point the scene's hit test takes for the sector ("_32") or picture ("code01").
    std::vector<int> At(const std::string& name) const {
        const std::string full = Dir() + "/" + name;
        int x = 1, y = 1;
        if (!index_.PointOf(full, &x, &y)) ADD_FAILURE() << "the index has no " << full;
        return {x, y};
    }
    // A click with the item held, if any; whatever it sets flying lands at once.
    void Click(const std::string& name, const char* held = "") {
        const std::vector<int> at = At(name);
        items_->selected = held;
        const int point[2] = {at[0], at[1]};
        logic_->OnClick(point);
        items_->selected = "";
        if (logic_) Land();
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

    bool Shown(const std::string& picture) {
        const Brassmoor::LevelImages::Image* image = images_->LookupImage(picture.c_str());
        return image && image->visible;
    }
    // The scene's message banners ("msg_*") on screen, by name.
    std::vector<std::string> Messages() {
        std::vector<std::string> shown;
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, Dir())) {
            const std::string leaf = LeafOf(p.name);
            if (leaf.rfind("msg_", 0) == 0 && Shown(leaf)) shown.push_back(leaf);
        }
        return shown;
    }
    using Names = std::vector<std::string>;
    // The scene's pictures of those names are taken or gone, as the player's earlier play left them.
    void Gone(const Names& pictures) {
        for (const std::string& picture : pictures) images_->actionImageShow(picture.c_str(), false);
    }
    void Show(const Names& pictures) {
        for (const std::string& picture : pictures) images_->actionImageShow(picture.c_str(), true);
    }
    // Every picture the scene shows from the start whose name begins with one of the prefixes: what it gives to take.
    Names Takeable(std::initializer_list<const char*> prefixes) {
        Names names;
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, Dir())) {
            const std::string leaf = LeafOf(p.name);
            if (leaf.find("done") != std::string::npos || p.state != "shown") continue;
            for (const char* prefix : prefixes)
                if (leaf.rfind(prefix, 0) == 0) names.push_back(leaf);
        }
        return names;
    }
    bool Enabled(const char* sector) {
        const Brassmoor::LevelImages::Sector* found = images_->FindSector(sector);
        return found && found->enabled;
    }
    // An animation's time, or -1 when the scene has not added it.
    int AnimationTime(const char* name) {
        const Brassmoor::AniAnimation* animation = images_->FindAnimation(name);
        return animation ? animation->time : -1;
    }
    // The scene's effects by name, in its order; a flower has none of its own.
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

    // Whether a picture of the scene takes the hint's point (x, y).
    using HintRule = std::function<bool(const PictureRecord& picture, float x, float y)>;
    static bool Holds(const PictureRecord& p, float x, float y) {
        return x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
    }
    // The picture the hint points at after a hint request: the first of the scene, in the index's order, other than
    // the background, that holds the hint's point and is no finished state ("code01done"); "none" when no hint
    // shows.
    std::string HintTarget() {
        return HintTarget([](const PictureRecord& p, float x, float y) {
            return Holds(p, x, y) && LeafOf(p.name).find("done") == std::string::npos;
        });
    }
    // The same with the scene's own rule for the picture that takes the point.
    std::string HintTarget(const HintRule& takes) {
        logic_->DoTip();
        const Brassmoor::LevelTips& tips = logic_->GetTips();
        if (!tips.showing) return "none";
        const float x = tips.tipTarget.x, y = tips.tipTarget.y;
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, Dir()))
            if (LeafOf(p.name) != "back" && takes(p, x, y)) return LeafOf(p.name);
        return "elsewhere " + std::to_string(x) + "," + std::to_string(y);
    }

    // Whether the generated content has each name: pictures of the scene's folder (or of the folder given as
    // "levels/52:name"), its sectors and animations, effect scripts, sounds, the scene's ambience and the item
    // panel's pictures.
    bool HasPicture(const std::string& full) const {
        for (const PictureRecord& r : index_.pictures)
            if (r.name == full) return true;
        return false;
    }
    bool HasSector(const std::string& full) const {
        for (const SectorRecord& r : index_.sectors)
            if (r.name == full) return true;
        return false;
    }
    bool HasAnimation(const std::string& folder, const std::string& name) const {
        for (const Named& r : index_.anims)
            if (r.first == folder && r.second == name) return true;
        return false;
    }
    static bool HasFirst(const std::vector<Named>& records, const std::string& name) {
        for (const Named& r : records)
            if (r.first == name) return true;
        return false;
    }
    void ExpectPictures(const std::vector<std::string>& names) const {
        for (const std::string& name : names) {
            const std::size_t colon = name.find(':');
            const std::string full =
                colon == std::string::npos ? Dir() + "/" + name : name.substr(0, colon) + "/" + name.substr(colon + 1);
            EXPECT_TRUE(HasPicture(full)) << full;
        }
    }
    void ExpectSectors(const std::vector<std::string>& names) const {
        for (const std::string& name : names) EXPECT_TRUE(HasSector(Dir() + "/" + name)) << Dir() << "/" << name;
    }
    void ExpectAnimations(const std::vector<std::string>& names) const {
        for (const std::string& name : names) EXPECT_TRUE(HasAnimation(Dir(), name)) << Dir() << " animation " << name;
    }
    void ExpectEffects(const std::vector<std::string>& names) const {
        for (const std::string& name : names) EXPECT_TRUE(HasFirst(index_.scripts, name)) << "effect " << name;
    }
    void ExpectSounds(const std::vector<std::string>& names) const {
        for (const std::string& name : names) EXPECT_TRUE(HasFirst(index_.sounds, name)) << "sound " << name;
    }
    void ExpectAmbient(const std::string& section) const {
        bool found = false;
        for (const Named& r : index_.ambient)
            found = found || ((r.first == Dir() || r.first == scene_) && r.second == section);
        EXPECT_TRUE(found) << Dir() << " ambient " << section;
    }
    void ExpectItems(const std::vector<std::string>& names) const {
        for (const std::string& name : names) EXPECT_TRUE(HasPicture("levels/items/" + name)) << "item " << name;
    }
    void ExpectNames(const std::vector<std::string>& pictures, const std::vector<std::string>& sectors,
                     const std::vector<std::string>& animations, const std::vector<std::string>& effects,
                     const std::vector<std::string>& sounds, const std::vector<std::string>& items) const {
        ExpectPictures(pictures);
        ExpectSectors(sectors);
        ExpectAnimations(animations);
        ExpectEffects(effects);
        ExpectSounds(sounds);
        ExpectItems(items);
    }
    // Whether the index records a rope of the scene with these ends (a hanging one: x1, y1 and its length as x2).
    bool HasRope(int x1, int y1, int x2, int y2, bool vertical = false) const {
        for (const RopeRecord& r : index_.ropes) {
            if (r.folder != Dir() || r.vertical != vertical) continue;
            if (vertical ? (r.x1 == x1 && r.y1 == y1 && r.length == x2)
                         : (r.x1 == x1 && r.y1 == y1 && r.x2 == x2 && r.y2 == y2))
                return true;
        }
        return false;
    }

    RecordingLevelHost host_;
    std::string scene_;
    std::unique_ptr<Brassmoor::GameItems> items_;
    std::unique_ptr<Brassmoor::LevelImages> images_;
    std::unique_ptr<Brassmoor::LevelLogic> logic_;
};

}  // namespace sample_test
