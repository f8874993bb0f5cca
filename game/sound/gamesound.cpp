/*
 * Maps short effect names to sound assets and plays them with a bound on how many sound at once.
 * The constructor fills the table by running a script that calls back into registerSFX; Play then
 * looks the name up, counts the request, drops ended plays from its list and starts a new one if
 * there is room. PlayGameSound is the way in for code that has only the name.
 */
#include "game/sound/gamesound.h"

#include <algorithm>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/script/datafilescript.h"
#include "core/script/luabind.h"
#include "core/sound/sound.h"

namespace Brassmoor {

using TS50::TString;

GameSound* gGameSound = nullptr;

GameSound::GameSound() {
    mAssets.SetAutoLoad(true);
    // The file names come from a data file: they must stay inside the asset tree.
    mAssets.SetNamesFromData(true);
    if (!TS50::FileExistsCStr(kTablePath)) {
        TS50::DebugOut(TString::Format("GameSound: no effect table \"%s\"; every effect is unknown", kTablePath));
        return;
    }
    TS50::TDataFileScript script;
    TS50::TLuaBindings bindings;
    // Bound before the file runs, because the script calls registerSFX while it is being executed.
    bindings.Bind(script, "registerSFX", this, &GameSound::registerSFX);
    // Effects registered before a failure stay in the table and can be played.
    if (!script.RunFile(kTablePath)) {
        TS50::DebugOut(TString::Format("GameSound: the effect table \"%s\" failed; %d effects were registered",
                                       kTablePath, static_cast<int>(mEffects.size())));
    }
}

void GameSound::registerSFX(TString name, TString file) {
    mEffects[name] = TString::Format("audio/%s.ogg?group=0?inmemory", file);
}

TString GameSound::GetAssetName(const TString& name) const {
    const auto entry = mEffects.find(name);
    return entry == mEffects.end() ? TString() : entry->second;
}

void GameSound::Play(const char* name) {
    const auto entry = mEffects.find(TString(name));
    if (entry == mEffects.end()) {
        TS50::DebugOut(TString::Format("GameSound: Sound not found \"%s\"", name));
        return;
    }
    // Counted before the bound and the loading, so a request that ends up silent counts too.
    ++mTimesPlayed[entry->first];
    // The sound manager lets go of a play once it has ended.
    mPlaying.erase(std::remove_if(mPlaying.begin(), mPlaying.end(),
                                  [](const std::weak_ptr<TS50::TSoundInstance>& held) { return held.expired(); }),
                   mPlaying.end());
    // Ended plays were removed just above, so only live ones count. With 32 alive the 33rd request
    // is logged and dropped and the 34th dropped silently; the first request that finds room arms
    // the log again.
    if (mPlaying.size() >= kMostPlaying) {
        if (!mFullReported) {
            TS50::DebugOut(
                TString::Format("GameSound: %d effects play at once; \"%s\" and the effects after it are "
                                "not played until one ends",
                                static_cast<int>(kMostPlaying), name));
        }
        mFullReported = true;
        return;
    }
    mFullReported = false;
    const std::shared_ptr<TS50::TSound> sound = mAssets.Get<TS50::TSound>(entry->second, TS50::kSoundLookup);
    if (!sound) return;
    if (const std::shared_ptr<TS50::TSoundInstance> play = sound->Play(false, 0.0f)) {
        play->SetVolume(1.0f);
        // Held weakly, so this list does not keep a play alive and its expiry shows that it has
        // ended.
        mPlaying.push_back(play);
    }
}

int GameSound::TimesPlayed(const TString& name) const {
    const auto played = mTimesPlayed.find(name);
    return played == mTimesPlayed.end() ? 0 : played->second;
}

void PlayGameSound(const char* name) {
    if (gGameSound) gGameSound->Play(name);
}

}  // namespace Brassmoor
