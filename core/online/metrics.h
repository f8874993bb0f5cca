#pragma once

#include "core/base/tstring.h"

// Stand-ins for the machine id and the exit statistics until the online services land: nothing is posted.
namespace TS50 {

inline TString MakeComputerId() { return TString(); }
inline bool IsMetricsPostAllowed(bool refresh) { return false; }
inline void PostExitStats() {}

}  // namespace TS50
