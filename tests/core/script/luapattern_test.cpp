/*
 * Checks the engine's string.find, match, gmatch and gsub by running the same calls in a Lua state
 * that has them and in one that keeps LuaJIT's, and comparing the answers as text. The test builds
 * Lua source from a grid of subjects and patterns, each quoted as a Lua literal, and adds a list
 * of single calls for start positions, replacements, captures and wrong arguments. Malformed
 * patterns are part of the grid, as the errors they raise have to agree too.
 */
#include "core/script/luapattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/script/luatwinstates.h"

namespace {

// Shows what a call answers, value by value with its type, or the error it raised.
const char kHarness[] = R"(
local code = ...
local f = assert(loadstring("return " .. code, "=case"))
local function show(ok, ...)
  local parts = {ok and "ok" or "error"}
  for i = 1, select("#", ...) do
    local v = select(i, ...)
    parts[#parts + 1] = type(v) .. ":" .. tostring(v)
  end
  return table.concat(parts, " ")
end
return show(pcall(f))
)";

// Collects what a gmatch iteration gives, each step's values joined.
const char kGmatchHelper[] = R"(
function each(s, p)
  local steps = {}
  for a, b, c in string.gmatch(s, p) do
    steps[#steps + 1] = tostring(a) .. "|" .. tostring(b) .. "|" .. tostring(c)
    if #steps > 100 then break end
  end
  return table.concat(steps, ";")
end
function each2(s, p)
  local steps = {}
  for w in s:gmatch(p) do steps[#steps + 1] = w end
  return #steps, table.concat(steps, ",")
end
)";

// The engine's pattern functions against LuaJIT's own: two states alike but for the four functions, and each case
// answers the same in both, results and errors.
class LuaPatternTest : public script_test::LuaTwinStatesTest {
protected:
    // This harness puts "return " before the code, so a case is a list of expressions and not
    // statements. string.find('hello', 'l', 4) shows as "ok number:4 number:4".
    LuaPatternTest() : LuaTwinStatesTest(kHarness) {}
    void SetUp() override {
        LuaTwinStatesTest::SetUp();
        // string.gmatch gives an iterator, which as text says nothing of its matches, so both
        // states get helpers that run it to its end. The helpers look gmatch up when they are
        // called, so ours_ uses the engine's function although they are defined before it is
        // installed. each stops once it holds more than 100 steps, so an iterator that fails to
        // advance cannot hang the test there. each2 returns the number of steps as well, because
        // empty matches are hard to tell apart once joined: each2('abc', '') gives 4 and ",,,".
        for (lua_State* L : {theirs_, ours_}) EXPECT_EQ(luaL_dostring(L, kGmatchHelper), 0);
        lua_getglobal(ours_, LUA_STRLIBNAME);
        // The string table is passed by its absolute index, which still names it when more values
        // are pushed above it; -1 would not.
        TS50::InstallBoundedPatterns(ours_, lua_gettop(ours_));
        lua_pop(ours_, 1);
    }

    // Makes a Lua literal of any bytes the lists hold, so that they reach both states unchanged
    // inside source text. The three bytes x, zero, y become "x\0y" with the zero written as
    // backslash and digit, and no raw zero byte stands in the code. Percent signs pass as they
    // are, since they mean something to patterns but nothing to a Lua literal.
    static std::string Quote(const std::string& text) {
        std::string quoted = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                quoted += '\\';
                quoted += c;
            } else if (static_cast<unsigned char>(c) < 32) {
                // Lua reads a decimal escape of up to three digits, so a digit right after such a
                // byte would be taken into it. The unsigned cast keeps bytes of 128 and above,
                // negative where char is signed, out of this branch.
                quoted += "\\" + std::to_string(static_cast<unsigned char>(c));
            } else {
                quoted += c;
            }
        }
        return quoted + "\"";
    }
};

