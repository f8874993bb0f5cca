#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <luajit-2.1/lua.hpp>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/base/tstring.h"
#include "core/script/luahandle.h"

namespace TS50 {

class TMessage;
class TScript;
void PushMessage(lua_State* L, TMessage* message);

// Argument conversions of bound functions, one per parameter type; a missing argument converts as nil does.
template <class T, class Enable = void>
struct TLuaArg;

template <>
struct TLuaArg<TString> {
    static TString Get(lua_State* L, int index) { return LuaToString(L, index); }
};

template <>
struct TLuaArg<bool> {
    static bool Get(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};

template <>
struct TLuaArg<double> {
    static double Get(lua_State* L, int index) { return lua_tonumber(L, index); }
};

// Truncated toward zero; out-of-range values saturate and NaN gives 0, instead of an undefined conversion.
template <>
struct TLuaArg<int> {
    static int Get(lua_State* L, int index) {
        const double value = lua_tonumber(L, index);
        if (!(value == value)) return 0;
        if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
        if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
        return static_cast<int>(value);
    }
};

template <>
struct TLuaArg<float> {
    static float Get(lua_State* L, int index) {
        const double value = lua_tonumber(L, index);
        if (value > FLT_MAX) return HUGE_VALF;
        if (value < -FLT_MAX) return -HUGE_VALF;
        return static_cast<float>(value);
    }
};

// The handle is attached to the script: valid until the script's next outermost entry into Lua.
template <>
struct TLuaArg<TLuaTable*> {
    static TLuaTable* Get(lua_State* L, int index) { return TLuaTable::FromStack(L, index); }
};

// Result conversions: the number of values pushed.
template <class T, class Enable = void>
struct TLuaResult;

template <>
struct TLuaResult<TString> {
    static int Push(lua_State* L, const TString& value) {
        LuaPushString(L, value);
        return 1;
    }
};

template <>
struct TLuaResult<bool> {
    static int Push(lua_State* L, bool value) {
        lua_pushboolean(L, value ? 1 : 0);
        return 1;
    }
};

// Every arithmetic result reaches Lua as the number it is: signed stays signed, unsigned stays unsigned.
template <class T>
struct TLuaResult<T, std::enable_if_t<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value>> {
    static int Push(lua_State* L, T value) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
};

// Lua owns the message from now on.
template <>
struct TLuaResult<TMessage*> {
    static int Push(lua_State* L, TMessage* value) {
        PushMessage(L, value);
        return 1;
    }
};

namespace luabind_detail {

// The upvalue of every bound closure: whether the binding still holds, the object (null for plain functions)
// and the function to call. Trivially destructible, so Lua can free it without a finaliser.
template <class Fn>
struct TRecord {
    bool live;
    void* object;
    Fn function;
};

// Raises the Lua error of a closure whose object has been destroyed.
int BindingGone(lua_State* L);

template <class T>
using TPlain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class R, class Call>
int Finish(lua_State* L, Call&& call) {
    if constexpr (std::is_void<R>::value) {
        call();
        return 0;
    } else {
        return TLuaResult<TPlain<R>>::Push(L, call());
    }
}

template <class C, class Member, class R, class... A, std::size_t... I>
int CallMember(lua_State* L, std::index_sequence<I...>) {
    auto* record = static_cast<TRecord<Member>*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!record->live) return BindingGone(L);
    C* object = static_cast<C*>(record->object);
    const Member member = record->function;
    return Finish<R>(L, [&] { return (object->*member)(TLuaArg<TPlain<A>>::Get(L, static_cast<int>(I) + 1)...); });
}

// One thunk per bound signature.
template <class C, class Member, class R, class... A>
int MemberThunk(lua_State* L) {
    return CallMember<C, Member, R, A...>(L, std::index_sequence_for<A...>());
}

template <class R, class... A, std::size_t... I>
int CallFunction(lua_State* L, std::index_sequence<I...>) {
    using Fn = R (*)(A...);
    auto* record = static_cast<TRecord<Fn>*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!record->live) return BindingGone(L);
    const Fn function = record->function;
    return Finish<R>(L, [&] { return function(TLuaArg<TPlain<A>>::Get(L, static_cast<int>(I) + 1)...); });
}

template <class R, class... A>
int FunctionThunk(lua_State* L) {
    return CallFunction<R, A...>(L, std::index_sequence_for<A...>());
}

// The raw form: the member gets the state and answers how many values it pushed.
template <class C>
int RawMemberThunk(lua_State* L) {
    using Member = int (C::*)(lua_State*);
    auto* record = static_cast<TRecord<Member>*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!record->live) return BindingGone(L);
    return (static_cast<C*>(record->object)->*(record->function))(L);
}

