#include "core/script/lualibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/script/luabudget.h"
#include "core/script/luahandle.h"

namespace TS50 {

namespace {

// What a counted function charges before the library's own runs: the work it is about to do, from its arguments.
enum class TCharge : int {
    kFirstBytes,  // the bytes of its first argument (upper, lower, reverse, tonumber)
    kSub,         // the bytes of the substring
    kRep,         // the bytes of the repetition
    kFormat,      // the bytes of the format and the strings it formats
    kValues,      // one per argument (char)
    kByte,        // one per byte asked for
    kUnpack,      // one per value asked for
    kConcat,      // the elements it joins and their bytes
    kInsert,      // the elements an insert at a position moves
    kCollect,     // the memory a full collection or a step goes through
};

std::int64_t StringBytes(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER ? static_cast<std::int64_t>(lua_objlen(L, index)) : 0;
}

std::int64_t Length(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TTABLE ? static_cast<std::int64_t>(lua_objlen(L, index)) : 0;
}

// Integer argument, or the fallback when it is none or not a number (the library's own check then answers for it).
std::int64_t IntegerOr(lua_State* L, int index, std::int64_t fallback) {
    if (lua_type(L, index) != LUA_TNUMBER) return fallback;
    const double value = lua_tonumber(L, index);
    if (!(value == value)) return fallback;
    if (value > 9.0e15) return INT64_C(9000000000000000);
    if (value < -9.0e15) return -INT64_C(9000000000000000);
    return static_cast<std::int64_t>(value);
}

// The position table.insert reads: a number or a numeric string, made a 32-bit integer as this library does, where
// one out of range (2^32 - 5) becomes the least, and the insert moves elements down to it.
std::int64_t InsertPosition(lua_State* L, int index, std::int64_t fallback) {
    if (!lua_isnumber(L, index)) return fallback;
    const double value = lua_tonumber(L, index);
    if (!(value == value) || value >= 2147483648.0 || value <= -2147483649.0) return INT32_MIN;
    return static_cast<std::int64_t>(value);
}

// A string position as the library reads it: negative from the end.
std::int64_t Position(std::int64_t position, std::int64_t length) {
    return position < 0 ? length + position + 1 : position;
}

std::int64_t Span(std::int64_t first, std::int64_t last) { return last >= first ? last - first + 1 : 0; }

// "charge(kind, ...)": charges what the library function about to be called with the arguments after kind will do.
int ChargeCall(lua_State* L) {
    const auto kind = static_cast<TCharge>(lua_tointeger(L, 1));
    constexpr int a = 2;  // the first argument of the library function
    switch (kind) {
        case TCharge::kFirstBytes:
            TLuaBudget::ChargeBytes(L, StringBytes(L, a));
            break;
        case TCharge::kSub: {
            const std::int64_t length = StringBytes(L, a);
            const std::int64_t first = std::max<std::int64_t>(Position(IntegerOr(L, a + 1, 1), length), 1);
            const std::int64_t last = std::min(Position(IntegerOr(L, a + 2, -1), length), length);
            TLuaBudget::ChargeBytes(L, Span(first, last));
            break;
        }
        case TCharge::kRep: {
            const std::int64_t count = IntegerOr(L, a + 1, 0);
            const std::int64_t unit = StringBytes(L, a) + StringBytes(L, a + 2);
            if (count > 0 && unit > 0) {
                const std::int64_t most = INT64_C(1) << 50;
                const std::int64_t bytes = count > most / unit ? most : count * unit;
                // A string larger than the memory budget is refused as it is made, with the memory budget's line.
                const TLuaBudget* budget = TLuaBudget::Of(L);
                const std::int64_t memory = budget ? budget->GetLimits().memoryBytes : 0;
                if (memory <= 0 || bytes <= memory) TLuaBudget::ChargeBytes(L, bytes);
            }
            break;
        }
        case TCharge::kFormat: {
            std::int64_t bytes = 0;
            for (int i = a; i <= lua_gettop(L); ++i) bytes += StringBytes(L, i);
            TLuaBudget::ChargeBytes(L, bytes);
            break;
        }
        case TCharge::kValues:
            TLuaBudget::Charge(L, lua_gettop(L) - a + 1);
            break;
        case TCharge::kByte: {
            const std::int64_t length = StringBytes(L, a);
            const std::int64_t first = std::max<std::int64_t>(Position(IntegerOr(L, a + 1, 1), length), 1);
            const std::int64_t last = std::min(Position(IntegerOr(L, a + 2, first), length), length);
            TLuaBudget::Charge(L, Span(first, last));
            break;
        }
        case TCharge::kUnpack:
            TLuaBudget::Charge(L, Span(IntegerOr(L, a + 1, 1), IntegerOr(L, a + 2, Length(L, a))));
            break;
        case TCharge::kConcat: {
            if (lua_type(L, a) != LUA_TTABLE) break;
            const std::int64_t first = std::max<std::int64_t>(IntegerOr(L, a + 2, 1), INT32_MIN);
            const std::int64_t last = std::min<std::int64_t>(IntegerOr(L, a + 3, Length(L, a)), INT32_MAX);
            const std::int64_t separator = StringBytes(L, a + 1);
            // As far as the join goes: it stops at the first value that is no string.
            std::int64_t elements = 0, bytes = 0;
            for (std::int64_t i = first; i <= last; ++i) {
                lua_rawgeti(L, a, static_cast<int>(i));
                const std::int64_t size = StringBytes(L, -1);
                const bool joined = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER;
                lua_pop(L, 1);
                if (!joined) break;
                ++elements;
                bytes += size + separator;
            }
            TLuaBudget::Charge(L, elements);
            TLuaBudget::ChargeBytes(L, bytes);
            break;
        }
        case TCharge::kInsert:
            // insert(t, pos, value) moves the elements from pos on (from its end down to pos); insert(t, value)
            // moves none.
            if (lua_gettop(L) - a + 1 == 3) {
                const std::int64_t n = Length(L, a);
                TLuaBudget::Charge(L, Span(InsertPosition(L, a + 1, n), n));
            }
            break;
        case TCharge::kCollect: {
            const char* option = lua_type(L, a) == LUA_TSTRING ? lua_tostring(L, a) : "collect";
            if (std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0) {
                TLuaBudget::ChargeBytes(L, static_cast<std::int64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024);
            }
            break;
        }
    }
    return 0;
}

// The counted function: it charges, then tail-calls the library's own, which so answers (and raises its errors,
// with the caller's place and its own name in them) as if called directly.
const char kCountedSource[] = R"(
local charge, kind, library = ...
return function(...) charge(kind, ...) return library(...) end
)";

// "read(reader)": the text of a load whose chunk is a reader function, read here, before the parse: the reader
// called inside the parse, whose protected frame caught a stop raised in it, left the count hook off for good. The
// text, or nil and the reader's error; a stop goes on as a stop.
int ReadChunk(lua_State* L) {
    const TLuaNativeLevel level(L);
    lua_settop(L, 1);
    lua_newtable(L);
    int pieces = 0;
    for (;;) {
        lua_pushvalue(L, 1);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            if (TLuaBudget::WasStopped(L)) return lua_error(L);
            lua_pushnil(L);
            lua_insert(L, -2);
            return 2;
        }
        const int type = lua_type(L, -1);
        if (type == LUA_TNIL) break;
        if (type != LUA_TSTRING && type != LUA_TNUMBER) {
            lua_pushnil(L);
            lua_pushliteral(L, "reader function must return a string");
            return 2;
        }
        std::size_t size = 0;
        lua_tolstring(L, -1, &size);
        if (size == 0) break;
        TLuaBudget::ChargeBytes(L, static_cast<std::int64_t>(size));
        lua_rawseti(L, 2, ++pieces);
    }
    luaL_Buffer text;
    luaL_buffinit(L, &text);
    for (int i = 1; i <= pieces; ++i) {
        lua_rawgeti(L, 2, i);
        luaL_addvalue(&text);
    }
    luaL_pushresult(&text);
    return 1;
}

