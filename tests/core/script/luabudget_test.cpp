#include "core/script/luabudget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "tests/core/script/scripttestsupport.h"

namespace luabudget_test {

using script_test::ScriptTest;
using namespace TS50;

const char kInstructionLine[] = "ran past its budget of 1000000 Lua instructions; it was stopped";
const char kMemoryLine[] = "needed more than its budget of 16384 KB of Lua memory; it was stopped";
const char kNestingLine[] = "nested calls through native code past 200 levels; it was stopped";
const char kStackLine[] = "nested calls through native code past 4096 KB of the C stack; it was stopped";

// Scripts on budgets small enough to meet quickly: a million instructions and 16 MB.
class LuaBudgetTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        SetSetting("luainstructions", "1000000");
        SetSetting("luamemory", "16");
        script_ = std::make_unique<TScript>();
    }
    void TearDown() override {
        ScriptTest::TearDown();
        SetSetting("luainstructions", "");
        SetSetting("luamemory", "");
        SetSetting("luatime", "");
        TLuaBudget::EndFrame();
    }

    void File(const char* name, const char* text) {
        RegisterMemoryFile(name, text, static_cast<std::uint32_t>(std::strlen(text)));
    }
};

// Each runaway is stopped in its run with one line naming its file and the budget; the state takes the next run.
TEST_F(LuaBudgetTest, ARunPastABudgetIsStoppedWithOneLineAndTheNextRunGoesOn) {
    const struct {
        const char* what;
        const char* code;
        const char* line;
    } cases[] = {
        {"a loop", "runs = (runs or 0) + 1 while true do end", kInstructionLine},
        {"a loop that catches the stop",
         "runs = (runs or 0) + 1 while true do pcall(function() while true do end end) end", kInstructionLine},
        // The parse's protected frame caught a stop raised in the reader and left the count hook off for good.
        {"a load reader that loops, then a loop",
         "runs = (runs or 0) + 1 load(function() while true do end end) while true do end", kInstructionLine},
        {"a load reader that loops, in a loop",
         "runs = (runs or 0) + 1 while true do load(function() while true do end end) end", kInstructionLine},
        {"a coroutine that catches the stop",
         "runs = (runs or 0) + 1 while true do coroutine.resume(coroutine.create(function() while true do end end)) "
         "end",
         kInstructionLine},
        {"a metamethod that catches the stop",
         "runs = (runs or 0) + 1 local t = setmetatable({}, {__index = function() "
         "pcall(function() while true do end end) return 1 end}) while true do local _ = t.x end",
         kInstructionLine},
        {"an xpcall handler that catches the stop",
         "runs = (runs or 0) + 1 while true do xpcall(function() while true do end end, function() "
         "pcall(function() while true do end end) end) end",
         kInstructionLine},
        {"growing strings", "runs = (runs or 0) + 1 local s = 'xx' while true do s = s .. s end", kMemoryLine},
        {"one huge string", "runs = (runs or 0) + 1 local s = string.rep('x', 1e9)", kMemoryLine},
        {"growth that catches the stop",
         "runs = (runs or 0) + 1 local t = {} while true do pcall(function() t[#t + 1] = string.rep('x', 1e5) .. #t "
         "end) end",
         kMemoryLine},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "scripts/runaway" + std::to_string(++n) + ".lua";
        File(name.c_str(), c.code);
        const std::string line = name + " " + c.line;
        EXPECT_FALSE(script_->RunScript(name.c_str())) << c.what;
        EXPECT_EQ(CountInLog(line), 1) << c.what << "\n" << Log();
        EXPECT_FALSE(script_->RunScript(name.c_str())) << c.what;
        EXPECT_EQ(CountInLog(line), 2) << c.what;
        EXPECT_EQ(Eval("runs"), "2") << c.what;
        Run("runs = nil");
        EXPECT_LT(TLuaBudget::Of(L())->GetMemoryUsed(), 4 << 20) << c.what;
    }
    EXPECT_EQ(CountInLog("its budget of"), 2 * static_cast<int>(std::size(cases)));
    // Far below the budgets nothing is stopped.
    Run("local t = {} for i = 1, 50000 do t[i] = tostring(i) end");
}

