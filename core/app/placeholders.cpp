/*
 * Keeps a process-wide pointer to the most recently built sound manager and answers the edition,
 * metrics and computer-id calls with fixed, empty results.
 */
#include "core/app/placeholders.h"

#include "core/base/debuglog.h"

namespace TS50 {

namespace {
TSoundManager* gSoundManager = nullptr;
}

TSoundManager::TSoundManager() { gSoundManager = this; }
TSoundManager::~TSoundManager() {
    // With two managers alive, destroying the older one must leave the newer registered.
    if (gSoundManager == this) gSoundManager = nullptr;
}
TSoundManager* TSoundManager::Instance() { return gSoundManager; }

void EnableQorinEdition() {}
void EnableFennixEdition() {}
void EnableUbrixEdition() {}
std::uint32_t GetHostPauseTime() { return 0; }
TString MakeComputerId() { return TString(); }
bool IsMetricsPostAllowed(bool) { return false; }
void PostExitStats() {}

bool LoadGameStateHandlerModule(const TString& name) {
    DebugOut(TString::Format("Handler module %s not loaded: this build has no game-state handlers.", name));
    return false;
}

}  // namespace TS50
