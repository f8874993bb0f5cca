/*
 * Runs a balance puzzle in which weights are dragged onto two pans until both sides carry the same
 * load. A press picks a weight and takes it off the scale, moves shift it, and a release or the
 * mouse leaving goes through Drop, which lands it or sends it home and then tests for the
 * solution. Once a tick Update eases the pans, the resting weights and the pointer towards the
 * loads from SideSums. A failed construction can leave null pictures, so failed is checked before
 * they are used.
 */
#include "game/minigames/minigamewt.h"

#include <cmath>
#include <cstdlib>

#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/minigames/puzzlepoints.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

void DrawAt(const LevelImages::Image* image, float angle) {
    if (image && image->texture) image->texture->DrawSprite(image->pos.x, image->pos.y, 1.0f, 1.0f, angle, 0);
}

}  // namespace

MinigameWt::MinigameWt(const TString& folder) : MinigameBase(folder) {
    smallFrame = false;
    showInventory = false;
    images->ListImagesByFirstChar(names, 'c');
    if (names.size() < static_cast<std::size_t>(kWeights)) {
        Fail(TString::Format("the balance needs %d weights ('c' pictures), the set has %d", kWeights,
                             static_cast<int>(names.size())));
        return;
    }
    // From here on one index means the same weight in names, weights, homes, masses and onScale;
    // pictures past the tenth are ignored.
    names.resize(kWeights);
    bool ok = true;
    for (int i = 0; i < kWeights; ++i) {
        weights[i] = RequirePicture(*images, names[i], ok);
        homes.push_back(weights[i] ? weights[i]->pos : TVec2());
    }
    arrow = RequirePicture(*images, "arr", ok);
    leftPanImage = RequirePicture(*images, "bgl", ok);
    rightPanImage = RequirePicture(*images, "bgr", ok);
    if (!ok) {
        Fail("the balance's pictures are missing");
        return;
    }
    // Update works out each pan's y from these; adding to the current y instead would sink the
    // pans further every tick.
    leftBaseY = leftPanImage->pos.y;
    rightBaseY = rightPanImage->pos.y;
}

MinigameWt::~MinigameWt() = default;

float MinigameWt::Height(int weight) const { return static_cast<float>(weights[weight]->texture->GetHeight()); }

void MinigameWt::SideSums(int& left, int& right) const {
    left = right = 0;
    if (failed) return;
    for (int i = 0; i < kWeights; ++i) {
        // The side comes from x alone. The middle, 512, lies in the gap between the pans, so a
        // landed weight is counted on the pan it landed on.
        if (!onScale[i] || i == draggedIndex) continue;
        (weights[i]->pos.x < kMiddleX ? left : right) += masses[i];
    }
}

float MinigameWt::Balance() const {
    int left = 0, right = 0;
    SideSums(left, right);
    const int s = right - left;
    // With 60 on the left and 50 on the right, s is -10 and the result about -14.2.
    const float b = 4.5f * std::sqrt(static_cast<float>(std::abs(s)));
    return s < 0 ? -b : b;
}

void MinigameWt::Update() {
    if (!failed) {
        int left = 0, right = 0;
        SideSums(left, right);
        const float leftLoad = 0.3f * std::sqrt(static_cast<float>(left));
        const float rightLoad = 0.3f * std::sqrt(static_cast<float>(right));
        // Each tick closes a tenth of the gap to the load. With 55 on a pan the target is 0.3 *
        // sqrt(55), about 2.22, so a pan at rest moves about 2.2 pixels in the first tick and
        // settles about 22 below its base.
        leftPan = 0.1f * leftLoad + 0.9f * leftPan;
        leftPanImage->pos.y = leftBaseY + 10.0f * leftPan;
        rightPan = 0.1f * rightLoad + 0.9f * rightPan;
        rightPanImage->pos.y = rightBaseY + 10.0f * rightPan;
        for (int i = 0; i < kWeights; ++i) {
            if (!onScale[i] || i == draggedIndex) continue;
            const float pan = weights[i]->pos.x < kMiddleX ? leftPan : rightPan;
            weights[i]->pos.y = kSurfaceY - Height(i) / 2.0f + 10.0f * pan;
        }
        beam = 0.1f * Balance() + 0.9f * beam;
    }
    images->Update();
}

