#include "core/script/script.h"

#include <gtest/gtest.h>

#include "core/asset/assetmanager.h"
#include "core/base/settings.h"
#include "core/base/task.h"
#include "tests/core/base/fake_time.h"
#include "tests/core/script/scripttestsupport.h"

namespace script_test {

using TS50::DisableLuaJit;
using TS50::InitFileSystem;
using TS50::kAssetLoaded;
using TS50::LoadScriptCode;
using TS50::RegisterScriptCodeFactory;
using TS50::TAssetManager;
using TS50::TColor;
using TS50::TFakeEngineTime;
using TS50::TLuaBindings;
using TS50::TLuaFunction;
using TS50::TLuaTable;
using TS50::TScript;
using TS50::TScriptCode;
using TS50::TString;
using TS50::TTaskList;

TEST_F(ScriptTest, StateHasOnlyTheEngineLibrariesAndHelpers) {
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"type(coroutine)", "table"},
        {"type(package)", "table"},
        {"type(table)", "table"},
        {"type(string)", "table"},
        {"type(jit)", "nil"},  // the runs' budgets count instructions: no compiler to switch on
        {"type(io)", "nil"},
        {"type(os)", "nil"},
        {"type(debug)", "nil"},
        {"type(math)", "nil"},
        {"string.dump", "nil"},  // compiled chunks are not loaded
        {"newproxy", "nil"},     // a finaliser of a script's own would run uncounted
        {"type(_SCRIPT)", "userdata"},
        {"type(_ALERT)", "function"},
        {"type(DebugOut)", "function"},
        {"package.path", "?.lua;scripts/?.lua;../?.lua;../../?.lua"},
        {"package.loadlib", "nil"},
        {"package.searchpath", "nil"},  // it opens disk paths past the file layer
        {"#package.loaders", "2"},
        {"next(package.preload)", "nil"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

// The libraries keep native modules for require (raw buffers whose pointers index the heap, table allocators, the
// compiler's insides): none loads in a script's state, with or without budgets (the latter has the JIT library),
// each a Lua error naming the module. A module a script preloads in Lua still loads.
TEST_F(ScriptTest, NoNativeModuleLoadsThroughRequire) {
    const char* const modules[] = {"string.buffer", "table.new", "table.clear", "jit.util",
                                   "jit.profile",   "ffi",       "bit",         "debug"};
    for (const bool budgeted : {true, false}) {
        script_ = budgeted ? std::make_unique<TScript>() : std::make_unique<TScript>(TScript::kUnbudgeted);
        for (const std::string module : modules) {
            SCOPED_TRACE(module + (budgeted ? " with budgets" : " without budgets"));
            EXPECT_EQ(Eval("pcall(require, '" + module + "')"), "false");
            EXPECT_EQ(Eval("select(2, pcall(require, '" + module + "'))").rfind("module '" + module + "' not found", 0),
                      0u);
            EXPECT_EQ(Eval("package.loaded['" + module + "']"), "nil");
        }
        Run("package.preload.mine = function(name) return name .. '!' end");
        EXPECT_EQ(Eval("require('mine')"), "mine!");
    }
}

// A run may collect and read the collector, but no setting of it outlives the run: every other option, those that
// would change it for every later run (the engine's own and other scripts') among them, is a Lua error, and the
// collector stays as it was.
TEST_F(ScriptTest, NoCollectorSettingOutlivesARun) {
    lua_State* s = L();
    const int pause = lua_gc(s, LUA_GCSETPAUSE, 150);
    const int stepMultiplier = lua_gc(s, LUA_GCSETSTEPMUL, 300);
    for (const char* option : {"stop", "restart", "setpause", "setstepmul", "generational", "nonsense"}) {
        SCOPED_TRACE(option);
        const std::string call = std::string("collectgarbage('") + option + "', 1000)";
        EXPECT_EQ(Eval("pcall(function() return " + call + " end)"), "false");
        EXPECT_EQ(Eval("select(2, pcall(function() return " + call + " end))"),
                  std::string("collectgarbage: option '") + option + "' is not open to scripts");
        EXPECT_EQ(Eval("collectgarbage('isrunning')"), "true");
    }
    EXPECT_EQ(lua_gc(s, LUA_GCSETPAUSE, pause), 150);
    EXPECT_EQ(lua_gc(s, LUA_GCSETSTEPMUL, stepMultiplier), 300);
    // What only collects or reads still works, as the library answers it.
    EXPECT_EQ(Eval("collectgarbage()"), "0");
    EXPECT_EQ(Eval("collectgarbage('collect')"), "0");
    EXPECT_EQ(Eval("type(collectgarbage('count'))"), "number");
    EXPECT_EQ(Eval("type(collectgarbage('step', 1))"), "boolean");
}

TEST_F(ScriptTest, HelperGlobals) {
    Run("a, b, c = toparams({1, 'x', 3})");
    EXPECT_EQ(Eval("a .. b .. c"), "1x3");
    EXPECT_EQ(Eval("select('#', toparams({}))"), "0");
    EXPECT_EQ(Eval("select('#', toparams(5))"), "0");

    // Each closure keeps its own arguments, also when both are made before either runs.
    Run("function f(...) return table.concat({...}, ',') end; c1 = GetClosure(f, 1, 2); c2 = GetClosure(f, 3)");
    EXPECT_EQ(Eval("c1() .. '|' .. c2()"), "1,2|3");
    EXPECT_EQ(Eval("DumpTable == Dumptable"), "true");

    // The native DebugOut discards; the dump goes through whatever DebugOut is current.
    Run("DebugOut('nothing to see')");
    Run("captured = ''; DebugOut = function(s) captured = captured .. s end; DumpTable({k = 'v', t = {1}})");
    const std::string dump = Eval("captured");
    EXPECT_EQ(dump.rfind("Dump Table: \n", 0), 0u) << dump;
    EXPECT_NE(dump.find("  k -> v\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  t -> {\n    1 -> 1\n  }\n"), std::string::npos) << dump;
    Run("deep = {{{{{{{}}}}}}}; captured = ''; DumpTable(deep)");
    EXPECT_NE(Eval("captured").find("            ...\n"), std::string::npos);
    EXPECT_EQ(CountInLog("nothing to see"), 0);
}

TEST_F(ScriptTest, DoLuaStringResultsAndLength) {
    lua_State* s = L();
    const int top = lua_gettop(s);
    EXPECT_TRUE(script_->DoLuaString("return 1, 'two'", -1, 2));
    ASSERT_EQ(lua_gettop(s), top + 2);
    EXPECT_EQ(lua_tonumber(s, -2), 1);
    EXPECT_STREQ(lua_tostring(s, -1), "two");
    lua_settop(s, top);

    EXPECT_TRUE(script_->DoLuaString("x = 42 this is not lua", 6));
    EXPECT_EQ(Eval("x"), "42");
    EXPECT_TRUE(script_->DoLuaString("return 7"));
    EXPECT_EQ(lua_gettop(s), top);
}

TEST_F(ScriptTest, ParseErrorReachesLuaErrorMessage) {
    Run("function LuaErrorMessage(m) seen = m end");
    EXPECT_FALSE(script_->DoLuaString("this is (not lua"));
    const std::string seen = Eval("seen");
    EXPECT_EQ(seen.rfind("Lua Error: ", 0), 0u) << seen;
    EXPECT_NE(seen.find("\n\twhen parsing"), std::string::npos) << seen;
    EXPECT_EQ(CountInLog("DoLuaString " + seen + " this is (not lua"), 1);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptTest, RunTimeErrorIsAlertedOnceAndSkipsLuaErrorMessage) {
    Run("calls = 0; function LuaErrorMessage(m) calls = calls + 1 end");
    EXPECT_FALSE(script_->DoLuaString("error('boom at run time')"));
    EXPECT_EQ(CountInLog("Lua error: "), 1);
    EXPECT_EQ(CountInLog("DoLuaString"), 0);
    EXPECT_EQ(Eval("calls"), "0");

    // A handler that returns the message makes the run-time error reach LuaErrorMessage too.
    Run("_ALERT = function(m) return m end");
    EXPECT_FALSE(script_->DoLuaString("error('second')"));
    EXPECT_EQ(Eval("calls"), "1");
    EXPECT_EQ(CountInLog("\n\twhen running"), 1);
}

TEST_F(ScriptTest, FailingLuaErrorMessageIsLoggedNotFatal) {
    Run("function LuaErrorMessage(m) error('handler broke') end");
    EXPECT_FALSE(script_->DoLuaString("(("));
    EXPECT_EQ(CountInLog("LuaErrorMessage failed: "), 1);
    EXPECT_EQ(CountInLog("handler broke"), 1);
    EXPECT_EQ(lua_gettop(L()), 0);
    Run("LuaErrorMessage = 5");
    EXPECT_FALSE(script_->DoLuaString("(("));
    EXPECT_EQ(CountInLog("LuaErrorMessage failed: "), 2);
}

TEST_F(ScriptTest, ReplacedAlertThatIsNotAFunctionStillReports) {
    Run("_ALERT = 1");
    EXPECT_FALSE(script_->DoLuaString("error('reported anyway')"));
    EXPECT_EQ(CountInLog("Lua error: "), 1);
}

TEST_F(ScriptTest, RunScriptFromLooseFilesAndArchives) {
    Write("assets/scripts/loose.lua", "loose = 'yes'; return 3");
    Write("assets/packed.vtp", file_test::BuildVtp({{"scripts/packed.lua", "packed = 'yes'"}}));
    InitFileSystem();
    const int top = lua_gettop(L());
    EXPECT_TRUE(script_->RunScript("scripts/loose.lua"));
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_TRUE(script_->RunScript("scripts/packed.lua"));
    EXPECT_EQ(Eval("loose .. packed"), "yesyes");
}

TEST_F(ScriptTest, RunScriptFailures) {
    Write("assets/scripts/syntax.lua", "if then");
    Write("assets/scripts/raises.lua", "error('raised in main chunk')");
    Write("assets/scripts/binary.lua", std::string("\x1bLJ\x02garbage", 10));
    InitFileSystem();

    EXPECT_FALSE(script_->RunScript(""));
    EXPECT_FALSE(script_->RunScript("scripts/missing.lua"));
    EXPECT_EQ(CountInLog("Lua error"), 0);

    EXPECT_FALSE(script_->RunScript("scripts/syntax.lua"));
    EXPECT_EQ(CountInLog("Lua error: "), 1);
    EXPECT_FALSE(script_->RunScript("scripts/raises.lua"));
    EXPECT_EQ(CountInLog("raised in main chunk"), 1);
    EXPECT_EQ(CountInLog("Failed to run script scripts/raises.lua: 2"), 1);
    // Bytecode from a file is refused, never executed.
    EXPECT_FALSE(script_->RunScript("scripts/binary.lua"));
    EXPECT_EQ(CountInLog("Lua error: scripts/binary.lua: precompiled chunks are not loaded"), 1);
    EXPECT_EQ(lua_gettop(L()), 0);
}

// LuaJIT runs compiled chunks unchecked, and a broken one corrupts memory (this one reads an upvalue far past the
// one it has): every way a script loads code takes source text only.
TEST_F(ScriptTest, EveryLoaderOfAScriptRefusesCompiledChunks) {
    const std::string compiled(
        "\x1bLJ\x02\x0a\x17\0\0\x01\x01\x01\0\x03\x2d\0\x41\x41\x39\0\0\0\x4c\0\x02\0\0\xc0\x06x\0", 30);
    {
        // The chunk is one LuaJIT would load.
        lua_State* raw = luaL_newstate();
        EXPECT_EQ(luaL_loadbuffer(raw, compiled.data(), compiled.size(), "compiled"), 0);
        lua_close(raw);
    }
    Write("assets/scripts/compiled.lua", compiled);
    Write("assets/scripts/shebang.lua", "#!/bin/lua\n" + compiled);
    InitFileSystem();
    const char* const refused[] = {
        "loadstring(code) == nil",
        "load(code) == nil",
        "load(code, 'chunk', 'b') == nil",
        "loadstring('#!/bin/lua\\n' .. code) == nil",
        "load(function() local c = code code = nil return c end) == nil",
        "loadfile('scripts/compiled.lua') == nil",
        "loadfile('scripts/shebang.lua') == nil",
        "not pcall(dofile, 'scripts/compiled.lua')",
        "not pcall(require, 'scripts.compiled')",
        "string.dump == nil",
    };
    for (const char* expression : refused) {
        lua_pushlstring(L(), compiled.data(), compiled.size());
        lua_setglobal(L(), "code");
        EXPECT_EQ(Eval(expression), "true") << expression;
    }
    // Source text loads as before.
    EXPECT_EQ(Eval("loadstring('return 1 + 1')() + load('return 40')()"), "42");
}

TEST_F(ScriptTest, LuaFileFunctionsGoThroughTheFileLayer) {
    Write("assets/scripts/mod/thing.lua", "return { name = 'thing' }");
    Write("assets/lib.vtp", file_test::BuildVtp({{"helper.lua", "helped = (helped or 0) + 1; return 'h'"}}));
    InitFileSystem();
    EXPECT_EQ(Eval("require('mod.thing').name"), "thing");
    EXPECT_EQ(Eval("require('mod.thing') == require('mod.thing')"), "true");
    EXPECT_EQ(Eval("dofile('helper.lua')"), "h");
    EXPECT_EQ(Eval("loadfile('helper.lua')() .. helped"), "h2");
    EXPECT_EQ(Eval("select(2, loadfile('nowhere.lua'))"), "cannot open nowhere.lua");
    EXPECT_EQ(Eval("select(2, pcall(require, 'nowhere'))").find("no file 'scripts/nowhere.lua'") != std::string::npos,
              true);
    // Patterns are split by character, not by byte: a non-ASCII folder does not hang the search.
    Run("package.path = 'l\xc3\xa9gume/?.lua;nowhere/?.lua'");
    EXPECT_EQ(Eval("select(2, pcall(require, 'missing'))").find("no file 'nowhere/missing.lua'") != std::string::npos,
              true);
}

// A script must not reach outside the game's own files: no raw disk paths, no data folders.
TEST_F(ScriptTest, ScriptsLoadOnlyFromTheAssetTree) {
    Write("outside.lua", "reached = 'disk'; return 'disk'");
    Write("data/user/outside.lua", "reached = 'user'; return 'user'");
    InitFileSystem();
    const std::string disk = "::" + root_ + "/outside.lua";
    Run("package.path = '" + root_ + "/?.lua;::" + root_ + "/?.lua;user:?.lua;assets/::" + root_ + "/?.lua'");
    for (const std::string& name : {disk, std::string("user:outside.lua"), "assets/" + disk}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Eval("select(2, loadfile('" + name + "'))"), name + ": scripts load only from the game's assets");
        EXPECT_EQ(Eval("pcall(dofile, '" + name + "')"), "false");
        EXPECT_FALSE(script_->RunScript(name.c_str()));
        EXPECT_TRUE(file_test::LogContains("Script " + name + " refused"));
    }
    EXPECT_EQ(Eval("pcall(require, 'outside')"), "false");
    EXPECT_EQ(Eval("reached"), "nil");
}

// Script code is an asset: compiled once while some holder keeps it, compiled again after the last one lets go.
TEST_F(ScriptTest, ScriptCodeIsCachedAsAnAssetWhileHeld) {
    Write("assets/scripts/cached.lua", "value = 1");
    InitFileSystem();
    TAssetManager manager;
    RegisterScriptCodeFactory(manager);
    TString error;
    std::shared_ptr<TScriptCode> first = LoadScriptCode("scripts/cached.lua?group=1", "", &error);
    ASSERT_TRUE(first) << error.CStr();
    EXPECT_EQ(first->GetLoadState(), kAssetLoaded);
    EXPECT_STREQ(first->GetClassName(), "TScriptCode");

    // A changed file is not compiled again while the code is held: every way to it gives the cached code.
    Write("assets/scripts/cached.lua", "value = 2");
    EXPECT_EQ(LoadScriptCode("Scripts/Cached.lua", "", nullptr), first);
    EXPECT_EQ(manager.LoadAsset("scripts/cached.lua", false, false), first);
    EXPECT_EQ(manager.LoadAsset("scripts/cached", false, false), first);
    ASSERT_TRUE(script_->RunScript("scripts/cached.lua"));
    EXPECT_EQ(Eval("value"), "1");

    first.reset();
    ASSERT_TRUE(script_->RunScript("scripts/cached.lua"));
    EXPECT_EQ(Eval("value"), "2");
}

TEST_F(ScriptTest, ScriptCodeFailuresGiveNoCode) {
    Write("assets/scripts/broken.lua", "value = = 1");
    InitFileSystem();
    TAssetManager manager;
    RegisterScriptCodeFactory(manager);
    TString error;
    EXPECT_FALSE(LoadScriptCode("", "", nullptr));
    EXPECT_FALSE(LoadScriptCode("scripts/none.lua", "", &error));
    EXPECT_NE(std::string(error.CStr()).find("cannot open"), std::string::npos);
    EXPECT_FALSE(manager.LoadAsset("scripts/broken.lua", false, false));
    EXPECT_EQ(CountInLog("LoadScriptCode: cannot compile scripts/broken.lua"), 1);
    EXPECT_EQ(manager.GetCacheSize(), 0u);
}

TEST_F(ScriptTest, PackagePathIsSetOnlyWhenChanged) {
    script_->SetPackagePath("custom/?.lua");
    EXPECT_EQ(Eval("package.path"), "custom/?.lua");
    Run("package.path = 'changed by script'");
    script_->SetPackagePath("custom/?.lua");
    EXPECT_EQ(Eval("package.path"), "changed by script");
    // Text with quotes is data, never Lua source.
    script_->SetPackagePath("it's';x=1;--?.lua");
    EXPECT_EQ(Eval("package.path"), "it's';x=1;--?.lua");
    EXPECT_EQ(Eval("x"), "nil");
}

TEST_F(ScriptTest, GlobalsAndPops) {
    script_->SetGlobalString("s", "text");
    script_->SetGlobalNumber("n", 2.5);
    EXPECT_EQ(Eval("s .. n"), "text2.5");
    std::unique_ptr<TLuaTable> table(script_->GetGlobalTable("package"));
    EXPECT_TRUE(table);
    EXPECT_FALSE(script_->GetGlobalTable("s"));

    lua_State* s = L();
    lua_pushnumber(s, 4);
    EXPECT_EQ(script_->PopNumber(), 4);
    lua_pushstring(s, "p");
    EXPECT_STREQ(script_->PopString().CStr(), "p");
    ASSERT_TRUE(script_->DoLuaString("return {0.1, 0.2, 0.3}", -1, 1));
    const TColor c = script_->PopColor();
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 0.0f);
    EXPECT_EQ(lua_gettop(s), 0);
}

