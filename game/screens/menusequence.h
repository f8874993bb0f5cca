#pragma once

#include <vector>

#include "core/base/tstring.h"

namespace Brassmoor {

class AniAnimation;
class LevelImages;

// A timed chain of ".ani" animations of a picture set, as the intro and the first main menu play it: each entry
// starts when the set's clock reaches its time and stops the one before it; the end marker finishes the chain and
// leaves the last animation playing. The chain comes from a data file run once at construction with the functions
// addAnimation (time, name), addAnimationFx (effect, animation, layer) and stop (time).
//
// The file is checked as it is read: an animation whose file does not exist is logged and left out, entries after
// the first "stop" are ignored, and a chain without "stop" gets one at its last entry's time, so stepping never
// looks past the chain; a chain without any animation is finished at once. Main thread only.
class MenuSequence {
public:
    struct Entry {
        int time = 0;                       // milliseconds of the set's clock
        AniAnimation* animation = nullptr;  // owned by the set; null marks the end
    };

    MenuSequence(LevelImages& images, const TS50::TString& file);

    // Advances the chain by at most one entry; the owning window calls it once per drawn frame.
    void Step();

    bool IsFinished() const { return mFinished; }
    // The entry playing now; -1 before the first step.
    int GetIndex() const { return mIndex; }
    const std::vector<Entry>& GetEntries() const { return mEntries; }

private:
    void AddAnimation(int time, TS50::TString name);
    void AddAnimationFx(TS50::TString effect, TS50::TString animation, TS50::TString layer);
    void Stop(int time);

    std::vector<Entry> mEntries;
    LevelImages& mImages;
    TS50::TString mFile;
    int mIndex = -1;
    bool mFinished = false;
    bool mStopped = false;
};

}  // namespace Brassmoor