bool MinigameWt::OnPress(int x, int y) {
    if (done || failed) return true;
    // A press that finds a weight still held (its release was lost) drops that one first, so none is left hanging.
    if (dragged) Drop();
    lastPoint[0] = x;
    lastPoint[1] = y;
    // Goes from the last weight down because Draw paints them in rising order, so the topmost one
    // under the pointer is picked.
    for (int i = kWeights - 1; i >= 0; --i) {
        if (!images->HitTestImage(names[i], x, y, false)) continue;
        dragged = weights[i];
        draggedIndex = i;
        onScale[i] = false;
        break;
    }
    return true;
}

bool MinigameWt::OnMove(int x, int y) {
    if (!dragged) return false;
    dragged->pos += TVec2(static_cast<float>(x - lastPoint[0]), static_cast<float>(y - lastPoint[1]));
    lastPoint[0] = x;
    lastPoint[1] = y;
    return true;
}

bool MinigameWt::OnRelease(int x, int y) {
    OnMouseLeave();
    return true;
}

bool MinigameWt::OnMouseLeave() {
    if (dragged) Drop();
    return true;
}

void MinigameWt::Drop() {
    const TVec2 at = dragged->pos;
    const bool overLeft = kLeftPanX0 < at.x && at.x < kLeftPanX1;
    const bool overRight = kRightPanX0 < at.x && at.x < kRightPanX1;
    if (at.y < kScaleLimitY && (overLeft || overRight)) {
        // Only y is set: x stays where the player let go and later decides the side in SideSums.
        dragged->pos.y = kSurfaceY - Height(draggedIndex) / 2.0f;
        onScale[draggedIndex] = true;
        PlayGameSound("sfxMgWtDone");
    } else {
        dragged->pos = homes[draggedIndex];
        PlayGameSound("sfxMgWtGround");
    }
    // Has to be cleared before IsSolved, which refuses while a weight is held; otherwise the last
    // drop could not solve the puzzle.
    dragged = nullptr;
    draggedIndex = -1;
    if (IsSolved()) SetDone(true);
}

bool MinigameWt::IsSolved() {
    if (failed || dragged) return false;
    for (const bool on : onScale)
        if (!on) return false;
    // The masses add up to 110, so with all ten on the pans the difference is even: 0, or at least
    // 2, which gives about 6.4. The tolerance therefore lets only 55 against 55 through.
    return std::fabs(Balance()) < 0.01f;
}

void MinigameWt::Draw() {
    images->DrawAll();
    if (!failed) {
        for (int i = 0; i < kWeights; ++i)
            if (i != draggedIndex) DrawAt(weights[i], 0.0f);
        DrawAt(arrow, beam * TS50::kPi / 180.0f);
        if (dragged) DrawAt(dragged, 0.0f);
    }
    MinigameBase::Draw();
}

MinigameWt::View MinigameWt::GetView() const {
    View view;
    view.dragged = draggedIndex;
    view.beam = beam;
    view.done = done;
    view.broken = failed;
    if (failed) return view;
    for (int i = 0; i < kWeights; ++i) {
        Weight weight{names[i], masses[i], weights[i]->pos, homes[i], onScale[i] && i != draggedIndex};
        weight.left = weights[i]->pos.x < kMiddleX;
        const std::vector<TString> later(names.begin() + i + 1, names.end());
        weight.hittable = FindImageHitPointAvoiding(*images, names[i], later, false, weight.hitX, weight.hitY);
        view.weights.push_back(weight);
    }
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameWt(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameWt>(dir);
}

}  // namespace Brassmoor
