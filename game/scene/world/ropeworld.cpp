/*
 * Simulates ropes as chains of Box2D boxes linked by revolute joints. The adds take pixels, get a
 * segment count from NewRopeSegments, create bodies and joints in metres, and record the segments
 * in mRopes, which stepping, pushing and drawing all walk. Draw also stores its offset, and a
 * later MouseMove uses it to compare the pointer with segments where they were last drawn.
 */
#include "game/scene/world/ropeworld.h"

#include <box2d/box2d.h>

#include <cmath>

#include "core/base/color.h"
#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "core/base/random.h"
#include "core/base/tstring.h"
#include "core/render/drawspec.h"
#include "core/render/texture.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TVec2;

namespace {

constexpr float kGravity = 500.0f;  // pixels/s^2, downwards
constexpr int kVelocityIterations = 10;
constexpr int kPositionIterations = 10;
constexpr float kSegmentLength = 10.0f;
constexpr float kLinearDamping = 0.5f;
// Densities are per square pixel. A hanging segment of 10 x 2 pixels has mass 2 * 20 = 40, an
// upright one 20 * 20 = 400 and an upright end 100 * 20 = 2000.
constexpr float kHangingDensity = 2.0f;
constexpr float kVerticalDensity = 20.0f;
constexpr float kVerticalEndDensity = 100.0f;
constexpr float kImpulse = 100000.0f;  // pixel units: mass x pixels/s
constexpr float kPushRadiusSquared = 25.0f;

constexpr float kMetres = 1.0f / RopeWorld::kPixelsPerMetre;

b2Vec2 ToMetres(TVec2 pixels) { return b2Vec2(pixels.x * kMetres, pixels.y * kMetres); }
TVec2 ToPixels(const b2Vec2& metres) {
    return TVec2(metres.x * RopeWorld::kPixelsPerMetre, metres.y * RopeWorld::kPixelsPerMetre);
}
// Same mass for the same pixel area: areas shrink by the square of the scale.
float ToMetreDensity(float pixelDensity) {
    // Density 2 becomes 2048 per square metre; a 10 x 2 pixel box covers 20 / 1024 square metres,
    // so its mass is still 40.
    return pixelDensity * RopeWorld::kPixelsPerMetre * RopeWorld::kPixelsPerMetre;
}
// Mass is the same in both units, so an impulse scales like a velocity, by length alone: 100000
// becomes 3125.
b2Vec2 ImpulseToMetres(TVec2 pixelImpulse) { return ToMetres(pixelImpulse); }

bool IsFinite(TVec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

RopeWorld::RopeWorld(TString where)
    : mBoxTexture(TS50::TTexture::Get("qen/box")),
      mWorld(std::make_unique<b2World>(b2Vec2(0.0f, kGravity * kMetres))),
      mBounds(std::move(where)) {
    mWorld->SetAllowSleeping(true);
}

// Defined here because deleting the world needs the complete b2World, which the header only
// declares. The world's bodies and joints go with it.
RopeWorld::~RopeWorld() = default;

TVec2 RopeWorld::SegmentPosition(const b2Body& segment) { return ToPixels(segment.GetPosition()); }

float RopeWorld::SegmentAngle(const b2Body& segment) { return segment.GetAngle(); }

// Runs before any body is created, so a refused rope leaves nothing in the world. A result of 0 is
// no refusal: the callers still record a rope without segments, and it counts towards the bound on
// ropes.
int RopeWorld::NewRopeSegments(bool finite, float length) {
    if (!finite || std::isnan(length)) {
        if (!mNotNumberReported) {
            TS50::DebugOut(
                TString::Format("%s: a rope whose place or length is not a number is not added", mBounds.GetWhere()));
        }
        mNotNumberReported = true;
        return -1;
    }
    if (!mBounds.Room(SceneAdd::kRopes, mRopes.size())) return -1;
    if (length < kSegmentLength) return 0;
    // Compared as a float: a length past the largest int (or infinite) converts to no int.
    if (!(length < kSegmentLength * (kMaxSegments + 1))) {
        mBounds.Refuse(SceneAdd::kSegmentsPerRope);
        return -1;
    }
    // Both divisions truncate: a length of 57.9 gives 57 / 10 = 5 segments.
    const int count = static_cast<int>(length) / static_cast<int>(kSegmentLength);
    if (mSegmentCount + static_cast<std::size_t>(count) > MostAdded(SceneAdd::kRopeSegments)) {
        mBounds.Refuse(SceneAdd::kRopeSegments);
        return -1;
    }
    return count;
}

// A body is static by default, so gravity and pulls don't move it. Anchors are not listed in the
// rope's segments and are therefore neither pushed nor drawn.
b2Body* RopeWorld::AddAnchor(TVec2 at) {
    b2BodyDef def;
    def.position = ToMetres(at);
    b2Body* anchor = mWorld->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.0f * kMetres, 1.0f * kMetres);
    anchor->CreateFixture(&box, 0.0f);
    return anchor;
}

// A sensor fixture collides with nothing but still gives the body its mass.
b2Body* RopeWorld::AddSegment(TVec2 centre, float angle, TVec2 halfExtents, float density, bool sensor) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = ToMetres(centre);
    def.angle = angle;
    def.linearDamping = kLinearDamping;
    def.allowSleep = true;
    b2Body* segment = mWorld->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfExtents.x * kMetres, halfExtents.y * kMetres);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = ToMetreDensity(density);
    fixture.isSensor = sensor;
    segment->CreateFixture(&fixture);  // the mass follows from the shape
    return segment;
}

