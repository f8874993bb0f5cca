#pragma once

#include <bitset>
#include <cstddef>
#include <utility>

#include "core/base/tstring.h"

namespace TS50 {
class TPrefsDB;
}

namespace Brassmoor {

// What a scene may add while it runs: every command of its start, its logic and its description files that makes
// an object kept, simulated or drawn (a rope, an effect, a timer, ...) counts against a bound of its kind. Each
// bound lies far above what any scene of the game uses, so only a damaged or hostile scene meets one; past it the
// command does nothing, and the scene's log has one line for the kind ("Scene 12: more than 64 ropes; the rest are
// not added"). A command that replaces an entry of the same name adds nothing and counts nothing.
enum class SceneAdd {
    kRopes,            // ropes of the scene (scene 44 hangs 3)
    kRopeSegments,     // segments of all its ropes together (scene 44's three have 94)
    kSegmentsPerRope,  // segments of one rope, a 10-pixel one per 10 pixels of its length (the longest has 58; the
                       // game area's diagonal is 128)
    kPictures,         // pictures and sectors its description files name (a scene has a few dozen)
    kEffects,          // effect entries at once, each with a Lua state of its own (scene 11 adds 23)
    kAnimations,       // animations at once (scene 54 plays 11)
    kAnimationLayers,  // layers of one animation (the largest has 3)
    kAnimationKeys,    // keys of one animation, all layers together (the largest has about 20)
    kTimers,           // timers pending at once (a scene starts 8 at most)
    kTipFlyers,        // hint flyers at once (a scene has its own 2)
    kTasks,            // tasks on the player's list (the whole game adds 33)
    kItemFlights,      // item pictures flying to the panel at once (one per item taken, a few at a time)
    kSavedValues,      // names the scenes keep values under in the player's saved state (about 100 by the game's end)
    kSavedFlags,       // pictures' and sectors' states of all scenes in the player's saved state (660 by the game's
                       // end); another scene's are written by name, as no picture of it is there to check
    kSavedNameBytes,   // bytes of a name a value or another scene's state is saved under (the longest has 25)
    kNamedBytes,  // bytes of a timer's, a task's or a task item's name, saved with them (the game's are a word or two)
    kCount
};

struct SceneBound {
    SceneAdd kind;
    std::size_t most;
    const char* noun;     // "ropes", as in "more than 64 ropes"
    const char* refusal;  // what becomes of a command past the bound
};

inline constexpr SceneBound kSceneBounds[] = {
    {SceneAdd::kRopes, 64, "ropes", "the rest are not added"},
    {SceneAdd::kRopeSegments, 2048, "rope segments", "the ropes past them are not added"},
    {SceneAdd::kSegmentsPerRope, 200, "segments to a rope", "a longer rope is not added"},
    {SceneAdd::kPictures, 1024, "pictures and sectors", "the rest are not added"},
    {SceneAdd::kEffects, 128, "effects", "the rest are not added"},
    {SceneAdd::kAnimations, 64, "animations", "the rest are not added"},
    {SceneAdd::kAnimationLayers, 64, "layers to an animation", "the rest are not added"},
    {SceneAdd::kAnimationKeys, 16384, "keys to an animation", "the rest are not added"},
    {SceneAdd::kTimers, 256, "timers", "the rest are not started"},
    {SceneAdd::kTipFlyers, 64, "hint flyers", "the rest are not added"},
    {SceneAdd::kTasks, 256, "tasks", "the rest are not added"},
    {SceneAdd::kItemFlights, 64, "items flying at once", "the rest are counted without a flight"},
    {SceneAdd::kSavedValues, 1024, "saved values", "the rest are not saved"},
    {SceneAdd::kSavedFlags, 8192, "saved states of pictures and sectors", "the rest are not saved"},
    {SceneAdd::kSavedNameBytes, 256, "bytes to a saved name", "a value of a longer one is not saved"},
    {SceneAdd::kNamedBytes, 256, "bytes to a timer's, a task's or an item's name",
     "a timer or a task of a longer one is not added"},
};

constexpr const SceneBound& BoundOf(SceneAdd kind) { return kSceneBounds[static_cast<std::size_t>(kind)]; }
constexpr std::size_t MostAdded(SceneAdd kind) { return BoundOf(kind).most; }

// The bounds' lines of one scene: the first refusal of each kind is logged, naming the scene; later ones are not.
// Main thread only.
class SceneBounds {
public:
    // where names the scene in the lines ("Scene 12"; SceneLabel).
    explicit SceneBounds(TS50::TString where) : mWhere(std::move(where)) {}

    // Whether one more of the kind fits beside the count already there; logs the kind's line when it does not.
    bool Room(SceneAdd kind, std::size_t count);
    // Whether a name is within the kind's bound of bytes; logs the kind's line when it is not.
    bool Fits(SceneAdd kind, const TS50::TString& name);
    // Logs the kind's line unless it has been.
    void Refuse(SceneAdd kind);
    const TS50::TString& GetWhere() const { return mWhere; }

private:
    TS50::TString mWhere;
    std::bitset<static_cast<std::size_t>(SceneAdd::kCount)> mReported;
};

// The names of one kind (those starting with a prefix) a scene's commands save values under in the player's state.
// A name saved already is written again; a new one only while the kind's count is under its bound and the name
// within kSavedNameBytes, else the command does nothing, with the bound's one line. The player's names of the kind
// are counted once, at the scene's first new one.
class SavedNames {
public:
    SavedNames(SceneAdd kind, TS50::TString prefix) : mKind(kind), mPrefix(std::move(prefix)) {}

    // Whether the value may be saved under key (the whole key, prefix included) in the current player's state.
    bool Room(SceneBounds& bounds, TS50::TPrefsDB& prefs, const TS50::TString& key);

private:
    SceneAdd mKind;
    TS50::TString mPrefix;
    std::ptrdiff_t mCount = -1;  // -1 until counted
};

// "Scene 12" for the folder "levels/12"; any other folder by its path.
TS50::TString SceneLabel(const TS50::TString& dir);

}  // namespace Brassmoor
