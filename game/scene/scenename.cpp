#include "game/scene/scenename.h"

#include <cctype>

#include "core/prefs/prefsdb.h"
#include "game/player/playermanager.h"

namespace Brassmoor {

using TS50::TString;

bool IsSceneName(const TString& level) {
    const char* text = level.CStr();
    if (!*text) return false;
    for (; *text; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        if (c >= 0x80 || !(std::isalnum(c) || c == '_')) return false;
    }
    return true;
}

TString GetPlayerScene() {
    const TString scene = gPlayerManager && gPlayerManager->prefs
                              ? gPlayerManager->prefs->GetString("CurLevel", TString(), TS50::TPrefsDB::kCurrentUser)
                              : TString();
    return IsSceneName(scene) ? scene : TString(kFirstScene);
}

}  // namespace Brassmoor
