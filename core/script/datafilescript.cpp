#include "core/script/datafilescript.h"

#include "core/base/debuglog.h"

namespace TS50 {

namespace {

// The instruction count is checked every this many instructions.
constexpr int kCountEvery = 1000;

}  // namespace

TDataFileScript::TDataFileScript(std::int64_t instructionBudget, std::size_t memoryBudget)
    : TScript(luaL_newstate(), kBare), mInstructionBudget(instructionBudget) {
    lua_State* L = GetOwnLuaState();
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    lua_sethook(L, &TDataFileScript::CountInstructions, LUA_MASKCOUNT, kCountEvery);
    // The state's own allocator goes on placing the blocks (this JIT keeps its objects in low memory); the wrapper
    // only counts them and refuses growth past the budget.
    mMemory.allocate = lua_getallocf(L, &mMemory.allocatorData);
    mMemory.used = static_cast<std::int64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    mMemory.limit = static_cast<std::int64_t>(memoryBudget);
    lua_setallocf(L, &TDataFileScript::Allocate, &mMemory);
}

TDataFileScript::~TDataFileScript() {
    lua_State* L = GetOwnLuaState();
    lua_sethook(L, nullptr, 0, 0);
    // The base closes the state after this object is gone, and closing tells the JIT's own allocator by its
    // address: it must be the state's allocator again.
    lua_setallocf(L, mMemory.allocate, mMemory.allocatorData);
}

void* TDataFileScript::Allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* memory = static_cast<TMemoryBudget*>(data);
    const std::int64_t growth = static_cast<std::int64_t>(newSize) - static_cast<std::int64_t>(oldSize);
    if (growth > 0 && memory->used + growth > memory->limit) {
        // Lua raises its memory error; nothing was changed.
        memory->refused = true;
        return nullptr;
    }
    void* result = memory->allocate(memory->allocatorData, block, oldSize, newSize);
    if (result || newSize == 0) memory->used += growth;
    return result;
}

void TDataFileScript::CountInstructions(lua_State* L, lua_Debug* /*record*/) {
    auto* script = static_cast<TDataFileScript*>(LuaScriptOf(L));
    if (!script) return;
    script->mInstructionsRun += kCountEvery;
    // Raised again at every check from here on, so nothing the file does afterwards gets far.
    if (script->mInstructionsRun > script->mInstructionBudget) {
        luaL_error(L, "the data file ran past its budget of %d Lua instructions",
                   static_cast<int>(script->mInstructionBudget));
    }
}

bool TDataFileScript::RunFile(const TString& name) {
    mInstructionsRun = 0;
    mMemory.refused = false;
    lua_State* L = GetOwnLuaState();
    const int top = lua_gettop(L);
    const bool ran = LoadScriptFile(name) && RunFunction(0, 0) == 0;
    lua_settop(L, top);
    if (mInstructionsRun > mInstructionBudget) {
        DebugOut(TString::Format("TDataFileScript: %s ran past its budget of %d Lua instructions; it was stopped", name,
                                 static_cast<int>(mInstructionBudget)));
    }
    if (mMemory.refused) {
        DebugOut(
            TString::Format("TDataFileScript: %s needed more than its budget of %d KB of Lua memory; it was stopped",
                            name, static_cast<int>(mMemory.limit / 1024)));
    }
    return ran;
}

}  // namespace TS50
