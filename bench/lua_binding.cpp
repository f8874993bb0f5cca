// A bound native member called from Lua against a plain lua_CFunction doing the same work.
#include <benchmark/benchmark.h>

#include "core/script/luabind.h"
#include "core/script/script.h"

namespace {

using namespace TS50;

struct Accumulator {
    double sum = 0;
    void Add(int value, float scale) { sum += value * scale; }
};

Accumulator gPlainTarget;

int PlainAdd(lua_State* L) {
    gPlainTarget.Add(static_cast<int>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

constexpr char kLoop[] = "local f = ... ; for i = 1, 1000000 do f(i, 0.5) end";

// Each loop is one run of the script, called as the game calls into Lua (TScript::RunFunction): under the run's
// budgets, with the JIT off as in every state of the game.
void RunLoop(benchmark::State& state, TScript& script, const char* global) {
    lua_State* L = script.GetOwnLuaState();
    if (luaL_loadstring(L, kLoop) != 0) {
        state.SkipWithError("loop does not compile");
        return;
    }
    TLuaFunction loop(L);
    for (auto _ : state) {
        loop.Push();
        lua_getglobal(L, global);
        if (script.RunFunction(1, 0) != 0) {
            state.SkipWithError("the loop's run failed; its Lua error is in the log");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_BoundMember(benchmark::State& state) {
    TScript script;
    Accumulator target;
    TLuaBindings bindings;
    bindings.Bind(script, "Add", &target, &Accumulator::Add);
    RunLoop(state, script, "Add");
    benchmark::DoNotOptimize(target.sum);
}
BENCHMARK(BM_BoundMember)->Unit(benchmark::kMillisecond);

void BM_PlainCFunction(benchmark::State& state) {
    TScript script;
    lua_pushcfunction(script.GetOwnLuaState(), PlainAdd);
    lua_setglobal(script.GetOwnLuaState(), "PlainAdd");
    RunLoop(state, script, "PlainAdd");
    benchmark::DoNotOptimize(gPlainTarget.sum);
}
BENCHMARK(BM_PlainCFunction)->Unit(benchmark::kMillisecond);

}  // namespace
