#include "core/script/luabudget.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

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
// Far above what the instruction budget takes (half a second of the interpreter's loop; native work charged as
// instructions, a copy of 64 bytes each, a few seconds on a slow, loaded machine): only native work that no
// instruction counts meets it, never a walk's run.
constexpr std::int64_t kDefaultMilliseconds = 10000;
constexpr std::int64_t kMostMilliseconds = 3'600'000;
// A frame's runs together may take this many times a run's budgets.
constexpr std::int64_t kFrameRuns = 2;

// The hook counts in steps of this many instructions; after a stop it fires at every instruction. A stopped run back
// in an exempt function of the engine's may go on for the grace once.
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

// The engine's own functions a stopped run goes on in (TLuaBudget::Exempt), a registry table keyed by function.
const char kExemptKey = 0;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A thread's outermost run, as the watchdog sees it: armed with a generation and a deadline; fired once the
// watchdog found it past the deadline. The state is the innermost run's, whose hook the signal sets.
struct TWatchSlot {
    std::atomic<bool> taken{false};
    std::atomic<std::uint64_t> armed{0};
    std::atomic<std::uint64_t> fired{0};
    std::atomic<std::int64_t> deadline{0};
    std::atomic<lua_State*> state{nullptr};
    pthread_t thread{};
};
constexpr int kMostWatchedThreads = 16;
TWatchSlot gWatchSlots[kMostWatchedThreads];
std::atomic<std::uint64_t> gWatchGeneration{0};
constexpr auto kWatchPeriod = std::chrono::milliseconds(5);

// The thread's slot, given back when the thread ends.
struct TWatchSlotHold {
    TWatchSlot* slot = nullptr;
    bool tried = false;
    ~TWatchSlotHold() {
        if (slot) slot->taken = false;
    }
};
thread_local TWatchSlotHold tWatchSlot;
// Set while the thread sets the hook itself, which the watchdog's signal must not interrupt with a hook of its own.
thread_local volatile std::sig_atomic_t tSettingHook = 0;
// Runs in progress on this thread, over all instances; when the outermost began; whether its deadline is the frame's.
thread_local int tRuns = 0;
thread_local std::int64_t tRunStartNs = 0;
thread_local bool tFrameDeadline = false;
// Where the thread's outermost run began on the C stack (0: no run).
thread_local std::uintptr_t tRunStackBase = 0;

std::uintptr_t StackPlace() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// The C stack the thread's runs have taken below where the outermost began (the stack grows down).
std::int64_t StackTaken() {
    const std::uintptr_t here = StackPlace();
    return tRunStackBase > here ? static_cast<std::int64_t>(tRunStackBase - here) : 0;
}

bool StackIsFull() { return StackTaken() > TLuaNativeLevel::kMostStackBytes; }

// The frame's account on this thread (BeginFrame): the instructions and the time its ended runs took, and the native
// work done for scripts outside their runs (TakeFrameWork).
struct TFrameAccount {
    bool open = false;
    std::int64_t instructions = 0;
    std::int64_t ns = 0;
    std::int64_t work = 0;
};
thread_local TFrameAccount tFrame;

int WatchSignal() { return SIGRTMIN + 3; }

void Watch() {
    for (;;) {
        std::this_thread::sleep_for(kWatchPeriod);
        const std::int64_t now = NowNs();
        for (TWatchSlot& slot : gWatchSlots) {
            if (!slot.taken) continue;
            const std::uint64_t armed = slot.armed;
            if (armed == 0 || slot.fired == armed || slot.deadline > now) continue;
            slot.fired = armed;
            pthread_kill(slot.thread, WatchSignal());
        }
    }
}

// The calling thread's slot, the watchdog started with the first one; null past kMostWatchedThreads threads.
TWatchSlot* WatchSlot(void (*handler)(int)) {
    if (tWatchSlot.tried) return tWatchSlot.slot;
    tWatchSlot.tried = true;
    static std::once_flag started;
    std::call_once(started, [handler] {
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(WatchSignal(), &action, nullptr);
        std::thread(Watch).detach();
    });
    for (TWatchSlot& slot : gWatchSlots) {
        bool free = false;
        if (slot.taken.compare_exchange_strong(free, true)) {
            slot.armed = 0;
            slot.thread = pthread_self();
            tWatchSlot.slot = &slot;
            return &slot;
        }
    }
    DebugOut(TString::Format("Lua: more than %d threads run Lua; the runs of this one have no time bound",
                             kMostWatchedThreads));
    return nullptr;
}

