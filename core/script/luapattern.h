#pragma once

#include <luajit-2.1/lua.hpp>

namespace TS50 {

// Puts the engine's own string.find, match, gmatch and gsub into the string library table at stringTable. They
// take the patterns of Lua 5.1 as LuaJIT's do and answer as they do, but count their work (matcher steps, bytes
// scanned) into the running Lua's instruction budget (TLuaBudget::Charge): a pattern that backtracks without end
// between two Lua instructions is stopped with its run, where the library's own would hang the game. Nesting past
// 200 pattern items answers "pattern too complex", as LuaJIT's does.
void InstallBoundedPatterns(lua_State* L, int stringTable);

}  // namespace TS50
