#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/tstring.h"

namespace TS50 {
class TSoundInstance;
}  // namespace TS50

namespace Brassmoor {

// The game's sound effects by short name ("sfxItemAdd", "sfxMgDone", ...). The table comes from "audio/sound.lua",
// a Lua chunk run in a data-file state (no standard library, a budget of instructions and memory) that calls
// registerSFX (name, file) once per effect; the file names a sound under "audio/" without its extension, and
// plays in the effects group (0), decoded into memory. One table for the whole program (gGameSound), made by the
// game's init callback and deleted by its shutdown callback. Main thread only.
class GameSound {
public:
    static constexpr const char* kTablePath = "audio/sound.lua";
    // Effects playing at once: a scene sounds a few together (an item, a task, a door); a script that plays them in
    // a loop would otherwise stack up plays without end.
    static constexpr std::size_t kMostPlaying = 32;

    // Reads the table. A missing or failing table file is logged and leaves the table empty.
    GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // Plays the effect once at full volume in its group; the sound manager keeps the play until it ends. An unknown
    // name is logged and plays nothing; so does an effect whose sound cannot be had (logged by the asset map), and
    // one that comes while kMostPlaying effects play (logged once until the plays fall below the bound).
    void Play(const char* name);

    // The table file's registerSFX: effect name -> "audio/" + file + ".ogg?group=0?inmemory", replacing an entry of
    // the same name.
    void registerSFX(TS50::TString name, TS50::TString file);

    // The sound asset name of an effect; empty when the effect is unknown.
    TS50::TString GetAssetName(const TS50::TString& name) const;

    // How often a known effect was asked to play since the table was made (also the plays the bound on playing
    // effects dropped): what the walks hear of a puzzle's answer.
    int TimesPlayed(const TS50::TString& name) const;

private:
    std::map<TS50::TString, TS50::TString> mEffects;
    std::map<TS50::TString, int> mTimesPlayed;
    TS50::TAssetMap mAssets;
    std::vector<std::weak_ptr<TS50::TSoundInstance>> mPlaying;
    bool mFullReported = false;
};

// The program's effect table; null before the init callback made it and after shutdown.
extern GameSound* gGameSound;

// Plays the effect through gGameSound when there is one.
void PlayGameSound(const char* name);

}  // namespace Brassmoor