TEST_F(ScriptTest, DisableLuaJitSwitchesTheCompilerOff) {
    // Only a script without budgets has the compiler.
    script_ = std::make_unique<TScript>(TScript::kUnbudgeted);
    EXPECT_EQ(Eval("(jit.status())"), "true");
    DisableLuaJit(script_->GetOwnLuaState());
    EXPECT_EQ(Eval("(jit.status())"), "false");
}

// --- coroutines ---------------------------------------------------------------------------------------------------

class CoroutineTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        tasks_ = std::make_unique<TTaskList>();
        tasks_->AddTask(script_.get());
    }
    void TearDown() override {
        tasks_->RemoveTask(script_.get());
        tasks_.reset();
        ScriptTest::TearDown();
    }
    void Pass() {
        time_.Advance(16);
        tasks_->Run(0);
    }

    TFakeEngineTime time_{1000};
    std::unique_ptr<TTaskList> tasks_;
};

TEST_F(CoroutineTest, ReturnedFunctionRunsAsTaskUntilItEnds) {
    EXPECT_FALSE(script_->Ready(0));
    Run("steps = 0; return function() for i = 1, 3 do steps = i; coroutine.yield() end; steps = 'done' end");
    // Ran up to its first yield before DoLuaString returned.
    EXPECT_EQ(Eval("steps"), "1");
    EXPECT_TRUE(script_->IsYielded());
    Pass();
    EXPECT_EQ(Eval("steps"), "2");
    Pass();
    Pass();
    EXPECT_EQ(Eval("steps"), "done");
    EXPECT_FALSE(script_->IsYielded());
    EXPECT_FALSE(script_->Ready(0));
}

