#pragma once

#include <luajit-2.1/lua.hpp>

namespace TS50 {

// Puts counted versions of the library functions that do native work behind one Lua instruction into the state's
// libraries (those it has; run after they are opened). Each charges the work it is about to do into the running
// Lua's instruction budget (TLuaBudget::Charge, ChargeBytes) and then tail-calls the library's own, so it answers,
// and raises its errors, as that one does: the string functions that make or scan strings (upper, lower, reverse,
// sub, rep, format, char, byte) and tonumber their bytes, unpack its values, table.concat, sort, insert and maxn the
// elements they go through, collectgarbage's full collections and steps the memory held. (table.remove, foreach and
// foreachi are Lua in this library, counted as any Lua.) coroutine.resume and coroutine.wrap, and sort with its
// comparator, which nest Lua inside native calls, each take a native level (TLuaNativeLevel).
void InstallCountedLibrary(lua_State* L);

}  // namespace TS50
