#include "core/script/script.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/asset/asset.h"
#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/base/mutex.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/script/luabudget.h"
#include "core/script/lualibrary.h"
#include "core/script/luapattern.h"

namespace TS50 {

namespace {

const char kDefaultPackagePath[] = "?.lua;scripts/?.lua;../?.lua;../../?.lua";
constexpr int kCoroutineStackSize = 50000;

const char kDumpTableSource[] = R"(
function _Internal_DumpEntry(key, value, indent)
  local pad = string.rep(" ", indent)
  if type(value) == "table" then
    return pad .. tostring(key) .. " -> {\n" .. _Internal_DumpTable(value, indent + 2) .. pad .. "}\n"
  end
  return pad .. tostring(key) .. " -> " .. tostring(value) .. "\n"
end
function _Internal_DumpTable(t, indent)
  if indent > 10 then return string.rep(" ", indent) .. "...\n" end
  local parts = {}
  table.foreach(t, function(k, v) parts[#parts + 1] = _Internal_DumpEntry(k, v, indent) end)
  return table.concat(parts)
end
function Dumptable(t)
  DebugOut("Dump Table: \n" .. _Internal_DumpTable(t, 2))
end
DumpTable = Dumptable
)";

const char kGetClosureSource[] = R"(
function GetClosure(f, ...)
  local n = select("#", ...)
  local args = {...}
  return function() return f(unpack(args, 1, n)) end
end
)";

// Any Lua value as log text.
TString DescribeValue(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            return LuaToString(L, index);
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? "true" : "false";
        default:
            return lua_typename(L, lua_type(L, index));
    }
}

// The native "_ALERT": logs the message. Silent in a run that its budget stopped, which has its line already.
int LuaAlert(lua_State* L) {
    if (TLuaBudget::WasStopped(L)) return 0;
    const int top = lua_gettop(L);
    DebugOut(TString::Format("Lua error: %s", top > 0 ? DescribeValue(L, top) : TString("nil")));
    return 0;
}

// The message handler of every protected call of the host: the global "_ALERT" (the native one when a script has
// replaced it by something not callable) with the message. Nothing of the script runs for a budget's stop: the stop
// is raised inside the count hook, where the handler's instructions would not be counted.
int HostMessageHandler(lua_State* L) {
    if (TLuaBudget::WasStopped(L)) return 0;
    lua_settop(L, 1);
    lua_pushliteral(L, "_ALERT");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushcfunction(L, LuaAlert);
    }
    lua_insert(L, 1);
    lua_call(L, 1, LUA_MULTRET);
    return lua_gettop(L);
}

void PushAlert(lua_State* L) { PushLuaErrorHandler(L); }

// Stands for a script's message handler in xpcall (the handler is its upvalue): the handler runs for every error
// but a budget's stop, for the reason HostMessageHandler gives.
int GuardedHandler(lua_State* L) {
    if (TLuaBudget::WasStopped(L)) return 1;
    const TLuaNativeLevel level(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int GuardHandler(lua_State* L) {
    lua_settop(L, 1);
    if (lua_isfunction(L, 1)) lua_pushcclosure(L, GuardedHandler, 1);
    return 1;
}

// The script's xpcall: the base library's, with the handler guarded. In Lua, so that a coroutine may still yield
// inside the call.
const char kXpcallSource[] = R"(
local xpcall, guard = ...
return function(f, handler, ...) return xpcall(f, guard(handler), ...) end
)";

// "load" and "loadstring" over the base library's (the upvalue), which take LuaJIT's compiled chunks unless told
// otherwise: those are not checked by the runtime, and a broken one corrupts memory. Source text only.
int TextOnlyLoad(lua_State* L) {
    // A reader function runs inside the load, and may load again.
    const TLuaNativeLevel level(L);
    lua_settop(L, 4);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushliteral(L, "t");
    lua_pushvalue(L, 4);
    lua_call(L, 4, LUA_MULTRET);
    return lua_gettop(L) - 4;
}

// The script's collectgarbage: the base library's, with the options that only collect or read. Stopping the
// collector or changing its pace would hold for every later run in the state, the engine's own and other scripts'.
const char kCollectSource[] = R"(
local collectgarbage, type, error = ...
local open = { collect = true, count = true, step = true, isrunning = true }
return function(option, ...)
  if type(option) == "string" and not open[option] then
    error("collectgarbage: option '" .. option .. "' is not open to scripts", 2)
  end
  return collectgarbage(option, ...)
end
)";