bool TimeIsUp() {
    const TWatchSlot* slot = tWatchSlot.slot;
    if (!slot) return false;
    const std::uint64_t armed = slot->armed.load(std::memory_order_relaxed);
    return armed != 0 && slot->fired.load(std::memory_order_relaxed) == armed;
}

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
    limits.milliseconds = SettingCount("luatime", kDefaultMilliseconds, kMostMilliseconds);
    return limits;
}

TLuaBudget* TLuaBudget::Install(lua_State* L, const TLuaBudgetLimits& limits, const char* logPrefix) {
    // The time bound rides on the others: alone it would take the compiler off for nothing else.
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
    tSettingHook = 1;
    lua_sethook(L, &TLuaBudget::Count, LUA_MASKCOUNT, period);
    tSettingHook = 0;
}

void TLuaBudget::Interrupt(int /*signal*/) {
    const TWatchSlot* slot = tWatchSlot.slot;
    if (!slot || tSettingHook) return;
    const std::uint64_t armed = slot->armed.load(std::memory_order_relaxed);
    if (armed == 0 || slot->fired.load(std::memory_order_relaxed) != armed) return;
    // The run may be in native code: the hook fires at its next instruction, where Count stops it.
    if (lua_State* L = slot->state.load(std::memory_order_relaxed)) {
        lua_sethook(L, &TLuaBudget::Count, LUA_MASKCOUNT, 1);
    }
}

