#pragma once

#include <cstdint>

#include "core/base/debuglog.h"
#include "core/base/tstring.h"

// Stand-ins for the portal host link and the game-state handler modules until they land: no host is ever present
// and no module loads.
namespace TS50 {

inline void EnableQorinEdition() {}
inline void EnableFennixEdition() {}
inline void EnableUbrixEdition() {}
// Milliseconds the portal host kept the game paused.
inline std::uint32_t GetHostPauseTime() { return 0; }

// A game-state handler module; with no game-state store to hand it to, none loads.
inline bool LoadGameStateHandlerModule(const TString& name) {
    DebugOut(TString::Format("Handler module %s not loaded: this build has no game-state handlers.", name));
    return false;
}

}  // namespace TS50
