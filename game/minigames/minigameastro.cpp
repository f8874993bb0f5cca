/*
 * Simulates a geared arm whose whole state is one unwrapped angle in degrees. Presses and moves
 * change that angle, PlaceRings derives the three ring positions from it, and Draw derives the
 * ring and dial rotations. Hit tests and the drag direction use the positions of the last
 * PlaceRings call, so several moves within one tick share them. A release is the only point where
 * the puzzle can become done.
 */
#include "game/minigames/minigameastro.h"

#include "core/base/mat.h"
#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

TVec2 Rotated(const TVec2& v, float degrees) {
    return TS50::Vec2TransformPoint(v, TS50::Mat3Rotation(degrees * TS50::kPi / 180.0f));
}

void DrawRing(const LevelImages::Image& ring, const TVec2& at, float degrees) {
    ring.texture->DrawSprite(at.x, at.y, 1.0f, 1.0f, degrees * TS50::kPi / 180.0f, 0);
}

}  // namespace

TVec2 MinigameAstro::Travel(const TVec2& centre, const TVec2& big) {
    TVec2 t = TS50::Vec2TransformPoint(TS50::Vec2Sub(big, centre), TS50::Mat3Rotation(TS50::kPi / 2.0f));
    t.Normalize();
    return t;
}

MinigameAstro::MinigameAstro(const TString& dir) : MinigameBase(dir) {
    bool ok = true;
    small = RequirePicture(*images, "rols", ok);
    big = RequirePicture(*images, "rolb", ok);
    middle = RequirePicture(*images, "rolm", ok);
    dial = RequirePicture(*images, "roll", ok);
    if (!ok) {
        broken = true;
        Fail("the ring pictures are missing");
        return;
    }
    rs = static_cast<float>(small->texture->GetHeight()) / 2.0f;
    rb = static_cast<float>(big->texture->GetHeight()) / 2.0f;
    rm = static_cast<float>(middle->texture->GetHeight()) / 2.0f;
    // A ring of no size could never be grabbed, and the arm's direction would be undefined.
    if (rs <= 0.0f || rb <= 0.0f || rm <= 0.0f) {
        broken = true;
        Fail("a ring picture has no height");
        return;
    }
    // The pivot lies below the big ring's picture by exactly the arm length PlaceRings uses, so
    // angle 0 puts the ring back on its picture's place.
    centre = TVec2(big->pos.x, big->pos.y + rs + rm);
    reach = rs + rb + rm;
    // Placed now as well as on every tick, so that a frame or a press before the first tick finds the rings where
    // they are drawn.
    PlaceRings();
}

MinigameAstro::~MinigameAstro() = default;

void MinigameAstro::PlaceRings() {
    // The offsets keep neighbouring rings touching at any angle. With rs 20, rm 30 and rb 50, the
    // rest offsets are -50 for the big ring, 80 for the small and 30 for the middle: gaps of 80 =
    // rb + rm and 50 = rm + rs.
    bigAt = TS50::Vec2Add(centre, Rotated(TVec2(0.0f, -(rm + rs)), angle));
    smallAt = TS50::Vec2Add(centre, Rotated(TVec2(0.0f, rm + rb), angle));
    middleAt = TS50::Vec2Add(centre, Rotated(TVec2(0.0f, rb - rs), angle));
}

void MinigameAstro::Update() {
    if (!broken) PlaceRings();
    images->Update();
}

bool MinigameAstro::OnBigRing(int x, int y) const {
    const TVec2 p(static_cast<float>(x), static_cast<float>(y));
    return TS50::Vec2Sub(p, bigAt).LengthSquared() <= rb * rb;
}

bool MinigameAstro::OnPress(int x, int y) {
    if (!done && !broken && OnBigRing(x, y)) {
        dragging = true;
        last = TVec2(static_cast<float>(x), static_cast<float>(y));
    }
    return true;
}

bool MinigameAstro::OnMove(int x, int y) {
    const bool wasDragging = dragging;
    const TVec2 p(static_cast<float>(x), static_cast<float>(y));
    if (dragging) {
        // Only the part of the movement along the arm's way counts: 10 pixels along it add 10
        // degrees, 10 against it take 10 off, and movement straight across adds nothing. A pointer
        // that leaves the ring ends the drag, and coming back does not resume it without a new
        // press.
        if (OnBigRing(x, y))
            angle += TS50::Vec2Dot(TS50::Vec2Sub(p, last), Travel(centre, bigAt));
        else
            dragging = false;
    }
    if (wasDragging) last = p;
    return true;
}

bool MinigameAstro::OnRelease(int x, int y) {
    dragging = false;
    if (IsSolved()) SetDone(true);
    return true;
}

// The angle is never wrapped, so at 720 or 360 the arm looks at rest but is not solved.
bool MinigameAstro::IsSolved() { return !broken && angle >= -0.5f && angle <= 0.5f; }

void MinigameAstro::Draw() {
    images->DrawAll();
    if (!broken) {
        DrawRing(*dial, dial->pos, angle / 2.0f);
        // Dividing by each radius gives touching rims the same speed, and the middle ring turns
        // against its neighbours. With radii 50, 20 and 30 (reach 100), 10 degrees of arm turn the
        // big ring -30, the small -75 and the middle 50.
        DrawRing(*big, bigAt, -(1.5f * angle * reach / rb));
        DrawRing(*small, smallAt, -(1.5f * angle * reach / rs));
        DrawRing(*middle, middleAt, 1.5f * angle * reach / rm);
    }
    MinigameBase::Draw();
}

MinigameAstro::View MinigameAstro::GetView() const {
    View view;
    view.angle = angle;
    view.centre = centre;
    view.big = bigAt;
    view.middle = middleAt;
    view.small = smallAt;
    view.rb = rb;
    view.rm = rm;
    view.rs = rs;
    view.dragging = dragging;
    view.done = done;
    view.broken = broken;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameAstro(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameAstro>(dir);
}

}  // namespace Brassmoor
