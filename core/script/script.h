#pragma once

#include <luajit-2.1/lua.hpp>
#include <memory>
#include <vector>

#include "core/asset/asset.h"
#include "core/base/color.h"
#include "core/base/rtti.h"
#include "core/base/task.h"
#include "core/base/tstring.h"
#include "core/script/luabind.h"
#include "core/script/luahandle.h"

namespace TS50 {

class TLuaThread;
struct TLuaBudgetLimits;

// The engine's one way to run Lua. A script owns a Lua state with the base (and coroutine), package, table,
// string and, unless "nojit" is set, jit libraries, and the helper globals "_SCRIPT", "_ALERT", "DebugOut",
// "toparams", "GetClosure" and "DumpTable". Lua's dofile, loadfile and require read through the engine's file
// layer; they, load and loadstring accept source text only (compiled chunks are not checked by the runtime), and
// there is no string.dump nor newproxy (a script's finaliser would run uncounted). No native module is open to
// scripts: the preload table starts empty, and package has no loadlib nor searchpath. collectgarbage collects and
// reads only: its options that would change the collector for later runs are Lua errors. The pattern functions of the
// string library are the engine's own, which count their steps into the run's budget (see luapattern.h). Every
// call into Lua is protected, with "_ALERT" ("Lua error: %s") as the message handler (PushLuaErrorHandler). A chunk or
// function that returns a function hands it to the script, which runs it as its coroutine: at once up to its first
// yield, then once per update pass as a task, until it returns or fails. Every run the script starts (a call, a text, a
// resume of its coroutine) is held to the budgets of the settings "luainstructions" and "luamemory" (TLuaBudget): a run
// past one is stopped as a Lua error stops it, with a log line, and the next run starts afresh. The JIT compiler is
// therefore off in a script's state. Main thread only.
class TScript : public TAnimTask {
public:
    // A null state makes a new one; a given state becomes the script's own and is closed with it.
    explicit TScript(lua_State* state = nullptr);
    // A new state whose runs have no budgets, and the JIT as the setting "nojit" has it: for the walks, whose one
    // coroutine plays a whole part of the game.
    enum TUnbudgeted { kUnbudgeted };
    explicit TScript(TUnbudgeted);
    ~TScript() override;
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // One tick of the script task: resumes the coroutine; parks the task once it has ended.
    bool Step() override;
    // Offered a function (on the stack top of GetLuaState) to run while the coroutine is suspended; true when
    // taken. The base pops it and answers false. Not asked while a TOutsideCoroutine of the script lives.
    virtual bool InjectFunction();
    // Resumes the coroutine with argCount values from the stack of GetLuaState: 0 finished, 1 yielded, other
    // values Lua error codes (logged with a traceback). With no coroutine to resume it does nothing and
    // answers 0.
    virtual int Resume(int argCount);
    virtual bool IsThread() const { return false; }

    // The state that stack operations go to: the running coroutine while one runs (or has just been made),
    // otherwise the script's own state. A suspended coroutine is never handed out, since nothing may be called
    // on it.
    lua_State* GetLuaState() const;
    // The state the script was made with.
    lua_State* GetOwnLuaState() const { return mState; }

    // Loads (through the script code cache) and runs a script file; true when it ran without error. A missing
    // file or an empty name answers false without a log line.
    bool RunScript(const TString& name);
    // Compiles and runs a text (length -1: all of it). With wanted 0 nothing stays on the stack, otherwise the
    // results do: such a text runs at once even while the coroutine waits (as under TOutsideCoroutine), never
    // handed to InjectFunction. Errors log "DoLuaString <message> <code>" and reach the global "LuaErrorMessage" when
    // the failed call leaves a message text; an error of LuaErrorMessage itself is logged. True on success.
    bool DoLuaString(const TString& code, int length = -1, int wanted = 0);
    // Calls the function below its argCount arguments on GetLuaState, protected; answers the Lua status.
    int RunFunction(int argCount, int resultCount);
    // Whether the innermost coroutine is suspended.
    bool IsYielded() const;
    // A new coroutine script on the script's own state (the stack size is kept for the interface; coroutines
    // here grow their stacks as needed).
    TLuaThread* NewThread(int cStackSize);

    // Table handles made for native code during one call into Lua; deleted at the next outermost entry.
    void AttachTable(TLuaTable* table);
    void DeleteAttachedTables();

    // Sets package.path when it differs from the stored path.
    void SetPackagePath(const TString& path);
    const TString& GetPackagePath() const { return mPackagePath; }

    // Read the value on the stack top of GetLuaState and pop it.
    double PopNumber();
    TString PopString();
    // Fields 1 to 4 of the table on the top (missing ones 0); the table is popped.
    TColor PopColor();
    void SetGlobalString(const TString& name, const TString& value);
    void SetGlobalNumber(const TString& name, double value);
    // A new handle owned by the caller when the global is a table, else null.
    TLuaTable* GetGlobalTable(const TString& name);