const char kReaderLoadSource[] = R"lua(
local read, load = ...
local type, select = type, select
return function(...)
  local chunk, name = ...
  if type(chunk) ~= "function" then return load(...) end
  local text, message = read(chunk)
  if not text then return nil, message end
  if name == nil then return load(text, "=(load)", select(3, ...)) end
  return load(text, select(2, ...))
end
)lua";

// table.sort: about n log n comparisons charged, and a native level held while the comparator may sort again. Its
// arguments are checked here, so their errors name sort and the caller's place as the library's do.
int Sort(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    const std::int64_t n = Length(L, 1);
    if (n > 1) TLuaBudget::Charge(L, n * (1 + static_cast<std::int64_t>(std::log2(static_cast<double>(n)))));
    const TLuaNativeLevel level(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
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
        lua_pushstring(L,
                       status == TCoStatus::kDead ? "cannot resume dead coroutine" : "cannot resume running coroutine");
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
    LuaRawGetField(L, table, name);
    const bool present = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!present) return;
    lua_pushcfunction(L, function);
    LuaRawSetField(L, table, name);
}

// Puts the counted function in place of the library's function of that name; maker is the index of the compiled
// kCountedSource (0 when it could not be compiled: the function stays uncounted).
void Count(lua_State* L, int table, int maker, const char* name, TCharge kind) {
    if (maker == 0) return;
    LuaRawGetField(L, table, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    const int library = lua_gettop(L);
    lua_pushvalue(L, maker);
    lua_pushcfunction(L, ChargeCall);
    lua_pushinteger(L, static_cast<lua_Integer>(kind));
    lua_pushvalue(L, library);
    if (lua_pcall(L, 3, 1, 0) != 0 || !lua_isfunction(L, -1)) {
        lua_settop(L, library - 1);
        return;
    }
    LuaRawSetField(L, table, name);
    lua_settop(L, library - 1);
}

// load: its text charged as the counted functions charge, and a reader function called before the parse.
void WrapLoad(lua_State* L, int maker) {
    Count(L, LUA_GLOBALSINDEX, maker, "load", TCharge::kFirstBytes);
    LuaRawGetGlobal(L, "load");
    const int library = lua_gettop(L);
    if (!lua_isfunction(L, library) ||
        luaL_loadbufferx(L, kReaderLoadSource, sizeof kReaderLoadSource - 1, "=load", "t") != 0) {
        lua_settop(L, library - 1);
        return;
    }
    lua_pushcfunction(L, ReadChunk);
    lua_pushvalue(L, library);
    if (lua_pcall(L, 2, 1, 0) == 0 && lua_isfunction(L, -1)) LuaRawSetGlobal(L, "load");
    lua_settop(L, library - 1);
}

void WrapSort(lua_State* L, int table) {
    LuaRawGetField(L, table, "sort");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, Sort, 1);
    LuaRawSetField(L, table, "sort");
}

