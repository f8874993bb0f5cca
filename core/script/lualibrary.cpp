#include "core/script/lualibrary.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/script/luabudget.h"

namespace TS50 {

namespace {

// What a counted function charges, before or after the library's own runs.
enum class TCharge : int {
    kResultBytes,   // the bytes of the strings it answers
    kResultCount,   // the values it answers
    kFirstBytes,    // the bytes of its first argument, when a string
    kConcat,        // the elements it joins, then the bytes it makes
    kSort,          // about n log n comparisons, with a native level for the comparator
    kInsert,        // the elements an insert at a position moves
    kRemove,        // the elements a remove at a position moves
    kCollect,       // the memory a full collection or a step goes through
};

std::int64_t StringBytes(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING ? static_cast<std::int64_t>(lua_objlen(L, index)) : 0;
}

std::int64_t Length(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TTABLE ? static_cast<std::int64_t>(lua_objlen(L, index)) : 0;
}

// Integer argument, or the fallback when it is not a number (the library's own check then answers for it).
std::int64_t IntegerOr(lua_State* L, int index, std::int64_t fallback) {
    if (lua_type(L, index) != LUA_TNUMBER) return fallback;
    const double value = lua_tonumber(L, index);
    if (!(value == value)) return fallback;
    if (value > 9.0e15) return INT64_C(9000000000000000);
    if (value < -9.0e15) return -INT64_C(9000000000000000);
    return static_cast<std::int64_t>(value);
}

void ChargeBefore(lua_State* L, TCharge kind) {
    const int arguments = lua_gettop(L);
    switch (kind) {
        case TCharge::kFirstBytes:
            TLuaBudget::ChargeBytes(L, StringBytes(L, 1));
            break;
        case TCharge::kConcat: {
            const std::int64_t first = IntegerOr(L, 3, 1);
            const std::int64_t last = IntegerOr(L, 4, Length(L, 1));
            if (last >= first) TLuaBudget::Charge(L, last - first + 1);
            break;
        }
        case TCharge::kSort: {
            const std::int64_t n = Length(L, 1);
            if (n > 1) {
                TLuaBudget::Charge(L, n * (1 + static_cast<std::int64_t>(std::log2(static_cast<double>(n)))));
            }
            break;
        }
        case TCharge::kInsert:
        case TCharge::kRemove: {
            // insert(t, pos, value) and remove(t, pos) move the elements from pos on; insert(t, value) and
            // remove(t) move none.
            if (arguments == (kind == TCharge::kInsert ? 3 : 2)) {
                const std::int64_t n = Length(L, 1);
                const std::int64_t position = IntegerOr(L, 2, n);
                if (n >= position) TLuaBudget::Charge(L, n - position + 1);
            }
            break;
        }
        case TCharge::kCollect: {
            const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "collect";
            if (std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0) {
                TLuaBudget::ChargeBytes(L, static_cast<std::int64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024);
            }
            break;
        }
        case TCharge::kResultBytes:
        case TCharge::kResultCount:
            break;
    }
}

void ChargeAfter(lua_State* L, TCharge kind, int results) {
    const int top = lua_gettop(L);
    switch (kind) {
        case TCharge::kResultBytes:
        case TCharge::kConcat: {
            std::int64_t bytes = 0;
            for (int i = top - results + 1; i <= top; ++i) bytes += StringBytes(L, i);
            TLuaBudget::ChargeBytes(L, bytes);
            break;
        }
        case TCharge::kResultCount:
            TLuaBudget::Charge(L, results);
            break;
        default:
            break;
    }
}

// The counted function: upvalue 1 the library's own, 2 what it charges (a TCharge).
int Counted(lua_State* L) {
    const auto kind = static_cast<TCharge>(lua_tointeger(L, lua_upvalueindex(2)));
    ChargeBefore(L, kind);
    const int arguments = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    if (kind == TCharge::kSort) {
        // The comparator runs inside the sort and may sort again.
        const TLuaNativeLevel level(L);
        lua_call(L, arguments, LUA_MULTRET);
    } else {
        lua_call(L, arguments, LUA_MULTRET);
    }
    const int results = lua_gettop(L);
    ChargeAfter(L, kind, results);
    return results;
}

// table.foreach and foreachi, as the library has them, with a charge per element: the function may be a native
// one, whose calls no instruction counts.
int Foreach(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const TLuaNativeLevel level(L);
    lua_settop(L, 2);
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        TLuaBudget::Charge(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
    }
    return 0;
}

int Foreachi(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const TLuaNativeLevel level(L);
    lua_settop(L, 2);
    const int n = static_cast<int>(lua_objlen(L, 1));
    for (int i = 1; i <= n; ++i) {
        TLuaBudget::Charge(L, 1);
        lua_pushvalue(L, 2);
        lua_pushinteger(L, i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    return 0;
}

// table.maxn, with a charge per entry it looks at.
int Maxn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    lua_Number most = 0;
    std::int64_t seen = 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > most) most = lua_tonumber(L, -1);
        if (++seen % 1024 == 0) TLuaBudget::Charge(L, 1024);
    }
    lua_pushnumber(L, most);
    return 1;
}

// --- Coroutines: resumed from a native function of the engine's, which takes a native level ---------------------

enum class TCoStatus { kRunning, kSuspended, kNormal, kDead };

TCoStatus StatusOf(lua_State* L, lua_State* co) {
    if (L == co) return TCoStatus::kRunning;
    switch (lua_status(co)) {
        case LUA_YIELD:
            return TCoStatus::kSuspended;
        case 0: {
            lua_Debug record;
            if (lua_getstack(co, 0, &record) > 0) return TCoStatus::kNormal;
            return lua_gettop(co) == 0 ? TCoStatus::kDead : TCoStatus::kSuspended;
        }
        default:
            return TCoStatus::kDead;
    }
}

// Resumes co with the narg values on top of L: the number of values it yielded or returned (moved to L), or -1 with
// the error value on L.
int ResumeWith(lua_State* L, lua_State* co, int narg) {
    const TCoStatus status = StatusOf(L, co);
    if (status != TCoStatus::kSuspended) {
        lua_pushstring(L, status == TCoStatus::kDead ? "cannot resume dead coroutine"
                                                     : "cannot resume non-suspended coroutine");
        return -1;
    }
    if (!lua_checkstack(co, narg)) {
        lua_pushliteral(L, "too many arguments to resume");
        return -1;
    }
    lua_xmove(L, co, narg);
    const int result = lua_resume(co, narg);
    if (result == 0 || result == LUA_YIELD) {
        const int count = lua_gettop(co);
        if (!lua_checkstack(L, count + 1)) {
            lua_settop(co, 0);
            lua_pushliteral(L, "too many results to resume");
            return -1;
        }
        lua_xmove(co, L, count);
        return count;
    }
    lua_xmove(co, L, 1);
    return -1;
}

int Resume(lua_State* L) {
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
    const TLuaNativeLevel level(L);
    const int count = ResumeWith(L, co, lua_gettop(L) - 1);
    if (count < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, -(count + 1));
    return count + 1;
}

int WrapStep(lua_State* L) {
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    const TLuaNativeLevel level(L);
    const int count = ResumeWith(L, co, lua_gettop(L));
    if (count >= 0) return count;
    // The error goes on in the caller, with the caller's place in front of a message, as the library's does.
    if (lua_type(L, -1) == LUA_TSTRING) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int Wrap(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushcclosure(L, WrapStep, 1);
    return 1;
}

void Replace(lua_State* L, int table, const char* name, lua_CFunction function) {
    lua_pushstring(L, name);
    lua_rawget(L, table);
    const bool present = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!present) return;
    lua_pushstring(L, name);
    lua_pushcfunction(L, function);
    lua_rawset(L, table);
}

void Count(lua_State* L, int table, const char* name, TCharge kind) {
    lua_pushstring(L, name);
    lua_rawget(L, table);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushinteger(L, static_cast<lua_Integer>(kind));
    lua_pushcclosure(L, Counted, 2);
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, table);
}

