#pragma once

#include <memory>
#include <string>

#include "core/base/settings.h"
#include "core/online/hiscores.h"
#include "core/prefs/prefsdb.h"
#include "game/player/playermanager.h"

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

// The program's player manager over the given preferences (it owns them), with scores kept in memory and no Lua
// functions, installed as gPlayerManager while the scope lives: the way the game's parts reach the player's values.
class PlayerScope {
public:
    explicit PlayerScope(std::unique_ptr<TS50::TPrefsDB> prefs)
        : mManager(std::move(prefs), std::make_unique<TS50::TVtHiscores>(false), nullptr) {
        Brassmoor::gPlayerManager = &mManager;
    }
    ~PlayerScope() {
        if (Brassmoor::gPlayerManager == &mManager) Brassmoor::gPlayerManager = nullptr;
    }
    PlayerScope(const PlayerScope&) = delete;
    PlayerScope& operator=(const PlayerScope&) = delete;

    TS50::TPrefsDB* Prefs() const { return mManager.prefs.get(); }
    Brassmoor::PlayerManager& Manager() { return mManager; }

private:
    Brassmoor::PlayerManager mManager;
};

}  // namespace game_test
