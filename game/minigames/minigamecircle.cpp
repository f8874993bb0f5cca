/*
 * Keeps the balls as colour numbers in three rings of eight and a hub, and draws the whole board
 * from them. A press either sends a ball into an empty neighbouring place or turns a disc; the
 * numbers change at once and the picture catches up over the next updates. Update runs the timers,
 * settles a gliding ball and then checks for the solution, so a move counts once its ball has
 * arrived. MoveFrom and TurnDisc hold the rules on plain values, and OnPress applies them to the
 * puzzle's own state.
 */
#include "game/minigames/minigamecircle.h"

#include <algorithm>
#include <cmath>

#include "core/base/numbers.h"
#include "core/render/texture.h"
#include "game/minigames/puzzledata.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr float kSpokeAngle = TS50::kPi / 4.0f;  // one spoke, 45 degrees
constexpr float kFirst = TS50::kPi / 8.0f;       // spoke 0 stands half a spoke past the x axis
constexpr int kHub = 3;

// The point at radius and angle from the centre.
TVec2 Around(const TVec2& centre, float radius, float angle) {
    return TVec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
}

void DrawTurned(const LevelImages::Image* image, const TVec2& at, float angle) {
    if (image && image->texture) image->texture->DrawSprite(at.x, at.y, 1.0f, 1.0f, angle, 0);
}

// The ease of a disc turn still under way: the angle its balls lag behind their places.
float Ease(float progress) {
    // Falls along a half cosine from a whole spoke to nothing: 45 degrees at progress 0, 22.5 at
    // 0.5 and 0 from 1 on, slow at both ends.
    return progress < 1.0f ? (std::cos(progress * TS50::kPi) + 1.0f) * 0.5f * kSpokeAngle : 0.0f;
}

}  // namespace

MinigameCircle::Rings MinigameCircle::StartRings() {
    Rings start{};
    for (int s = 0; s < kSpokes; ++s) {
        start[0][s] = s % 2 ? 1 : 2;
        start[1][s] = s % 2 ? 1 : 2;
        start[2][s] = 0;
    }
    return start;
}

// An empty place (-1) or a gliding ball (10 or more) cannot equal a ring's number, so either
// leaves the board unsorted. The spoke does not matter, so turning a disc neither makes nor breaks
// the solution.
bool MinigameCircle::Sorted(const Rings& rings) {
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < kSpokes; ++s)
            if (rings[r][s] != r) return false;
    return true;
}

// toRing and toSpoke are written even when the answer is false (a hub ball facing a full inner
// ring leaves toSpoke at 8), so use them only after true. At the start only the hub is empty: an
// inner ball finds its middle neighbour full and may enter the hub.
bool MinigameCircle::MoveFrom(const Rings& rings, int hub, int ring, int spoke, int& toRing, int& toSpoke) {
    const int value = ring == kHub ? hub : rings[ring][spoke];
    // A gliding ball is refused: moved on again it would stand kMoving above its colour twice over, drawn nowhere
    // until another move's settling brought it back.
    if (value < 0 || value >= kMoving) return false;
    toSpoke = spoke;
    if (ring == 0) {
        toRing = 1;
        return rings[1][spoke] == kEmpty;
    }
    if (ring == 1) {
        toRing = rings[2][spoke] == kEmpty ? 2 : 0;
        return rings[toRing][spoke] == kEmpty;
    }
    if (ring == 2) {
        if (rings[1][spoke] == kEmpty) {
            toRing = 1;
            return true;
        }
        toRing = kHub;
        return hub == kEmpty;
    }
    // The hub touches the whole inner ring, so its ball ignores the spoke passed in and takes the
    // lowest empty one.
    toRing = 2;
    for (toSpoke = 0; toSpoke < kSpokes; ++toSpoke)
        if (rings[2][toSpoke] == kEmpty) return true;
    return false;
}

void MinigameCircle::TurnDisc(Rings& rings, int ring, bool clockwise) {
    if (ring != 1 && ring != 2) return;
    auto& places = rings[ring];
    if (clockwise) {
        // Rotating through the reverse iterators moves each ball one spoke up, and the ball on
        // spoke 7 round to spoke 0.
        std::rotate(places.rbegin(), places.rbegin() + 1, places.rend());
    } else {
        std::rotate(places.begin(), places.begin() + 1, places.end());
    }
}