TEST_F(CoroutineTest, RunScriptStartsTheCoroutineBeforeReturning) {
    Write("assets/scripts/main.lua", "return function() started = true; coroutine.yield(); finished = true end");
    InitFileSystem();
    EXPECT_TRUE(script_->RunScript("scripts/main.lua"));
    EXPECT_EQ(Eval("started"), "true");
    EXPECT_EQ(Eval("finished"), "nil");
    Pass();
    EXPECT_EQ(Eval("finished"), "true");
}

TEST_F(CoroutineTest, YieldsAcrossPcall) {
    Run("log = ''; return function() "
        "  local ok, err = pcall(function() log = log .. 'a'; coroutine.yield(); log = log .. 'b'; error('inner') end) "
        "  log = log .. (ok and 'ok' or 'caught'); coroutine.yield(); log = log .. 'c' end");
    EXPECT_EQ(Eval("log"), "a");
    Pass();
    EXPECT_EQ(Eval("log"), "abcaught");
    Pass();
    EXPECT_EQ(Eval("log"), "abcaughtc");
    EXPECT_EQ(CountInLog("Lua error"), 0);
}

TEST_F(CoroutineTest, CoroutineErrorIsLoggedWithTraceback) {
    Run("return function() coroutine.yield(); local t = nil; return t.field end");
    Pass();
    EXPECT_EQ(CountInLog("Lua error: "), 1);
    EXPECT_EQ(CountInLog("stack traceback:"), 1);
    EXPECT_FALSE(script_->Ready(0));
    // The script survives and runs the next coroutine.
    Run("return function() again = true end");
    EXPECT_EQ(Eval("again"), "true");
}