void TLuaBudget::Exempt(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kExemptKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<char*>(&kExemptKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

bool TLuaBudget::InExempt(lua_State* L, lua_Debug* record) {
    if (lua_getinfo(L, "f", record) == 0) return false;
    lua_pushlightuserdata(L, const_cast<char*>(&kExemptKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool exempt = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        exempt = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return exempt;
}

void TLuaBudget::BeginFrame() { tFrame = TFrameAccount{true, 0, 0, 0}; }

void TLuaBudget::EndFrame() { tFrame = TFrameAccount{}; }

void* TLuaBudget::Allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* budget = static_cast<TLuaBudget*>(data);
    const std::int64_t growth = static_cast<std::int64_t>(newSize) - static_cast<std::int64_t>(oldSize);
    if (growth > 0 && budget->mDepth > 0) {
        TStop refused = budget->MemoryRefusal(growth);
        if (refused == TStop::kNone && budget->mLimits.instructions > 0) {
            // Making a block costs what filling it does (a concatenation copies its parts into it): charged as
            // instructions, and past their budget the block is refused as well, since nothing may be raised here.
            budget->mCount += growth / kBytesPerInstruction;
            if (budget->mStop == TStop::kNone) refused = budget->Due();
        }
        if (refused != TStop::kNone) {
            // Lua raises its memory error; nothing was changed. The line is logged later, out of the allocator.
            budget->Refuse(refused);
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

TLuaBudget::TStop TLuaBudget::MemoryRefusal(std::int64_t growth) const {
    // Once stopped, the run's remaining work (its unwinding, a stopped dialog's opener) has the headroom.
    const std::int64_t headroom = mStop != TStop::kNone ? mMemoryHeadroom : 0;
    if (mLimits.memoryBytes > 0 && mUsed + growth > mLimits.memoryBytes + headroom) return TStop::kMemory;
    const std::int64_t shared = gSharedLimit;
    if (shared > 0 && gSharedUsed + growth > shared - mLeftShared + headroom) return TStop::kSharedMemory;
    return TStop::kNone;
}

void TLuaBudget::Refuse(TStop why) {
    if (mStop != TStop::kNone) return;
    mStop = why;
    ++mStops;
    mOthersHeld = gSharedUsed - mUsed;
    mFile = RunningFile(mRunState);
    // Every instruction after stops the run again.
    SetPeriod(mMain, 1);
}

bool TLuaBudget::Hold(lua_State* L, std::int64_t bytes) {
    TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget || bytes <= 0) return true;
    if (budget->mDepth > 0) {
        // A stopped run's engine functions that go on (a dialog's opener) may hold as Lua's allocations may.
        const TStop refused = budget->MemoryRefusal(bytes);
        if (refused != TStop::kNone) {
            budget->Refuse(refused);
            return false;
        }
        budget->mCount += bytes / kBytesPerInstruction;
    }
    budget->mUsed += bytes;
    gSharedUsed += bytes;
    return true;
}

void TLuaBudget::Release(lua_State* L, std::int64_t bytes) {
    TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget || bytes <= 0) return;
    budget->mUsed -= bytes;
    gSharedUsed -= bytes;
}

bool TLuaHeld::Hold(lua_State* L, std::int64_t bytes) {
    TLuaBudget* budget = L ? TLuaBudget::Of(L) : nullptr;
    if (!budget || bytes <= 0) return true;
    const std::shared_ptr<TLuaBudget*> held = mBudget.lock();
    if (held && *held != budget) {
        const std::int64_t total = mBytes + bytes;
        if (!TLuaBudget::Hold(L, total)) return false;
        Release(mBytes);
        mBytes = total;
        mBudget = budget->mAlive;
        return true;
    }
    if (!held) mBytes = 0;
    if (!TLuaBudget::Hold(L, bytes)) return false;
    mBudget = budget->mAlive;
    mBytes += bytes;
    return true;
}

void TLuaHeld::Release(std::int64_t bytes) {
    bytes = std::min(bytes, mBytes);
    if (bytes <= 0) return;
    mBytes -= bytes;
    if (const std::shared_ptr<TLuaBudget*> held = mBudget.lock()) {
        (*held)->mUsed -= bytes;
        gSharedUsed -= bytes;
    }
}

void TLuaBudget::Count(lua_State* L, lua_Debug* record) {
    TLuaBudget* budget = Of(L);
    if (!budget) return;
    budget->mCount += budget->mPeriod;
    budget->Enforce(L, record);
}

void TLuaBudget::Charge(lua_State* L, std::int64_t instructions) {
    TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget || instructions <= 0) return;
    budget->mCount += instructions;
    budget->Enforce(L, nullptr);
}

void TLuaBudget::ChargeBytes(lua_State* L, std::int64_t bytes) {
    if (bytes > 0) Charge(L, 1 + bytes / kBytesPerInstruction);
}

bool TLuaBudget::ChargeWork(lua_State* L, std::int64_t instructions) {
    TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget || budget->mDepth == 0 || instructions <= 0) return true;
    if (budget->mStop != TStop::kNone) return false;
    budget->mCount += instructions;
    const TStop due = budget->Due();
    if (due == TStop::kNone) return true;
    budget->Refuse(due);
    return false;
}

bool TLuaBudget::TakeFrameWork(lua_State* L, std::int64_t instructions) {
    const TLuaBudget* budget = L ? Of(L) : nullptr;
    if (!budget || !tFrame.open || budget->mLimits.instructions <= 0 || instructions <= 0) return true;
    if (tFrame.work + instructions > kFrameRuns * budget->mLimits.instructions) return false;
    tFrame.work += instructions;
    return true;
}

void TLuaBudget::StopNesting(lua_State* L, bool raise) {
    if (mStop == TStop::kNone) {
        mStop = StackIsFull() ? TStop::kStack : TStop::kNesting;
        ++mStops;
        mFile = NestingFile(L);
        SetPeriod(mMain, 1);
    }
    Report();
    if (!raise) return;
    lua_pushstring(L, kStopMessage);
    lua_error(L);
}

TLuaBudget::TStop TLuaBudget::Due() const {
    if (mLimits.instructions > 0) {
        if (mCount > mLimits.instructions) return TStop::kInstructions;
        if (mFrameSpent >= 0 && mFrameSpent + mCount > kFrameRuns * mLimits.instructions) {
            return TStop::kFrameInstructions;
        }
    }
    if (mLimits.milliseconds > 0 && TimeIsUp()) return tFrameDeadline ? TStop::kFrameTime : TStop::kTime;
    return TStop::kNone;
}

void TLuaBudget::Enforce(lua_State* L, lua_Debug* record) {
    if (mStop == TStop::kNone) {
        // Library functions that call Lua (a format's __tostring, print's tostring) nest on the C stack with no
        // level taken: the stack itself is measured, at least once every kCountStep instructions.
        if (mDepth > 0 && StackIsFull()) StopNesting(L, true);
        const TStop due = Due();
        if (due == TStop::kNone) return;
        mStop = due;
        ++mStops;
        mFile = RunningFile(L);
    } else {
        // A memory stop that the script caught is told here, out of the allocator.
        Report();
        if (mCount <= mGraceEnd) return;
        if (record && mDepth > 0 && InExempt(L, record)) {
            // Back in the engine's hands: once a run, what called it (a dialog's opener) may go on for a grace.
            if (!mPardoned) {
                mPardoned = true;
                mGraceEnd = mCount + kGrace;
                SetPeriod(L, kCountStep);
            }
            return;
        }
    }
    Report();
    // The hook fires at every instruction from here, each stopping the run again, until the outermost run ends.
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
    if (why == TStop::kFrameInstructions) {
        return TString::Format(
                   "%s: %s took the frame's scripts past their budget of %lld Lua instructions together; it was "
                   "stopped",
                   mPrefix.c_str(), mFile.c_str(), static_cast<long long>(kFrameRuns * mLimits.instructions))
            .CStr();
    }
    if (why == TStop::kTime || why == TStop::kFrameTime) {
        const bool frame = why == TStop::kFrameTime;
        return TString::Format("%s: %s ran past %s time bound of %lld ms%s; it was stopped", mPrefix.c_str(),
                               mFile.c_str(), frame ? "the frame's" : "its",
                               static_cast<long long>(mLimits.milliseconds * (frame ? kFrameRuns : 1)),
                               frame ? " for all scripts" : "")
            .CStr();
    }
    if (why == TStop::kStack) {
        return TString::Format("%s: %s nested calls through native code past %lld KB of the C stack; it was stopped",
                               mPrefix.c_str(), mFile.c_str(),
                               static_cast<long long>(TLuaNativeLevel::kMostStackBytes / 1024))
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
    mGraceEnd = -1;
    mPardoned = false;
    mStop = TStop::kNone;
    mReported = false;
    mFile.clear();
    SetPeriod(L, kCountStep);
}

lua_State* TLuaBudget::BeginRun(lua_State* L, lua_State** watched) {
    // The innermost run's state is the one whose stack names the file a refused allocation comes from.
    lua_State* outer = mRunState;
    mRunState = L;
    TWatchSlot* slot = mLimits.milliseconds > 0 || tRuns > 0 ? WatchSlot(&TLuaBudget::Interrupt) : nullptr;
    *watched = slot ? slot->state.exchange(mMain) : nullptr;
    if (tRuns == 0) tRunStackBase = StackPlace();
    if (tRuns++ == 0 && slot && mLimits.milliseconds > 0) {
        tRunStartNs = NowNs();
        std::int64_t bound = mLimits.milliseconds * 1'000'000;
        const std::int64_t frameLeft = kFrameRuns * bound - tFrame.ns;
        tFrameDeadline = tFrame.open && frameLeft < bound;
        if (tFrameDeadline) bound = std::max<std::int64_t>(frameLeft, 0);
        slot->deadline = tRunStartNs + bound;
        slot->armed = ++gWatchGeneration;
    }
    if (mDepth++ > 0) return outer;
    mLastRunStopped = false;
    Restart(L);
    mFrameSpent = tFrame.open ? tFrame.instructions : -1;
    return outer;
}

void TLuaBudget::EndRun(lua_State* outer, lua_State* watched) {
    mRunState = outer;
    if (TWatchSlot* slot = tWatchSlot.slot) {
        if (tRuns == 1) {
            // Disarmed first: a signal from here on finds no run of its own.
            slot->armed = 0;
            if (tFrame.open && tRunStartNs != 0) tFrame.ns += NowNs() - tRunStartNs;
            tRunStartNs = 0;
        }
        slot->state = watched;
    }
    if (--tRuns == 0) tRunStackBase = 0;
    if (--mDepth > 0) return;
    if (mFrameSpent >= 0 && tFrame.open) tFrame.instructions += mCount;
    mFrameSpent = -1;
    Report();
    mLastRunStopped = mStop != TStop::kNone;
    const bool memoryStop = mStop == TStop::kMemory || mStop == TStop::kSharedMemory;
    // Lua run outside the engine's runs (a native caller's own protected call) counts from here.
    Restart(mMain);
    // What the stopped run left is garbage now; it goes before the next run meets the budget.
    if (memoryStop) lua_gc(mMain, LUA_GCCOLLECT, 0);
}

TLuaNativeLevel::TLuaNativeLevel(lua_State* L) {
    if (IsFull()) {
        TLuaBudget* budget = TLuaBudget::Of(L);
        if (budget && budget->mDepth > 0) budget->StopNesting(L, true);
        luaL_error(L, "%s", kNestingMessage);
    }
    tLevelStates[tNativeLevels++] = L;
    mEntered = true;
}

TLuaNativeLevel::TLuaNativeLevel(lua_State* L, TNoRaise) {
    if (IsFull()) {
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

bool TLuaNativeLevel::IsFull() { return tNativeLevels >= kMostLevels || StackIsFull(); }

TLuaRun::TLuaRun(lua_State* L) : mBudget(L ? TLuaBudget::Of(L) : nullptr) {
    if (mBudget) mOuter = mBudget->BeginRun(L, &mWatched);
}

TLuaRun::~TLuaRun() {
    if (mBudget) mBudget->EndRun(mOuter, mWatched);
}

}  // namespace TS50
