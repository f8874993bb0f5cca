#include "core/script/luabudget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "tests/core/script/scripttestsupport.h"

namespace luabudget_test {

using script_test::ScriptTest;
using namespace TS50;

const char kInstructionLine[] = "ran past its budget of 1000000 Lua instructions; it was stopped";
const char kMemoryLine[] = "needed more than its budget of 16384 KB of Lua memory; it was stopped";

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