TEST_F(CoroutineTest, ResumeWithoutCoroutineDoesNothing) {
    Run("return function() end");
    lua_State* s = script_->GetOwnLuaState();
    // Two results: a returned function starts a coroutine only when it is the one result.
    ASSERT_TRUE(script_->DoLuaString("return function() called = true end, 0", -1, 2));
    lua_pop(s, 1);
    EXPECT_EQ(script_->Resume(0), 0);
    EXPECT_EQ(Eval("called"), "nil");
    EXPECT_EQ(lua_type(s, -1), LUA_TFUNCTION);
    lua_pop(s, 1);
}

TEST_F(CoroutineTest, FunctionsRunWhileTheCoroutineWaits) {
    Run("return function() while true do coroutine.yield() end end");
    ASSERT_TRUE(script_->IsYielded());
    // A chunk returning a function while one waits does not replace it.
    Run("ran = 'outside'; return function() ran = 'replaced' end");
    EXPECT_EQ(Eval("ran"), "outside");
    EXPECT_TRUE(script_->IsYielded());

    lua_State* s = script_->GetLuaState();
    ASSERT_TRUE(script_->DoLuaString("return function(a, b) sum = a + b end", -1, 1));
    lua_pushnumber(s, 2);
    lua_pushnumber(s, 3);
    EXPECT_EQ(script_->RunFunction(2, 0), 0);
    EXPECT_EQ(Eval("sum"), "5");
    EXPECT_TRUE(script_->IsYielded());
}

