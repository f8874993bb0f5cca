#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/random.h"
#include "core/base/tstring.h"

namespace TS50 {
class TSound;
class TSoundInstance;
}  // namespace TS50

namespace Brassmoor {

class TextTokenizer;

// One value of an ambient list: a fixed number, or a range "a/b" from which each roll draws uniformly.
struct AmbientValue {
    float min = 0.0f;
    float max = 0.0f;
    bool isRange = false;
    float current = 0.0f;

    void Roll(TS50::TRandom& random);
};

// One section of an ambient-sound file: the sound "audio/ambient/<name>.ogg" in the effects group, played again and
// again with a volume, pan and wait picked anew from its lists after every play, or, looping, started once.
struct AmbientGroup {
    TS50::TString name;
    std::vector<AmbientValue> volumes;  // 0..1
    std::vector<AmbientValue> delays;   // seconds before the first play
    std::vector<AmbientValue> pauses;   // seconds from the end of a play to the next start
    std::vector<AmbientValue> pans;     // -1 left .. 1 right
    bool loop = false;
    float fade = 0.0f;  // seconds of fade-in of each start
    std::shared_ptr<TS50::TSound> sound;
    std::shared_ptr<TS50::TSoundInstance> playing;
    std::int32_t elapsed = 0;  // ms since the last end, or since loading
    bool isPlaying = false;
    unsigned chosenDelay = 0, chosenPause = 0, chosenVolume = 0, chosenPan = 0;
    bool firstWait = true;  // waiting on the delay list until the first play has ended

    // Picks the delay, pause, pan and volume entries for the next play (rand() % count) and rolls them; an empty
    // list first gets its default entry (delay 0, pause 0, pan 0, volume 1).
    void Reroll(TS50::TRandom& random);
    // One 20 ms step: counts the wait, starts the play when it is over, and notices the end of a play.
    void Update(TS50::TRandom& random);
    // The chosen wait in ms: the delay while on the first wait, afterwards the pause.
    std::int32_t WaitMs() const;
};

// A scene's background sounds, read from "audio/environmental/<scene>.ini". Each section "[name]" is one group;
// its lines "volume=", "delay=", "pause=" and "pan=" take comma-separated lists of numbers or ranges, "loop=1"
// makes it loop and "fade=" gives its fade-in in seconds (keys in any case; "//" and "/* */" comments allowed).
// The game window steps the set once per 20 ms tick. Main thread only.
class AmbientSounds {
public:
    static constexpr const char* kFolder = "audio/environmental/";

    // Deletes the set in the slot, then puts the scene's new set there: empty when the file is missing or has no
    // sections.
    static void Load(const TS50::TString& sceneName, std::unique_ptr<AmbientSounds>& slot);

    // Reads the file at path. A file that is not an ambient-sound file, or a line that is not understood, is logged
    // and read as far as it makes sense.
    explicit AmbientSounds(const TS50::TString& path);
    // Fades every current play out over 10 s.
    ~AmbientSounds();
    AmbientSounds(const AmbientSounds&) = delete;
    AmbientSounds& operator=(const AmbientSounds&) = delete;

    // One 20 ms step of every group, in file order.
    void Update();
    // Sets the volume of the current play of every group of that name; a group not started yet keeps its own.
    void SetVolume(const TS50::TString& name, float volume);

    const std::vector<AmbientGroup>& GetGroups() const { return mGroups; }

private:
    void ReadSection(TextTokenizer& text);
    void ReadList(TextTokenizer& text, std::vector<AmbientValue>& list);
    void SkipRestOfLine(TextTokenizer& text, const char* after);

    TS50::TString mPath;
    std::vector<AmbientGroup> mGroups;
    TS50::TRandom mRandom;  // the list choices and the range draws
};

}  // namespace Brassmoor
