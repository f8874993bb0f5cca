#pragma once

#include <cstddef>
#include <cstdint>
#include <luajit-2.1/lua.hpp>
#include <memory>
#include <string>

namespace TS50 {

// What one run of Lua may take: instructions run, the memory its Lua instance may hold meanwhile, and the real time
// it may last. Zero turns a budget off.
struct TLuaBudgetLimits {
    std::int64_t instructions = 0;
    std::int64_t memoryBytes = 0;
    std::int64_t milliseconds = 0;
};

// The budgets of the game's scripts, from the settings "luainstructions" (a count), "luamemory" (megabytes) and
// "luatime" (milliseconds), with defaults far above what the game's own scripts need.
TLuaBudgetLimits GetLuaRunLimits();

// The budgets of one Lua instance (a state and its coroutines). Every run of Lua that the engine starts on an event
// is counted from its start (see TLuaRun): past its instructions or its memory the run is stopped as a Lua error
// stops it, with one log line naming the file that ran and the budget. The instructions are counted by a hook, so
// the JIT compiler is off in the instance (compiled code would not count); the memory by the instance's allocator,
// which refuses growth past the budget while a run goes on (outside runs nothing is refused: the engine's own
// pushes must not fail). Every budgeted instance also draws on one account shared by all of them, bounded by the
// setting "luamemory": a run whose growth would take the instances together past it is stopped the same way, its
// line telling what the others held, so that many instances cannot together hold more than one may. Native work
// that no instruction counts (a comparison of long strings, a walk over an emptied table) is bounded by the run's
// time: a watchdog thread sets the count hook to fire at the next instruction once the outermost run is past it, so
// a run ends at most one native call after its time. Once stopped, every instruction of the run stops it again
// until the outermost run ends: a pcall, a message handler, a load reader or a coroutine that catches the stop
// cannot go on, only the engine's own functions marked by Exempt (a waiting loop that must get back to its wait, the
// reader of a dialog file whose opener goes on). Once a run, the stop coming back into one of those grants a short
// grace to what called it, after which every instruction but theirs stops the run again.
// No message handler of the script runs for a stop (see PushLuaErrorHandler): the stop is raised inside the count
// hook, where nothing would be counted.
//
// The runs of a frame of the game (BeginFrame) share a frame account of twice a run's instructions and time: a run
// that takes the frame past it is stopped with its own line, so that many scripts each within its budget cannot
// keep the game from drawing. Runs on other threads, and before any frame, are in no frame account.
class TLuaBudget {
public:
    // Installs the budgets on a new state (nothing run in it yet); logPrefix starts its log lines.
    static TLuaBudget* Install(lua_State* L, const TLuaBudgetLimits& limits, const char* logPrefix);
    // Takes the budgets off before the state is closed: the state's own allocator must close it.
    static void Remove(lua_State* L);
    // The budgets of L's instance; null when it has none.
    static TLuaBudget* Of(lua_State* L);

    const TLuaBudgetLimits& GetLimits() const { return mLimits; }
    std::int64_t GetMemoryUsed() const { return mUsed; }
    // The runs stopped so far; read before and after a call, it tells whether the call's run was stopped.
    std::int64_t GetStopCount() const { return mStops; }
    // Room of the shared account that this instance's runs leave to the others: their growth is refused once the
    // account would hold more than its bound less bytes. For instances of which content makes many (effects), so
    // that together they cannot take the memory the game's own scripts need.
    void LeaveSharedRoom(std::int64_t bytes) { mLeftShared = bytes > 0 ? bytes : 0; }

