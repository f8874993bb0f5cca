/*
 * Keeps the parts of a turntable map as wheel, offset and angle, and changes them in one place,
 * TurnWheel, for the opening scramble as well as for clicks. A turn takes effect at once: offset
 * and angle hold its end, and the remainder holds what is still to be shown. Update counts the
 * remainder down and Draw turns the parts back by it. The solved test waits until no part is
 * moving.
 */
#include "game/minigames/minigamerot2.h"

#include <cmath>

#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

// Degrees per turn, by wheel number: the right wheel (0) comes round after four turns, the left
// one (1) after two.
constexpr float kSteps[2] = {90.0f, 180.0f};
constexpr float kAnimationStep = 10.0f;
constexpr int kScramble[] = {1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0};

// Clockwise on the screen (y grows downward) for positive degrees.
TVec2 Turned(const TVec2& v, float degrees) {
    // For 90 degrees (100, 0) becomes (0, 100): a point right of the centre moves below it.
    const float a = degrees * TS50::kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return TVec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

int GroupOf(int part) { return part < 3 ? 2 : part < 8 ? 3 : 1; }

}  // namespace

TVec2 MinigameRot2::Centre(int wheel) { return TVec2(wheel == 0 ? kRightCentreX : kLeftCentreX, kCentreY); }

void MinigameRot2::TurnWheel(Parts& parts, int wheel) {
    for (Part& part : parts) {
        // Cleared on both wheels: a part that changes wheels in mid-turn would otherwise be drawn
        // turned back round its new centre.
        part.remainder = 0.0f;
        // Taken before the wheel is changed, since Position adds the centre of the wheel the part
        // still belongs to.
        const TVec2 at = Position(part);
        if (at.x > kZoneLeft && at.x < kZoneRight) {
            part.wheel = wheel;
            part.offset = TS50::Vec2Sub(at, Centre(wheel));
        }
    }
    const float step = kSteps[wheel];
    for (Part& part : parts) {
        if (part.wheel != wheel) continue;
        part.angle += step;
        // One subtraction is enough, as the angle was below 360 and a step is at most 180.
        if (part.angle >= 360.0f) part.angle -= 360.0f;
        part.offset = Turned(part.offset, step);
        part.remainder = step;
    }
}

bool MinigameRot2::GroupsHome(const Parts& parts) {
    for (int group = 1; group <= 3; ++group) {
        TVec2 now, home;
        for (const Part& part : parts) {
            if (part.group != group) continue;
            now += Position(part);
            home += part.home;
        }
        if (TS50::Vec2Sub(now, home).LengthSquared() > 100.0f) return false;
    }
    return true;
}

MinigameRot2::MinigameRot2(const TString& dir) : MinigameBase(dir) {
    bool ok = true;
    for (int i = 0; i < kParts; ++i) {
        const LevelImages::Image* picture = RequirePicture(*images, TString::Format("p%d", i + 1), ok);
        if (!picture) continue;
        Part& part = parts[i];
        part.wheel = i < 8 ? 0 : 1;
        part.home = picture->pos;
        part.offset = TS50::Vec2Sub(picture->pos, Centre(part.wheel));
        part.group = GroupOf(i);
        textures[i] = picture->texture;
    }
    RequirePicture(*images, "fin", ok);
    if (!ok) {
        broken = true;
        Fail("the map's part pictures or its finished picture are missing");
        return;
    }
    for (const int wheel : kScramble) TurnWheel(parts, wheel);
    // The last scrambling turn leaves a remainder; without this the map would open while still
    // turning.
    for (Part& part : parts) part.remainder = 0.0f;
}

MinigameRot2::~MinigameRot2() = default;

bool MinigameRot2::OnPress(int x, int y) {
    if (broken) return true;
    if (static_cast<float>(x) > kRightCentreX) {
        if (!done) TurnWheel(parts, 0);
        PlayGameSound("sfxMgMapRot");
    }
    if (static_cast<float>(x) < kLeftCentreX) {
        if (!done) TurnWheel(parts, 1);
        PlayGameSound("sfxMgMapRot");
    }
    return true;
}

bool MinigameRot2::OnMove(int x, int y) { return true; }

void MinigameRot2::Update() {
    bool moving = false;
    for (Part& part : parts) {
        // A quarter turn takes 9 updates, a half turn 18. The update that brings the remainder to
        // 0 still counts as moving, so the solved test runs one update later.
        if (part.remainder > 0.0f) {
            part.remainder -= kAnimationStep;
            moving = true;
        }
    }
    if (!moving && IsSolved()) {
        SetDone(true);
        images->actionImageShow("fin", true);
    }
    images->Update();
}

bool MinigameRot2::IsSolved() { return !broken && GroupsHome(parts); }

void MinigameRot2::Draw() {
    images->DrawAll();
    if (!done && !broken) {
        for (int i = 0; i < kParts; ++i) {
            const Part& part = parts[i];
            // Right after a quarter turn the remainder is 90 and the part is drawn at its old
            // place; at 40 it has 50 degrees behind it.
            const TVec2 at = TS50::Vec2Add(Turned(part.offset, -part.remainder), Centre(part.wheel));
            textures[i]->DrawSprite(at.x, at.y, 1.0f, 1.0f, (part.angle - part.remainder) * TS50::kPi / 180.0f, 0);
        }
    }
    MinigameBase::Draw();
}

MinigameRot2::View MinigameRot2::GetView() const {
    View view;
    view.parts = parts;
    view.done = done;
    view.broken = broken;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameRot2(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameRot2>(dir);
}

}  // namespace Brassmoor
