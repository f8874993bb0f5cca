/*
 * Plays a chain of animations whose order and times a data file supplies. The constructor runs
 * that file with three bound functions that fill the list of entries, then makes sure the list
 * ends in a marker without an animation. After that the owner calls Step, which compares the image
 * set's clock with the next entry's time and moves on by one entry at most. The animations belong
 * to the image set, so the set has to outlive the sequence.
 */
#include "game/screens/menusequence.h"

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/script/datafilescript.h"
#include "core/script/luabind.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;

MenuSequence::MenuSequence(LevelImages& images, const TString& file) : mImages(images), mFile(file) {
    {
        // Script and bindings live only in this block, and the bindings, declared last, go first.
        // The file can therefore add entries only while the constructor runs.
        TS50::TDataFileScript script;
        TS50::TLuaBindings bindings;
        bindings.Bind(script, "addAnimation", this, &MenuSequence::AddAnimation);
        bindings.Bind(script, "addAnimationFx", this, &MenuSequence::AddAnimationFx);
        bindings.Bind(script, "stop", this, &MenuSequence::Stop);
        if (!script.RunFile(file)) DebugOut(TString::Format("MenuSequence: %s did not run to its end", file));
    }
    if (mEntries.empty()) {
        DebugOut(TString::Format("MenuSequence: %s plays no animation; the sequence is over at once", file));
        mFinished = true;
        return;
    }
    if (!mStopped) {
        DebugOut(TString::Format("MenuSequence: %s has no stop; the sequence ends at its last animation", file));
        // With animations at 0 and 3000, the marker also gets 3000, so the chain finishes on the
        // step after the one that starts the second animation.
        mEntries.push_back({mEntries.back().time, nullptr});
    }
}

void MenuSequence::AddAnimation(int time, TString name) {
    if (mStopped) {
        DebugOut(TString::Format("MenuSequence: %s: animation \"%s\" after stop is ignored", mFile,
                                 TS50::EscapeForLog(name)));
        return;
    }
    AniAnimation* animation = mImages.FindAnimation(name);
    if (!animation) {
        // Only a name the set has not loaded yet needs its file checked.
        if (!TS50::FileExists(mImages.GetDir() + "/" + name + ".ani")) {
            DebugOut(TString::Format("MenuSequence: %s: animation \"%s\" not found; left out", mFile,
                                     TS50::EscapeForLog(name)));
            return;
        }
        animation = mImages.LoadAnimation(name);
    }
    mEntries.push_back({time, animation});
}

void MenuSequence::AddAnimationFx(TString effect, TString animation, TString layer) {
    mImages.actionAnimationFxAdd(effect, animation, layer);
}

void MenuSequence::Stop(int time) {
    if (mStopped || mEntries.empty()) {
        // A stop before any animation ends nothing: the chain is empty and over at once.
        mStopped = true;
        return;
    }
    mStopped = true;
    mEntries.push_back({time, nullptr});
}

void MenuSequence::Step() {
    if (mFinished) return;
    // The first step starts entry 0 whatever its time. Stop adds no marker to an empty chain, so
    // this entry is not the end marker.
    if (mIndex == -1) {
        mIndex = 0;
        mEntries[0].animation->time = 0;
        mEntries[0].animation->playing = true;
        return;
    }
    // Without a clock the time stays 0, and the chain waits at the first entry with a later time.
    const int now = mImages.clock ? mImages.clock->GetTime() : 0;
    const std::size_t next = static_cast<std::size_t>(mIndex) + 1;
    if (next >= mEntries.size() || now < mEntries[next].time) return;
    mIndex = static_cast<int>(next);
    // Returning before the previous animation is stopped is what leaves the last one playing.
    if (!mEntries[next].animation) {
        mFinished = true;
        return;
    }
    mEntries[next - 1].animation->playing = false;
    mEntries[next].animation->time = 0;
    mEntries[next].animation->playing = true;
}

}  // namespace Brassmoor