    // Counts work that native code does for the running Lua (a pattern match's steps) as that many instructions:
    // past the budget the run is stopped there, as the count hook stops it. Harmless on a state without budgets.
    static void Charge(lua_State* L, std::int64_t instructions);
    // The same for a number of bytes native code reads or writes for the running Lua (one instruction per
    // kBytesPerInstruction). The memory a run takes is charged so, too, as the allocator grants it: a concatenation
    // or a library function that makes a large string costs what copying it costs.
    static void ChargeBytes(lua_State* L, std::int64_t bytes);
    static constexpr std::int64_t kBytesPerInstruction = 64;
    // The same where nothing may be raised (an engine loop over many records that Lua asked for): false once the
    // run is past its budget, which is then stopped as a refused allocation stops it (its next instruction raises
    // the stop, with its line), and the caller leaves the rest of its work undone. True on a state without budgets
    // and outside runs.
    static bool ChargeWork(lua_State* L, std::int64_t instructions);
    // Native work the engine does for L's scripts once a frame outside their runs (an effect's particle programs run
    // over its particles), counted as instructions in an account of the frame's apart from its runs' and as large:
    // false, nothing taken, when the work would take the account past it, and the work is left undone. True on a
    // state without budgets and outside frames.
    static bool TakeFrameWork(lua_State* L, std::int64_t instructions);
    // Native memory the engine holds for the instance's scripts (an effect's particle storage), drawn from the
    // instance's memory budget and the shared account as Lua's own memory is. During a run, bytes past either are
    // refused: false, nothing held, and the run stopped as a refused allocation stops it (its next instruction
    // raises the stop, with the memory budget's line); once stopped, past them by the headroom its allocations
    // have. Making them is charged as a copy of as many bytes. Release
    // gives back what Hold took. Harmless on a state without budgets (Hold answers true).
    static bool Hold(lua_State* L, std::int64_t bytes);
    static void Release(lua_State* L, std::int64_t bytes);
    // Whether the run in progress on L's instance has been stopped by a budget, or between runs, whether the last
    // run was. False on a state without budgets.
    static bool WasStopped(lua_State* L);
    // The Lua memory all budgeted instances hold together, and the bound of that sum (0: none).
    static std::int64_t GetSharedMemoryUsed();
    static std::int64_t GetSharedMemoryLimit();

    // Marks the function on top of L's stack (popped) as the engine's own: a stopped run goes on in it, and is
    // stopped again in whatever else it calls once its grace is over.
    static void Exempt(lua_State* L);

    // A frame of the game begins on this thread: the runs from here to the next frame share its account.
    static void BeginFrame();
    // No frame goes on on this thread: the runs after it are in no frame account.
    static void EndFrame();

private:
    friend class TLuaRun;
    friend class TLuaNativeLevel;
    friend class TLuaHeld;
    enum class TStop {
        kNone,
        kInstructions,
        kMemory,
        kSharedMemory,
        kNesting,
        kStack,
        kTime,
        kFrameInstructions,
        kFrameTime
    };

    TLuaBudget(lua_State* L, const TLuaBudgetLimits& limits, const char* logPrefix);

    static void* Allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize);
    static void Count(lua_State* L, lua_Debug* record);
    // The watchdog's signal: sets the hook of the thread's run past its time to fire at the next instruction.
    static void Interrupt(int signal);

    // Answers the state of the run it is nested in (null for the outermost), for EndRun; watched answers the state
    // the thread's watchdog slot named before.
    lua_State* BeginRun(lua_State* L, lua_State** watched);
    void EndRun(lua_State* outer, lua_State* watched);
    void Restart(lua_State* L);
    void SetPeriod(lua_State* L, int period);
    // Stops the run once its count or its time is past the budget, and raises the stop on L again at every
    // instruction after (record: the hook's, for the exempt functions; null where native code charges).
    void Enforce(lua_State* L, lua_Debug* record);
    // The stop due now, if any (none once stopped).
    TStop Due() const;
    void Stop(lua_State* L, TStop why);
    // Marks the run stopped where nothing may be raised (memory refused by the allocator or Hold, work by
    // ChargeWork): its line is logged later, and every instruction after stops the run again.
    // Which memory bound growing by growth bytes would pass, if any.
    TStop MemoryRefusal(std::int64_t growth) const;
    void Refuse(TStop why);
    bool InExempt(lua_State* L, lua_Debug* record);
    // Stops the run for nesting native calls too deeply, by levels or by the C stack taken (see TLuaNativeLevel);
    // raises the stop on L when asked.
    void StopNesting(lua_State* L, bool raise);
    // Logs the stop once per run.
    void Report();
    std::string Describe(TStop why) const;

    lua_State* mMain;
    lua_Alloc mAllocate = nullptr;
    void* mAllocatorData = nullptr;
    TLuaBudgetLimits mLimits;
    std::string mPrefix;

