/*
 * Checks the ropes of a Box2D world, with places and speeds given in pixels. A hanging rope is
 * held at both ends, a vertical one only at its top, and both are cut into segments of about ten
 * pixels linked by joints. The tests build ropes, read bodies and joints straight from Box2D, and
 * then move the world by fixed steps or by the pointer. A push changes a segment's velocity at
 * once, so it can be measured before a step limits it. Tests that depend on the random first kick
 * of a vertical rope seed the generator beforehand.
 */
#include "game/scene/world/ropeworld.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/base/numbers.h"
#include "core/base/random.h"
#include "tests/support/game/gamedatatest.h"

namespace game_test {
namespace {

using Brassmoor::RopeWorld;
using TS50::TVec2;

// The world anchor points of every joint, in pixels, ordered by x and then y.
std::vector<TVec2> JointAnchors(const RopeWorld& world) {
    std::vector<TVec2> anchors;
    for (const b2Joint* joint = world.GetWorld().GetJointList(); joint; joint = joint->GetNext()) {
        const b2Vec2 a = joint->GetAnchorA();
        anchors.emplace_back(a.x * RopeWorld::kPixelsPerMetre, a.y * RopeWorld::kPixelsPerMetre);
    }
    // Box2D puts a new joint at the head of its list, so the list runs backwards through creation.
    // Sorting lets tests index the anchors along the rope.
    std::sort(anchors.begin(), anchors.end(),
              [](const TVec2& a, const TVec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return anchors;
}

// Box2D works in metres per second; the tests compare pixels per second.
TVec2 Velocity(const b2Body& body) {
    const b2Vec2 v = body.GetLinearVelocity();
    return TVec2(v.x * RopeWorld::kPixelsPerMetre, v.y * RopeWorld::kPixelsPerMetre);
}

class RopeWorldTest : public GameDataTest {};

TEST_F(RopeWorldTest, HangingRopeIsCutIntoTenPixelSegmentsAlongItsLine) {
    struct Case {
        TVec2 from, to;
        std::size_t segments;
        TVec2 firstCentre;
        float angle;
    };
    // The length divided by ten and rounded down gives the number of segments, which then share
    // the whole length. From (0, 0) to (30, 40) is 50 pixels, so five segments, the first centred
    // 5 pixels along at (3, 4). For 39 pixels there are three segments 13 apart, the first centred
    // at 6.5.
    const Case cases[] = {
        {{100, 100}, {200, 100}, 10, {105, 100}, 0.0f},
        {{200, 100}, {100, 100}, 10, {195, 100}, 0.0f},  // the angle stays in (-pi/2, pi/2]
        {{100, 100}, {100, 150}, 5, {100, 105}, TS50::kPi / 2.0f},
        {{0, 0}, {30, 40}, 5, {3, 4}, std::atan(4.0f / 3.0f)},
        {{0, 0}, {39, 0}, 3, {6.5f, 0}, 0.0f},  // 3 segments stretched over 39 pixels
    };
    for (const Case& c : cases) {
        RopeWorld world;
        world.AddRope(c.from, c.to);
        ASSERT_EQ(world.GetRopes().size(), 1u);
        const RopeWorld::Rope& rope = world.GetRopes()[0];
        EXPECT_FALSE(rope.vertical);
        ASSERT_EQ(rope.segments.size(), c.segments) << c.to.x << "," << c.to.y;
        const TVec2 first = RopeWorld::SegmentPosition(*rope.segments[0]);
        EXPECT_NEAR(first.x, c.firstCentre.x, 1e-3f);
        EXPECT_NEAR(first.y, c.firstCentre.y, 1e-3f);
        for (const b2Body* segment : rope.segments) {
            EXPECT_NEAR(RopeWorld::SegmentAngle(*segment), c.angle, 1e-5f);
            // The mass is 40 even for the stretched rope, so the bodies keep their ten pixels and
            // only their spacing grows.
            EXPECT_NEAR(segment->GetMass(), 2.0f * 10.0f * 2.0f, 1e-3f) << "density 2 over 10 x 2 pixels";
            // A Box2D sensor reports contacts but is not pushed by them, so hanging segments do
            // not knock against other bodies.
            EXPECT_TRUE(segment->GetFixtureList()->IsSensor());
        }
        // One joint ahead of each segment and a last one that ties the rope to its far end.
        EXPECT_EQ(JointAnchors(world).size(), c.segments + 1);
    }
}

TEST_F(RopeWorldTest, HangingRopeJointsSitBetweenSegmentsAndAtTheFarEnd) {
    RopeWorld world;
    world.AddRope(TVec2(100, 100), TVec2(200, 100));
    const std::vector<TVec2> anchors = JointAnchors(world);
    ASSERT_EQ(anchors.size(), 11u);
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        // The eleven anchors run from 100 to 200: the near end, nine places between neighbours and
        // the far end.
        EXPECT_NEAR(anchors[i].x, 100.0f + 10.0f * static_cast<float>(i), 1e-3f);
        EXPECT_NEAR(anchors[i].y, 100.0f, 1e-3f);
    }
}

// Nine pixels are too short for a single segment, yet the rope is still listed and a lone joint
// links its two ends. The steps show that the world runs with such a rope in it.
TEST_F(RopeWorldTest, ShortHangingRopeJoinsItsAnchorsDirectly) {
    RopeWorld world;
    world.AddRope(TVec2(50, 50), TVec2(59, 50));
    ASSERT_EQ(world.GetRopes().size(), 1u);
    EXPECT_TRUE(world.GetRopes()[0].segments.empty());
    const std::vector<TVec2> anchors = JointAnchors(world);
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_NEAR(anchors[0].x, 59.0f, 1e-3f);
    for (int i = 0; i < 10; ++i) world.Step();
}

TEST_F(RopeWorldTest, VerticalRopeHangsHeavySegmentsAndStartsSwinging) {
    // Drawing the number first and seeding again with 7 makes the rope draw the same kick, so the
    // expected speed is known in advance.
    TS50::srand(7);
    const int kick = TS50::rand() % 21 - 10;
    TS50::srand(7);
    RopeWorld world;
    world.AddVerticalRope(95.0f, TVec2(300, 20));
    const RopeWorld::Rope& rope = world.GetRopes().at(0);
    EXPECT_TRUE(rope.vertical);
    // 95 pixels give nine whole segments; the remaining 5 pixels are dropped, not spread over the
    // rope as a hanging one does.
    ASSERT_EQ(rope.segments.size(), 9u);
    for (std::size_t i = 0; i < rope.segments.size(); ++i) {
        const TVec2 centre = RopeWorld::SegmentPosition(*rope.segments[i]);
        EXPECT_NEAR(centre.x, 300.0f, 1e-3f);
        EXPECT_NEAR(centre.y, 25.0f + 10.0f * static_cast<float>(i), 1e-3f);
        EXPECT_FALSE(rope.segments[i]->GetFixtureList()->IsSensor());
        // Over an area of 20 square pixels, density 20 gives a mass of 400 and the density of 100
        // in the last segment gives 2000. That weight at the end pulls the rope straight.
        EXPECT_NEAR(rope.segments[i]->GetMass(), i == 8 ? 100.0f * 20.0f : 20.0f * 20.0f, 1e-2f);
    }
    const std::vector<TVec2> anchors = JointAnchors(world);
    // The lower end is free, so there are as many joints as segments, the last one at y = 100
    // above the ninth segment.
    ASSERT_EQ(anchors.size(), 9u);
    for (std::size_t i = 0; i < anchors.size(); ++i) EXPECT_NEAR(anchors[i].y, 20.0f + 10.0f * i, 1e-3f);
    // The kick of rand() % 21 - 10 times 100000 lands on the last segment, of mass 2000.
    EXPECT_NEAR(Velocity(*rope.segments.back()).x, static_cast<float>(kick) * 50.0f, 1e-2f);
    // The kick is purely sideways, and no step has run yet for gravity to add to it.
    EXPECT_NEAR(Velocity(*rope.segments.back()).y, 0.0f, 1e-3f);
}

// A rope without segments has nothing to kick. Drawing a number all the same would shift the
// random sequence for whatever draws next.
TEST_F(RopeWorldTest, ShortVerticalRopeHasNoSegmentAndNoKick) {
    TS50::srand(3);
    const int first = TS50::rand();
    TS50::srand(3);
    RopeWorld world;
    world.AddVerticalRope(9.5f, TVec2(10, 10));
    ASSERT_EQ(world.GetRopes().size(), 1u);
    EXPECT_TRUE(world.GetRopes()[0].segments.empty());
    EXPECT_EQ(TS50::rand(), first) << "no random kick was drawn";
    world.Step();
}

TEST_F(RopeWorldTest, VerticalRopeComesToRestStraightBelowItsAnchor) {
    TS50::srand(1);
    RopeWorld world;
    world.AddVerticalRope(95.0f, TVec2(300, 20));
    const RopeWorld::Rope& rope = world.GetRopes().at(0);
    // The swing must lose its energy within this time; a rope without damping would still be
    // moving.
    for (int i = 0; i < 1500; ++i) world.Step();  // 30 seconds of fixed steps
    for (std::size_t i = 0; i < rope.segments.size(); ++i) {
        const TVec2 centre = RopeWorld::SegmentPosition(*rope.segments[i]);
        EXPECT_NEAR(centre.x, 300.0f, 0.5f) << "segment " << i;
        // The tolerance downwards is wider than sideways, since the joints may give a little under
        // the heavy end.
        EXPECT_NEAR(centre.y, 25.0f + 10.0f * static_cast<float>(i), 1.0f) << "segment " << i;
        const TVec2 v = Velocity(*rope.segments[i]);
        EXPECT_LT(std::hypot(v.x, v.y), 1.0f) << "segment " << i;
    }
}

// The ends of the rope are never pushed, and the limit of five pixels is itself outside. A pointer
// exactly on a centre gives no direction to push in; dividing by that zero distance would make the
// velocity not a number, hence the check for finite values.
TEST_F(RopeWorldTest, PointerPushesOnlyInnerSegmentsWithinFivePixelsOfItsDrawnPlace) {
    struct Case {
        const char* what;
        TVec2 drawOffset;
        TVec2 pointer;
        int pushed;  // index of the pushed segment, -1 for none
        TVec2 direction;
    };
    // Segments of the rope (100, 100) - (200, 100) are centred at x = 105, 115, ..., 195.
    const Case cases[] = {
        {"4 pixels below a middle segment", {}, {155, 104}, 5, {0, -1}},
        {"3 pixels left of a middle segment", {}, {142, 100}, 4, {1, 0}},
        {"5 pixels away", {}, {155, 105}, -1, {}},
        {"on the first segment", {}, {105, 104}, -1, {}},
        {"on the last segment", {}, {195, 104}, -1, {}},
        {"right on a centre", {}, {155, 100}, -1, {}},
        {"where the rope was before the offset", {1000, 0}, {155, 104}, -1, {}},
        {"where the rope is drawn", {1000, 0}, {1155, 104}, 5, {0, -1}},
    };
    for (const Case& c : cases) {
        RopeWorld world;
        world.AddRope(TVec2(100, 100), TVec2(200, 100));
        // Draw comes first because the pointer is compared with the place where the rope was last
        // drawn. With an offset of 1000 the pointer at 1155 meets the segment centred at 155,
        // while the pointer at 155 meets nothing.
        world.Draw(c.drawOffset);
        world.MouseMove(c.pointer);
        const RopeWorld::Rope& rope = world.GetRopes()[0];
        for (std::size_t i = 0; i < rope.segments.size(); ++i) {
            const TVec2 v = Velocity(*rope.segments[i]);
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.what;
            if (static_cast<int>(i) == c.pushed) {
                // 100000 over the segment's mass of 40, away from the pointer.
                EXPECT_NEAR(v.x, c.direction.x * 2500.0f, 1.0f) << c.what;
                EXPECT_NEAR(v.y, c.direction.y * 2500.0f, 1.0f) << c.what;
            } else {
                // The rope starts at rest and no step runs, so a segment that was not pushed must
                // have exactly zero speed.
                EXPECT_EQ(v.x, 0.0f) << c.what << ": segment " << i;
                EXPECT_EQ(v.y, 0.0f) << c.what << ": segment " << i;
            }
        }
    }
}

// A push gives a segment 2500 pixels a second; the step holds it, and every other segment, to 200.
TEST_F(RopeWorldTest, NoSegmentGoesFasterThan200PixelsASecondThroughAStep) {
    TS50::srand(5);
    RopeWorld world;
    world.AddRope(TVec2(100, 100), TVec2(200, 100));
    world.AddVerticalRope(95.0f, TVec2(300, 20));
    world.MouseMove(TVec2(155, 104));
    // Makes sure that the speed really starts far above the limit; otherwise the checks below
    // would prove nothing. This also shows that the pointer works before any Draw, with no offset.
    ASSERT_NEAR(Velocity(*world.GetRopes()[0].segments[5]).y, -2500.0f, 1.0f);
    // The joints hand speed on from one segment to its neighbours, so the limit is checked on all
    // segments after each step, not just on the pushed one.
    for (int step = 0; step < 3; ++step) {
        world.Step();
        for (const RopeWorld::Rope& rope : world.GetRopes()) {
            for (const b2Body* segment : rope.segments) {
                const TVec2 v = Velocity(*segment);
                EXPECT_LE(std::hypot(v.x, v.y), RopeWorld::kMaxSpeed + 1e-2f) << "step " << step;
            }
        }
    }
}

TEST_F(RopeWorldTest, StepAdvancesAFixedTimeWhateverTheClock) {
    RopeWorld world;
    world.AddVerticalRope(20.0f, TVec2(0, 0));
    const b2Body& last = *world.GetRopes()[0].segments.back();
    const TVec2 before = Velocity(last);
    world.Step();
    const TVec2 after = Velocity(last);
    // A hanging chain falls no faster than freely: at most 500 pixels/s^2 for one 0.02 s step.
    EXPECT_GT(after.y - before.y, 0.0f);
    // The bound is 500 * 0.02 = 10 pixels per second. A step that followed the real time passed
    // could go beyond it after a slow frame.
    EXPECT_LE(after.y - before.y, 500.0f * RopeWorld::kTimeStep + 1e-3f);
}

// Either end of a hanging rope, and the length or the place of a vertical one, can carry the bad
// number. The refusal has to come before any body is created, so the body count must stay zero as
// well.
TEST_F(RopeWorldTest, RopesFromPointsThatAreNotNumbersAreRefusedAndLogged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RopeWorld world;
    world.AddRope(TVec2(nan, 0), TVec2(10, 10));
    world.AddRope(TVec2(0, 0), TVec2(inf, 10));
    world.AddVerticalRope(nan, TVec2(0, 0));
    world.AddVerticalRope(50.0f, TVec2(0, inf));
    EXPECT_TRUE(world.GetRopes().empty());
    EXPECT_EQ(world.GetWorld().GetBodyCount(), 0);
    const std::string line = "The rope world: a rope whose place or length is not a number is not added";
    EXPECT_TRUE(LogHas(line)) << LogText();
    // The first and the last place of the line in the log are the same, so four refusals left one
    // line.
    EXPECT_EQ(LogText().find(line), LogText().rfind(line)) << "logged once";
}

TEST_F(RopeWorldTest, RopesLongerThanTheWorldAreRefusedAndLogged) {
    RopeWorld world;
    world.AddVerticalRope(1.0e9f, TVec2(0, 0));
    world.AddRope(TVec2(0, 0), TVec2(3.0e38f, 3.0e38f));  // the distance overflows to infinity
    world.AddVerticalRope(2000.0f, TVec2(0, 0));          // the longest that fits
    ASSERT_EQ(world.GetRopes().size(), 1u);
    EXPECT_EQ(world.GetRopes()[0].segments.size(), static_cast<std::size_t>(RopeWorld::kMaxSegments));
    EXPECT_TRUE(LogHas("The rope world: more than 200 segments to a rope; a longer rope is not added")) << LogText();
}

}  // namespace
}  // namespace game_test
