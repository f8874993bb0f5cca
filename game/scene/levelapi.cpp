#include <luajit-2.1/lua.hpp>

#include "core/base/debuglog.h"
#include "core/script/luahandle.h"
#include "core/script/script.h"
#include "game/scene/levellogic.h"
#include "game/scene/sceneapi.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;

// The scene API as the scene's Lua sees it: one global per command of the list that reaches Lua, in the list's
// order (that of the table the scene data was written against), each calling the logic's own SceneApi. The commands
// of the game window and of the task list are there only when the scene has them. The rows for the compiled scripts
// alone are left out at compile time: their lists have no Lua conversion.
void LevelLogic::BindSceneApi(LevelHost* host) {
    mLuaApi.logic = this;
    mLuaApi.images = &mImages;
    mLuaApi.items = mItems;
    mLuaApi.host = host;
    TS50::TScript& s = *mScript;
    TS50::TLuaBindings& b = mBindings;
#define BRASSMOOR_SCENE_BIND_Both(name, part) \
    if (mLuaApi.part) b.Bind(s, #name, &mLuaApi, &SceneApi::name);
#define BRASSMOOR_SCENE_BIND_Lua(name, part) BRASSMOOR_SCENE_BIND_Both(name, part)
#define BRASSMOOR_SCENE_BIND_Script(name, part)
#define BRASSMOOR_SCENE_BIND(name, reach, part, kind, Result, params, args) BRASSMOOR_SCENE_BIND_##reach(name, part)
#define BRASSMOOR_SCENE_BIND_OPENER(name, reach, puzzleClass, args) \
    BRASSMOOR_SCENE_OPENER_ROW(BRASSMOOR_SCENE_BIND, name, reach, args)
    BRASSMOOR_SCENE_API(BRASSMOOR_SCENE_BIND, BRASSMOOR_SCENE_BIND_OPENER)
#undef BRASSMOOR_SCENE_BIND_OPENER
#undef BRASSMOOR_SCENE_BIND
#undef BRASSMOOR_SCENE_BIND_Script
#undef BRASSMOOR_SCENE_BIND_Lua
#undef BRASSMOOR_SCENE_BIND_Both
}

// ---- The shared scene scripts' helpers ----

namespace {

constexpr const char* kMessagesScript = "scripts/scenemessages.lua";
constexpr const char* kHintsScript = "scripts/scenehints.lua";

// The arguments of a helper that takes one text.
auto OneText(const TString& text) {
    return [&text](lua_State* s) {
        TS50::LuaPushString(s, text);
        return 1;
    };
}

void PushNames(lua_State* s, SceneApi::Names names) {
    lua_createtable(s, static_cast<int>(names.size()), 0);
    int index = 0;
    for (const char* name : names) {
        lua_pushstring(s, name);
        lua_rawseti(s, -2, ++index);
    }
}

}  // namespace

bool LevelLogic::PushSharedFunction(const char* script, const char* function) {
    lua_State* s = mScript->GetLuaState();
    // Raw: the shared script's metamethods on the globals would otherwise run here, outside any protected call.
    TS50::LuaRawGetGlobal(s, function);
    if (lua_isfunction(s, -1)) return true;
    lua_pop(s, 1);
    // Once: a script that is missing or fails would otherwise be run and logged on every event.
    if (!mSharedScriptsRun.insert(script).second) return false;
    if (!mScript->RunScript(script)) {
        DebugOut(TString::Format("LevelLogic: \"%s\" did not run; the scene goes without %s", script, function));
        return false;
    }
    TS50::LuaRawGetGlobal(s, function);
    if (lua_isfunction(s, -1)) return true;
    lua_pop(s, 1);
    DebugOut(TString::Format("LevelLogic: \"%s\" defines no %s", script, function));
    return false;
}

void LevelLogic::HideMessages() {
    lua_State* s = mScript->GetLuaState();
    const int top = lua_gettop(s);
    // Only where the scene runs the script already: one without messages has none to hide.
    TS50::LuaRawGetGlobal(s, "hideMessages");
    if (lua_isfunction(s, -1)) mScript->RunFunction(0, 0);
    lua_settop(s, top);
}

template <class Push>
bool LevelLogic::CallShared(const char* script, const char* function, Push push) {
    lua_State* s = mScript->GetLuaState();
    const int top = lua_gettop(s);
    bool answer = false;
    if (PushSharedFunction(script, function)) {
        const int argCount = push(s);
        answer = mScript->RunFunction(argCount, 1) == 0 && lua_toboolean(s, -1) != 0;
    }
    lua_settop(s, top);
    return answer;
}

void LevelLogic::sceneMessages(SceneApi::Names banners, SceneApi::Names holdable, const TString& refusal) {
    CallShared(kMessagesScript, "sceneMessages", [&](lua_State* s) {
        lua_createtable(s, 0, 3);
        PushNames(s, banners);
        lua_setfield(s, -2, "banners");
        PushNames(s, holdable);
        lua_setfield(s, -2, "holdable");
        TS50::LuaPushString(s, refusal);
        lua_setfield(s, -2, "refusal");
        return 1;
    });
}

void LevelLogic::say(const TString& banner) { CallShared(kMessagesScript, "say", OneText(banner)); }

void LevelLogic::sayWants(const TString& banner, SceneApi::Names items) {
    CallShared(kMessagesScript, "sayWants", [&](lua_State* s) {
        TS50::LuaPushString(s, banner);
        for (const char* item : items) lua_pushstring(s, item);
        return 1 + static_cast<int>(items.size());
    });
}

bool LevelLogic::refuse(const TString& sector, SceneApi::Names takes) {
    return CallShared(kMessagesScript, "refuse", [&](lua_State* s) {
        TS50::LuaPushString(s, sector);
        for (const char* item : takes) lua_pushstring(s, item);
        return 1 + static_cast<int>(takes.size());
    });
}

bool LevelLogic::messageTimerFinished(const TString& timer) {
    return CallShared(kMessagesScript, "messageTimerFinished", OneText(timer));
}

void LevelLogic::takePieces(SceneApi::Names pieces) {
    CallShared(kMessagesScript, "takePieces", [&](lua_State* s) {
        PushNames(s, pieces);
        return 1;
    });
}

void LevelLogic::hintAt(const TString& picture) { CallShared(kHintsScript, "hintAt", OneText(picture)); }

}  // namespace Brassmoor
