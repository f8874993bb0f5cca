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
    // Every closure stays referenced from the registry until Unbind, in the order of mNames, so that its record
    // (and with it the live flag kept here) outlives any global, also one that a later Bind of the name replaced.
    lua_pushlightuserdata(L, this);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, this);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, static_cast<int>(mLiveFlags.size()) + 1);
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
            for (std::size_t i = 0; i < mNames.size(); ++i) {
                const TString& name = mNames[i];
                LuaPushString(L, name);
                lua_rawget(L, LUA_GLOBALSINDEX);
                lua_rawgeti(L, closures, static_cast<int>(i) + 1);
                // A global that a script (or a later Bind of the name) has since replaced is not this closure's.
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