void RopeWorld::Join(b2Body* a, b2Body* b, TVec2 anchor) {
    b2RevoluteJointDef def;
    // Initialize derives each body's local hinge point from where the bodies are now, so both must
    // already stand in their starting places.
    def.Initialize(a, b, ToMetres(anchor));
    def.collideConnected = false;
    mWorld->CreateJoint(&def);
}

void RopeWorld::AddRope(TVec2 from, TVec2 to) {
    const bool finite = IsFinite(from) && IsFinite(to);
    const TVec2 d = finite ? TS50::Vec2Sub(to, from) : TVec2();
    const int count = NewRopeSegments(finite, std::sqrt(d.x * d.x + d.y * d.y));
    if (count < 0) return;
    // The arctangent loses whether the rope runs left or right, which doesn't matter for a box
    // that looks the same after a half turn. A vertical line is handled apart to avoid dividing by
    // zero.
    const float angle = d.x == 0.0f ? TS50::kPi / 2.0f : std::atan(d.y / d.x);
    b2Body* first = AddAnchor(from);
    b2Body* last = AddAnchor(to);

    Rope rope;
    b2Body* previous = first;
    if (count > 0) {
        // The steps stretch to fill the whole distance: 57 pixels give 5 steps of 11.4, with
        // centres at 5.7, 17.1 and so on and hinges at 0, 11.4 and so on. The boxes stay 10 pixels
        // long.
        const TVec2 step = TS50::Vec2Divide(d, static_cast<float>(count));
        const TVec2 half = TS50::Vec2Scale(step, 0.5f);
        for (int i = 0; i < count; ++i) {
            const TVec2 centre = TS50::Vec2Add(TS50::Vec2Add(from, half), TS50::Vec2Scale(step, static_cast<float>(i)));
            b2Body* segment = AddSegment(centre, angle, TVec2(5.0f, 1.0f), kHangingDensity, true);
            Join(previous, segment, TS50::Vec2Sub(centre, half));
            previous = segment;
            rope.segments.push_back(segment);
        }
    }
    // Pins the far end of the last segment; without segments, previous is still the first anchor.
    Join(previous, last, to);
    mSegmentCount += rope.segments.size();
    mRopes.push_back(std::move(rope));
}