// The script's coroutine counts each resume as a run of its own: a script that waits between steps goes on, and a
// step that runs away ends the coroutine with its line.
TEST_F(LuaBudgetTest, EachResumeOfTheCoroutineIsARunOfItsOwn) {
    File("scripts/waits.lua", R"(
        return function()
            for step = 1, 20 do
                local n = 0 for i = 1, 40000 do n = n + i end  -- about 200,000 instructions a step
                steps = step
                coroutine.yield()
            end
            while true do end
        end
    )");
    ASSERT_TRUE(script_->RunScript("scripts/waits.lua"));
    for (int i = 0; i < 25; ++i) script_->Step();
    EXPECT_EQ(Eval("steps"), "20");
    EXPECT_EQ(CountInLog(std::string("scripts/waits.lua ") + kInstructionLine), 1) << Log();
    EXPECT_FALSE(script_->IsYielded());
}

// Native work behind one instruction (a library function over large data, a concatenation making a large string) is
// charged into the run's budget: each loop of it is stopped with one line, where uncharged it ran for minutes.
TEST_F(LuaBudgetTest, NativeWorkBehindOneInstructionIsChargedAndTheRunStoppedWithOneLine) {
    const char* const kNumbers = "local t = {} for i = 1, 2e4 do t[i] = i end ";
    // The most passes a charged loop makes: the dearest charge a pass, the concatenation's 2^18 bytes, is 4096
    // instructions, so it stops within about 250 passes. Uncharged, a pass costs its few Lua instructions and each
    // loop would make 25,000 passes and more (the budget's million less the set-up's half million at most).
    constexpr int kMostPasses = 2000;
    const struct {
        const char* what;
        std::string code;
    } cases[] = {
        {"s:upper of a large string",
         "local s = string.rep('x', 2^22) while true do passes = passes + 1 s:upper() end"},
        {"s:sub of a large string", "local s = string.rep('x', 2^21) while true do passes = passes + 1 s:sub(2) end"},
        {"format of a large string",
         "local s = string.rep('x', 2^21) while true do passes = passes + 1 ('%s'):format(s) end"},
        {"tonumber of blanks", "local s = string.rep(' ', 2^21) while true do passes = passes + 1 tonumber(s) end"},
        {"table.concat",
         "local t = {} for i = 1, 1e5 do t[i] = 'abcdefgh' end "
         "while true do passes = passes + 1 table.concat(t) end"},
        {"table.sort with a native comparator",
         std::string(kNumbers) + "while true do passes = passes + 1 table.sort(t, rawequal) end"},
        {"table.sort", std::string(kNumbers) + "while true do passes = passes + 1 table.sort(t) end"},
        {"table.insert at the front",
         std::string(kNumbers) + "while true do passes = passes + 1 table.insert(t, 1, 0) t[#t] = nil end"},
        // The library makes the position a 32-bit integer: past that range it moves elements down to the least.
        {"table.insert at a position past 32 bits",
         "local t = {1, 2, 3} while true do passes = passes + 1 table.insert(t, 2^32 - 5, 0) end"},
        {"table.insert at a numeric text position",
         "local t = {1, 2, 3} while true do passes = passes + 1 table.insert(t, '-2147483000', 0) end"},
        {"load of a long text",
         "local s = 'return ' .. string.rep(' ', 2^20) .. '1' "
         "while true do passes = passes + 1 load(s) end"},
        {"table.maxn", std::string(kNumbers) + "while true do passes = passes + 1 table.maxn(t) end"},
        {"unpack", std::string(kNumbers) + "while true do passes = passes + 1 unpack(t, 1, 5000) end"},
        {"full collections",
         "local t = {} for i = 1, 5e4 do t[i] = {} end while true do passes = passes + 1 collectgarbage() end"},
        {"concatenation making large strings",
         "local s = string.rep('x', 2^18) while true do passes = passes + 1 local _ = s .. passes end"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A state of its own: what the last case left is not there to meet the memory budget.
        script_ = std::make_unique<TScript>();
        const std::string name = "scripts/native" + std::to_string(++n) + ".lua";
        const std::string code = "runs = (runs or 0) + 1 passes = 0 " + c.code;
        File(name.c_str(), code.c_str());
        EXPECT_FALSE(script_->RunScript(name.c_str()));
        EXPECT_EQ(CountInLog(name + " " + kInstructionLine), 1) << Log();
        EXPECT_EQ(Eval("runs"), "1");
        // Stopped by the charge, not by the loop's own few instructions a pass, which allow tens of thousands.
        EXPECT_LT(std::stoi(Eval("passes")), kMostPasses);
    }
    // Far below the budget the charges stop nothing.
    Run("local s = string.rep('x', 1000) local t = {} for i = 1, 2000 do t[i] = s:upper():sub(2) .. i end "
        "table.sort(t) table.concat(t) collectgarbage()");
}

// Lua nesting through native calls (coroutines resumed within coroutines, a gsub in a replacement function, a sort in
// a comparator, a file that runs itself, a load reader that loads) is stopped at 200 levels with one line, where it
// overflowed the C stack; a run that catches the stop is stopped again at its next instruction, and the next run
// nests again as deep.
TEST_F(LuaBudgetTest, LuaNestedThroughNativeCallsIsStoppedWithOneLine) {
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"coroutine.wrap", "local function f() return coroutine.wrap(f)() end f()"},
        {"coroutine.resume", "local function f() return coroutine.resume(coroutine.create(f)) end f()"},
        {"gsub", "local function f() return ('x'):gsub('x', f) end f()"},
        {"gsub with a table",
         "local t t = setmetatable({}, {__index = function() return ('x'):gsub('x', t) end}); ('x'):gsub('x', t)"},
        {"table.sort", "local function f() table.sort({1, 2, 3}, function() f() return false end) end f()"},
        {"dofile", "dofile(NAME)"},
        {"load in a load reader", "local function r() return load(r) end load(r)"},
        {"a caught stop", "local function f() return coroutine.wrap(f)() end while true do pcall(f) end"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "scripts/nesting" + std::to_string(++n) + ".lua";
        std::string code = c.code;
        if (code == "dofile(NAME)") code = "dofile('" + name + "')";
        code = "runs = (rawget(_G, 'runs') or 0) + 1 " + code;
        File(name.c_str(), code.c_str());
        // Nested resumes answer the stop as an error of the innermost one, and the outer ones return: the run may
        // end as if it had finished.
        script_->RunScript(name.c_str());
        EXPECT_EQ(CountInLog(name + " " + kNestingLine), 1) << Log();
        script_->RunScript(name.c_str());
        EXPECT_EQ(CountInLog(name + " " + kNestingLine), 2) << Log();
        Run("runs = nil");
    }
    EXPECT_EQ(CountInLog("it was stopped"), 2 * static_cast<int>(std::size(cases))) << Log();
}

