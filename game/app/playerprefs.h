#pragma once

#include "core/base/tstring.h"

namespace TS50 {
class TPrefsDB;
}

namespace Brassmoor {

// The current player's values in the preferences database that the player manager owns. The manager installs
// its database when it starts and removes it before deleting it; while none is installed, reads answer their
// defaults and writes are dropped. Writes are never committed here: the game window commits on its own schedule.
void SetPlayerPrefs(TS50::TPrefsDB* prefs);
TS50::TPrefsDB* GetPlayerPrefs();

int GetPlayerInt(const TS50::TString& key, int defaultValue);
void SetPlayerInt(const TS50::TString& key, int value);

}  // namespace Brassmoor