void RopeWorld::AddVerticalRope(float length, TVec2 top) {
    const int count = NewRopeSegments(IsFinite(top), length);
    if (count < 0) return;
    b2Body* previous = AddAnchor(top);
    Rope rope;
    rope.vertical = true;
    for (int i = 0; i < count; ++i) {
        const float density = i == count - 1 ? kVerticalEndDensity : kVerticalDensity;
        // Centres lie 5, 15, 25 pixels below top, and the hinges at 0, 10, 20, where neighbours
        // touch.
        const TVec2 centre(top.x, top.y + 5.0f + kSegmentLength * static_cast<float>(i));
        b2Body* segment = AddSegment(centre, 0.0f, TVec2(1.0f, 5.0f), density, false);
        Join(previous, segment, TVec2(top.x, top.y + kSegmentLength * static_cast<float>(i)));
        previous = segment;
        rope.segments.push_back(segment);
    }
    if (!rope.segments.empty()) {
        // Each unit of r adds 100000 / 2000 = 50 pixels/s to the end segment, and 0 leaves the
        // rope at rest. Step cuts anything above kMaxSpeed.
        const int r = TS50::rand() % 21 - 10;
        const TVec2 at(top.x, top.y + length - 5.0f);
        rope.segments.back()->ApplyLinearImpulse(ImpulseToMetres(TVec2(static_cast<float>(r) * kImpulse, 0.0f)),
                                                 ToMetres(at), true);
    }
    mSegmentCount += rope.segments.size();
    mRopes.push_back(std::move(rope));
}

void RopeWorld::Step() {
    // A world in pixels had the physics library's own limit of 200 units a second held inside every step, pushes
    // included; in metres that limit lies far beyond what a hinge can hold, and a rope brushed for long tears
    // apart. So pushed segments start the step no faster, and end it no faster.
    LimitSpeeds();
    mWorld->Step(kTimeStep, kVelocityIterations, kPositionIterations);
    LimitSpeeds();
}

void RopeWorld::LimitSpeeds() {
    const float most = kMaxSpeed * kMetres;
    for (const Rope& rope : mRopes) {
        for (b2Body* segment : rope.segments) {
            const b2Vec2 v = segment->GetLinearVelocity();
            const float speed = v.Length();
            // Scaling the whole vector keeps its direction: 250 pixels/s is multiplied by 0.8.
            // Spin is left alone.
            if (speed > most) segment->SetLinearVelocity((most / speed) * v);
        }
    }
}

void RopeWorld::MouseMove(TVec2 point) {
    mPointer = point;
    for (const Rope& rope : mRopes) PushRope(rope);
}

void RopeWorld::PushRope(const Rope& rope) {
    // Written as i + 1 < size because size - 1 would wrap around for an empty rope. Ropes of fewer
    // than three segments are never pushed.
    for (std::size_t i = 1; i + 1 < rope.segments.size(); ++i) {
        b2Body* segment = rope.segments[i];
        const TVec2 p = TS50::Vec2Add(SegmentPosition(*segment), mOffset);
        const TVec2 d = TS50::Vec2Sub(p, mPointer);
        const float distanceSquared = d.x * d.x + d.y * d.y;
        if (distanceSquared >= kPushRadiusSquared) continue;
        // Right on the centre there is no direction to push in.
        if (distanceSquared == 0.0f) continue;
        // The push has full strength at any distance within the radius: for d = (3, 0) it is
        // (100000, 0), or 2500 pixels/s for a mass of 40, which the next Step limits to 200.
        const TVec2 away = TS50::Vec2Divide(d, std::sqrt(distanceSquared));
        segment->ApplyLinearImpulse(ImpulseToMetres(TS50::Vec2Scale(away, kImpulse)), ToMetres(p), true);
    }
}

void RopeWorld::Draw(TVec2 offset) {
    mOffset = offset;
    for (const Rope& rope : mRopes) DrawRope(rope);
}

void RopeWorld::DrawRope(const Rope& rope) {
    if (!mBoxTexture) return;
    // The empty check keeps the unsigned size - 1 from wrapping around.
    const std::size_t drawn = rope.vertical && !rope.segments.empty() ? rope.segments.size() - 1 : rope.segments.size();
    for (std::size_t i = 0; i < drawn; ++i) {
        const b2Body& segment = *rope.segments[i];
        TS50::TDrawSpec spec(TS50::Vec2Add(SegmentPosition(segment), mOffset), 1.0f, 1.0f, 0);
        // Upright segments are drawn with the lying picture turned.
        spec.transform.Rotate(SegmentAngle(segment) + (rope.vertical ? TS50::kPi / 2.0f : 0.0f));
        spec.color = TS50::TColor(0.4f, 0.3f, 0.3f, 0.0f);
        mBoxTexture->Draw(spec);
    }
}

}  // namespace Brassmoor