// Lua nesting through the library's own functions that call Lua, which take no native level, is stopped once the C
// stack it takes passes its bound, with one line: each coroutine's Lua stack overflows after some thousands of
// levels, so the nesting goes on in a fresh coroutine every 3,000 levels, and overflowed the C stack. The next run
// nests again as deep.
TEST_F(LuaBudgetTest, LuaNestedThroughTheLibrarysOwnCallsIsStoppedAtTheCStacksBoundWithOneLine) {
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"string.format of a table with __tostring",
         "local d = 0 local mt = {} mt.__tostring = function(x) d = d + 1 if d % 3000 == 0 then "
         "return select(2, coroutine.resume(coroutine.create(function() return string.format('%s', x) end))) end "
         "return string.format('%s', x) end string.format('%s', setmetatable({}, mt))"},
        // print calls the global tostring of its thread's environment.
        {"print with a tostring of its own",
         "local d = 0 local env = setmetatable({}, {__index = _G}) env.tostring = function(x) d = d + 1 "
         "if d % 3000 == 0 then coroutine.resume(coroutine.create(function() print(x) end)) end print(x) end "
         "coroutine.wrap(function() setfenv(0, env) print(1) end)()"},
    };
    SetSetting("luainstructions", "100000000");
    SetSetting("luamemory", "256");
    script_ = std::make_unique<TScript>();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "scripts/stack" + std::to_string(++n) + ".lua";
        File(name.c_str(), c.code);
        for (int run = 1; run <= 2; ++run) {
            EXPECT_FALSE(script_->RunScript(name.c_str()));
            EXPECT_EQ(CountInLog(name + " " + kStackLine), run) << Log();
        }
    }
    EXPECT_EQ(CountInLog("it was stopped"), 2 * static_cast<int>(std::size(cases))) << Log();
}

