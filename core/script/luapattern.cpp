#include "core/script/luapattern.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "core/script/luabudget.h"

namespace TS50 {

namespace {

constexpr int kMaxCaptures = 32;
constexpr std::ptrdiff_t kCaptureUnfinished = -1;
constexpr std::ptrdiff_t kCapturePosition = -2;
constexpr int kMostDepth = 200;
constexpr char kEscape = '%';
constexpr char kSpecials[] = "^$*+?.([%-";
// Steps are told to the budget in batches; a byte scanned by a plain search or a class counts as this fraction of a
// step, about what a Lua instruction costs.
constexpr std::int64_t kChargeBatch = 1000;
constexpr std::int64_t kBytesPerStep = 16;

// Lua's pattern classes over ASCII alone, as LuaJIT has them (no locale).
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLower(int c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(int c) { return c >= 'A' && c <= 'Z'; }
bool IsAlpha(int c) { return IsLower(c) || IsUpper(c); }
bool IsAlnum(int c) { return IsAlpha(c) || IsDigit(c); }
bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsControl(int c) { return c < 32 || c == 127; }
bool IsPunct(int c) { return c > 32 && c < 127 && !IsAlnum(c); }
bool IsGraph(int c) { return c > 32 && c < 127; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int ToLower(int c) { return IsUpper(c) ? c + ('a' - 'A') : c; }
int Byte(char c) { return static_cast<unsigned char>(c); }

// One match of a pattern (NUL-terminated, as Lua 5.1 reads it) over a subject. Holds nothing that needs freeing:
// a stop or a pattern error leaves by a Lua error.
struct TMatch {
    TMatch(lua_State* state, const char* start, std::size_t length)
        : L(state), sourceStart(start), sourceEnd(start + length) {}

    lua_State* L;
    const char* sourceStart;
    const char* sourceEnd;
    int level = 0;  // captures open or closed
    int depth = 0;
    std::int64_t steps = 0;
    struct {
        const char* start;
        std::ptrdiff_t length;
    } captures[kMaxCaptures];
};

void Flush(TMatch& m) {
    const std::int64_t steps = m.steps;
    m.steps = 0;
    TLuaBudget::Charge(m.L, steps);
}

void Count(TMatch& m, std::int64_t steps) {
    m.steps += steps;
    if (m.steps >= kChargeBatch) Flush(m);
}

void CountBytes(TMatch& m, std::ptrdiff_t bytes) { Count(m, 1 + bytes / kBytesPerStep); }

bool MatchClass(int c, int cl) {
    bool result;
    switch (ToLower(cl)) {
        case 'a':
            result = IsAlpha(c);
            break;
        case 'c':
            result = IsControl(c);
            break;
        case 'd':
            result = IsDigit(c);
            break;
        case 'g':
            result = IsGraph(c);
            break;
        case 'l':
            result = IsLower(c);
            break;
        case 'p':
            result = IsPunct(c);
            break;
        case 's':
            result = IsSpace(c);
            break;
        case 'u':
            result = IsUpper(c);
            break;
        case 'w':
            result = IsAlnum(c);
            break;
        case 'x':
            result = IsHexDigit(c);
            break;
        case 'z':
            result = c == 0;
            break;
        default:
            return cl == c;
    }
    return IsUpper(cl) ? !result : result;
}

// Whether c is in the set [...] from p (its '[') to end (its ']').
bool MatchSet(TMatch& m, int c, const char* p, const char* end) {
    CountBytes(m, end - p);
    bool found = true;
    if (p[1] == '^') {
        found = false;
        ++p;
    }
    while (++p < end) {
        if (*p == kEscape) {
            ++p;
            if (MatchClass(c, Byte(*p))) return found;
        } else if (p[1] == '-' && p + 2 < end) {
            p += 2;
            if (Byte(p[-2]) <= c && c <= Byte(*p)) return found;
        } else if (Byte(*p) == c) {
            return found;
        }
    }
    return !found;
}

// The end of the single-character class at p.
const char* ClassEnd(TMatch& m, const char* p) {
    switch (*p++) {
        case kEscape:
            if (*p == '\0') luaL_error(m.L, "malformed pattern (ends with '%%')");
            return p + 1;
        case '[': {
            const char* start = p;
            if (*p == '^') ++p;
            do {
                if (*p == '\0') luaL_error(m.L, "malformed pattern (missing ']')");
                if (*(p++) == kEscape && *p != '\0') ++p;
            } while (*p != ']');
            CountBytes(m, p - start);
            return p + 1;
        }
        default:
            return p;
    }
}

bool SingleMatch(TMatch& m, int c, const char* p, const char* classEnd) {
    switch (*p) {
        case '.':
            return true;
        case kEscape:
            return MatchClass(c, Byte(p[1]));
        case '[':
            return MatchSet(m, c, p, classEnd - 1);
        default:
            return Byte(*p) == c;
    }
}

const char* Match(TMatch& m, const char* s, const char* p);

const char* MatchBalance(TMatch& m, const char* s, const char* p) {
    if (p[0] == '\0' || p[1] == '\0') luaL_error(m.L, "unbalanced pattern");
    if (*s != *p) return nullptr;
    const char open = p[0];
    const char close = p[1];
    const char* start = s;
    int depth = 1;
    while (++s < m.sourceEnd) {
        if (*s == close) {
            if (--depth == 0) {
                CountBytes(m, s - start);
                return s + 1;
            }
        } else if (*s == open) {
            ++depth;
        }
    }
    CountBytes(m, s - start);
    return nullptr;
}

const char* MaxExpand(TMatch& m, const char* s, const char* p, const char* classEnd) {
    std::ptrdiff_t i = 0;
    while (s + i < m.sourceEnd && SingleMatch(m, Byte(s[i]), p, classEnd)) ++i;
    Count(m, i);
    // The longest run first, then one shorter each time.
    for (; i >= 0; --i) {
        if (const char* end = Match(m, s + i, classEnd + 1)) return end;
    }
    return nullptr;
}

const char* MinExpand(TMatch& m, const char* s, const char* p, const char* classEnd) {
    for (;;) {
        if (const char* end = Match(m, s, classEnd + 1)) return end;
        if (s < m.sourceEnd && SingleMatch(m, Byte(*s), p, classEnd)) {
            ++s;
        } else {
            return nullptr;
        }
    }
}

const char* StartCapture(TMatch& m, const char* s, const char* p, std::ptrdiff_t what) {
    const int level = m.level;
    if (level >= kMaxCaptures) luaL_error(m.L, "too many captures");
    m.captures[level].start = s;
    m.captures[level].length = what;
    m.level = level + 1;
    const char* end = Match(m, s, p);
    if (!end) --m.level;
    return end;
}

const char* EndCapture(TMatch& m, const char* s, const char* p) {
    int open = m.level - 1;
    while (open >= 0 && m.captures[open].length != kCaptureUnfinished) --open;
    if (open < 0) luaL_error(m.L, "invalid pattern capture");
    m.captures[open].length = s - m.captures[open].start;
    const char* end = Match(m, s, p);
    if (!end) m.captures[open].length = kCaptureUnfinished;
    return end;
}

int CheckCapture(TMatch& m, int digit) {
    const int l = digit - '1';
    if (l < 0 || l >= m.level || m.captures[l].length == kCaptureUnfinished) luaL_error(m.L, "invalid capture index");
    return l;
}

const char* MatchCapture(TMatch& m, const char* s, int digit) {
    const int l = CheckCapture(m, digit);
    // A position capture's length is negative: as a size it never fits, so it never matches.
    const auto length = static_cast<std::size_t>(m.captures[l].length);
    if (static_cast<std::size_t>(m.sourceEnd - s) < length) return nullptr;
    CountBytes(m, static_cast<std::ptrdiff_t>(length));
    return std::memcmp(m.captures[l].start, s, length) == 0 ? s + length : nullptr;
}

// The pattern from p against the subject from s: the end of the match, or null. Items that end a match are taken
// by looping, as tail calls; the rest recurse, counted against the depth bound.
const char* Match(TMatch& m, const char* s, const char* p) {
    if (++m.depth > kMostDepth) luaL_error(m.L, "pattern too complex");
    for (;;) {
        Count(m, 1);
        bool item = false;
        switch (*p) {
            case '(':
                s = p[1] == ')' ? StartCapture(m, s, p + 2, kCapturePosition)
                                : StartCapture(m, s, p + 1, kCaptureUnfinished);
                break;
            case ')':
                s = EndCapture(m, s, p + 1);
                break;
            case kEscape:
                if (p[1] == 'b') {
                    s = MatchBalance(m, s, p + 2);
                    if (s) {
                        p += 4;
                        continue;
                    }
                } else if (p[1] == 'f') {
                    p += 2;
                    if (*p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
                    const char* next = ClassEnd(m, p);
                    const int previous = s == m.sourceStart ? '\0' : Byte(s[-1]);
                    // At the subject's end the frontier sees its terminating NUL, as Lua's does.
                    if (!MatchSet(m, previous, p, next - 1) && MatchSet(m, Byte(*s), p, next - 1)) {
                        p = next;
                        continue;
                    }
                    s = nullptr;
                } else if (IsDigit(Byte(p[1]))) {
                    s = MatchCapture(m, s, Byte(p[1]));
                    if (s) {
                        p += 2;
                        continue;
                    }
                } else {
                    item = true;
                }
                break;
            case '\0':
                break;
            case '$':
                if (p[1] == '\0') {
                    if (s != m.sourceEnd) s = nullptr;
                } else {
                    item = true;
                }
                break;
            default:
                item = true;
                break;
        }
        if (!item) break;

        const char* classEnd = ClassEnd(m, p);
        const bool matched = s < m.sourceEnd && SingleMatch(m, Byte(*s), p, classEnd);
        if (*classEnd == '?') {
            if (matched) {
                if (const char* end = Match(m, s + 1, classEnd + 1)) {
                    s = end;
                    break;
                }
            }
            p = classEnd + 1;
            continue;
        }
        if (*classEnd == '*') {
            s = MaxExpand(m, s, p, classEnd);
        } else if (*classEnd == '+') {
            s = matched ? MaxExpand(m, s + 1, p, classEnd) : nullptr;
        } else if (*classEnd == '-') {
            s = MinExpand(m, s, p, classEnd);
        } else if (matched) {
            ++s;
            p = classEnd;
            continue;
        } else {
            s = nullptr;
        }
        break;
    }
    --m.depth;
    return s;
}

void PushOneCapture(TMatch& m, int i, const char* s, const char* e) {
    if (i >= m.level) {
        if (i != 0) luaL_error(m.L, "invalid capture index");
        lua_pushlstring(m.L, s, static_cast<std::size_t>(e - s));
        return;
    }
    const std::ptrdiff_t length = m.captures[i].length;
    if (length == kCaptureUnfinished) luaL_error(m.L, "unfinished capture");
    if (length == kCapturePosition) {
        lua_pushinteger(m.L, m.captures[i].start - m.sourceStart + 1);
    } else {
        lua_pushlstring(m.L, m.captures[i].start, static_cast<std::size_t>(length));
    }
}

// The captures, or the whole match (from s to e) when the pattern has none and s is given.
int PushCaptures(TMatch& m, const char* s, const char* e) {
    const int count = m.level == 0 && s ? 1 : m.level;
    luaL_checkstack(m.L, count, "too many captures");
    for (int i = 0; i < count; ++i) PushOneCapture(m, i, s, e);
    return count;
}

bool HasSpecials(const char* p, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (p[i] != '\0' && std::memchr(kSpecials, p[i], sizeof kSpecials - 1)) return true;
    }
    return false;
}

// Where a search starts: the third argument (1 default; negative from the end), kept within the subject.
std::size_t StartOf(lua_State* L, int arg, std::size_t length) {
    lua_Integer start = luaL_optinteger(L, arg, 1);
    if (start < 0) {
        start += static_cast<lua_Integer>(length);
    } else {
        --start;
    }
    if (start < 0) start = 0;
    return static_cast<std::size_t>(start) > length ? length : static_cast<std::size_t>(start);
}

int FindOrMatch(lua_State* L, bool find) {
    std::size_t length = 0, patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const std::size_t start = StartOf(L, 3, length);
    TMatch m(L, subject, length);
    if (find && (lua_toboolean(L, 4) || !HasSpecials(pattern, patternLength))) {
        const void* found = memmem(subject + start, length - start, pattern, patternLength);
        const char* at = static_cast<const char*>(found);
        CountBytes(m, static_cast<std::ptrdiff_t>((at ? at - subject : static_cast<std::ptrdiff_t>(length)) - start +
                                                  static_cast<std::ptrdiff_t>(patternLength)));
        Flush(m);
        if (!at) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushinteger(L, at - subject + 1);
        lua_pushinteger(L, at - subject + static_cast<std::ptrdiff_t>(patternLength));
        return 2;
    }
    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    const char* from = subject + start;
    do {
        m.level = 0;
        m.depth = 0;
        if (const char* end = Match(m, from, pattern)) {
            Flush(m);
            if (!find) return PushCaptures(m, from, end);
            lua_pushinteger(L, from - subject + 1);
            lua_pushinteger(L, end - subject);
            return PushCaptures(m, nullptr, nullptr) + 2;
        }
    } while (from++ < m.sourceEnd && !anchored);
    Flush(m);
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }

int MatchFunction(lua_State* L) { return FindOrMatch(L, false); }

// The iterator gmatch answers: subject, pattern and the next start as upvalues. A pattern's '^' is an ordinary
// character here, as in Lua 5.1.
int GmatchStep(lua_State* L) {
    std::size_t length = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* pattern = lua_tostring(L, lua_upvalueindex(2));
    const lua_Integer next = lua_tointeger(L, lua_upvalueindex(3));
    if (next < 0 || static_cast<std::size_t>(next) > length) return 0;
    TMatch m(L, subject, length);
    for (const char* from = subject + next; from <= m.sourceEnd; ++from) {
        m.level = 0;
        m.depth = 0;
        if (const char* end = Match(m, from, pattern)) {
            // An empty match moves on by one, so the iteration ends.
            lua_pushinteger(L, end - subject + (end == from ? 1 : 0));
            lua_replace(L, lua_upvalueindex(3));
            Flush(m);
            return PushCaptures(m, from, end);
        }
    }
    Flush(m);
    return 0;
}

int Gmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchStep, 3);
    return 1;
}

// The replacement text (argument 3) for the match from s to e: "%0" the match, "%1" to "%9" captures, '%' before
// any other character that character.
void AddText(TMatch& m, luaL_Buffer* buffer, const char* s, const char* e) {
    std::size_t length = 0;
    const char* text = lua_tolstring(m.L, 3, &length);
    CountBytes(m, static_cast<std::ptrdiff_t>(length));
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != kEscape) {
            luaL_addchar(buffer, text[i]);
            continue;
        }
        // A '%' that ends the text takes its terminating NUL, as Lua 5.1's does.
        ++i;
        if (!IsDigit(Byte(text[i]))) {
            luaL_addchar(buffer, text[i]);
        } else if (text[i] == '0') {
            luaL_addlstring(buffer, s, static_cast<std::size_t>(e - s));
        } else {
            PushOneCapture(m, text[i] - '1', s, e);
            luaL_addvalue(buffer);
        }
    }
}