// Runs a set-up chunk over the raw globals named, and makes its result the global "name".
void WrapGlobal(lua_State* L, const char* source, std::size_t size, const char* name,
                std::initializer_list<const char*> arguments) {
    TLuaStackGuard guard(L);
    if (luaL_loadbufferx(L, source, size, (std::string("=") + name).c_str(), "t") != 0) return;
    for (const char* argument : arguments) LuaRawGetGlobal(L, argument);
    TLuaRun run(L);
    if (lua_pcall(L, static_cast<int>(arguments.size()), 1, 0) == 0 && lua_isfunction(L, -1)) {
        LuaRawSetGlobal(L, name);
    }
}

// Closes the ways a script could crash the game or run native work without a count: compiled chunks (load,
// loadstring, string.dump) and finalisers of its own (newproxy: finalisers run with hooks off, and at a state's
// close after its budgets are gone). A script's xpcall handler is guarded, the pattern functions count their
// steps, the library functions that do native work count it (lualibrary.h), and no collector setting outlives a run.
void SandboxState(lua_State* L) {
    TLuaStackGuard guard(L);
    for (const char* name : {"load", "loadstring"}) {
        LuaRawGetGlobal(L, name);
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushcclosure(L, TextOnlyLoad, 1);
        LuaRawSetGlobal(L, name);
    }
    lua_pushnil(L);
    LuaRawSetGlobal(L, "newproxy");
    LuaRawGetGlobal(L, LUA_STRLIBNAME);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        LuaRawSetField(L, -2, "dump");
        InstallBoundedPatterns(L, lua_gettop(L));
    }
    lua_pop(L, 1);
    WrapGlobal(L, kCollectSource, sizeof(kCollectSource) - 1, "collectgarbage", {"collectgarbage", "type", "error"});
    InstallCountedLibrary(L);
    if (luaL_loadbufferx(L, kXpcallSource, sizeof(kXpcallSource) - 1, "=xpcall", "t") != 0) return;
    LuaRawGetGlobal(L, "xpcall");
    lua_pushcfunction(L, GuardHandler);
    TLuaRun run(L);
    if (lua_pcall(L, 2, 1, 0) == 0 && lua_isfunction(L, -1)) LuaRawSetGlobal(L, "xpcall");
}

// "DebugOut": script trace output goes nowhere unless the console redirects it.
void DiscardDebugOut(TString) {}

// "toparams": t[1] .. t[#t].
int ToParams(lua_State* L) {
    if (!lua_istable(L, 1)) return 0;
    const int count = static_cast<int>(lua_objlen(L, 1));
    luaL_checkstack(L, count, "toparams: table too long");
    for (int i = 1; i <= count; ++i) lua_rawgeti(L, 1, i);
    return count;
}

