#pragma once

#include "game/minigames/minigamebase.h"

namespace Brassmoor {

class AniAnimation;

// The bonus overlay: a timed, frameless sequence over the scene. It plays its folder's animation from time 0 and
// on every tick moves the scene so that the scene's centre sits where the animation's layer "level" is, then after
// its duration asks to close itself and counts as solved, so the scene hears "minigame finished" as for any
// puzzle. Its frame is not drawn but still takes the pointer: a release over the close button's place ends it at
// once (also solved). However it ends, the scene is put back at offset (0, 0) when the overlay goes.
//
// An animation that cannot play (a name that names no file of the folder, a missing file, one without layers) is
// logged and the overlay ends at its first tick as if played, reported to the scene like any other end: scenes go
// on with their story only once they hear the bonus end. An animation without a "level" layer plays without moving
// the scene, logged once. The scene set outlives the overlay: the game window
// refuses scene changes while a puzzle is open and deletes the puzzle before the scene.
class MinigameBonus : public MinigameBase {
public:
    static constexpr const char* kLayerName = "level";

    // scene may be null (nothing is moved).
    MinigameBonus(const TS50::TString& dir, LevelImages* scene, const TS50::TString& animation, int durationMs);
    ~MinigameBonus() override;

    // Its own pictures and animation only: neither frame nor help page (it drops its help page, so the hint
    // button is not offered over it).
    void Draw() override;
    // The set's update twice (fades at twice the usual rate), the scene moved along the layer, the close asked
    // for once the set's clock reaches the duration.
    void Update() override;
    bool IsSolved() override { return true; }

    // For tests and the walk.
    const AniAnimation* GetAnimation() const { return mAnimation; }
    int GetDuration() const { return mDuration; }

private:
    // Logs why the animation cannot play; the overlay ends at its first tick, reported.
    void EndUnplayed(const TS50::TString& reason);

    LevelImages* mScene;
    AniAnimation* mAnimation = nullptr;  // owned by images
    int mLayer = -1;                     // the last layer named "level"; -1 when none
    int mDuration;
};

}  // namespace Brassmoor