TEST_F(CoroutineTest, StepFromInsideTheCoroutineComplainsOnce) {
    struct Stepper {
        TScript* script;
        void Step() { script->Step(); }
    } stepper{script_.get()};
    TLuaBindings bindings;
    bindings.Bind(*script_, "StepScript", &stepper, &Stepper::Step);
    Run("return function() StepScript(); reached = true end");
    EXPECT_EQ(Eval("reached"), "true");
    EXPECT_EQ(CountInLog("the coroutine is already running"), 1);
    EXPECT_EQ(CountInLog("the running coroutine cannot be deleted from inside itself"), 1);
}

class InjectingScript : public TScript {
public:
    bool InjectFunction() override {
        taken = std::make_unique<TLuaFunction>(GetLuaState());
        return true;
    }
    std::unique_ptr<TLuaFunction> taken;
};

TEST(ScriptInjectionTest, WaitingScriptIsOfferedTheClosureFirst) {
    InjectingScript script;
    ASSERT_TRUE(script.DoLuaString("return function() while true do coroutine.yield() end end"));
    ASSERT_TRUE(script.IsYielded());
    lua_State* s = script.GetLuaState();
    ASSERT_EQ(luaL_loadstring(s, "injected = ..."), 0);
    lua_pushstring(s, "arg");
    EXPECT_EQ(script.RunFunction(1, 0), 0);
    ASSERT_TRUE(script.taken);
    lua_getglobal(s, "injected");
    EXPECT_TRUE(lua_isnil(s, -1));
    lua_pop(s, 1);
    // The closure calls the function with the packed argument.
    script.taken->Push();
    EXPECT_EQ(lua_pcall(s, 0, 0, 0), 0);
    lua_getglobal(s, "injected");
    EXPECT_STREQ(lua_tostring(s, -1), "arg");
    lua_pop(s, 1);
    script.taken.reset();
}

