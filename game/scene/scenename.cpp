#include "game/scene/scenename.h"

#include <cctype>

#include "core/file/file.h"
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

bool SceneExists(const TString& level) { return TS50::FileExists(LevelFolder(level) + "/images.lua"); }

TString SceneInPlaceOf(const TString& level) {
    const char chapter = level.CStr()[0];
    if (chapter >= '1' && chapter <= '9') {
        const TString first = TString::Format("%c1", chapter);
        if (first != level && SceneExists(first)) return first;
    }
    return kFirstScene;
}

TString GetPlayerScene() {
    const TString scene = gPlayerManager && gPlayerManager->prefs
                              ? gPlayerManager->prefs->GetString("CurLevel", TString(), TS50::TPrefsDB::kCurrentUser)
                              : TString();
    return IsSceneName(scene) ? scene : TString(kFirstScene);
}

}  // namespace Brassmoor