// Native work that no instruction counts, in a loop of few instructions, ends at the run's time bound with one line
// naming the file and the bound; the next run of the state is bounded again, and counted.
TEST_F(LuaBudgetTest, NativeWorkNoInstructionCountsEndsAtTheTimeBoundWithOneLine) {
    SetSetting("luainstructions", "100000000");
    SetSetting("luatime", "300");
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"a concatenation whose string exists",
         "local s = string.rep('x', 2^21) local t = s .. s while true do local _ = s .. s end"},
        {"a comparison of long strings",
         "local a, b = string.rep('x', 2^20) .. 'a', string.rep('x', 2^20) .. 'b' while true do local _ = a < b end"},
        {"next over an emptied table",
         "local t = {} for i = 1, 2^17 do t[i] = true end for i = 1, 2^17 do t[i] = nil end "
         "while true do next(t) end"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script_ = std::make_unique<TScript>();
        const std::string name = "scripts/timed" + std::to_string(++n) + ".lua";
        File(name.c_str(), c.code);
        const std::string line = name + " ran past its time bound of 300 ms; it was stopped";
        EXPECT_FALSE(script_->RunScript(name.c_str()));
        EXPECT_EQ(CountInLog(line), 1) << Log();
        EXPECT_FALSE(script_->RunScript(name.c_str()));
        EXPECT_EQ(CountInLog(line), 2) << Log();
    }
    SetSetting("luainstructions", "1000000");
    script_ = std::make_unique<TScript>();
    File("scripts/counted.lua", "while true do end");
    EXPECT_FALSE(script_->RunScript("scripts/counted.lua"));
    EXPECT_EQ(CountInLog(std::string("scripts/counted.lua ") + kInstructionLine), 1) << Log();
}

// The runs of a frame share twice a run's budget: the run that takes the frame past it is stopped with its line,
// the runs before it within their own budgets; the next frame has the whole account again, and runs outside frames
// have none.
TEST_F(LuaBudgetTest, TheRunsOfAFrameShareTwiceARunsBudget) {
    // About 700,000 instructions: within a run's million, three of them past a frame's two million.
    Run("function work() local n = 0 for i = 1, 350000 do n = n + i end end");
    lua_State* s = L();
    const auto run = [&] {
        LuaRawGetGlobal(s, "work");
        return script_->RunFunction(0, 0);
    };
    const std::string line = "took the frame's scripts past their budget of 2000000 Lua instructions together";
    for (int frame = 0; frame < 2; ++frame) {
        TLuaBudget::BeginFrame();
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(run(), 0);
        EXPECT_NE(run(), 0);
        EXPECT_EQ(CountInLog(line), frame + 1) << Log();
    }
    TLuaBudget::EndFrame();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run(), 0);
    EXPECT_EQ(CountInLog("it was stopped"), 2) << Log();
}

// The levels an error unwinds are given back: a run that nests 150 deep and fails, again and again, is never stopped.
TEST_F(LuaBudgetTest, NativeLevelsThatAnErrorUnwindsAreGivenBack) {
    Run("local function f(n) if n == 0 then error('deep') end return coroutine.wrap(f)(n - 1) end "
        "local function g(n) if n == 0 then error('deep') end return ('x'):gsub('x', function() g(n - 1) end) end "
        "for i = 1, 20 do assert(not pcall(f, 150)) assert(not pcall(g, 150)) end");
    EXPECT_EQ(CountInLog("it was stopped"), 0) << Log();
}