void AddReplacement(TMatch& m, luaL_Buffer* buffer, const char* s, const char* e, int kind) {
    lua_State* L = m.L;
    if (kind == LUA_TNUMBER || kind == LUA_TSTRING) {
        AddText(m, buffer, s, e);
        return;
    }
    if (kind == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        const int count = PushCaptures(m, s, e);
        lua_call(L, count, 1);
    } else {
        PushOneCapture(m, 0, s, e);
        lua_gettable(L, 3);
    }
    if (!lua_toboolean(L, -1)) {
        // nil or false keeps the match.
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(buffer);
}

int Gsub(lua_State* L) {
    std::size_t length = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checkstring(L, 2);
    const int kind = lua_type(L, 3);
    const lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(length) + 1);
    luaL_argcheck(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchored = *pattern == '^';
    if (anchored) ++pattern;
    // A replacement function (or a table's __index) may call gsub again: each level keeps its buffer on the C stack.
    std::optional<TLuaNativeLevel> level;
    if (kind == LUA_TFUNCTION || kind == LUA_TTABLE) level.emplace(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    TMatch m(L, subject, length);
    const char* from = subject;
    lua_Integer count = 0;
    while (count < most) {
        m.level = 0;
        m.depth = 0;
        const char* end = Match(m, from, pattern);
        if (end) {
            ++count;
            AddReplacement(m, &buffer, from, end, kind);
        }
        if (end && end > from) {
            from = end;
        } else if (from < m.sourceEnd) {
            luaL_addchar(&buffer, *from++);
        } else {
            break;
        }
        if (anchored) break;
    }
    Flush(m);
    luaL_addlstring(&buffer, from, static_cast<std::size_t>(m.sourceEnd - from));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, count);
    return 2;
}

}  // namespace

void InstallBoundedPatterns(lua_State* L, int stringTable) {
    const struct {
        const char* name;
        lua_CFunction function;
    } functions[] = {{"find", Find}, {"match", MatchFunction}, {"gmatch", Gmatch}, {"gsub", Gsub}};
    for (const auto& f : functions) {
        lua_pushcfunction(L, f.function);
        lua_setfield(L, stringTable, f.name);
    }
}

}  // namespace TS50
