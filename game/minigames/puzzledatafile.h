#pragma once

#include <functional>
#include <vector>

#include "core/base/tstring.h"

namespace Brassmoor {

// Reads a puzzle's Lua data file (a course such as "level.lua" made of calls a(...)) in the engine's data-file
// state: no standard library, an instruction and memory budget, and one global function, name, which hands each
// call's arguments to callback as numbers (a non-numeric argument reads 0; the callback pads missing ones as its
// format needs). The file can neither load code nor reach files or the game. Answers true when the file exists and
// ran to its end; a missing file answers false with a log line, a file that does not compile, fails or runs past a
// budget answers false (logged by the state), and the calls made before the failure have been handed over.
// A puzzle that cannot go on without its data calls MinigameBase::Fail. Main thread only.
bool RunPuzzleDataFile(const TS50::TString& path, const char* name,
                       const std::function<void(const std::vector<double>& args)>& callback);

}  // namespace Brassmoor
