#pragma once

#include <luajit-2.1/lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "core/script/luahandle.h"
#include "core/script/script.h"
#include "game/items/gameitems.h"
#include "game/scene/levelhost.h"
#include "game/scene/levellogic.h"
#include "game/scene/scenescript.h"
#include "tests/core/base/fake_time.h"
#include "tests/game/scene/levelimagestest.h"
#include "tests/support/game/recordinglevelhost.h"

namespace game_test {

// The three kinds of logic run; a tip run comes after a move to the point.
enum class RunKind { kClick, kMove, kTip };

inline void RunEvent(Brassmoor::LevelLogic& logic, RunKind kind, const int point[2]) {
    switch (kind) {
        case RunKind::kClick:
            logic.OnClick(point);
            break;
        case RunKind::kMove:
            logic.OnMouseMove(point);
            break;
        case RunKind::kTip:
            logic.OnMouseMove(point);
            logic.DoTip();
            break;
    }
}

// A scene's logic over in-memory files, on a stepped engine time. Each Build gets a folder of its own (compiled
// scripts are cached by name) holding the pictures lamp (shown, 20 x 20 at (100, 100)), coin (shown, at (300,
// 100)), key (hidden, at (200, 100)) and the enabled sector _door (40 x 40 at (500, 300)), and the game's task
// "chest" asking for the items gear and key.
class LevelLogicTest : public LevelImagesTest {
protected:
    static constexpr int kLamp[2] = {110, 110};
    static constexpr int kDoor[2] = {520, 320};
    static constexpr int kNowhere[2] = {700, 600};

    void SetUp() override {
        LevelImagesTest::SetUp();
        // Each call with all it carries.
        host_.openedAs = OpenedWithEveryArgument;
        host_.volumeAs = RecordingLevelHost::Volume::kFull;
        items_ = std::make_unique<Brassmoor::GameItems>(*prefs_);
        items_->actionTaskAdd("chest", "gear", 3, "key", 1);
    }
    void TearDown() override {
        logic_.reset();
        images_.reset();
        items_.reset();
        LevelImagesTest::TearDown();
    }

    // The scene with these scripts (a file left out when null), and its logic built.
    Brassmoor::LevelLogic& Build(const char* logic, const char* start = "", bool withHost = true) {
        logic_.reset();
        images_.reset();
        dir_ = "levels/l" + std::to_string(++sFolder);
        Picture("lamp", 20, 20, 0xFF808080u, dir_);
        Picture("coin", 20, 20, 0xFF808080u, dir_);
        Picture("key", 20, 20, 0xFF808080u, dir_);
        Picture("_door", 40, 40, 0xFF808080u, dir_);
        std::string pictures = R"(
            addImage("lamp", 100, 100, true)
            addImage("key", 200, 100, false)
            addImage("coin", 300, 100, true)
            addImage("_door", 500, 300, true)
        )";
        AddScenePictures(pictures);
        images_ = LevelImagesTest::Build(pictures, "", dir_);
        if (start) Put(dir_ + "/start.lua", start);
        if (logic) Put(dir_ + "/logic.lua", logic);
        SceneReady();
        logic_ = std::make_unique<Brassmoor::LevelLogic>(dir_.c_str(), *images_, withHost ? &host_ : nullptr,
                                                         items_.get(), *prefs_, CompiledScript());
        return *logic_;
    }

    // For fixtures over this scene: more pictures (made with Picture under dir_ and added to the description),
    // and a last look at the folder before its logic is built, and the compiled script the logic is handed (none:
    // the scene runs its Lua).
    virtual void AddScenePictures(std::string&) {}
    virtual void SceneReady() {}
    virtual std::unique_ptr<Brassmoor::SceneScript> CompiledScript() { return nullptr; }

    // A global of the logic's Lua state as text ("nil" when unset).
    std::string Global(const char* name) {
        lua_State* L = logic_->GetScript().GetLuaState();
        lua_getglobal(L, name);
        std::string text = lua_isnil(L, -1) ? "nil" : TS50::LuaToString(L, -1).CStr();
        lua_pop(L, 1);
        return text;
    }
    bool Lua(const char* code) { return logic_->GetScript().DoLuaString(code); }

    static inline int sFolder = 0;
    TS50::TFakeEngineTime time_{50000};
    RecordingLevelHost host_;
    std::unique_ptr<Brassmoor::GameItems> items_;
    std::unique_ptr<Brassmoor::LevelImages> images_;
    std::unique_ptr<Brassmoor::LevelLogic> logic_;
    std::string dir_;
};

}  // namespace game_test
