#include "core/script/luabudget.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/base/tstring.h"

namespace TS50 {

namespace {

// The game's own runs take far less (a run is one event's rules or one screen's handler, and a state holds a
// scene's or a screen's few tables), and this many instructions still stop a runaway loop within a fraction of a
// second.
constexpr std::int64_t kDefaultInstructions = 100'000'000;
constexpr std::int64_t kDefaultMemoryMb = 256;
constexpr std::int64_t kMostMemoryMb = std::int64_t{1} << 20;

// The hook counts in steps of this many instructions; after a stop, the run's Lua may go on for the grace (enough
// for a pcall that caught the stop to report it and return), and then every instruction stops it again.
constexpr int kCountStep = 1000;
constexpr std::int64_t kGrace = 100'000;
constexpr std::int64_t kLeastHeadroom = std::int64_t{1} << 20;

constexpr char kStopMessage[] = "the run was stopped: it went past its budget";
constexpr char kNestingMessage[] = "C stack overflow";

// Native levels in progress on this thread (see TLuaNativeLevel): the C stack they take is the thread's. The state
// each was entered from is kept, to name the file of a nesting stopped.
thread_local int tNativeLevels = 0;
thread_local lua_State* tLevelStates[TLuaNativeLevel::kMostLevels];

// The account every budgeted instance draws on, and its bound (0: none), taken from the settings as each instance
// gets its budgets. Atomic: the allocators of instances on other threads may touch it.
std::atomic<std::int64_t> gSharedUsed{0};
std::atomic<std::int64_t> gSharedLimit{0};

std::int64_t SettingCount(const char* key, std::int64_t fallback, std::int64_t most) {
    const TString text = GetSetting(key);
    if (text.IsEmpty()) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text.CStr(), &end, 10);
    if (end == text.CStr() || value < 0) {
        DebugOut(TString::Format("Setting %s: \"%s\" is not a count; %lld is used", key, text,
                                 static_cast<long long>(fallback)));
        return fallback;
    }
    return std::min<std::int64_t>(value, most);
}

// The file of the innermost Lua function running on L: the chunk name of a file without its "@", else the short
// form of the code's text. Reads the stack only, so it may be called from the allocator.
std::string RunningFile(lua_State* L, int mostLevels = 64) {
    lua_Debug record;
    for (int level = 0; level < mostLevels && lua_getstack(L, level, &record) != 0; ++level) {
        if (lua_getinfo(L, "S", &record) == 0 || !record.source) continue;
        if (record.source[0] == '@') return record.source + 1;
        // Library functions written in Lua (short source "[builtin:...]") are not the script's file.
        if (record.source[0] != '=' && std::strncmp(record.short_src, "[builtin:", 9) != 0) return record.short_src;
    }
    return "(no Lua file)";
}

// The file of a run stopped for its nesting: the levels' functions may all have been entered by tail calls, which
// leave no frame, so the stack is searched to its Lua function at the bottom, and the states of the levels (each
// may be a coroutine of its own) from the innermost out.
std::string NestingFile(lua_State* L) {
    constexpr int kMostFrames = 8 * TLuaNativeLevel::kMostLevels;
    std::string file = RunningFile(L, kMostFrames);
    for (int level = tNativeLevels - 1; level >= 0 && file == "(no Lua file)"; --level) {
        file = RunningFile(tLevelStates[level], kMostFrames);
    }
    return file;
}

}  // namespace

TLuaBudgetLimits GetLuaRunLimits() {
    TLuaBudgetLimits limits;
    limits.instructions = SettingCount("luainstructions", kDefaultInstructions, INT64_MAX / 2);
    limits.memoryBytes = SettingCount("luamemory", kDefaultMemoryMb, kMostMemoryMb) << 20;
    return limits;
}

TLuaBudget* TLuaBudget::Install(lua_State* L, const TLuaBudgetLimits& limits, const char* logPrefix) {
    if (!L || Of(L) || (limits.instructions <= 0 && limits.memoryBytes <= 0)) return nullptr;
    return new TLuaBudget(L, limits, logPrefix);
}

TLuaBudget::TLuaBudget(lua_State* L, const TLuaBudgetLimits& limits, const char* logPrefix)
    : mMain(L), mLimits(limits), mPrefix(logPrefix ? logPrefix : "Lua") {
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    // The state's own allocator goes on placing the blocks (this JIT keeps its objects in low memory); the wrapper
    // counts them and refuses growth past the budget.
    mAllocate = lua_getallocf(L, &mAllocatorData);
    mUsed = static_cast<std::int64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + lua_gc(L, LUA_GCCOUNTB, 0);
    gSharedUsed += mUsed;
    gSharedLimit = GetLuaRunLimits().memoryBytes;
    mMemoryHeadroom = std::max(mLimits.memoryBytes / 8, kLeastHeadroom);
    lua_setallocf(L, &TLuaBudget::Allocate, this);
    SetPeriod(L, kCountStep);
}

