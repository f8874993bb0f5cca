#pragma once

#include "core/base/color.h"
#include "core/base/tstring.h"
#include "core/script/luahandle.h"

namespace TS50 {

// Native read access to a window's Lua style table. A key is looked up in the table, then in the global
// "gCurrentDefaultStyle" and along that style's "parent" chain; the first value that is not nil wins. Every reader
// leaves the Lua stack as it found it. Main thread only.
class TWindowStyle {
public:
    // The handle stays the caller's.
    explicit TWindowStyle(TLuaTable* table) : mTable(table) {}
    virtual ~TWindowStyle() = default;

    double GetNumber(const TString& key, double defaultValue);
    // Truncated toward zero.
    int GetInt(const TString& key, int defaultValue);
    TString GetString(const TString& key, const TString& defaultValue);
    bool GetBool(const TString& key, bool defaultValue);
    TColor GetColor(const TString& key, const TColor& defaultValue);
    // New handles owned by the caller; null when the key is not found.
    TLuaTable* GetTable(const TString& key);
    TLuaFunction* GetFunction(const TString& key);

    // The lookup from the value on the stack top (a table, or a global's name); when found the value is left on
    // the top. With useDefault the default style chain takes part.
    bool FindValue(lua_State* L, const TString& key, bool useDefault);

private:
    // Pushes the found value; false (nothing pushed) when not found or without a table.
    bool Push(lua_State* L, const TString& key);

    TLuaTable* mTable;
};

// Lua truth as the style readers see it: nil false, booleans themselves, numbers non-zero; a string is false
// (logged); any other type is false (logged) and, unlike the others, stays on the stack.
bool PopBool(lua_State* L);

}  // namespace TS50
