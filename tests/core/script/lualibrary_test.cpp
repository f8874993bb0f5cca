/*
 * Runs short Lua snippets in two Lua states and demands the same answer from both, one state
 * holding the functions the engine installs and the other those LuaJIT ships. The fixture lets its
 * base class prepare the pair and then changes one of them. The harness chunk turns whatever a
 * snippet returns or raises into one line of text, so a difference in a value, a type, a message
 * or the number of results becomes a difference between two strings. No expected answer is written
 * down here: the unchanged state supplies it.
 */
#include "core/script/lualibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/script/luatwinstates.h"

namespace {

// Shows what a call answers, value by value with its type (tables by their contents' length), or the error it
// raised.
const char kShowHarness[] = R"(
local code = ...
local f = assert(loadstring(code, "=case"))
local function show(ok, ...)
  local parts = {ok and "ok" or "error"}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    local text = type(v) == "table" and "#" .. #v .. ":" .. table.concat(v, ",")
                 or (type(v) == "function" or type(v) == "thread") and "" or tostring(v)
    parts[#parts + 1] = type(v) .. ":" .. text
  end
  return table.concat(parts, " ")
end
return show(pcall(f))
)";

// The counted library functions against LuaJIT's own: two states alike but for them, and each case answers the same
// in both, results and errors (coroutines' statuses and errors above all, which the engine resumes itself).
class LuaLibraryTest : public script_test::LuaTwinStatesTest {
protected:
    // The harness takes the snippet as its one argument and compiles it under the name "=case", so
    // that positions in error messages read "case:1:" in both states. A coroutine that raises
    // 'boom', for one, shows as "ok boolean:false string:case:1: boom". Functions and threads show
    // their type alone, since their addresses differ from state to state. The compile stands
    // outside the pcall, so a snippet must itself be valid Lua; a syntax error to be compared
    // belongs in a string given to load or loadstring.
    LuaLibraryTest() : LuaTwinStatesTest(kShowHarness) {}
    void SetUp() override {
        LuaTwinStatesTest::SetUp();
        // Goes into ours_ alone and after the base's SetUp, which has to provide that state first.
        // Installed in both states, it would be compared with itself and a wrong answer would go
        // unnoticed.
        TS50::InstallCountedLibrary(ours_);
    }
};

TEST_F(LuaLibraryTest, CountedFunctionsAnswerAsLuaJitsOwn) {
    // Lua cuts each call in a return list but the last to its first value. The first case resumes
    // a coroutine that yields 3, then returns 10 and 'done', then is dead, yet it shows "ok
    // boolean:true boolean:true boolean:false string:dead". Values that are to be compared in full
    // go last in the list or into locals. The load cases also return their reader's call count:
    // the pieces 'return ', '1 + ' and 2 and the closing nil give "ok number:3 number:4", so one
    // read too many or too few is seen.
    const std::vector<std::string> cases = {
        // Coroutines: values in and out, statuses, errors, dead and running ones.
        "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2, 'done' end) "
        "return coroutine.resume(co, 1, 2), coroutine.resume(co, 5), coroutine.resume(co), coroutine.status(co)",
        "local co = coroutine.create(function() error('boom') end) return coroutine.resume(co)",
        "local co = coroutine.create(function() error({1, 2}) end) local ok, e = coroutine.resume(co) return ok, e",
        "local co = coroutine.create(function() error('boom', 0) end) return coroutine.resume(co), "
        "coroutine.status(co), coroutine.resume(co)",
        "local co co = coroutine.create(function() return coroutine.resume(co) end) return coroutine.resume(co)",
        "local outer outer = coroutine.create(function() local inner = coroutine.create(function() "
        "return coroutine.resume(outer) end) return coroutine.resume(inner) end) return coroutine.resume(outer)",
        "return coroutine.resume(coroutine.create(function(...) return select('#', ...), ... end), nil, nil, 3)",
        "return coroutine.resume(coroutine.create(print), 'x') ~= nil",
        "return coroutine.resume(42)",
        "return coroutine.resume()",
        "return coroutine.resume(coroutine.create(function() end)), coroutine.status(coroutine.create(function() end))",
        "local f = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b + 1 end) return f(4), f(10)",
        "local f = coroutine.wrap(function() return 1 end) f() return f()",
        "local f = coroutine.wrap(function() error('inside') end) return f()",
        "local f = coroutine.wrap(function() error('inside', 0) end) return f()",
        "local f = coroutine.wrap(function() error({7}) end) local ok, e = pcall(f) return ok, e",
        "return coroutine.wrap(42)",
        "return coroutine.wrap()",
        "local f = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end) return f(), f(), f(), f()",
        "local n = 0 for v in coroutine.wrap(function() for i = 1, 5 do coroutine.yield(i) end end) do n = n + v end "
        "return n",
        // Strings.
        "return ('Hello'):upper(), ('Hello'):lower(), ('abc'):reverse(), ('abc'):rep(3), ('ab'):rep(3, '-')",
        "return ('abc'):rep(0), ('abc'):rep(-1), string.rep('', 5)",
        "return ('hello'):sub(2), ('hello'):sub(-3, -2), ('hello'):sub(10), ('hello'):sub(0)",
        "return string.format('%d %s %5.2f %q', 3, 'x', 1.5, 'a\\n'), string.format('%s', 12)",
        "return string.format('%d', 'x')",
        "return string.char(72, 105), string.char(), string.byte('hello', 1, -1), string.byte('')",
        "return string.char(256)",
        "return string.upper(nil)",
        "return tonumber('  12  '), tonumber('0x1F'), tonumber('z', 36), tonumber('x'), tonumber(nil)",
        "return tonumber()",
        "return unpack({1, 2, 3}), unpack({1, 2, 3}, 2), unpack({1, 2, 3}, 2, 5), unpack({}, 1, 0)",
        "return unpack(nil)",
        // Tables.
        "return table.concat({1, 2, 3}), table.concat({'a', 'b'}, ', '), table.concat({1, 2, 3}, '-', 2, 3), "
        "table.concat({}, 'x')",
        "return table.concat({1, {}, 3})",
        "return table.concat({1, 2}, '', 1, 5)",
        "local t = {5, 2, 8, 1} table.sort(t) return t",
        "local t = {5, 2, 8, 1} table.sort(t, function(a, b) return a > b end) return t",
        "local t = {'b', 'a', 'c'} table.sort(t) return t",
        "local t = {1, 'a'} table.sort(t) return t",
        "return table.sort(nil)",
        "local t = {1, 2} table.insert(t, 3) table.insert(t, 1, 0) return t",
        "local t = {1, 2} table.insert(t, 5, 0) return t",
        "local t = {1, 2} table.insert(t, 1, 2, 3) return t",
        "local t = {1, 2, 3} return table.remove(t), table.remove(t, 1), t",
        "return table.maxn({1, 2, [10] = 3, x = 4, [2.5] = 1}), table.maxn({}), table.maxn({[-3] = 1})",
        "return table.maxn(nil)",
        "local n = 0 table.foreach({1, 2, x = 3}, function(k, v) n = n + v end) return n, "
        "table.foreachi({4, 5}, function(i, v) if v == 5 then return i end end)",
        "return collectgarbage('count') > 0, collectgarbage(), collectgarbage('step'), collectgarbage('bogus')",
        // load: texts, and reader functions, which are read before the parse.
        "return load('return 1 + 2')(), load('syntax error here'), load('return ...', 'named')(4, 5)",
        "local parts = {'return ', '1 + ', 2, nil} local i = 0 "
        "return load(function() i = i + 1 return parts[i] end)(), i",
        "local n = 0 return load(function() n = n + 1 if n == 1 then return 'return 5' end return '' end)(), n",
        "return load(function() return nil end)",
        "return load(function() error('reader broke') end)",
        "return load(function() error({}) end)",
        "return load(function() return {} end)",
        "local done return load(function() if done then return nil end done = true return 'return +' end)",
        "local done return load(function() if done then return nil end done = true return 'return +' end, 'named')",
        "local done return load(function() if done then return nil end done = true return 'x = 1' end, nil, 't', "
        "{})",
        "local done local f = load(function() if done then return end done = true return 'y = 7' end, '=n', 't', "
        "{}) f() return getfenv(f).y, rawget(_G, 'y')",
        "return load(42)",
        "return load()",
        "return loadstring('return 3')(), loadstring('return +'), loadstring('return 4', 'named')()",
    };
    // A case has to answer alike in two separate states, so it returns nothing that depends on
    // addresses or on memory held; that is why the collector's 'count' is only compared with 0.
    for (const std::string& code : cases) ExpectSame(code);
}

}  // namespace
