/*
 * Reads typed values out of a window's Lua style table, with defaults for what is not set. The
 * typed getters guard the stack of the state the table handle belongs to, let Push look the key up
 * through FindValue, and convert what lies on top. The caller's default applies only when the
 * lookup finds nothing: a false or zero in the style counts as found and ends the search.
 */
#include "core/window/windowstyle.h"

#include "core/base/debuglog.h"

namespace TS50 {

bool PopBool(lua_State* L) {
    switch (lua_type(L, -1)) {
        case LUA_TNIL:
            lua_pop(L, 1);
            return false;
        case LUA_TBOOLEAN: {
            const bool value = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
            return value;
        }
        case LUA_TNUMBER: {
            const bool value = lua_tonumber(L, -1) != 0;
            lua_pop(L, 1);
            return value;
        }
        case LUA_TSTRING:
            DebugOut(TString::Format("PopBool used on lua string %s", LuaToString(L, -1)));
            lua_pop(L, 1);
            return false;
        default:
            DebugOut(TString::Format("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)",
                                     lua_type(L, -1)));
            // The value is left on the stack here, so a caller has to restore the top itself, as
            // GetBool does with its guard.
            return false;
    }
}

bool TWindowStyle::FindValue(lua_State* L, const TString& key, bool useDefault) {
    bool more = useDefault;
    bool intermediate = false;
    for (;;) {
        if (lua_istable(L, -1)) {
            // Raw, as every read of the engine: styles are read while drawing, outside any protected call.
            LuaRawGetField(L, -1, key.CStr());
        } else {
            // A plain value names the global to read instead.
            const TString name = LuaToString(L, -1);
            LuaRawGetGlobal(L, name.CStr());
        }
        // Only nil sends the search on. The value lies above the table it came from, and that
        // table is removed only if the search pushed it, so the caller's own start value stays.
        if (!lua_isnil(L, -1)) {
            if (intermediate) lua_remove(L, -2);
            return true;
        }
        lua_pop(L, 1);
        if (more) {
            // The default style is tried before any parent, and parents are then followed from it;
            // the start value's own parent is read only when useDefault is false.
            LuaRawGetGlobal(L, "gCurrentDefaultStyle");
            more = false;
        } else {
            LuaRawGetField(L, -1, "parent");
            // Dropping the table just left keeps at most one intermediate entry on the stack,
            // however long the chain is.
            if (intermediate) lua_remove(L, -2);
        }
        intermediate = true;
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
    }
}

bool TWindowStyle::Push(lua_State* L, const TString& key) {
    if (!mTable) return false;
    const int top = lua_gettop(L);
    mTable->PushOn(L);
    if (FindValue(L, key, true)) {
        // Only the value stays: the style table below it goes.
        lua_remove(L, top + 1);
        return true;
    }
    // After a failed search the style table is still at top + 1; this drops it.
    lua_settop(L, top);
    return false;
}

double TWindowStyle::GetNumber(const TString& key, double defaultValue) {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetLuaState();
    TLuaStackGuard guard(L);
    return Push(L, key) ? lua_tonumber(L, -1) : defaultValue;
}

int TWindowStyle::GetInt(const TString& key, int defaultValue) {
    const double value = GetNumber(key, defaultValue);
    // NaN is the one value unequal to itself. It and values outside int are handled first because
    // casting them is undefined: 2.9 gives 2, 3000000000 gives INT32_MAX.
    if (!(value == value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<int>(value);
}

TString TWindowStyle::GetString(const TString& key, const TString& defaultValue) {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetLuaState();
    TLuaStackGuard guard(L);
    return Push(L, key) ? LuaToString(L, -1) : defaultValue;
}

bool TWindowStyle::GetBool(const TString& key, bool defaultValue) {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetLuaState();
    TLuaStackGuard guard(L);
    return Push(L, key) ? PopBool(L) : defaultValue;
}

TColor TWindowStyle::GetColor(const TString& key, const TColor& defaultValue) {
    if (!mTable) return defaultValue;
    lua_State* L = mTable->GetLuaState();
    TLuaStackGuard guard(L);
    // The style's table may live on a coroutine of the window script: read it on its own state.
    return Push(L, key) ? LuaPopColor(L) : defaultValue;
}

TLuaTable* TWindowStyle::GetTable(const TString& key) {
    if (!mTable) return nullptr;
    lua_State* L = mTable->GetLuaState();
    TLuaStackGuard guard(L);
    return Push(L, key) ? new TLuaTable(L) : nullptr;
}

TLuaFunction* TWindowStyle::GetFunction(const TString& key) {
    if (!mTable) return nullptr;
    lua_State* L = mTable->GetLuaState();
    TLuaStackGuard guard(L);
    return Push(L, key) ? new TLuaFunction(L) : nullptr;
}

}  // namespace TS50
