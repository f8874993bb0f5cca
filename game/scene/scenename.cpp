#include "game/scene/scenename.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "core/file/file.h"
#include "core/prefs/prefsdb.h"
#include "game/player/playermanager.h"

namespace Brassmoor {

using TS50::TString;

namespace {

// The scene each chapter is entered by, chapter 1 first: a new game's, then the one each chapter's end sends the
// player to (the finale counts as chapter 6). Chapter 2 begins in its middle scene, 23.
constexpr const char* kSceneNameChapterEntries[] = {kFirstScene, "23", "31", "41", "51", "61"};
constexpr int kSceneNameChapters = static_cast<int>(std::size(kSceneNameChapterEntries));

}  // namespace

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

TString SceneInPlaceOf(const TString& level, int stagesLaid) {
    const int named = level.CStr()[0] - '1';
    const int chapter =
        named >= 0 && named < kSceneNameChapters ? named : std::clamp(stagesLaid, 0, kSceneNameChapters - 1);
    const TString entry = kSceneNameChapterEntries[chapter];
    return entry != level && SceneExists(entry) ? entry : TString(kFirstScene);
}

TString GetPlayerScene() {
    const TString scene = gPlayerManager && gPlayerManager->prefs
                              ? gPlayerManager->prefs->GetString("CurLevel", TString(), TS50::TPrefsDB::kCurrentUser)
                              : TString();
    return IsSceneName(scene) ? scene : TString(kFirstScene);
}

}  // namespace Brassmoor