// Lua's "loadfile" over the file layer.
int FileLayerLoadFile(lua_State* L) {
    const TString name = LuaToString(L, 1);
    if (LoadLuaSourceFile(L, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// Lua's "dofile" over the file layer.
int FileLayerDoFile(lua_State* L) {
    const TString name = LuaToString(L, 1);
    lua_settop(L, 1);
    if (LoadLuaSourceFile(L, name) != 0) return lua_error(L);
    const TLuaNativeLevel level(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// The searcher of Lua modules for "require": every "?" pattern of package.path through the file layer.
int FileLayerSearcher(lua_State* L) {
    TString module = LuaToString(L, 1);
    module.Replace(".", "/", TStringFlags(TStringFlags::kAll));
    LuaRawGetGlobal(L, "package");
    LuaRawGetField(L, -1, "path");
    const TString path = LuaToString(L, -1);
    TString tried;
    std::int32_t start = 0;
    while (start <= path.Length()) {
        std::int32_t end = path.Find(";", TStringFlags(), start);
        if (end == TString::kNotFound) end = path.Length();
        TString candidate = path.Substring(start, end - start);
        start = end + 1;
        if (candidate.IsEmpty()) continue;
        candidate.Replace("?", module, TStringFlags(TStringFlags::kAll));
        if (!FileExists(candidate)) {
            tried += TString::Format("\n\tno file '%s'", candidate);
            continue;
        }
        if (LoadLuaSourceFile(L, candidate) != 0) {
            return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(L, 1),
                              candidate.CStr(), lua_tostring(L, -1));
        }
        return 1;
    }
    LuaPushString(L, tried);
    return 1;
}

void InstallFileLayerLoaders(lua_State* L) {
    TLuaStackGuard guard(L);
    lua_pushcfunction(L, FileLayerDoFile);
    LuaRawSetGlobal(L, "dofile");
    lua_pushcfunction(L, FileLayerLoadFile);
    LuaRawSetGlobal(L, "loadfile");
    LuaRawGetGlobal(L, "package");
    if (!lua_istable(L, -1)) return;
    // Native modules are not loaded from disk: only the preload table and Lua sources through the file layer. The
    // libraries leave native modules in the preload table (raw buffers, table allocators, the compiler's insides):
    // none of them is open to scripts, so the table starts empty.
    LuaRawGetField(L, -1, "preload");
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pop(L, 1);
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
    }
    lua_pop(L, 1);
    // searchpath opens disk paths past the file layer, where a path that blocks its reader would hang the game.
    for (const char* name : {"loadlib", "searchpath"}) {
        lua_pushnil(L);
        LuaRawSetField(L, -2, name);
    }
    lua_pushliteral(L, "");
    LuaRawSetField(L, -2, "cpath");
    LuaRawGetField(L, -1, "loaders");
    if (!lua_istable(L, -1)) return;
    lua_pushcfunction(L, FileLayerSearcher);
    lua_rawseti(L, -2, 2);
    for (int i = static_cast<int>(lua_objlen(L, -1)); i > 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
}

// Runs a built-in helper source; its errors are ignored.
void RunHelperSource(lua_State* L, const char* source, const char* chunkName) {
    TLuaStackGuard guard(L);
    if (luaL_loadbufferx(L, source, std::char_traits<char>::length(source), chunkName, "t") == 0) {
        TLuaRun run(L);
        lua_pcall(L, 0, 0, 0);
    }
}

// Compiles are serialised, so that two threads asking for the same script at once compile it once.
TMutex& ScriptCompileLock() {
    static TMutex* lock = new TMutex();  // never destroyed: late static destructors may still compile
    return *lock;
}

// Script file names are matched without regard to ASCII case, as virtual file names are.
TString CacheKey(const TString& name) {
    TString key = StripAssetOptions(name);
    key.ToLower();
    return key;
}

// The state that compiles run in, with the string library (string.dump strips the debug information). Made at
// the first compile and kept: making and closing a state costs several times what compiling a script does. Used
// under ScriptCompileLock only; like the lock, never closed.
lua_State* CompileState() {
    static lua_State* state = nullptr;
    if (!state && (state = luaL_newstate()) != nullptr) {
        lua_pushcfunction(state, luaopen_string);
        lua_pushstring(state, LUA_STRLIBNAME);
        lua_call(state, 1, 0);
    }
    return state;
}

// The compiled main function of the file, or empty with the message in errorText. Under ScriptCompileLock.
std::shared_ptr<TScriptCode> CompileScriptFile(const TString& fileName, TString* errorText) {
    lua_State* L = CompileState();
    if (!L) return nullptr;
    TLuaStackGuard guard(L);
    std::shared_ptr<TScriptCode> result;
    if (LoadLuaSourceFile(L, fileName) != 0) {
        if (errorText) *errorText = LuaToString(L, -1);
    } else {
        lua_getglobal(L, LUA_STRLIBNAME);
        lua_getfield(L, -1, "dump");
        lua_remove(L, -2);
        lua_insert(L, -2);
        lua_pushboolean(L, 1);
        if (lua_pcall(L, 2, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) {
            size_t size = 0;
            const char* bytes = lua_tolstring(L, -1, &size);
            result = std::make_shared<TScriptCode>(TString(bytes, static_cast<std::int32_t>(size)));
        } else if (errorText) {
            *errorText = LuaToString(L, -1);
        }
    }
    return result;
}

// Logs a coroutine's error with the coroutine's traceback; the error value is popped.
void LogCoroutineError(lua_State* co) {
    lua_State* main = LuaMainState(co);
    TLuaStackGuard guard(main);
    const TString message = DescribeValue(co, -1);
    lua_pop(co, 1);
    luaL_traceback(main, co, message.CStr(), 0);
    DebugOut(TString::Format("Lua error: %s", LuaToString(main, -1)));
}

}  // namespace

// --- TScript ---------------------------------------------------------------------------------------------------

TScript::TScript(lua_State* state) : TScript(state, GetLuaRunLimits()) {}

TScript::TScript(TUnbudgeted) : TScript(nullptr, TLuaBudgetLimits()) {}

TScript::TScript(lua_State* state, const TLuaBudgetLimits& limits) : mState(state) {
    Stop();
    if (!mState) {
        mState = luaL_newstate();
        lua_pushlightuserdata(mState, this);
        LuaRawSetGlobal(mState, "_SCRIPT");
    }
    TLuaBudget::Install(mState, limits, "Lua");
    RegisterLuaScript(mState, this);
    SetUpState();
}

TScript::TScript(lua_State* coroutine, const TString& packagePath) : mState(coroutine), mPackagePath(packagePath) {
    Stop();
}

TScript::TScript(lua_State* state, TBare) : mState(state) {
    Stop();
    RegisterLuaScript(mState, this);
}

TScript::~TScript() {
    DeleteChild();
    const std::vector<TLuaTable*> tables = std::move(mAttachedTables);
    for (TLuaTable* table : tables) delete table;
    for (TLuaBindings* bindings : std::vector<TLuaBindings*>(mBindings)) bindings->ForgetScript();
    mBindings.clear();
    if (mState) {
        lua_gc(mState, LUA_GCCOLLECT, 0);
        RegisterLuaScript(mState, nullptr);
        TLuaBudget::Remove(mState);
        lua_close(mState);
    }
}

void TScript::SetUpState() {
    lua_State* L = mState;
    // A budgeted state has no compiler to switch back on: compiled code would run uncounted.
    const bool noJit = IsNoJitSet() || TLuaBudget::Of(L);
    const struct {
        const char* name;
        lua_CFunction open;
    } libraries[] = {{"", luaopen_base},
                     {LUA_LOADLIBNAME, luaopen_package},
                     {LUA_TABLIBNAME, luaopen_table},
                     {LUA_STRLIBNAME, luaopen_string},
                     {LUA_JITLIBNAME, luaopen_jit}};
    for (const auto& library : libraries) {
        if (noJit && library.open == luaopen_jit) continue;
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
    if (noJit) DisableLuaJit(L);
    InstallFileLayerLoaders(L);
    SandboxState(L);

    lua_pushcfunction(L, LuaAlert);
    LuaRawSetGlobal(L, "_ALERT");
    mOwnBindings.Bind(*this, "DebugOut", &DiscardDebugOut);
    mOwnBindings.Bind(*this, "toparams", &ToParams);
    RunHelperSource(L, kDumpTableSource, "DumpTable");
    RunHelperSource(L, kGetClosureSource, "GetClosure");
    SetPackagePath(GetDefaultPackagePath());
}

TScript& TScript::Root() {
    TScript* root = LuaScriptOf(mState);
    return root ? *root : *this;
}

lua_State* TScript::GetLuaState() const {
    if (mChild && lua_status(mChild->mState) != LUA_YIELD) return mChild->GetLuaState();
    return mState;
}

bool TScript::IsYielded() const {
    const TScript* inner = this;
    while (inner->mChild) inner = inner->mChild.get();
    return lua_status(inner->mState) == LUA_YIELD;
}

void TScript::DeleteChild() {
    if (!mChild) return;
    if (mChild->mRunning) {
        DebugOut("TScript: the running coroutine cannot be deleted from inside itself");
        return;
    }
    mChild.reset();
}

bool TScript::InjectFunction() {
    lua_pop(GetLuaState(), 1);
    return false;
}

int TScript::RunFunction(int argCount, int resultCount) {
    lua_State* s = GetLuaState();
    DeleteAttachedTables();
    if (IsYielded() && resultCount <= 1 && !IsOutsideCoroutine()) {
        // Nothing may run inside the suspended coroutine: pack function and arguments into one closure and offer
        // it to the script first.
        const int base = lua_gettop(s) - argCount;
        // Raw, as every read of the engine: no metamethod of the script's runs outside the protected call.
        LuaRawGetGlobal(s, "GetClosure");
        lua_insert(s, base);
        PushAlert(s);
        lua_insert(s, base);
        int status;
        {
            TLuaRun run(s);
            status = lua_pcall(s, argCount + 1, 1, base);
        }
        lua_remove(s, base);
        if (status != 0) return status;
        TLuaFunction closure(s);
        closure.PushOn(GetLuaState());
        if (InjectFunction()) return 0;
        s = GetLuaState();
        closure.PushOn(s);
        argCount = 0;
    }

    TScript& root = Root();
    ++root.mEntryDepth;
    const int status = CallLuaProtected(s, argCount, resultCount);
    --root.mEntryDepth;
    if (status != 0) {
        if (resultCount > 1) {
            DebugOut(TString::Format("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)",
                                     resultCount, status));
        }
        return status;
    }
    if (!IsYielded() && resultCount == 1 && lua_isfunction(s, -1)) StartCoroutine(s);
    return 0;
}

void TScript::StartCoroutine(lua_State* s) {
    if (GetTimePastDue() == -1) SetPeriod(0, kFromNow);
    if (mChild && mChild->mRunning) {
        DebugOut("TScript: a coroutine is running; the function it returned is not started");
        lua_pop(s, 1);
        return;
    }
    DeleteChild();
    if (IsThread()) return;
    mChild.reset(NewThread(IsNoJitSet() ? -1 : kCoroutineStackSize));
    lua_xmove(s, mChild->mState, 1);
    Resume(0);
}

int TScript::Resume(int argCount) {
    DeleteAttachedTables();
    if (!mChild) return 0;
    if (mChild->mRunning) {
        DebugOut("TScript::Resume: the coroutine is already running");
        return LUA_ERRRUN;
    }
    // Values for a suspended coroutine were pushed where GetLuaState pointed: on this script's own state.
    if (argCount > 0 && lua_status(mChild->mState) == LUA_YIELD) lua_xmove(mState, mChild->mState, argCount);
    const int status = mChild->Resume(argCount);
    if (status != LUA_YIELD) DeleteChild();
    return status;
}

int TScript::ResumeOwnState(int argCount) {
    lua_State* co = mState;
    const int status = lua_status(co);
    if (mFinished || (status != LUA_YIELD && lua_gettop(co) - argCount < 1)) return 0;
    if (status == LUA_YIELD) {
        // What the last yield handed out is not passed back in.
        const int stale = lua_gettop(co) - argCount;
        for (int i = 0; i < stale; ++i) lua_remove(co, 1);
    }
    TScript& root = Root();
    int result;
    {
        TLuaRun run(co);
        const TLuaNativeLevel level(co, TLuaNativeLevel::kNoRaise);
        if (!level.Entered()) {
            // Lua nesting too deeply through native calls asked for the resume: a suspended coroutine stays as it
            // was, a new one is not started.
            lua_pop(co, argCount);
            return status == LUA_YIELD ? LUA_YIELD : LUA_ERRRUN;
        }
        mRunning = true;
        ++root.mEntryDepth;
        result = lua_resume(co, argCount);
    }
    --root.mEntryDepth;
    mRunning = false;
    if (result == LUA_YIELD) return result;
    mFinished = true;
    // A stop has its budget's line already.
    if (result != 0 && !TLuaBudget::WasStopped(co)) LogCoroutineError(co);
    lua_settop(co, 0);
    return result;
}

bool TScript::Step() {
    // Parks the task once the coroutine has ended, failed or could not be resumed.
    if (Resume(0) != LUA_YIELD || !IsYielded()) {
        Stop();
        DeleteChild();
    }
    return true;
}

TScript::TOutsideCoroutine::TOutsideCoroutine(TScript& script) : mRoot(script.Root()) { ++mRoot.mOutsideCoroutine; }

TScript::TOutsideCoroutine::~TOutsideCoroutine() { --mRoot.mOutsideCoroutine; }

TLuaThread* TScript::NewThread(int cStackSize) { return new TLuaThread(mState, cStackSize); }

void TScript::AttachTable(TLuaTable* table) { Root().mAttachedTables.push_back(table); }

void TScript::DeleteAttachedTables() {
    TScript& root = Root();
    // Handles attached during an outer call stay valid while that call still runs.
    if (root.mEntryDepth > 0) return;
    const std::vector<TLuaTable*> tables = std::move(root.mAttachedTables);
    root.mAttachedTables.clear();
    for (TLuaTable* table : tables) delete table;
}

void TScript::SetPackagePath(const TString& path) {
    if (path == mPackagePath) return;
    mPackagePath = path;
    if (!IsThread()) ApplyPackagePath();
    if (mChild) mChild->SetPackagePath(path);
}

void TScript::ApplyPackagePath() {
    TLuaStackGuard guard(mState);
    LuaRawGetGlobal(mState, "package");
    if (!lua_istable(mState, -1)) return;
    LuaPushString(mState, mPackagePath);
    LuaRawSetField(mState, -2, "path");
}

double TScript::PopNumber() {
    lua_State* L = GetLuaState();
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

TString TScript::PopString() {
    lua_State* L = GetLuaState();
    const TString value = LuaToString(L, -1);
    lua_pop(L, 1);
    return value;
}

TColor TScript::PopColor() { return LuaPopColor(GetLuaState()); }

void TScript::SetGlobalString(const TString& name, const TString& value) {
    lua_State* L = GetLuaState();
    TLuaStackGuard guard(L);
    LuaPushString(L, value);
    LuaRawSetGlobal(L, name.CStr());
}

void TScript::SetGlobalNumber(const TString& name, double value) {
    lua_State* L = GetLuaState();
    TLuaStackGuard guard(L);
    lua_pushnumber(L, value);
    LuaRawSetGlobal(L, name.CStr());
}

TLuaTable* TScript::GetGlobalTable(const TString& name) {
    lua_State* L = GetLuaState();
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, name.CStr());
    if (!lua_istable(L, -1)) return nullptr;
    return new TLuaTable(L);
}

bool TScript::RunScript(const TString& name) {
    lua_State* s = GetLuaState();
    const int top = lua_gettop(s);
    if (!LoadScriptFile(name)) return false;
    const int status = RunFunction(0, 1);
    if (status != 0) {
        if (!TLuaBudget::WasStopped(s)) DebugOut(TString::Format("Failed to run script %s: %d", name, status));
        lua_settop(s, top);
        return false;
    }
    if (GetLuaState() == s) lua_settop(s, top);
    return true;
}

bool TScript::LoadScriptFile(const TString& name) {
    lua_State* s = GetLuaState();
    const int top = lua_gettop(s);
    if (name.IsEmpty() || !FileExists(name)) return false;

    TString errorText;
    const std::shared_ptr<TScriptCode> code = LoadScriptCode(name, mPackagePath, &errorText);
    const TString chunkName = TString("@") + StripAssetOptions(name);
    bool loaded = false;
    if (code) {
        const TString bytes = code->GetCode();
        loaded = luaL_loadbufferx(s, bytes.CStr(), static_cast<size_t>(code->GetSize()), chunkName.CStr(), "b") == 0;
    }
    if (!loaded) {
        const TString message = errorText.IsNotEmpty() || !code ? errorText : LuaToString(s, -1);
        lua_settop(s, top);
        PushAlert(s);
        LuaPushString(s, message);
        TLuaRun run(s);
        lua_pcall(s, 1, 0, 0);
        lua_settop(s, top);
        return false;
    }
    return true;
}

bool TScript::DoLuaString(const TString& code, int length, int wanted) {
    lua_State* s = GetLuaState();
    const int top = lua_gettop(s);
    const size_t size = length < 0 ? static_cast<size_t>(code.ByteLength())
                                   : std::min(static_cast<size_t>(length), static_cast<size_t>(code.ByteLength()));
    const char* phase = "parsing";
    if (luaL_loadbufferx(s, code.CStr(), size, code.CStr(), "t") == 0) {
        // A caller that wants results reads them at once: handed to a waiting coroutine, the chunk would run later
        // and leave nothing here. So it runs beside the coroutine, which stays as it was.
        std::optional<TOutsideCoroutine> outside;
        if (wanted > 0 && IsYielded()) outside.emplace(*this);
        if (RunFunction(0, wanted == 0 ? 1 : wanted) == 0) {
            if (wanted == 0) lua_settop(s, top);
            return true;
        }
        phase = "running";
    }
    const int type = lua_type(s, -1);
    // A stop has its budget's line already, and the script's handler does not run for it.
    if ((type == LUA_TSTRING || type == LUA_TNUMBER) && !TLuaBudget::WasStopped(s)) {
        const TString message = TString::Format("Lua Error: %s\n\twhen %s", LuaToString(s, -1), phase);
        DebugOut(TString::Format("DoLuaString %s %s", message, code));
        lua_pushliteral(s, "LuaErrorMessage");
        lua_rawget(s, LUA_GLOBALSINDEX);
        if (!lua_isnil(s, -1)) {
            LuaPushString(s, message);
            TLuaRun run(s);
            if (lua_pcall(s, 1, 0, 0) != 0 && !TLuaBudget::WasStopped(s)) {
                DebugOut(TString::Format("LuaErrorMessage failed: %s", DescribeValue(s, -1)));
            }
        }
    }
    lua_settop(s, top);
    return false;
}

void TScript::AddBindings(TLuaBindings* bindings) {
    if (std::find(mBindings.begin(), mBindings.end(), bindings) == mBindings.end()) mBindings.push_back(bindings);
}

void TScript::RemoveBindings(TLuaBindings* bindings) {
    mBindings.erase(std::remove(mBindings.begin(), mBindings.end(), bindings), mBindings.end());
}

// --- TLuaThread ------------------------------------------------------------------------------------------------

namespace {

TString PackagePathOf(lua_State* L) {
    const TScript* root = LuaScriptOf(L);
    return root ? root->GetPackagePath() : GetDefaultPackagePath();
}

}  // namespace

TLuaThread::TLuaThread(lua_State* parentState, int /*cStackSize*/)
    : TScript(lua_newthread(parentState), PackagePathOf(parentState)) {
    // The new coroutine object sits on the parent's stack; the handle keeps it from the collector.
    mThreadObject = std::make_unique<TLuaObjectWrapper>(parentState);
}

TLuaThread::~TLuaThread() {
    DeleteChild();
    DeleteAttachedTables();
    mThreadObject.reset();
    mState = nullptr;
}

int TLuaThread::Resume(int argCount) {
    DeleteAttachedTables();
    return ResumeOwnState(argCount);
}

// --- Script code ------------------------------------------------------------------------------------------------

int LoadLuaSourceFile(lua_State* L, const TString& name) {
    // Code runs with the game's rights, so it comes from the game's own files only.
    if (!IsAssetTreePath(name.CStr())) {
        DebugOut(TString::Format("Script %s refused: scripts load only from the game's assets", name));
        lua_pushstring(L, TString::Format("%s: scripts load only from the game's assets", name).CStr());
        return LUA_ERRFILE;
    }
    std::string text;
    if (name.IsEmpty() || !ReadWholeFile(name, text)) {
        lua_pushstring(L, TString::Format("cannot open %s", name).CStr());
        return LUA_ERRFILE;
    }
    // Compiled chunks are not checked by the runtime: a broken one could crash it.
    if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
        lua_pushstring(L, TString::Format("%s: precompiled chunks are not loaded, only Lua source", name).CStr());
        return LUA_ERRSYNTAX;
    }
    const TString chunkName = TString("@") + name;
    return luaL_loadbufferx(L, text.data(), text.size(), chunkName.CStr(), "t");
}

std::shared_ptr<TScriptCode> LoadScriptCode(const TString& name, const TString& /*packagePath*/, TString* errorText) {
    // Compiling resolves nothing through package.path, so the path plays no part here.
    if (name.IsEmpty()) return nullptr;
    const TString key = CacheKey(name);
    TAssetManager* manager = GetAssetManager();
    TMutexLock lock(ScriptCompileLock(), -1);
    if (manager) {
        if (std::shared_ptr<TScriptCode> cached = AssetCast<TScriptCode>(manager->FindAsset(key))) return cached;
    }
    std::shared_ptr<TScriptCode> code = CompileScriptFile(StripAssetOptions(name), errorText);
    if (code && manager) manager->AddAsset(key, code, false);
    return code;
}

void RegisterScriptCodeFactory(TAssetManager& manager) {
    manager.RegisterFactory("lua", [](const TString& fileName) -> TAssetPtr {
        TString error;
        std::shared_ptr<TScriptCode> code = LoadScriptCode(fileName, TString(), &error);
        if (!code) DebugOut(TString::Format("LoadScriptCode: cannot compile %s: %s", fileName, error));
        return code;
    });
}

void PushLuaErrorHandler(lua_State* L) { lua_pushcfunction(L, HostMessageHandler); }

int CallLuaProtected(lua_State* L, int argCount, int resultCount) {
    const int base = lua_gettop(L) - argCount;
    const TLuaNativeLevel level(L, TLuaNativeLevel::kNoRaise);
    if (!level.Entered()) {
        // Called by Lua that nests too deeply through native calls: refused as an error of the call.
        lua_settop(L, base - 1);
        lua_pushstring(L, TLuaNativeLevel::Message());
        return LUA_ERRRUN;
    }
    PushLuaErrorHandler(L);
    lua_insert(L, base);
    int status;
    {
        // The run starts after the handler's push: inside a run the budget may refuse it, and a refusal outside the
        // protected call would end the program.
        TLuaRun run(L);
        status = lua_pcall(L, argCount, resultCount, base);
    }
    lua_remove(L, base);
    return status;
}

TString GetDefaultPackagePath() { return kDefaultPackagePath; }

bool IsNoJitSet() {
    static const bool noJit = GetSettingBool("nojit");
    return noJit;
}

void DisableLuaJit(lua_State* L) {
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "jit");
    if (lua_istable(L, -1)) {
        LuaRawGetField(L, -1, "off");
        if (lua_isfunction(L, -1) && lua_pcall(L, 0, 0, 0) == 0) return;
    }
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
}

}  // namespace TS50