// A text whose results are wanted runs at once beside the waiting coroutine and leaves its results; one that wants
// none is still offered to the script.
TEST(ScriptInjectionTest, ResultsWantedWhileTheCoroutineWaitsAreTheTextsOwn) {
    InjectingScript script;
    ASSERT_TRUE(script.DoLuaString("return function() while true do coroutine.yield() end end"));
    ASSERT_TRUE(script.IsYielded());
    lua_State* s = script.GetLuaState();
    lua_pushstring(s, "below");
    const int top = lua_gettop(s);
    ASSERT_TRUE(script.DoLuaString("return 6 * 7, 'two'", -1, 2));
    EXPECT_EQ(script.PopString(), TString("two"));
    ASSERT_TRUE(script.DoLuaString("seen = 1 return seen + 41", -1, 1));
    EXPECT_EQ(lua_gettop(s), top + 2);
    EXPECT_EQ(script.PopNumber(), 42.0);
    EXPECT_EQ(script.PopNumber(), 42.0);
    EXPECT_EQ(script.PopString(), TString("below"));
    EXPECT_FALSE(script.taken) << "nothing was handed to the coroutine";
    EXPECT_TRUE(script.IsYielded());
    EXPECT_FALSE(script.DoLuaString("return nosuch.field", -1, 1));
    EXPECT_EQ(lua_gettop(s), top - 1);

    ASSERT_TRUE(script.DoLuaString("later = 1"));
    EXPECT_TRUE(script.taken);
    script.taken.reset();
}

}  // namespace script_test

namespace {

// "nojit" is read once per run, so the check runs in a fresh process of its own.
int ScriptStateWithNoJit() {
    TS50::SetSetting("nojit", "1");
    TS50::TScript script;
    if (!script.DoLuaString("return jit == nil", -1, 1)) return 2;
    return lua_toboolean(script.GetLuaState(), -1) ? 0 : 1;
}

TEST(ScriptNoJitTest, NoJitStateHasNoJitLibrary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ScriptStateWithNoJit()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
