#include "core/script/luabind.h"

#include "core/script/script.h"

namespace TS50 {

namespace luabind_detail {

int BindingGone(lua_State* L) {
    return luaL_error(L, "a bound native function was called after its object was destroyed");
}

int RawFunctionThunk(lua_State* L) {
    using Fn = int (*)(lua_State*);
    auto* record = static_cast<TRecord<Fn>*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!record->live) return BindingGone(L);
    return record->function(L);
}

}  // namespace luabind_detail

TLuaBindings::~TLuaBindings() { Unbind(); }

lua_State* TLuaBindings::PrepareState(TScript& script) {
    TScript* root = LuaScriptOf(script.GetOwnLuaState());
    if (!root) root = &script;
    if (mScript != root) {
        Unbind();
        mScript = root;
        root->AddBindings(this);
    }
    return root->GetOwnLuaState();
}

void TLuaBindings::Install(TScript& /*script*/, const char* name, lua_CFunction thunk, bool* live) {
    lua_State* L = mScript->GetOwnLuaState();
    lua_pushcclosure(L, thunk, 1);
    // The closures stay referenced from the registry so that their records outlive any global.
    lua_pushlightuserdata(L, this);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, this);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushstring(L, name);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    mNames.emplace_back(name);
    mLiveFlags.push_back(live);
}

void TLuaBindings::Unbind() {
    if (!mScript) return;
    lua_State* L = mScript->GetOwnLuaState();
    {
        TLuaStackGuard guard(L);
        for (bool* live : mLiveFlags) *live = false;
        lua_pushlightuserdata(L, this);
        lua_rawget(L, LUA_REGISTRYINDEX);
        const int closures = lua_gettop(L);
        if (lua_istable(L, closures)) {
            for (const TString& name : mNames) {
                LuaPushString(L, name);
                lua_rawget(L, LUA_GLOBALSINDEX);
                LuaPushString(L, name);
                lua_rawget(L, closures);
                // A global that a script has since replaced is the script's own: leave it.
                if (lua_rawequal(L, -1, -2)) {
                    LuaPushString(L, name);
                    lua_pushnil(L);
                    lua_rawset(L, LUA_GLOBALSINDEX);
                }
                lua_pop(L, 2);
            }
        }
        lua_pushlightuserdata(L, this);
        lua_pushnil(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    mScript->RemoveBindings(this);
    ForgetScript();
}

void TLuaBindings::ForgetScript() {
    mScript = nullptr;
    mNames.clear();
    mLiveFlags.clear();
}

}  // namespace TS50
