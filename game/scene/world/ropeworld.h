#pragma once

#include <memory>
#include <vector>

#include "core/base/vec.h"
#include "game/data/scenebounds.h"

class b2Body;
class b2World;

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

// The ropes of one picture set: chains of small boxes joined by hinges that hang, swing and give way when the
// pointer brushes them. Everything is given in set pixels (y down, gravity 500 pixels/s^2); the simulation runs in
// metres of kPixelsPerMetre pixels with masses and impulses unchanged, so that the fastest push stays well inside
// the physics library's per-step speed limit. Owned by its picture set; main thread only.
class RopeWorld {
public:
    static constexpr float kPixelsPerMetre = 32.0f;  // a power of two: pixel positions convert exactly
    static constexpr float kTimeStep = 0.02f;
    // Pixels a second: no segment goes faster through a step.
    static constexpr float kMaxSpeed = 200.0f;
    // No rope of the world's size has more segments; a longer one is refused.
    static constexpr int kMaxSegments = static_cast<int>(MostAdded(SceneAdd::kSegmentsPerRope));

    struct Rope {
        std::vector<b2Body*> segments;  // from the fixed end; the world owns them
        bool vertical = false;
    };

    // Gets the segment picture "qen/box". where names the world's scene in its lines (SceneLabel).
    explicit RopeWorld(TS50::TString where = "The rope world");
    ~RopeWorld();
    RopeWorld(const RopeWorld&) = delete;
    RopeWorld& operator=(const RopeWorld&) = delete;

    // A rope hung between two fixed points, one 10-pixel segment per whole 10 pixels of their distance. Closer
    // than 10 pixels the two points are joined directly.
    //
    // Both adds keep the world within the scene's bounds (scenebounds.h) of ropes, of segments to a rope and of
    // segments in all: a rope past one is not added, and the first of each kind is logged. So is the first rope
    // whose place or length is not a number.
    void AddRope(TS50::TVec2 from, TS50::TVec2 to);
    // A rope of length / 10 heavy upright segments hanging from top, the last one heaviest, set swinging by a
    // random sideways kick (the engine's rand). Shorter than 10 pixels it has no segment and no kick.
    void AddVerticalRope(float length, TS50::TVec2 top);

    // One fixed step of 0.02 s, whatever the real time. No segment enters or leaves it faster than kMaxSpeed.
    void Step();
    // Pushes every inner segment (not the first or last of a rope) whose drawn centre lies within 5 pixels of the
    // point away from it.
    void MouseMove(TS50::TVec2 point);
    // Draws every segment but the last of a vertical rope with "qen/box", tinted, at its position + offset.
    void Draw(TS50::TVec2 offset);

    const std::vector<Rope>& GetRopes() const { return mRopes; }
    const b2World& GetWorld() const { return *mWorld; }
    // A segment's centre in pixels and its angle in radians.
    static TS50::TVec2 SegmentPosition(const b2Body& segment);
    static float SegmentAngle(const b2Body& segment);

private:
    b2Body* AddAnchor(TS50::TVec2 at);
    b2Body* AddSegment(TS50::TVec2 centre, float angle, TS50::TVec2 halfExtents, float density, bool sensor);
    void Join(b2Body* a, b2Body* b, TS50::TVec2 anchor);
    // The number of 10-pixel segments of a new rope of that length, 0 below 10 pixels; -1, logged once, for one
    // past a bound of the scene's, or for a place or length that is not a number.
    int NewRopeSegments(bool finite, float length);
    void PushRope(const Rope& rope);
    // Slows every segment faster than kMaxSpeed to it.
    void LimitSpeeds();
    void DrawRope(const Rope& rope);

    std::shared_ptr<TS50::TTexture> mBoxTexture;
    TS50::TVec2 mPointer;
    TS50::TVec2 mOffset;
    std::unique_ptr<b2World> mWorld;
    std::vector<Rope> mRopes;
    std::size_t mSegmentCount = 0;  // of all ropes
    SceneBounds mBounds;
    bool mNotNumberReported = false;
};

}  // namespace Brassmoor