    // While one lives, Lua that the script runs (DoLuaString, RunFunction) never enters the suspended coroutine:
    // it runs at once on the script's own state, protected, and the coroutine stays as it was. For Lua that the
    // engine runs in the middle of its own work (animation keyframes, anything run while drawing), which must
    // neither wait nor let the coroutine's script go on there.
    class TOutsideCoroutine {
    public:
        explicit TOutsideCoroutine(TScript& script);
        ~TOutsideCoroutine();
        TOutsideCoroutine(const TOutsideCoroutine&) = delete;
        TOutsideCoroutine& operator=(const TOutsideCoroutine&) = delete;

    private:
        TScript& mRoot;
    };
    bool IsOutsideCoroutine() { return Root().mOutsideCoroutine > 0; }

protected:
    // A coroutine script: the state is a coroutine of the parent's state and shares its globals, which are
    // already set up.
    TScript(lua_State* coroutine, const TString& packagePath);
    enum TBare { kBare };
    // A script owning the given state with nothing set up in it: no libraries, no helper globals, no budgets.
    TScript(lua_State* state, TBare);
    TScript(lua_State* state, const TLuaBudgetLimits& limits);
    // Loads a script file (through the script code cache) as a function on the stack top of GetLuaState; false
    // when the name is empty or the file missing (quietly) or it does not compile (logged as a Lua error), the
    // stack then as it was.
    bool LoadScriptFile(const TString& name);
    void DeleteChild();
    int ResumeOwnState(int argCount);

    lua_State* mState;
    std::unique_ptr<TScript> mChild;
    bool mRunning = false;  // inside lua_resume of this script's own state

private:
    friend class TLuaBindings;

    void SetUpState();
    TScript& Root();
    void StartCoroutine(lua_State* s);
    void ApplyPackagePath();
    void AddBindings(TLuaBindings* bindings);
    void RemoveBindings(TLuaBindings* bindings);

    std::vector<TLuaTable*> mAttachedTables;
    TString mPackagePath;
    int mEntryDepth = 0;        // nested calls into Lua in progress (kept on the root script)
    int mOutsideCoroutine = 0;  // live TOutsideCoroutine guards (kept on the root script)
    bool mFinished = false;
    std::vector<TLuaBindings*> mBindings;
    TLuaBindings mOwnBindings;
};

// A script whose state is a coroutine of a parent state. The coroutine object is held in the registry while the
// thread script lives.
class TLuaThread : public TScript {
public:
    TLuaThread(lua_State* parentState, int cStackSize);
    ~TLuaThread() override;

    bool IsThread() const override { return true; }
    int Resume(int argCount) override;

private:
    std::unique_ptr<TLuaObjectWrapper> mThreadObject;
};

// A compiled Lua chunk held as an asset: LuaJIT bytecode without debug information, made from a script file. It
// is made loaded; the asset manager caches it (weakly) like every other asset, so a script file is compiled once
// while some holder keeps its code alive.
class TScriptCode : public TAsset {
    TS_DECLARE_CLASS(TScriptCode, TAsset)

    explicit TScriptCode(const TString& code) : mCode(code), mSize(code.ByteLength()) { SetLoadState(kAssetLoaded); }

    // Nothing to load: the code is made compiled. Answers whether there is code, so a queued reload keeps it.
    bool Process() override { return mSize > 0; }

    TString GetCode() const { return mCode; }
    int GetSize() const { return mSize; }

private:
    TString mCode;
    int mSize;
};

// Compiles the script file (options after "?" dropped) into code, or answers the code the asset manager still
// caches under that name (matched without regard to ASCII case). The result is cached with the asset manager
// when there is one; without one every call compiles. Empty on failure, with the compiler's message in errorText
// when given.
std::shared_ptr<TScriptCode> LoadScriptCode(const TString& name, const TString& packagePath, TString* errorText);

class TAssetManager;
// Makes the asset manager build script code for the extension "lua".
void RegisterScriptCodeFactory(TAssetManager& manager);

// Loads a source file through the engine's file layer as a function on the stack top (chunk name "@" + name).
// Only names inside the asset tree load (no disk paths, no data folders; logged), and binary chunks are refused.
// On failure answers the Lua error code with the message on the stack top.
int LoadLuaSourceFile(lua_State* L, const TString& name);

// Pushes the message handler the engine's protected calls take: it hands the message to the global "_ALERT" (the
// native reporter, "Lua error: %s", when that is not a function), but runs nothing for a budget's stop.
void PushLuaErrorHandler(lua_State* L);

// Calls the function below its argCount arguments on L as one budgeted run (TLuaRun), protected, with the handler of
// PushLuaErrorHandler; answers the Lua status. Nothing of TScript's coroutine handling: for the engine's own calls
// into a state.
int CallLuaProtected(lua_State* L, int argCount, int resultCount);

// "?.lua;scripts/?.lua;../?.lua;../../?.lua"
TString GetDefaultPackagePath();
// The setting "nojit", read at the first call and kept for the run.
bool IsNoJitSet();
// Switches the JIT compiler off for the whole Lua instance.
void DisableLuaJit(lua_State* L);

// The script that made the Lua instance of L (kept in the registry, out of reach of scripts); null when none.
TScript* LuaScriptOf(lua_State* L);
// Records the script of a Lua instance; null forgets it.
void RegisterLuaScript(lua_State* mainState, TScript* script);

}  // namespace TS50
