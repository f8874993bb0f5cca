/*
 * Each run builds its own script state, binds one function into it, runs the file and drops
 * everything on return, so nothing carries over from one data file to the next. The callback is
 * called while the script runs, in the order of the file's calls.
 */
#include "game/minigames/puzzledatafile.h"

#include <luajit-2.1/lua.hpp>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/script/datafilescript.h"
#include "core/script/luabind.h"

namespace Brassmoor {

namespace {

// The one function the data file sees.
class DataFileCalls {
public:
    explicit DataFileCalls(const std::function<void(const std::vector<double>&)>& callback) : mCallback(callback) {}

    int Call(lua_State* L) {
        const int count = lua_gettop(L);
        // One vector serves every call, so a callback that wants to keep the numbers must copy
        // them. A call without arguments hands over an empty vector.
        mArgs.assign(static_cast<std::size_t>(count), 0.0);
        // Lua counts its stack from 1 and the vector from 0: a call with (5, 7) arrives as {5, 7}.
        for (int i = 1; i <= count; ++i) mArgs[static_cast<std::size_t>(i - 1)] = lua_tonumber(L, i);
        mCallback(mArgs);
        return 0;
    }

private:
    const std::function<void(const std::vector<double>&)>& mCallback;
    std::vector<double> mArgs;
};

}  // namespace

bool RunPuzzleDataFile(const TS50::TString& path, const char* name,
                       const std::function<void(const std::vector<double>& args)>& callback) {
    if (!TS50::FileExists(path)) {
        TS50::DebugOut(TS50::TString::Format("Minigame: the data file %s is missing", path));
        return false;
    }
    TS50::TDataFileScript script;
    DataFileCalls calls(callback);
    // Declared after script and calls, so it is destroyed before the two objects it refers to.
    TS50::TLuaBindings bindings;
    bindings.Bind(script, name, &calls, &DataFileCalls::Call);
    return script.RunFile(path);
}

}  // namespace Brassmoor
