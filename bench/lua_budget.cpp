// What the budgets' count hook costs a run of plain Lua: the same loop in a state with the game's budgets (the hook
// every thousand instructions, which also reads the frame's account and the watchdog's flag) and in one without,
// both with the JIT off as in every state of the game.
#include <benchmark/benchmark.h>

#include "core/base/settings.h"
#include "core/script/luabudget.h"
#include "core/script/luahandle.h"
#include "core/script/script.h"

namespace {

using namespace TS50;

// About ten million instructions: two a pass.
constexpr char kLoop[] = "local n = 0 for i = 1, 5000000 do n = n + i end return n";

void RunLoop(benchmark::State& state, bool budgeted) {
    SetSetting("luainstructions", budgeted ? "" : "0");
    SetSetting("luamemory", budgeted ? "" : "0");
    TScript script;
    lua_State* L = script.GetOwnLuaState();
    if ((TLuaBudget::Of(L) != nullptr) != budgeted) {
        state.SkipWithError("the state's budgets are not as asked");
        return;
    }
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    if (luaL_loadstring(L, kLoop) != 0) {
        state.SkipWithError("loop does not compile");
        return;
    }
    TLuaFunction loop(L);
    for (auto _ : state) {
        // In a frame, as the game's runs are.
        TLuaBudget::BeginFrame();
        loop.Push();
        if (script.RunFunction(0, 0) != 0) {
            state.SkipWithError("the loop's run failed; its Lua error is in the log");
            break;
        }
    }
    TLuaBudget::EndFrame();
    SetSetting("luainstructions", "");
    SetSetting("luamemory", "");
    state.SetItemsProcessed(state.iterations() * 10000000);
}

void BM_LoopUnderTheBudgets(benchmark::State& state) { RunLoop(state, true); }
BENCHMARK(BM_LoopUnderTheBudgets)->Unit(benchmark::kMillisecond);

void BM_LoopWithoutBudgets(benchmark::State& state) { RunLoop(state, false); }
BENCHMARK(BM_LoopWithoutBudgets)->Unit(benchmark::kMillisecond);

}  // namespace
