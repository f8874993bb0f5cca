#pragma once

#include <luajit-2.1/lua.hpp>

namespace TS50 {

// Puts counted versions of the library functions that do native work behind one Lua instruction into the state's
// libraries (those it has; run after they are opened). The string functions that make strings (upper, lower, rep,
// reverse, sub, format, char), byte, unpack and tonumber charge the bytes or values they make or scan into the running
// Lua's instruction budget (TLuaBudget::ChargeBytes); table.concat, sort, insert, remove, maxn, foreach and
// foreachi charge the elements they go through; collectgarbage's full collections and steps charge the memory held.
// coroutine.resume and coroutine.wrap, sort's comparator and foreach's function, which nest Lua inside native
// calls, each take a native level (TLuaNativeLevel). They answer as the library's own do.
void InstallCountedLibrary(lua_State* L);

}  // namespace TS50