// The engine's own reads and writes of a script's globals meet no metamethod: with __index and __newindex on _G that
// raise or loop, setting and reading globals and handing a function to the waiting coroutine end no game. A raising
// metamethod outside a protected call ended the process ("PANIC").
TEST_F(LuaBudgetTest, TheEnginesReadsAndWritesOfGlobalsMeetNoMetamethod) {
    for (const char* body : {"error('hostile')", "while true do end"}) {
        SCOPED_TRACE(body);
        script_ = std::make_unique<TScript>();
        Run(std::string("setmetatable(_G, {__index = function() ") + body + " end, __newindex = function() " + body +
            " end})");
        script_->SetGlobalString("title", "a value");
        script_->SetGlobalNumber("count", 3);
        EXPECT_EQ(std::unique_ptr<TLuaTable>(script_->GetGlobalTable("missing")), nullptr);
        lua_State* s = L();
        LuaRawGetGlobal(s, "title");
        EXPECT_STREQ(lua_tostring(s, -1), "a value");
        lua_pop(s, 1);
        // A function handed to the suspended coroutine goes through the helper GetClosure, read by the engine.
        ASSERT_TRUE(script_->DoLuaString("return function() while true do coroutine.yield() end end"));
        ASSERT_TRUE(script_->IsYielded());
        lua_pushcfunction(L(), [](lua_State*) { return 0; });
        EXPECT_EQ(script_->RunFunction(0, 0), 0);
        script_->Step();
    }
}

// A script that catches the refusal of its memory is stopped at its next instruction, its state left holding all its
// budget. The engine's next calls into the state (its own protected calls as the asset loader makes them, and
// RunFunction) answer: their message handler is pushed before their run starts, where the budget refused it outside
// any protected call and Lua ended the program ("PANIC").
TEST_F(LuaBudgetTest, TheEnginesCallsIntoAStateLeftPastItsMemoryAnswer) {
    File("scripts/keeper.lua",
         "function nothing() end keep = {} "
         "pcall(function() while true do keep[#keep + 1] = string.rep('x', 2^16 + #keep) end end) "
         "keep[#keep + 1] = string.rep('y', 300000)");
    ASSERT_FALSE(script_->RunScript("scripts/keeper.lua"));
    EXPECT_GT(TLuaBudget::Of(L())->GetMemoryUsed(), 12 << 20);
    EXPECT_EQ(CountInLog(std::string("scripts/keeper.lua ") + kMemoryLine), 1) << Log();
    lua_State* s = L();
    const int top = lua_gettop(s);
    LuaRawGetGlobal(s, "nothing");
    EXPECT_EQ(CallLuaProtected(s, 0, 0), 0);
    LuaRawGetGlobal(s, "nothing");
    EXPECT_EQ(script_->RunFunction(0, 0), 0);
    EXPECT_EQ(lua_gettop(s), top);
    EXPECT_EQ(CountInLog("it was stopped"), 1) << Log();
}

TEST_F(LuaBudgetTest, SettingsOfZeroLeaveRunsUnbudgetedAndTheCompilerOn) {
    SetSetting("luainstructions", "0");
    SetSetting("luamemory", "0");
    script_ = std::make_unique<TScript>();
    EXPECT_EQ(TLuaBudget::Of(L()), nullptr);
    EXPECT_EQ(Eval("type(jit)"), "table");
    Run("local n = 0 for i = 1, 3000000 do n = n + 1 end");

    SetSetting("luainstructions", "many");
    EXPECT_EQ(GetLuaRunLimits().instructions, 100'000'000);
    EXPECT_TRUE(file_test::LogContains("Setting luainstructions: \"many\" is not a count"));
}

}  // namespace luabudget_test
