#pragma once

#include <cstddef>
#include <cstdint>

#include "core/script/script.h"

namespace TS50 {

// The Lua state a data file is read in (an animation, a picture set's description, a sound table). It holds only
// the functions its reader binds: no standard library, so a data file can neither load code nor reach files. A
// file runs on a budget of Lua instructions and the state on a budget of Lua memory, so that a damaged or hostile
// file is stopped with a log line instead of hanging the game or eating its memory. The JIT compiler is off in
// the state, since compiled code would not count its instructions (TLuaBudget). Main thread only.
class TDataFileScript : public TScript {
public:
    static constexpr std::int64_t kInstructionBudget = 4'000'000;
    static constexpr std::size_t kMemoryBudget = std::size_t{64} << 20;

    explicit TDataFileScript(std::int64_t instructionBudget = kInstructionBudget,
                             std::size_t memoryBudget = kMemoryBudget);

    // Runs a data file through the script code cache, each file on a fresh instruction budget; true when it ran
    // to its end. A missing file answers false without a log line; a file that does not compile, fails or runs
    // past a budget is logged, and what it did before stays done.
    bool RunFile(const TString& name);
};

}  // namespace TS50
