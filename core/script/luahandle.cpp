/*
 * Lets native code hold Lua values between calls and read them without running script metamethods.
 * The registry, shared by a state and its coroutines, carries it all: two entries lead from a
 * state to its script and main state, and each handle has one more under its own address.
 * RegisterLuaScript has to come before the first handle, because a handle looks up the main state
 * once, when it is made. Getters push the held table, swap it for the raw field, convert that and
 * let a stack guard drop it.
 */
#include "core/script/luahandle.h"

#include "core/base/debuglog.h"
#include "core/script/script.h"

namespace TS50 {

namespace {

// Registry keys of the script and the main state behind a Lua instance; private to the engine, so scripts
// cannot redirect them the way they can overwrite the global "_SCRIPT".
const char kScriptKey = 0;
// Only the addresses act as keys, so the two must stay separate objects although both hold 0.
const char kMainStateKey = 0;

void* ReadRegistryPointer(lua_State* L, const void* key) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    void* value = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return value;
}

// A null value is written as nil, which removes the entry; ReadRegistryPointer then answers null,
// as for a key never set.
void WriteRegistryPointer(lua_State* L, const void* key, void* value) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    if (value) {
        lua_pushlightuserdata(L, value);
    } else {
        lua_pushnil(L);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

void RegisterLuaScript(lua_State* mainState, TScript* script) {
    WriteRegistryPointer(mainState, &kScriptKey, script);
    WriteRegistryPointer(mainState, &kMainStateKey, script ? mainState : nullptr);
}

TScript* LuaScriptOf(lua_State* L) { return static_cast<TScript*>(ReadRegistryPointer(L, &kScriptKey)); }

lua_State* LuaMainState(lua_State* L) {
    auto* main = static_cast<lua_State*>(ReadRegistryPointer(L, &kMainStateKey));
    return main ? main : L;
}

// The value is taken from L, which may be a coroutine, while the later pushes and the final
// removal go through the main state.
TLuaObjectWrapper::TLuaObjectWrapper(lua_State* L) : mState(LuaMainState(L)) { StoreFromTop(L); }

TLuaObjectWrapper::~TLuaObjectWrapper() {
    lua_pushlightuserdata(mState, this);
    lua_pushnil(mState);
    lua_rawset(mState, LUA_REGISTRYINDEX);
}

// lua_rawset wants the key below the value, so the key is pushed last and moved under it. Storing
// again replaces the earlier value.
void TLuaObjectWrapper::StoreFromTop(lua_State* L) {
    lua_pushlightuserdata(L, this);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push() const { PushOn(mState); }

void TLuaObjectWrapper::PushOn(lua_State* L) const {
    lua_pushlightuserdata(L, const_cast<TLuaObjectWrapper*>(this));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

TLuaFunction::~TLuaFunction() = default;
TLuaMessage::~TLuaMessage() = default;

// Starts empty because the base's other constructor would pop a value before the table has been
// pushed.
TLuaTable::TLuaTable(const TLuaTable& other) : TLuaObjectWrapper(other.mState, kEmpty) {
    other.Push();
    StoreFromTop(mState);
}

TLuaTable::~TLuaTable() = default;

// On true exactly one value is left, for the caller to pop; on false the stack is as before. A
// field holding false counts as present.
bool TLuaTable::PushField(const char* key) const {
    Push();
    if (!lua_istable(mState, -1)) {
        lua_pop(mState, 1);
        return false;
    }
    // Raw: a handle may be read outside any protected call.
    LuaRawGetField(mState, -1, key);
    lua_remove(mState, -2);
    if (lua_isnil(mState, -1)) {
        lua_pop(mState, 1);
        return false;
    }
    return true;
}

bool TLuaTable::PushIndex(double index) const {
    Push();
    if (!lua_istable(mState, -1)) {
        lua_pop(mState, 1);
        return false;
    }
    // The key is pushed as a number, so 1.5 looks up the key 1.5 and is not cut to 1.
    lua_pushnumber(mState, index);
    lua_rawget(mState, -2);
    lua_remove(mState, -2);
    if (lua_isnil(mState, -1)) {
        lua_pop(mState, 1);
        return false;
    }
    return true;
}

TString TLuaTable::GetString(const char* key, const TString& defaultValue) const {
    TLuaStackGuard guard(mState);
    return PushField(key) ? LuaToString(mState, -1) : defaultValue;
}

TString TLuaTable::GetStringAt(double index, const TString& defaultValue) const {
    TLuaStackGuard guard(mState);
    return PushIndex(index) ? LuaToString(mState, -1) : defaultValue;
}

double TLuaTable::GetNumber(const char* key, double defaultValue) const {
    TLuaStackGuard guard(mState);
    // lua_tonumber also converts numeric text: "12" reads as 12, while true reads as 0 and not as
    // the default.
    return PushField(key) ? lua_tonumber(mState, -1) : defaultValue;
}

double TLuaTable::GetNumberAt(double index, double defaultValue) const {
    TLuaStackGuard guard(mState);
    return PushIndex(index) ? lua_tonumber(mState, -1) : defaultValue;
}

TLuaTable* TLuaTable::GetTableAt(double index) const {
    TLuaStackGuard guard(mState);
    if (!PushIndex(index) || !lua_istable(mState, -1)) return nullptr;
    // The new handle pops the table itself, so the guard finds the stack already at its old top.
    return new TLuaTable(mState);
}

TColor TLuaTable::GetColorAt(double index, const TColor& defaultValue) const {
    TLuaStackGuard guard(mState);
    if (!PushIndex(index) || !lua_istable(mState, -1)) return defaultValue;
    const float defaults[4] = {defaultValue.r, defaultValue.g, defaultValue.b, defaultValue.a};
    float out[4];
    for (int i = 0; i < 4; ++i) {
        lua_rawgeti(mState, -1, i + 1);
        // Only nil takes the default: {0.5, nil, "x"} with defaults of 1 gives 0.5, 1, 0, 1.
        out[i] = lua_isnil(mState, -1) ? defaults[i] : static_cast<float>(lua_tonumber(mState, -1));
        lua_pop(mState, 1);
    }
    return TColor(out[0], out[1], out[2], out[3]);
}

bool TLuaTable::AttachToScript() {
    TScript* script = LuaScriptOf(mState);
    if (!script) return false;
    script->AttachTable(this);
    return true;
}

TLuaTable* TLuaTable::FromStack(lua_State* L, int index) {
    // The constructor pops what it stores, so it gets a copy and the caller's slot stays.
    lua_pushvalue(L, index);
    auto* table = new TLuaTable(L);
    if (table->AttachToScript()) return table;
    DebugOut("TLuaTable::FromStack: the Lua state belongs to no script");
    delete table;
    return nullptr;
}

TString LuaToString(lua_State* L, int index) {
    size_t length = 0;
    // A number is turned into text in its stack slot, so calling this on a key during lua_next
    // would upset the traversal.
    const char* text = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER
                           ? lua_tolstring(L, index, &length)
                           : nullptr;
    if (!text) return TString();
    return TString(text, static_cast<std::int32_t>(length));
}

void LuaPushString(lua_State* L, const TString& text) {
    lua_pushlstring(L, text.CStr(), static_cast<size_t>(text.ByteLength()));
}

void LuaRawGetGlobal(lua_State* L, const char* name) { LuaRawGetField(L, LUA_GLOBALSINDEX, name); }

void LuaRawSetGlobal(lua_State* L, const char* name) { LuaRawSetField(L, LUA_GLOBALSINDEX, name); }

void LuaRawGetField(lua_State* L, int index, const char* key) {
    // Made absolute before the key is pushed: with a top of 5, -1 becomes 5, whereas afterwards -1
    // would mean the key. Pseudo-indices such as LUA_GLOBALSINDEX stay as they are.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    if (!lua_istable(L, index)) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, key);
    lua_rawget(L, index);
}

void LuaRawSetField(lua_State* L, int index, const char* key) {
    // A relative index counts the value on top: with a top of 5, a table just below it is -2 and
    // becomes 4.
    if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
    if (!lua_istable(L, index)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, index);
}

TColor LuaPopColor(lua_State* L) {
    float c[4] = {0, 0, 0, 0};
    if (lua_istable(L, -1)) {
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(L, -1, i + 1);
            c[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return TColor(c[0], c[1], c[2], c[3]);
}

}  // namespace TS50
