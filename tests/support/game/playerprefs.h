#pragma once

#include <memory>
#include <string>

#include "core/base/settings.h"
#include "core/prefs/prefsdb.h"

namespace game_test {

// The preferences database at path (made when missing) with one player, who is current. Reopening the same path
// reads what an earlier database committed there.
inline std::unique_ptr<TS50::TPrefsDB> OpenPlayerPrefs(const std::string& path) {
    TS50::SetSetting("encryptionkey", "Br4ssm00rTest");
    TS50::SetSetting("installkey", "/Games/Brassmoor");
    auto prefs = std::make_unique<TS50::TPrefsDB>(true, TS50::TString(path.c_str()));
    if (prefs->GetUserCount() == 0) prefs->SetString("name", "Ada", 0, false);
    prefs->SetCurrentUser(0);
    return prefs;
}

}  // namespace game_test
