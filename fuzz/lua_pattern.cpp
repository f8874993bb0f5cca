#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <luajit-2.1/lua.hpp>
#include <string>

#include "core/script/luapattern.h"

namespace {

// Inputs stay small, and patterns have few repetition items: LuaJIT's own matcher backtracks without a bound, and
// a pattern of many of them over a long subject would run for hours in its half of the comparison.
constexpr std::size_t kMostSubject = 48;
constexpr std::size_t kMostPattern = 24;
constexpr std::size_t kMostReplacement = 12;
constexpr int kMostRepeats = 3;
constexpr int kMostSteps = 64;

lua_State* NewState(bool ours) {
    lua_State* L = luaL_newstate();
    for (lua_CFunction open : {luaopen_base, luaopen_string}) {
        lua_pushcfunction(L, open);
        lua_call(L, 0, 0);
    }
    if (ours) {
        lua_getglobal(L, LUA_STRLIBNAME);
        TS50::InstallBoundedPatterns(L, lua_gettop(L));
        lua_pop(L, 1);
    }
    return L;
}

// A piece of the input: its length from one byte, then its bytes.
std::string Piece(const std::uint8_t*& p, const std::uint8_t* end, std::size_t most) {
    std::size_t length = p < end ? *p++ % (most + 1) : 0;
    std::string out;
    for (; length > 0 && p < end; --length) out += static_cast<char>(*p++);
    return out;
}

int Repeats(const std::string& pattern) {
    int count = 0;
    for (const char c : pattern) count += c == '*' || c == '+' || c == '-' || c == '?';
    return count;
}

void Describe(lua_State* L, int from, std::string& out) {
    for (int i = from; i <= lua_gettop(L); ++i) {
        const int type = lua_type(L, i);
        out += lua_typename(L, type);
        out += ':';
        if (type == LUA_TSTRING) {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, i, &length);
            out.append(text, length);
        } else if (type == LUA_TNUMBER) {
            char number[32];
            std::snprintf(number, sizeof number, "%.17g", lua_tonumber(L, i));
            out += number;
        } else if (type == LUA_TBOOLEAN) {
            out += lua_toboolean(L, i) ? "true" : "false";
        }
        out += '|';
    }
}

// A replacement function or table of the input's choice, the same in both states: it answers the first capture
// changed, nothing (the match is kept), or a value that is no string (an error).
const char kReplacers[] = R"(
function upper(a) return string.upper(a) end
function keep() return nil end
function bad() return {} end
lookup = setmetatable({}, {__index = function(_, k) return k .. "!" end})
)";

// Calls the function with its arguments on the stack (the function below them) and describes what it answered.
std::string Call(lua_State* L, int arguments) {
    const int base = lua_gettop(L) - arguments;
    std::string out;
    if (lua_pcall(L, arguments, LUA_MULTRET, 0) != 0) {
        out = "error:";
        Describe(L, lua_gettop(L), out);
    } else {
        out = "ok:";
        Describe(L, base, out);
    }
    lua_settop(L, base - 1);
    return out;
}

struct TCase {
    int function;  // 0 find, 1 match, 2 gmatch, 3 gsub
    std::string subject, pattern, replacement;
    int start;
    bool plain;
    int replacer;  // gsub: 0 the text, 1-3 a function, 4 the table
    int most;      // gsub: the most replacements, or -1 for none given
};

std::string Run(lua_State* L, const TCase& c) {
    const int top = lua_gettop(L);
    static const char* const kNames[] = {"find", "match", "gmatch", "gsub"};
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_getfield(L, -1, kNames[c.function]);
    lua_remove(L, -2);
    lua_pushlstring(L, c.subject.data(), c.subject.size());
    lua_pushlstring(L, c.pattern.data(), c.pattern.size());
    std::string out;
    switch (c.function) {
        case 0:
        case 1:
            lua_pushinteger(L, c.start);
            if (c.function == 0) lua_pushboolean(L, c.plain);
            out = Call(L, c.function == 0 ? 4 : 3);
            break;
        case 2: {
            out = Call(L, 2);
            // The iterator, when one came, run to its end (or a bound).
            lua_getglobal(L, LUA_STRLIBNAME);
            lua_getfield(L, -1, "gmatch");
            lua_remove(L, -2);
            lua_pushlstring(L, c.subject.data(), c.subject.size());
            lua_pushlstring(L, c.pattern.data(), c.pattern.size());
            if (lua_pcall(L, 2, 1, 0) != 0 || !lua_isfunction(L, -1)) break;
            const int iterator = lua_gettop(L);
            for (int step = 0; step < kMostSteps; ++step) {
                lua_pushvalue(L, iterator);
                const std::string next = Call(L, 0);
                out += "\n" + next;
                if (next == "ok:" || next == "ok:nil:|" || next.compare(0, 6, "error:") == 0) break;
            }
            break;
        }
        default: {
            static const char* const kReplacerNames[] = {"upper", "keep", "bad", "lookup"};
            if (c.replacer == 0) {
                lua_pushlstring(L, c.replacement.data(), c.replacement.size());
            } else {
                lua_getglobal(L, kReplacerNames[c.replacer - 1]);
            }
            if (c.most >= 0) lua_pushinteger(L, c.most);
            out = Call(L, c.most >= 0 ? 4 : 3);
            break;
        }
    }
    lua_settop(L, top);
    return out;
}

}  // namespace

// The engine's pattern functions against LuaJIT's own on the same call: a subject, a pattern (both of any bytes),
// a start, and for gsub a replacement text, function or table and a count. Both answer the same values, or both
// raise the same error; a difference aborts with the two answers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static lua_State* theirs = [] {
        lua_State* L = NewState(false);
        luaL_dostring(L, kReplacers);
        return L;
    }();
    static lua_State* ours = [] {
        lua_State* L = NewState(true);
        luaL_dostring(L, kReplacers);
        return L;
    }();

    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    if (size < 3) return 0;
    TCase c;
    const std::uint8_t mode = *p++;
    c.function = mode & 3;
    c.plain = (mode & 4) != 0;
    c.replacer = (mode >> 3) % 5;
    c.most = (mode & 0x80) != 0 ? static_cast<int>(*p++ % 8) - 1 : -1;
    c.start = static_cast<int>(static_cast<std::int8_t>(p < end ? *p++ : 1)) % (kMostSubject + 4);
    c.subject = Piece(p, end, kMostSubject);
    c.pattern = Piece(p, end, kMostPattern);
    c.replacement = Piece(p, end, kMostReplacement);
    if (Repeats(c.pattern) > kMostRepeats) return 0;

    const std::string expected = Run(theirs, c);
    const std::string answer = Run(ours, c);
    if (answer != expected) {
        std::fprintf(stderr, "pattern functions differ\nLuaJIT: %s\nengine: %s\n", expected.c_str(), answer.c_str());
        std::abort();
    }
    return 0;
}
