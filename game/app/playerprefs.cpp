/*
 * Passes the current player's integers through one shared, borrowed database pointer, which both
 * accessors test on every call.
 */
#include "game/app/playerprefs.h"

#include "core/prefs/prefsdb.h"

namespace Brassmoor {

namespace {
TS50::TPrefsDB* gPlayerPrefs = nullptr;
}

void SetPlayerPrefs(TS50::TPrefsDB* prefs) { gPlayerPrefs = prefs; }

TS50::TPrefsDB* GetPlayerPrefs() { return gPlayerPrefs; }

int GetPlayerInt(const TS50::TString& key, int defaultValue) {
    return gPlayerPrefs ? gPlayerPrefs->GetInt(key, defaultValue, TS50::TPrefsDB::kCurrentUser) : defaultValue;
}

void SetPlayerInt(const TS50::TString& key, int value) {
    // The final false leaves the value uncommitted, so it can be lost if the program dies before a
    // later commit.
    if (gPlayerPrefs) gPlayerPrefs->SetInt(key, value, TS50::TPrefsDB::kCurrentUser, false);
}

}  // namespace Brassmoor