void TLuaBudget::Remove(lua_State* L) {
    TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget) return;
    lua_sethook(L, nullptr, 0, 0);
    // Closing tells the JIT's own allocator by its address: it must be the state's allocator again.
    lua_setallocf(L, budget->mAllocate, budget->mAllocatorData);
    gSharedUsed -= budget->mUsed;
    delete budget;
}

TLuaBudget* TLuaBudget::Of(lua_State* L) {
    void* data = nullptr;
    return lua_getallocf(L, &data) == &TLuaBudget::Allocate ? static_cast<TLuaBudget*>(data) : nullptr;
}

bool TLuaBudget::WasStopped(lua_State* L) {
    const TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget) return false;
    return budget->mDepth > 0 ? budget->mStop != TStop::kNone : budget->mLastRunStopped;
}

std::int64_t TLuaBudget::GetSharedMemoryUsed() { return gSharedUsed; }

std::int64_t TLuaBudget::GetSharedMemoryLimit() { return gSharedLimit; }

void TLuaBudget::SetPeriod(lua_State* L, int period) {
    mPeriod = period;
    lua_sethook(L, &TLuaBudget::Count, LUA_MASKCOUNT, period);
}

void* TLuaBudget::Allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* budget = static_cast<TLuaBudget*>(data);
    const std::int64_t growth = static_cast<std::int64_t>(newSize) - static_cast<std::int64_t>(oldSize);
    if (growth > 0 && budget->mDepth > 0) {
        const std::int64_t headroom = budget->mStop != TStop::kNone ? budget->mMemoryHeadroom : 0;
        const std::int64_t own = budget->mLimits.memoryBytes;
        const std::int64_t shared = gSharedLimit;
        TStop refused = TStop::kNone;
        if (own > 0 && budget->mUsed + growth > own + headroom) {
            refused = TStop::kMemory;
        } else if (shared > 0 && gSharedUsed + growth > shared - budget->mLeftShared + headroom) {
            refused = TStop::kSharedMemory;
        } else if (budget->mLimits.instructions > 0) {
            // Making a block costs what filling it does (a concatenation copies its parts into it): charged as
            // instructions, and past their budget the block is refused as well, since nothing may be raised here.
            budget->mCount += growth / kBytesPerInstruction;
            if (budget->mStop == TStop::kNone && budget->mCount > budget->mLimits.instructions) {
                refused = TStop::kInstructions;
            }
        }
        if (refused != TStop::kNone) {
            // Lua raises its memory error; nothing was changed. The line is logged later, out of the allocator.
            if (budget->mStop == TStop::kNone) {
                budget->mStop = refused;
                ++budget->mStops;
                budget->mOthersHeld = gSharedUsed - budget->mUsed;
                budget->mFile = RunningFile(budget->mRunState);
                budget->mGraceEnd = budget->mCount + kGrace;
            }
            return nullptr;
        }
    }
    void* result = budget->mAllocate(budget->mAllocatorData, block, oldSize, newSize);
    if (result || newSize == 0) {
        budget->mUsed += growth;
        gSharedUsed += growth;
    }
    return result;
}

void TLuaBudget::Count(lua_State* L, lua_Debug* /*record*/) {
    TLuaBudget* budget = Of(L);
    if (!budget) return;
    budget->mCount += budget->mPeriod;
    budget->Enforce(L);
}

void TLuaBudget::Charge(lua_State* L, std::int64_t instructions) {
    TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget || instructions <= 0) return;
    budget->mCount += instructions;
    budget->Enforce(L);
}

void TLuaBudget::ChargeBytes(lua_State* L, std::int64_t bytes) {
    if (bytes > 0) Charge(L, 1 + bytes / kBytesPerInstruction);
}

void TLuaBudget::StopNesting(lua_State* L, bool raise) {
    if (mStop == TStop::kNone) {
        mStop = TStop::kNesting;
        ++mStops;
        mFile = NestingFile(L);
        mGraceEnd = mCount + kGrace;
    }
    Report();
    if (!raise) return;
    lua_pushstring(L, kStopMessage);
    lua_error(L);
}

