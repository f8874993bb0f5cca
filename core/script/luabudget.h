#pragma once

#include <cstddef>
#include <cstdint>
#include <luajit-2.1/lua.hpp>
#include <string>

namespace TS50 {

// What one run of Lua may take: instructions run, and the memory its Lua instance may hold meanwhile. Zero turns a
// budget off.
struct TLuaBudgetLimits {
    std::int64_t instructions = 0;
    std::int64_t memoryBytes = 0;
};

// The budgets of the game's scripts, from the settings "luainstructions" (a count) and "luamemory" (megabytes),
// with defaults far above what the game's own scripts need.
TLuaBudgetLimits GetLuaRunLimits();

// The budgets of one Lua instance (a state and its coroutines). Every run of Lua that the engine starts on an event
// is counted from its start (see TLuaRun): past its instructions or its memory the run is stopped as a Lua error
// stops it, with one log line naming the file that ran and the budget. The instructions are counted by a hook, so
// the JIT compiler is off in the instance (compiled code would not count); the memory by the instance's allocator,
// which refuses growth past the budget while a run goes on (outside runs nothing is refused: the engine's own
// pushes must not fail). Every budgeted instance also draws on one account shared by all of them, bounded by the
// setting "luamemory": a run whose growth would take the instances together past it is stopped the same way, its
// line telling what the others held, so that many instances cannot together hold more than one may. A run that catches
// the stop (pcall) may finish what it does in a short grace; after that every instruction stops it again, so a script
// cannot swallow the stop and go on. No message handler of the script runs for a stop (see
// PushLuaErrorHandler): the stop is raised inside the count hook, where nothing would be counted. Main thread
// only.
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
    // Whether the run in progress on L's instance has been stopped by a budget, or between runs, whether the last
    // run was. False on a state without budgets.
    static bool WasStopped(lua_State* L);
    // The Lua memory all budgeted instances hold together, and the bound of that sum (0: none).
    static std::int64_t GetSharedMemoryUsed();
    static std::int64_t GetSharedMemoryLimit();

private:
    friend class TLuaRun;
    friend class TLuaNativeLevel;
    enum class TStop { kNone, kInstructions, kMemory, kSharedMemory, kNesting };

    TLuaBudget(lua_State* L, const TLuaBudgetLimits& limits, const char* logPrefix);

    static void* Allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize);
    static void Count(lua_State* L, lua_Debug* record);

    // Answers the state of the run it is nested in (null for the outermost), for EndRun.
    lua_State* BeginRun(lua_State* L);
    void EndRun(lua_State* outer);
    void Restart(lua_State* L);
    void SetPeriod(lua_State* L, int period);
    // Stops the run once its count is past the budget (and again past the grace); raises the stop on L.
    void Enforce(lua_State* L);
    // Stops the run for nesting native calls too deeply (see TLuaNativeLevel); raises the stop on L when asked.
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
    std::int64_t mGraceEnd = 0;
    std::int64_t mMemoryHeadroom = 0;  // allowed past the memory budget after its stop, for the grace
    std::int64_t mOthersHeld = 0;      // what the other instances held when the shared account refused growth
    std::int64_t mLeftShared = 0;      // LeaveSharedRoom
    bool mReported = false;
    bool mLastRunStopped = false;  // between runs: whether the last outermost run was stopped
    std::string mFile;             // what ran when the run was stopped
    std::int64_t mStops = 0;
};

// One level of native code that calls back into Lua: a coroutine resumed, a replacement function of gsub, a sort's
// comparator, a script file run by a function a script called, the engine's own calls into Lua. Lua that does so
// again and again nests on the thread's C stack, where nothing else bounds it, until the game crashes. Past
// kMostLevels on a thread the level is refused: the run is stopped as a budget stops it, with one line (on a state
// without budgets, or outside a run, the level raises the Lua error "C stack overflow").
class TLuaNativeLevel {
public:
    static constexpr int kMostLevels = 200;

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
    // Whether a level entered now would be refused.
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
};

}  // namespace TS50
