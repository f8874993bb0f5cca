#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/items/flyingitems.h"
#include "game/scene/leveltips.h"
#include "game/scripts/scenescripts.h"
#include "game/scripts/scriptbase.h"
#include "tests/game/scene/levellogictest.h"
#include "tests/support/testlog.h"

namespace game_test {

// What the test's compiled scene does in each of its operations; an empty one does nothing.
struct SceneScriptHooks {
    std::function<void(Brassmoor::ScriptBase&)> start;
    std::function<void(Brassmoor::ScriptBase&)> run;
    std::function<void(Brassmoor::ScriptBase&, const std::string&)> minigameFinished;
    std::function<void(Brassmoor::ScriptBase&, const std::string&)> timerFinished;
};

// A compiled scene class of the test: records each operation as one line ("start", "run", "minigame <name>",
// "timer <name>") and then runs the hook. Counts the objects alive, so that ownership shows.
class RecordingScript : public Brassmoor::ScriptBase {
public:
    RecordingScript(const SceneScriptHooks& hooks, std::vector<std::string>& calls) : mHooks(hooks), mCalls(calls) {
        ++sAlive;
    }
    ~RecordingScript() override { --sAlive; }

    void Start() override {
        mCalls.push_back("start");
        if (mHooks.start) mHooks.start(*this);
    }
    void RunLogic() override {
        mCalls.push_back("run");
        if (mHooks.run) mHooks.run(*this);
    }
    void MinigameFinished(TS50::TString name) override {
        mCalls.push_back(std::string("minigame ") + name.CStr());
        if (mHooks.minigameFinished) mHooks.minigameFinished(*this, name.CStr());
    }
    void TimerFinished(TS50::TString name) override {
        mCalls.push_back(std::string("timer ") + name.CStr());
        if (mHooks.timerFinished) mHooks.timerFinished(*this, name.CStr());
    }

    static inline int sAlive = 0;

private:
    const SceneScriptHooks& mHooks;
    std::vector<std::string>& mCalls;
};

// The scene of LevelLogicTest with its logic in compiled form: Compiled files a RecordingScript class under the
// next scene's folder, so that the real LevelLogic finds it and drives it. The scene also has the pictures key1,
// key2 and key3 (shown, one on another at (400, 100)) and lampdone (hidden, at (100, 100), 10 x 10).
class SceneScriptTest : public LevelLogicTest {
protected:
    static constexpr int kKeys[2] = {405, 105};

    void TearDown() override {
        LevelLogicTest::TearDown();
        filed_.reset();
    }

    // The scene's logic built with hooks as its compiled script (no Lua files).
    Brassmoor::LevelLogic& Compiled(SceneScriptHooks hooks, bool withHost = true) {
        logic_.reset();
        hooks_ = std::move(hooks);
        calls_.clear();
        compiled_ = true;
        Build(nullptr, nullptr, withHost);
        compiled_ = false;
        return *logic_;
    }
    // Only the run hook.
    Brassmoor::LevelLogic& Compiled(std::function<void(Brassmoor::ScriptBase&)> run, bool withHost = true) {
        SceneScriptHooks hooks;
        hooks.run = std::move(run);
        return Compiled(std::move(hooks), withHost);
    }

    void AddScenePictures(std::string& description) override {
        keys_.clear();
        for (const char* key : {"key1", "key2", "key3"}) keys_.push_back(Picture(key, 20, 20, 0xFF808080u, dir_));
        lampDone_ = Picture("lampdone", 10, 10, 0xFF808080u, dir_);
        description += R"(
            addImage("key1", 400, 100, true)
            addImage("key2", 400, 100, true)
            addImage("key3", 400, 100, true)
            addImage("lampdone", 100, 100, false)
        )";
    }
    void SceneReady() override {
        filed_.reset();
        if (compiled_) {
            filed_ = std::make_unique<Brassmoor::ScopedSceneScript>(
                dir_.c_str(), [this] { return std::make_unique<RecordingScript>(hooks_, calls_); });
        }
    }

    // The script filed for the folder, as the game window hands it to the scene's logic.
    std::unique_ptr<Brassmoor::SceneScript> CompiledScript() override {
        return Brassmoor::MakeSceneScript(dir_.c_str());
    }

    // A new player, as the fixture's scene starts with: no saved values, the task "chest" and no window calls.
    void FreshPlayer() {
        logic_.reset();
        images_.reset();
        items_.reset();
        OpenPrefs();
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
        items_->actionTaskAdd("chest", "gear", 3, "key", 1);
        host_.calls.clear();
    }

    // The scene's state that the scene API's actions can change, as text: the pictures, the sector, scene 33's
    // saved flags, the items and tasks, the flights, effects, animations, ropes, timers, hint flyers, the values v
    // and w, the game window's calls and the effect sounds asked for (logged as unknown, the fixture having none).
    std::string SceneState() {
        std::ostringstream out;
        for (const char* name : {"lamp", "key", "coin"}) {
            const auto* picture = images_->LookupImage(name);
            out << name << (picture->visible ? "+" : "-") << picture->alpha << " saved " << Pref(dir_ + "_" + name)
                << "; ";
        }
        out << "door " << images_->FindSector("_door")->enabled << " saved " << Pref(dir_ + "__door")
            << "; 33: " << Pref("levels/33_but02") << " " << Pref("levels/33__but") << "; ";
        for (const char* item : {"gear", "key", "rope"})
            out << item << " " << items_->GetItemCount(item) << "/" << items_->GetItemNeeded(item) << "; ";
        out << "tasks " << items_->logicTaskExist("chest") << items_->logicTaskExist("bag") << "; flights";
        for (const auto& flight : logic_->GetFlyingItems()->GetFlights()) out << " " << flight.name.CStr();
        out << "; effects";
        for (const auto& fx : images_->GetEffects()) {
            out << " " << fx.script.CStr() << "@" << fx.pos.x << "," << fx.pos.y << "[" << fx.name.CStr() << "|"
                << fx.animation.CStr() << "|" << fx.layer.CStr() << "]";
        }
        for (const char* name : {"walk", "run"}) {
            const auto* animation = images_->FindAnimation(name);
            out << "; " << name << " "
                << (animation ? std::to_string(animation->time) + (animation->playing ? " playing" : " still") +
                                    (animation->backwards ? " backwards" : "")
                              : "none");
        }
        out << "; ropes " << (images_->ropes ? images_->ropes->GetRopes().size() : 0u) << "; timers";
        for (const auto& timer : logic_->GetTimerNames()) out << " " << timer.CStr();
        out << "; hint flyers " << logic_->GetTips().flyers.size();
        out << "; values " << Pref("logicScript_v") << " " << Pref("logicScript_w") << "; host";
        for (const auto& call : host_.calls) out << " | " << call;
        out << "; sounds " << TS50::testing::Occurrences(LogText(), "GameSound: Sound not found");
        return out.str();
    }

    // The item flights under way, as item names in start order.
    std::vector<std::string> Flights() {
        std::vector<std::string> names;
        for (const auto& flight : logic_->GetFlyingItems()->GetFlights()) names.push_back(flight.name.CStr());
        return names;
    }

    SceneScriptHooks hooks_;
    std::vector<std::string> calls_;
    bool compiled_ = false;
    std::shared_ptr<Texture> lampDone_;
    std::vector<std::shared_ptr<Texture>> keys_;
    std::unique_ptr<Brassmoor::ScopedSceneScript> filed_;
};

}  // namespace game_test