int RawFunctionThunk(lua_State* L);

}  // namespace luabind_detail

// The globals one object binds into one script. Each is a closure of the signature's thunk whose one upvalue
// records the object and the function. Destroying the bindings (or Unbind) removes the globals that still hold
// these closures and disarms every closure, so a copy kept by a script raises a Lua error instead of calling a
// deleted object. Binding a name again replaces its global; a copy of the earlier closure keeps working until
// Unbind. When the script dies first it tells its bindings, which then leave its state alone.
class TLuaBindings {
public:
    TLuaBindings() = default;
    ~TLuaBindings();
    TLuaBindings(const TLuaBindings&) = delete;
    TLuaBindings& operator=(const TLuaBindings&) = delete;

    template <class C, class R, class... A>
    void Bind(TScript& script, const char* name, C* object, R (C::*member)(A...)) {
        using Member = R (C::*)(A...);
        auto* record = NewRecord<Member>(script, object, member);
        Install(script, name, &luabind_detail::MemberThunk<C, Member, R, A...>, &record->live);
    }

    template <class C, class R, class... A>
    void Bind(TScript& script, const char* name, C* object, R (C::*member)(A...) const) {
        using Member = R (C::*)(A...) const;
        auto* record = NewRecord<Member>(script, object, member);
        Install(script, name, &luabind_detail::MemberThunk<const C, Member, R, A...>, &record->live);
    }

    template <class C>
    void Bind(TScript& script, const char* name, C* object, int (C::*member)(lua_State*)) {
        using Member = int (C::*)(lua_State*);
        auto* record = NewRecord<Member>(script, object, member);
        Install(script, name, &luabind_detail::RawMemberThunk<C>, &record->live);
    }

    template <class R, class... A>
    void Bind(TScript& script, const char* name, R (*function)(A...)) {
        using Fn = R (*)(A...);
        auto* record = NewRecord<Fn>(script, nullptr, function);
        Install(script, name, &luabind_detail::FunctionThunk<R, A...>, &record->live);
    }

    void Bind(TScript& script, const char* name, int (*function)(lua_State*)) {
        using Fn = int (*)(lua_State*);
        auto* record = NewRecord<Fn>(script, nullptr, function);
        Install(script, name, &luabind_detail::RawFunctionThunk, &record->live);
    }

    // Removes and disarms everything bound so far.
    void Unbind();

private:
    friend class TScript;

    // Pushes a new record onto the script's main state (left there for Install).
    template <class Fn>
    luabind_detail::TRecord<Fn>* NewRecord(TScript& script, const void* object, Fn function) {
        void* memory = lua_newuserdata(PrepareState(script), sizeof(luabind_detail::TRecord<Fn>));
        return new (memory) luabind_detail::TRecord<Fn>{true, const_cast<void*>(object), function};
    }

    lua_State* PrepareState(TScript& script);
    // Makes the closure over the record on the stack top and stores it as the global.
    void Install(TScript& script, const char* name, lua_CFunction thunk, bool* live);
    // Called by a dying script: its state is about to close.
    void ForgetScript();

    TScript* mScript = nullptr;
    std::vector<TString> mNames;
    std::vector<bool*> mLiveFlags;
};

}  // namespace TS50
