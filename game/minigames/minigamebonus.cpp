/*
 * Plays one animation of the folder over the scene and moves the scene along with one of its
 * layers until a set time has passed. The constructor checks the name, the file and the layers in
 * turn; the first failure goes through EndUnplayed, which leaves no animation, so Update has
 * nothing to follow. Otherwise each Update reads the set's clock, writes the scene's offset and,
 * at the duration, asks for the close. The destructor clears that offset, so the scene must still
 * exist by then.
 */
#include "game/minigames/minigamebonus.h"

#include <memory>

#include "core/asset/asset.h"
#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

MinigameBonus::MinigameBonus(const TString& folder, LevelImages* scene, const TString& animation, int durationMs)
    : MinigameBase(folder), mScene(scene), mDuration(durationMs) {
    smallFrame = true;
    backed = false;  // plays over the scene
    helpTexture.reset();
    const TString file = dir + "/" + animation + ".ani";
    // An empty name would otherwise ask for a file called just ".ani".
    if (animation.IsEmpty() || !TS50::IsAssetTreePath(file.CStr())) {
        EndUnplayed(TString::Format("the animation name \"%s\" does not name a file of the folder",
                                    TS50::EscapeForLog(animation)));
        return;
    }
    if (!TS50::FileExists(file)) {
        EndUnplayed(TString::Format("the animation %s is missing", file));
        return;
    }
    mAnimation = images->LoadAnimation(animation);
    if (!mAnimation || mAnimation->layers.empty()) {
        EndUnplayed(TString::Format("the animation %s has no layers", file));
        return;
    }
    mAnimation->time = 0;
    mAnimation->playing = true;
    for (std::size_t i = 0; i < mAnimation->layers.size(); ++i) {
        if (mAnimation->layers[i].name == kLayerName) mLayer = static_cast<int>(i);
    }
    if (mLayer < 0) {
        TS50::DebugOut(TString::Format("Minigame %s: the animation %s has no layer \"%s\"; the scene stays put", dir,
                                       file, kLayerName));
    }
}

// Does not use Fail: a failed puzzle counts as unsolved, while here IsSolved still answers true
// and the scene hears of the end.
void MinigameBonus::EndUnplayed(const TString& reason) {
    TS50::DebugOut(TString::Format("Minigame %s: %s; the bonus ends as if played", dir, reason));
    mAnimation = nullptr;
    done = true;
    closeRequested = true;
}

MinigameBonus::~MinigameBonus() {
    // Left panned, the scene would stay drawn away from the screen for the rest of the visit.
    if (mScene) mScene->offset = TVec2();
}

void MinigameBonus::Draw() { images->DrawAll(); }

void MinigameBonus::Update() {
    images->Update();
    images->Update();
    if (!mAnimation) return;
    const int t = images->clock->GetTime();
    if (mScene && mLayer >= 0) {
        const AniLayer& layer = mAnimation->layers[static_cast<std::size_t>(mLayer)];
        const TVec2 p = layer.EvalVec2Keys(t, layer.posKeys, TVec2());
        // A layer at (512, 384) leaves the scene in place; one at (612, 334) shifts it by (100,
        // -50).
        mScene->offset = TVec2(p.x - 512.0f, p.y - 384.0f);
    }
    if (t >= mDuration) {
        done = true;
        closeRequested = true;
    }
}

std::unique_ptr<MinigameBase> NewMinigameBonus(const TString& folder, const MinigameArgs& args) {
    return std::make_unique<MinigameBonus>(folder, args.scene, args.animation, args.durationMs);
}

}  // namespace Brassmoor