    std::int64_t mUsed = 0;
    std::int64_t mCount = 0;
    int mPeriod = 0;
    int mDepth = 0;                  // runs in progress (nested ones count into the outermost)
    lua_State* mRunState = nullptr;  // the state the innermost run in progress started on
    TStop mStop = TStop::kNone;
    std::int64_t mGraceEnd = -1;       // the count up to which a pardoned run goes on
    bool mPardoned = false;            // whether the run has had its grace
    std::int64_t mFrameSpent = 0;      // what the frame's runs before this one took, when it began (-1: no frame)
    std::int64_t mStartNs = 0;         // when the outermost run began, for the frame's time account
    std::int64_t mMemoryHeadroom = 0;  // allowed past the memory budget after its stop, for the engine's handling
    std::int64_t mOthersHeld = 0;      // what the other instances held when the shared account refused growth
    std::int64_t mLeftShared = 0;      // LeaveSharedRoom
    bool mReported = false;
    bool mLastRunStopped = false;  // between runs: whether the last outermost run was stopped
    std::string mFile;             // what ran when the run was stopped
    std::int64_t mStops = 0;
    // Expires with the budget: what a TLuaHeld holds on it is given back with the instance's whole account.
    std::shared_ptr<TLuaBudget*> mAlive = std::make_shared<TLuaBudget*>(this);
};

// Native memory held for an instance's scripts by an object that may outlive the instance (a window or a hot key a
// window script made): drawn as TLuaBudget::Hold draws, and given back when the object ends, unless the instance
// ended first. What one object holds is on one instance at a time: holding for another moves it all there.
class TLuaHeld {
public:
    TLuaHeld() = default;
    ~TLuaHeld() { Release(mBytes); }
    TLuaHeld(const TLuaHeld&) = delete;
    TLuaHeld& operator=(const TLuaHeld&) = delete;

    // Draws bytes more on L's instance; false when the budget refuses them (nothing more held, the run stopped).
    bool Hold(lua_State* L, std::int64_t bytes);
    // Gives back up to bytes of what is held.
    void Release(std::int64_t bytes);
    std::int64_t GetBytes() const { return mBytes; }

private:
    std::weak_ptr<TLuaBudget*> mBudget;
    std::int64_t mBytes = 0;
};

// One level of native code that calls back into Lua: a coroutine resumed, a replacement function of gsub, a sort's
// comparator, a script file run by a function a script called, the engine's own calls into Lua. Lua that does so
// again and again nests on the thread's C stack, where nothing else bounds it, until the game crashes. Past
// kMostLevels on a thread the level is refused: the run is stopped as a budget stops it, with one line (on a state
// without budgets, or outside a run, the level raises the Lua error "C stack overflow").
// The library's own functions that call Lua take no level (a format's __tostring, print's tostring), so the C stack
// itself is bounded too: once the thread's runs have taken more than kMostStackBytes of it below where the outermost
// began, a level is refused and the count hook stops the run at its next count, with its one line. The game runs its
// scripts on the main thread, whose stack holds that and the engine's own depth.
class TLuaNativeLevel {
public:
    static constexpr int kMostLevels = 200;
    // About twice what kMostLevels of gsub's levels take in a build with the sanitizers (each holds an 8 KB buffer).
    static constexpr std::int64_t kMostStackBytes = std::int64_t{4} << 20;

    // For a C function that Lua called: past the bound it raises on L.
    explicit TLuaNativeLevel(lua_State* L);
    // For the engine's entries into Lua, where no Lua error may be raised: past the bound nothing is entered and
    // Entered() is false; the run is stopped with its line, or without budgets the refusal is logged.
    enum TNoRaise { kNoRaise };
    TLuaNativeLevel(lua_State* L, TNoRaise);
    ~TLuaNativeLevel();
    TLuaNativeLevel(const TLuaNativeLevel&) = delete;
    TLuaNativeLevel& operator=(const TLuaNativeLevel&) = delete;

    bool Entered() const { return mEntered; }
    // Whether a level entered now would be refused, by its count or by the C stack taken.
    static bool IsFull();
    // The message a refused level leaves (as the error value of a call the engine refused).
    static const char* Message();

private:
    bool mEntered = false;
};

// One run of Lua on a state: the outermost run of an instance starts its budgets afresh and, when it ends, logs a
// stop not logged yet. Nested runs (Lua that native code called from Lua runs) count into the outermost. Harmless
// on a state without budgets.
class TLuaRun {
public:
    explicit TLuaRun(lua_State* L);
    ~TLuaRun();
    TLuaRun(const TLuaRun&) = delete;
    TLuaRun& operator=(const TLuaRun&) = delete;

private:
    TLuaBudget* mBudget;
    lua_State* mOuter = nullptr;
    lua_State* mWatched = nullptr;
};

}  // namespace TS50