// The library table of that name among the globals, pushed; false (nothing pushed) when there is none.
bool PushLibrary(lua_State* L, const char* name) {
    LuaRawGetGlobal(L, name);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

}  // namespace

void InstallCountedLibrary(lua_State* L) {
    const int top = lua_gettop(L);
    const int globals = LUA_GLOBALSINDEX;
    // Compiled once: every counted function is a closure of the same chunk.
    const int maker =
        luaL_loadbufferx(L, kCountedSource, sizeof kCountedSource - 1, "=counted", "t") == 0 ? lua_gettop(L) : 0;
    Count(L, globals, maker, "unpack", TCharge::kUnpack);
    Count(L, globals, maker, "tonumber", TCharge::kFirstBytes);
    Count(L, globals, maker, "collectgarbage", TCharge::kCollect);
    Count(L, globals, maker, "loadstring", TCharge::kFirstBytes);
    WrapLoad(L, maker);
    if (PushLibrary(L, LUA_STRLIBNAME)) {
        const int t = lua_gettop(L);
        for (const char* name : {"upper", "lower", "reverse"}) Count(L, t, maker, name, TCharge::kFirstBytes);
        Count(L, t, maker, "sub", TCharge::kSub);
        Count(L, t, maker, "rep", TCharge::kRep);
        Count(L, t, maker, "format", TCharge::kFormat);
        Count(L, t, maker, "char", TCharge::kValues);
        Count(L, t, maker, "byte", TCharge::kByte);
        lua_pop(L, 1);
    }
    if (PushLibrary(L, LUA_TABLIBNAME)) {
        const int t = lua_gettop(L);
        Count(L, t, maker, "concat", TCharge::kConcat);
        WrapSort(L, t);
        // remove, foreach and foreachi are Lua in this library: their instructions count.
        Count(L, t, maker, "insert", TCharge::kInsert);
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