// The library table of that name among the globals, pushed; false (nothing pushed) when there is none.
bool PushLibrary(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

}  // namespace

void InstallCountedLibrary(lua_State* L) {
    const int top = lua_gettop(L);
    const int globals = LUA_GLOBALSINDEX;
    Count(L, globals, "unpack", TCharge::kResultCount);
    Count(L, globals, "tonumber", TCharge::kFirstBytes);
    Count(L, globals, "collectgarbage", TCharge::kCollect);
    if (PushLibrary(L, LUA_STRLIBNAME)) {
        const int t = lua_gettop(L);
        for (const char* name : {"upper", "lower", "rep", "reverse", "sub", "format", "char"}) {
            Count(L, t, name, TCharge::kResultBytes);
        }
        Count(L, t, "byte", TCharge::kResultCount);
        lua_pop(L, 1);
    }
    if (PushLibrary(L, LUA_TABLIBNAME)) {
        const int t = lua_gettop(L);
        Count(L, t, "concat", TCharge::kConcat);
        Count(L, t, "sort", TCharge::kSort);
        Count(L, t, "insert", TCharge::kInsert);
        Count(L, t, "remove", TCharge::kRemove);
        Replace(L, t, "foreach", Foreach);
        Replace(L, t, "foreachi", Foreachi);
        Replace(L, t, "maxn", Maxn);
        lua_pop(L, 1);
    }
    if (PushLibrary(L, LUA_COLIBNAME)) {
        const int t = lua_gettop(L);
        Replace(L, t, "resume", Resume);
        Replace(L, t, "wrap", Wrap);
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

}  // namespace TS50