MinigameCircle::MinigameCircle(const TString& dir) : MinigameBase(dir) {
    // This puzzle takes the pointer before its frame does.
    puzzleFirst = true;
    smallFrame = false;
    showInventory = false;
    rings = StartRings();
    bool ok = true;
    small = RequirePicture(*images, "csmall", ok);
    big = RequirePicture(*images, "cbig", ok);
    cap = RequirePicture(*images, "but", ok);
    const char* const colours[3] = {"green", "blue", "red"};
    for (int c = 0; c < 3; ++c) balls[c] = RequirePicture(*images, colours[c], ok);
    hole = images->LookupImage("hole");
    if (!ok) {
        broken = true;
        Fail("the disc or ball pictures are missing");
        return;
    }
    // Comes after the check above, since a refused set may leave no small disc to read.
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < kSpokes; ++s)
            places[r][s] = Around(small->pos, kRadius[r], static_cast<float>(s) * kSpokeAngle + kFirst);
}

MinigameCircle::~MinigameCircle() = default;

TVec2 MinigameCircle::PlacePos(int ring, int spoke) const { return ring == kHub ? small->pos : places[ring][spoke]; }

// A hit is a square reaching just under 20 to each side of a resting place. While a disc is still
// easing round, a click counts where its balls will stop, not where they are drawn.
bool MinigameCircle::PlaceAt(int x, int y, int& ring, int& spoke) const {
    const auto near = [&](const TVec2& at) {
        return std::fabs(at.x - static_cast<float>(x)) < kHitHalf && std::fabs(at.y - static_cast<float>(y)) < kHitHalf;
    };
    for (ring = 0; ring < 3; ++ring)
        for (spoke = 0; spoke < kSpokes; ++spoke)
            if (near(places[ring][spoke])) return true;
    ring = kHub;
    spoke = 0;
    return near(big->pos);
}

bool MinigameCircle::OnPress(int x, int y) {
    if (!broken && !IsSolved()) {
        int ring = 0, spoke = 0, toRing = 0, toSpoke = 0;
        const bool onPlace = PlaceAt(x, y, ring, spoke);
        // A gliding ball under the pointer takes the click and refuses it; the disc under it does not turn either.
        const bool gliding = onPlace && (ring == kHub ? hub : rings[ring][spoke]) >= kMoving;
        if (onPlace && MoveFrom(rings, hub, ring, spoke, toRing, toSpoke)) {
            int& from = ring == kHub ? hub : rings[ring][spoke];
            int& to = toRing == kHub ? hub : rings[toRing][toSpoke];
            // The target is marked while from still holds the colour: a blue ball (1) leaves 11 at
            // its target and -1 behind. The place it left is free at once, while the mark keeps
            // the ball itself from moving again.
            to = from + kMoving;
            from = kEmpty;
            moveTimer = 100;
            moveFrom = PlacePos(ring, spoke);
            moveTo = PlacePos(toRing, toSpoke);
            movingColour = to - kMoving;
            PlayGameSound("sfxMgCircle");
        } else if (!gliding && images->HitTestImage("csmall", x, y, false)) {
            smallWay = static_cast<float>(x) >= small->pos.x ? 1.0f : -1.0f;
            // Adding 7 stands for taking 1 and keeps the count from going negative: 0 turned
            // anticlockwise becomes 7.
            smallTurns = (smallTurns + (smallWay > 0.0f ? 1 : kSpokes - 1)) % kSpokes;
            smallEase = 0.0f;
            TurnDisc(rings, 2, smallWay > 0.0f);
            PlayGameSound("sfxMgCircleSmall");
        } else if (!gliding && images->HitTestImage("cbig", x, y, false)) {
            bigWay = static_cast<float>(x) >= big->pos.x ? 1.0f : -1.0f;
            bigTurns = (bigTurns + (bigWay > 0.0f ? 1 : kSpokes - 1)) % kSpokes;
            bigEase = 0.0f;
            TurnDisc(rings, 1, bigWay > 0.0f);
            PlayGameSound("sfxMgCircleBig");
        }
    }
    return false;
}

