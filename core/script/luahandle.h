#pragma once

#include <luajit-2.1/lua.hpp>

#include "core/base/color.h"
#include "core/base/tstring.h"

namespace TS50 {

// Keeps one Lua value alive for native code: the value sits in the registry under a light-userdata key equal to
// the handle's own address, so a handle is never copied byte-wise or moved. The handle remembers the main state
// of the Lua instance (not a coroutine that may be collected before it). A handle must die before its state.
class TLuaObjectWrapper {
public:
    // Takes the value on the stack top (popped).
    explicit TLuaObjectWrapper(lua_State* L);
    virtual ~TLuaObjectWrapper();
    TLuaObjectWrapper(const TLuaObjectWrapper&) = delete;
    TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;

    // Pushes the value on the handle's own state.
    void Push() const;
    // Pushes the value on a state of the same Lua instance (a coroutine, for example).
    void PushOn(lua_State* L) const;
    lua_State* GetLuaState() const { return mState; }

protected:
    enum TEmpty { kEmpty };
    // A handle that holds nothing yet; the subclass stores its value.
    TLuaObjectWrapper(lua_State* mainState, TEmpty) : mState(mainState) {}
    // Stores the value on the stack top of L under this handle's key (popped).
    void StoreFromTop(lua_State* L);

    lua_State* mState;
};

// A handle on a Lua function (button actions, injected closures).
class TLuaFunction : public TLuaObjectWrapper {
public:
    explicit TLuaFunction(lua_State* L) : TLuaObjectWrapper(L) {}
    ~TLuaFunction() override;
};

// A handle on a Lua table with typed getters. Every getter leaves the stack as it found it and answers its
// default when the handle does not hold a table.
class TLuaTable : public TLuaObjectWrapper {
public:
    explicit TLuaTable(lua_State* L) : TLuaObjectWrapper(L) {}
    // A second handle on the same table, under its own key.
    TLuaTable(const TLuaTable& other);
    ~TLuaTable() override;

    // Pushes table[key]; a nil value is popped again and the answer is false.
    bool PushField(const char* key) const;
    bool PushIndex(double index) const;

    // The field as text (numbers as their text, other values empty); the default when nil.
    TString GetString(const char* key, const TString& defaultValue = TString()) const;
    TString GetStringAt(double index, const TString& defaultValue = TString()) const;
    // The field as a number (0 for what is not a number); the default when nil.
    double GetNumber(const char* key, double defaultValue = 0) const;
    double GetNumberAt(double index, double defaultValue = 0) const;
    // A new handle owned by the caller when table[index] is a table, else null.
    TLuaTable* GetTableAt(double index) const;
    // table[index] as {r, g, b, a}; each missing component comes from the default.
    TColor GetColorAt(double index, const TColor& defaultValue) const;

    // Hands the handle to the script of its state, which deletes it at its next entry into Lua. False (and the
    // handle stays the caller's) when the state belongs to no script.
    bool AttachToScript();
    // A handle on the value at the index, attached to the script; the stack is unchanged. Null when the state
    // belongs to no script.
    static TLuaTable* FromStack(lua_State* L, int index);
};

// The handle that keeps a Lua message object alive while native code holds it.
class TLuaMessage : public TLuaObjectWrapper {
public:
    explicit TLuaMessage(lua_State* L) : TLuaObjectWrapper(L) {}
    ~TLuaMessage() override;
};

// Restores the stack top it found when it goes out of scope, also during unwinding.
class TLuaStackGuard {
public:
    explicit TLuaStackGuard(lua_State* L) : mState(L), mTop(lua_gettop(L)) {}
    ~TLuaStackGuard() { lua_settop(mState, mTop); }
    TLuaStackGuard(const TLuaStackGuard&) = delete;
    TLuaStackGuard& operator=(const TLuaStackGuard&) = delete;

private:
    lua_State* mState;
    int mTop;
};

// The value at the index as text: strings and numbers (converted in place, as Lua does); empty otherwise.
TString LuaToString(lua_State* L, int index);
void LuaPushString(lua_State* L, const TString& text);
// Fields 1 to 4 of the table on the top as red, green, blue, alpha (missing ones 0; a value that is no table gives
// transparent black); the value is popped.
TColor LuaPopColor(lua_State* L);

// Raw reads and writes of globals and fields, for the engine's own: no metamethod of a script runs, so a script's
// metatable on its globals or on a table the engine reads (one that raises, or loops) cannot raise outside a
// protected call, where Lua would end the game. The value read is pushed (nil when the index holds no table); the
// value written is popped (and dropped when the index holds no table).
void LuaRawGetGlobal(lua_State* L, const char* name);
void LuaRawSetGlobal(lua_State* L, const char* name);
void LuaRawGetField(lua_State* L, int index, const char* key);
void LuaRawSetField(lua_State* L, int index, const char* key);

// The main state of the Lua instance that L belongs to, as recorded by the script that made it; L itself for a
// state that no script made.
lua_State* LuaMainState(lua_State* L);

}  // namespace TS50