void TLuaBudget::Enforce(lua_State* L) {
    if (mStop == TStop::kNone) {
        if (mLimits.instructions <= 0 || mCount <= mLimits.instructions) return;
        mStop = TStop::kInstructions;
        ++mStops;
        mFile = RunningFile(L);
        mGraceEnd = mCount + kGrace;
        Report();
        lua_pushstring(L, kStopMessage);
        lua_error(L);
        return;
    }
    // A memory stop that the script caught is told here, out of the allocator.
    Report();
    if (mCount <= mGraceEnd) return;
    if (mPeriod != 1) SetPeriod(L, 1);
    lua_pushstring(L, kStopMessage);
    lua_error(L);
}

std::string TLuaBudget::Describe(TStop why) const {
    if (why == TStop::kInstructions) {
        return TString::Format("%s: %s ran past its budget of %lld Lua instructions; it was stopped", mPrefix.c_str(),
                               mFile.c_str(), static_cast<long long>(mLimits.instructions))
            .CStr();
    }
    if (why == TStop::kNesting) {
        return TString::Format("%s: %s nested calls through native code past %d levels; it was stopped",
                               mPrefix.c_str(), mFile.c_str(), TLuaNativeLevel::kMostLevels)
            .CStr();
    }
    if (why == TStop::kSharedMemory) {
        return TString::Format(
                   "%s: %s needed more than its budget of %lld KB of Lua memory; it was stopped (the budget is shared "
                   "by all the game's scripts, and the others held %lld KB of it)",
                   mPrefix.c_str(), mFile.c_str(), static_cast<long long>(gSharedLimit / 1024),
                   static_cast<long long>(mOthersHeld / 1024))
            .CStr();
    }
    return TString::Format("%s: %s needed more than its budget of %lld KB of Lua memory; it was stopped",
                           mPrefix.c_str(), mFile.c_str(), static_cast<long long>(mLimits.memoryBytes / 1024))
        .CStr();
}

void TLuaBudget::Report() {
    if (mReported || mStop == TStop::kNone) return;
    mReported = true;
    DebugOut(TString(Describe(mStop).c_str()));
}

void TLuaBudget::Restart(lua_State* L) {
    mCount = 0;
    mStop = TStop::kNone;
    mReported = false;
    mFile.clear();
    SetPeriod(L, kCountStep);
}

lua_State* TLuaBudget::BeginRun(lua_State* L) {
    // The innermost run's state is the one whose stack names the file a refused allocation comes from.
    lua_State* outer = mRunState;
    mRunState = L;
    if (mDepth++ > 0) return outer;
    mLastRunStopped = false;
    Restart(L);
    return outer;
}

void TLuaBudget::EndRun(lua_State* outer) {
    mRunState = outer;
    if (--mDepth > 0) return;
    Report();
    mLastRunStopped = mStop != TStop::kNone;
    const bool memoryStop = mStop == TStop::kMemory || mStop == TStop::kSharedMemory;
    // Lua run outside the engine's runs (a native caller's own protected call) counts from here.
    Restart(mMain);
    // What the stopped run left is garbage now; it goes before the next run meets the budget.
    if (memoryStop) lua_gc(mMain, LUA_GCCOLLECT, 0);
}

TLuaNativeLevel::TLuaNativeLevel(lua_State* L) {
    if (tNativeLevels >= kMostLevels) {
        TLuaBudget* budget = TLuaBudget::Of(L);
        if (budget && budget->mDepth > 0) budget->StopNesting(L, true);
        luaL_error(L, "%s", kNestingMessage);
    }
    tLevelStates[tNativeLevels++] = L;
    mEntered = true;
}

TLuaNativeLevel::TLuaNativeLevel(lua_State* L, TNoRaise) {
    if (tNativeLevels >= kMostLevels) {
        TLuaBudget* budget = L ? TLuaBudget::Of(L) : nullptr;
        if (budget && budget->mDepth > 0) {
            budget->StopNesting(L, false);
        } else {
            DebugOut(TString::Format("Lua: calls nested through native code past %d levels; the call was refused",
                                     kMostLevels));
        }
        return;
    }
    tLevelStates[tNativeLevels++] = L;
    mEntered = true;
}

TLuaNativeLevel::~TLuaNativeLevel() {
    if (mEntered) --tNativeLevels;
}

const char* TLuaNativeLevel::Message() { return kNestingMessage; }

bool TLuaNativeLevel::IsFull() { return tNativeLevels >= kMostLevels; }

TLuaRun::TLuaRun(lua_State* L) : mBudget(L ? TLuaBudget::Of(L) : nullptr) {
    if (mBudget) mOuter = mBudget->BeginRun(L);
}

TLuaRun::~TLuaRun() {
    if (mBudget) mBudget->EndRun(mOuter);
}

}  // namespace TS50