void MinigameCircle::Update() {
    const int t = moveTimer;
    if (moveTimer > -1000) moveTimer -= 25;
    bigEase += 0.1f;
    smallEase += 0.1f;
    // t is the timer before this update, so a move sees 100, 75, 50 and 25, and settles on the
    // fourth. The whole board is searched because a disc may have carried the marked ball on, or a
    // second move may have restarted the timer before the first settled.
    if (t == 25) {
        for (auto& ring : rings)
            for (int& value : ring)
                if (value > 9) value -= kMoving;
        if (hub > 9) hub -= kMoving;
        if (IsSolved()) SetDone(true);
    }
    images->Update();
}

bool MinigameCircle::IsSolved() { return !broken && Sorted(rings); }

void MinigameCircle::Draw() {
    images->DrawAll();
    if (broken) {
        MinigameBase::Draw();
        return;
    }
    const TVec2 c = big->pos;
    // A disc still turning lags behind its place against the way it turns.
    const float eBig = Ease(bigEase) * bigWay, eSmall = Ease(smallEase) * smallWay;
    DrawTurned(big, c, static_cast<float>(bigTurns) * kSpokeAngle - eBig);
    DrawTurned(small, small->pos, static_cast<float>(smallTurns) * kSpokeAngle - eSmall);
    DrawTurned(cap, cap->pos, 0.0f);
    for (int i = 0; i < kSpokes; ++i) {
        const float a = static_cast<float>(i) * kSpokeAngle + kFirst;
        if (rings[0][i] == kEmpty) DrawTurned(hole, Around(c, kRadius[0], a), 0.0f);
        if (rings[1][i] == kEmpty) DrawTurned(hole, Around(c, kRadius[1], a - eBig), 0.0f);
        if (rings[2][i] == kEmpty) DrawTurned(hole, Around(c, kRadius[2], a - eSmall), 0.0f);
    }
    if (hub == kEmpty) DrawTurned(hole, c, 0.0f);
    // A gliding ball's place holds 10 or more and gives no picture here, so the ball is drawn
    // once, on its way.
    const auto ball = [&](int value) -> const LevelImages::Image* {
        if (value < 0 || value > 9) return nullptr;
        return balls[value == 0 ? 0 : value == 1 ? 1 : 2];
    };
    for (int i = 0; i < kSpokes; ++i) {
        const float a = static_cast<float>(i) * kSpokeAngle + kFirst;
        DrawTurned(ball(rings[0][i]), Around(c, kRadius[0], a), 0.0f);
        DrawTurned(ball(rings[1][i]), Around(c, kRadius[1], a - eBig), 0.0f);
        DrawTurned(ball(rings[2][i]), Around(c, kRadius[2], a - eSmall), 0.0f);
    }
    DrawTurned(ball(hub), c, 0.0f);
    if (moveTimer > 0) {
        // f is the share of the way still to go: 1 at timer 100, about 0.71 at 50 and 0.38 at 25,
        // so the ball starts slowly and arrives fast.
        const float f = std::cos(static_cast<float>(100 - moveTimer) * 0.015707964f);
        const TVec2 at(moveTo.x + (moveFrom.x - moveTo.x) * f, moveTo.y + (moveFrom.y - moveTo.y) * f);
        DrawTurned(ball(movingColour), at, 0.0f);
    }
    MinigameBase::Draw();
}

MinigameCircle::View MinigameCircle::GetView() const {
    View view;
    view.rings = rings;
    view.hub = hub;
    view.moving = moveTimer > 0;
    for (const auto& ring : rings)
        for (const int value : ring) view.moving = view.moving || value >= kMoving;
    view.moving = view.moving || hub >= kMoving;
    if (big) view.centre = big->pos;
    view.places = places;
    view.done = done;
    return view;
}

std::unique_ptr<MinigameBase> NewMinigameCircle(const TString& dir, const MinigameArgs&) {
    return std::make_unique<MinigameCircle>(dir);
}

}  // namespace Brassmoor
