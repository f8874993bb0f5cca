/*
 * Runs data files in a bare Lua state that gets its budget at construction, before any file.
 */
#include "core/script/datafilescript.h"

#include "core/script/luabudget.h"

namespace TS50 {

TDataFileScript::TDataFileScript(std::int64_t instructionBudget, std::size_t memoryBudget)
    : TScript(luaL_newstate(), kBare) {
    TLuaBudgetLimits limits;
    limits.instructions = instructionBudget;
    limits.memoryBytes = static_cast<std::int64_t>(memoryBudget);
    // With both limits zero or less, this installs no budget.
    TLuaBudget::Install(GetOwnLuaState(), limits, "TDataFileScript");
}

bool TDataFileScript::RunFile(const TString& name) {
    lua_State* L = GetOwnLuaState();
    const int top = lua_gettop(L);
    const bool ran = LoadScriptFile(name) && RunFunction(0, 0) == 0;
    // Drops anything a load or run left behind, so repeated calls cannot grow the stack.
    lua_settop(L, top);
    return ran;
}

}  // namespace TS50