TEST_F(LuaPatternTest, FindMatchGmatchAndGsubAnswerAsLuaJitsOwn) {
    const std::vector<std::string> patterns = {
        "",
        "a",
        "a*",
        "a+",
        "a-",
        "a?",
        ".",
        ".-",
        ".*",
        "^a",
        "a$",
        "^$",
        "^",
        "$",
        "$^",
        "a$b",
        "^^a",
        "%a+",
        "%A",
        "%d+",
        "%D",
        "%l",
        "%u+",
        "%s*",
        "%S+",
        "%w+",
        "%W",
        "%g+",
        "%G",
        "[%g]+$",
        "[^%g]",
        "%x+",
        "%X",
        "%p",
        "%P",
        "%c",
        "%z",
        "%Z",
        "%.",
        "%$",
        "%%",
        "%-",
        "%y",
        "[abc]",
        "[^abc]+",
        "[a-z]+",
        "[%a_][%w_]*",
        "[]]",
        "[^]]",
        "[a-]",
        "[-a]",
        "[%]]",
        "[a-c-e]",
        "[%a-z]",
        "[%d%.]+",
        "[\1-\31]",
        "[^%s]+$",
        "()",
        "(a)",
        "(a*)",
        "((a)(b))",
        "()a()",
        "(a)%1",
        "(%w+)%s*=%s*(%w+)",
        "(.)%1",
        "%b()",
        "%b",
        "%bx",
        "%b))",
        "%f[%w]%w+",
        "%f[%W]",
        "%f[^%z]",
        "%f[%z]",
        "%f",
        "%fx",
        "[a",
        "[",
        "[^",
        "%",
        "(",
        ")",
        "(()",
        "%1",
        "(a)%2",
        "a)",
        "(a%1)",
        "^(%s*)(.-)(%s*)$",
        "x*$",
        "(%d+)%.(%d+)",
        "^levels/[%w_]+$",
        "%.png$",
        "a\0b",
        "[\0]",
        "%0",
        "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)",
        "[%w_]+%s*%(",
        "%s*(.-)%s*$",
        "(h)(e)",
        "b-$",
        "[^%]]-%]",
    };
    // A std::string made from a bare literal ends at its first zero byte, so the subjects that
    // contain one state their length.
    const std::vector<std::string> subjects = {
        "",
        "a",
        "aaa",
        "abcabc",
        "hello world",
        "  trim me  ",
        "key = value",
        "(foo(bar))baz",
        "THE (quick) fox",
        "a.b.c",
        std::string("x\0y", 3),
        "123.456",
        "a]b",
        "-a-",
        "%$^",
        "levels/31",
        "shot.png",
        "aab",
        "aa",
        std::string("a\0b", 3),
        "hijklmno",
    };
    for (const std::string& subject : subjects) {
        const std::string s = Quote(subject);
        // Every pattern meets every subject in six calls, so one more pattern adds 6 x 21 = 126
        // comparisons.
        for (const std::string& pattern : patterns) {
            const std::string p = Quote(pattern);
            ExpectSame("string.find(" + s + ", " + p + ")");
            ExpectSame("string.match(" + s + ", " + p + ")");
            ExpectSame("each(" + s + ", " + p + ")");
            ExpectSame("string.gsub(" + s + ", " + p + ", '<%0>')");
            // %1 is the first capture, or the whole match when the pattern has no captures, so
            // this call works for both kinds. With "(h)(e)" on "hello world" it gives "hllo
            // world".
            ExpectSame("string.gsub(" + s + ", " + p + ", '%1')");
            // The function prefers the second capture, which the text replacements above never
            // use: the same pair gives "ello world" here.
            ExpectSame("string.gsub(" + s + ", " + p + ", function(a, b) return b or a end)");
        }
    }
    // Calls the grid does not make, many of them on either side of a limit. Thirty-two captures
    // are the most LuaJIT takes, so 32 groups match where 33 raise an error. A false or nil
    // replacement keeps the matched text but still counts: {a = 'A', b = false} on 'a b' gives "A
    // b" and 2.
    const std::vector<std::string> more = {
        // Where a search starts, plain searches and numbers for strings.
        "string.find('hello', 'l', -100)",
        "string.find('hello', 'l', -1)",
        "string.find('hello', 'l', 0)",
        "string.find('hello', 'l', 4)",
        "string.find('hello', 'l', 100)",
        "string.find('hello', '', 100)",
        "string.find('hello', '', 6)",
        "string.find('hello', '', 5)",
        "string.find('a.b', '.', 1, true)",
        "string.find('a.b', '.', 2, true)",
        "string.find('a+b', '+', 1, true)",
        "string.find('a+b', 'x', 1, true)",
        "string.find('a+b', '', 2, true)",
        "string.find(12345, 34)",
        "string.match(12345, '(3)(4)')",
        "string.match('hello', 'l+', 4)",
        "string.match('hello', '^l', 3)",
        "string.match('hello', '()', 10)",
        "string.find('aaa', 'a-', 2)",
        "string.find('x', 'x', 1, false)",
        "string.find('x', 'x', 1, nil)",
        "('hello'):find('l')",
        "('hello'):match('(h)(e)')",
        "('hello'):gsub('l', 'L')",
        // Replacements: counts, escapes, tables, functions, bad values.
        "string.gsub('hello world', 'o', '0', 1)",
        "string.gsub('hello world', 'o', '0', 0)",
        "string.gsub('hello world', 'o', '0', -1)",
        "string.gsub('hello', '', '-')",
        "string.gsub('hello', 'x*', '-')",
        "string.gsub('hello', '^', '>')",
        "string.gsub('hello', '$', '<')",
        "string.gsub('hello', '^h', 'H')",
        "string.gsub('abc', '%w', '%%')",
        "string.gsub('abc', '%w', '%x')",
        "string.gsub('abc', '%w', '%')",
        "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('abc', '(%w)', '%2')",
        "string.gsub('abc', '%w', '%1')",
        "string.gsub('abc', '()', '%1')",
        "string.gsub('abc', '%w', 7)",
        "string.gsub('a b', '%w', {a = 'A', b = false})",
        "string.gsub('a b', '%w', {a = 1})",
        "string.gsub('a b', '%w', {a = {}})",
        "string.gsub('a b', '(%w)', function(x) return nil end)",
        "string.gsub('a b', '(%w)', function(x) return true end)",
        "string.gsub('a b', '%w', true)",
        "string.gsub('a b', '%w')",
        "string.gsub('a b', '(%w)()', function(a, b) return a .. b end)",
        "string.gsub('hello', '(l)(l)', '%2%1')",
        "string.gsub(123, 2, 9)",
        // Captures: many, unfinished, nested too deep.
        "string.find('abc', '(a)(b)(c)')",
        "string.match('abc', '()(b)()')",
        "string.match(string.rep('a', 40), string.rep('(a)', 32))",
        "string.match(string.rep('a', 40), string.rep('(a)', 33))",
        "string.match('a', string.rep('a?', 199))",
        "string.match('a', string.rep('a?', 300))",
        "string.match(string.rep('a', 300), string.rep('a', 300))",
        "string.match('a', '(a')",
        "string.gsub('abc', '(a', 'x')",
        "each2('one two  three', '%a+')",
        "each2('', '')",
        "each2('abc', '')",
        "each2('abc', 'x*')",
        "each2('^a^a', '^a')",
        "each2(123, '%d')",
        // Arguments of the wrong type.
        "string.find()",
        "string.find('a')",
        "string.find({}, 'a')",
        "string.match('a', {})",
        "string.gmatch('a')",
        "string.gsub('a')",
        "string.gsub('a', 'a')",
        "string.find('a', 'a', 'x')",
    };
    for (const std::string& code : more) ExpectSame(code);
}

}  // namespace
