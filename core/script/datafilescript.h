#pragma once

#include <cstddef>
#include <cstdint>

#include "core/script/script.h"

namespace TS50 {

// The Lua state a data file is read in (an animation, a picture set's description, a sound table). It holds only
// the functions its reader binds: no standard library, so a data file can neither load code nor reach files. A
// file runs on a budget of Lua instructions and the state on a budget of Lua memory, so that a damaged or hostile
// file is stopped with a log line instead of hanging the game or eating its memory. The JIT compiler is off in
// the state, since compiled code would not count its instructions. Main thread only.
class TDataFileScript : public TScript {
public:
    static constexpr std::int64_t kInstructionBudget = 4'000'000;
    static constexpr std::size_t kMemoryBudget = std::size_t{64} << 20;

    explicit TDataFileScript(std::int64_t instructionBudget = kInstructionBudget,
                             std::size_t memoryBudget = kMemoryBudget);
    ~TDataFileScript() override;

    // Runs a data file through the script code cache, each file on a fresh instruction budget; true when it ran
    // to its end. A missing file answers false without a log line; a file that does not compile, fails or runs
    // past a budget is logged, and what it did before stays done.
    bool RunFile(const TString& name);

private:
    // The state's allocator, wrapped to keep the memory budget.
    struct TMemoryBudget {
        lua_Alloc allocate = nullptr;
        void* allocatorData = nullptr;
        std::int64_t used = 0;
        std::int64_t limit = 0;
        bool refused = false;
    };

    static void* Allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize);
    static void CountInstructions(lua_State* L, lua_Debug* record);

    std::int64_t mInstructionBudget;
    std::int64_t mInstructionsRun = 0;
    TMemoryBudget mMemory;
};

}  // namespace TS50
