/*
 * Checks how animations in a Collada document become TSkeletalAnimation objects. Each test builds
 * a small XML text around MatrixAnimation, reads it, and samples the result or looks at its
 * channels and the log. Rotations are compared as matrices made from the sampled quaternions. The
 * tests also fix what is left out: channels that do not drive a whole node matrix, and samplers
 * whose keys and matrices do not match up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/model/daereader.h"
#include "core/model/quat.h"
#include "core/model/skeletalanimation.h"
#include "core/model/skeleton.h"
#include "tests/core/model/daetestsupport.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// Wraps the text in one library element; tests that need two animations join two of these.
std::string Library(const std::string& animations) {
    return "<library_animations>" + animations + "</library_animations>";
}

std::shared_ptr<TSkeletalAnimation> OnlyAnimation(TColladaReader& reader) {
    EXPECT_EQ(reader.GetAnimations().Size(), 1u);
    // The repeated test keeps Begin() from being read on an empty list, as EXPECT does not stop
    // the function. Callers have to check for null, which also comes back if the animation is of
    // another class. The returned pointer keeps the animation alive after a temporary reader is
    // gone.
    if (reader.GetAnimations().Size() != 1) return nullptr;
    return std::dynamic_pointer_cast<TSkeletalAnimation>(*reader.GetAnimations().Begin());
}

Pose Sample(TSkeletalAnimation& animation, const char* bone, float time) {
    Pose pose;
    // A failed sample is reported with bone and time, but the pose is still returned, so the
    // caller's comparisons run as well.
    EXPECT_TRUE(animation.Sample(bone, time, pose.rotation, pose.translation, pose.scale)) << bone << " " << time;
    return pose;
}

void ExpectVec3Near(const TVec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// The rotation's matrix is the key's 3x3 block without its scale.
void ExpectTurnZ(const TVec4& rotation, float degrees) {
    // Comparing matrices avoids the sign question: a quaternion and its negative are the same
    // turn.
    const TMat4 m = QuatToMatrix(rotation);
    const DaeMatrix expected = TurnZ(degrees);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(m.m[row][column], expected[static_cast<std::size_t>(row * 4 + column)], 1e-4f)
                << "element " << row << ", " << column << " of a turn by " << degrees;
}

struct TargetCase {
    const char* target;
    bool animates;
};

TEST(ColladaAnimation, OnlyWholeTransformsOfNodesAreAnimated) {
    // The first two targets name a whole matrix. The others address one element, an angle, a
    // translation or just the node; they are dropped without making the read fail.
    for (const TargetCase& c :
         {TargetCase{"Hip/transform", true}, TargetCase{"Hip/matrix", true}, TargetCase{"Hip/transform(0)(3)", false},
          TargetCase{"Hip/rotateX.ANGLE", false}, TargetCase{"Hip/translate", false}, TargetCase{"Hip", false}}) {
        SCOPED_TRACE(c.target);
        const DaeDocument document(Library(MatrixAnimation("a", c.target, {0, 1}, {TurnZ(0), TurnZ(90)})));
        const auto reader = document.Read();
        EXPECT_TRUE(reader->Succeeded());
        ASSERT_EQ(reader->GetAnimations().Size(), c.animates ? 1u : 0u);
        if (c.animates) {
            const std::shared_ptr<TSkeletalAnimation> animation = OnlyAnimation(*reader);
            ASSERT_TRUE(animation);
            // The name is the fixed word "animation", not the id "a" from the document.
            EXPECT_EQ(animation->GetName(), "animation");
            ASSERT_EQ(animation->GetChannels().size(), 1u);
            EXPECT_EQ(animation->GetChannels()[0].bone, "Hip");
        }
    }
}

TEST(ColladaAnimation, EachLibraryIsOneAnimationAsLongAsItsLatestKey) {
    const DaeDocument document(
        Library(MatrixAnimation("hip", "Hip/transform", {0, 0.5f, 1}, {TurnZ(0), TurnZ(0), TurnZ(0)}) +
                MatrixAnimation("knee", "Knee/transform", {0, 1.5f}, {TurnZ(0), TurnZ(0)})) +
        Library(MatrixAnimation("foot", "Foot/matrix", {0, 0.25f}, {TurnZ(0), TurnZ(0)})));
    const auto reader = document.Read();
    ASSERT_EQ(reader->GetAnimations().Size(), 2u);
    auto it = reader->GetAnimations().Begin();
    // The first library holds channels ending at 1 and 1.5 seconds, and the later one counts. The
    // two libraries stay in document order.
    EXPECT_FLOAT_EQ((*it)->GetDuration(), 1.5f);
    ++it;
    EXPECT_FLOAT_EQ((*it)->GetDuration(), 0.25f);
    EXPECT_EQ((*it)->GetName(), "animation");
}

TEST(ColladaAnimation, AKeyMatrixSplitsIntoTranslationScaleAndRotation) {
    // The key turns by 90 degrees, scales by 3 and moves by (2, 0, 0).
    const DaeDocument document(Library(MatrixAnimation("a", "Hip/transform", {0}, {TurnZ(90, 3, 2, 0, 0)})));
    const std::shared_ptr<TSkeletalAnimation> animation = OnlyAnimation(*document.Read());
    ASSERT_TRUE(animation);
    const Pose pose = Sample(*animation, "Hip", 0);
    ExpectVec3Near(pose.translation, 2, 0, 0);
    ExpectVec3Near(pose.scale, 3, 3, 3);
    // The quaternion has length 1 only if the scale of 3 was taken out of the matrix before the
    // rotation was read from it.
    EXPECT_NEAR(pose.rotation.Length(), 1.0f, 1e-5f);
    ExpectTurnZ(pose.rotation, 90);
}

TEST(ColladaAnimation, TranslationsFollowTheDocumentUnit) {
    const DaeDocument document("<asset><unit meter='0.01'/></asset>" +
                               Library(MatrixAnimation("a", "Hip/transform", {0}, {TurnZ(0, 2, 100, 0, -50)})));
    const std::shared_ptr<TSkeletalAnimation> animation = OnlyAnimation(*document.Read());
    ASSERT_TRUE(animation);
    const Pose pose = Sample(*animation, "Hip", 0);
    // Lengths are multiplied by 0.01, so 100 becomes 1 and -50 becomes -0.5. The scale of 2 has no
    // unit and stays.
    ExpectVec3Near(pose.translation, 1, 0, -0.5f);
    ExpectVec3Near(pose.scale, 2, 2, 2);
}

// Three evenly spaced keys over one second, beside channels that animate single values, which are not read.
TEST(ColladaAnimation, MatrixChannelsAreSampledAtAndBetweenKeys) {
    // Well-formed channels for Hip, but with one number per key. They must neither add a channel
    // nor disturb the matrix channel for Knee next to them.
    const std::string rotate =
        "<animation id='r'><source id='r-in'><float_array id='r-t' count='2'>0 1</float_array><technique_common>"
        "<accessor source='#r-t' count='2'><param name='TIME' type='float'/></accessor></technique_common></source>"
        "<source id='r-out'><float_array id='r-v' count='2'>0 90</float_array><technique_common>"
        "<accessor source='#r-v' count='2'><param name='ANGLE' type='float'/></accessor></technique_common>"
        "</source><sampler id='r-s'><input semantic='INPUT' source='#r-in'/><input semantic='OUTPUT' "
        "source='#r-out'/></sampler><channel source='#r-s' target='Hip/rotateZ.ANGLE'/>"
        "<channel source='#r-s' target='Hip/translate'/></animation>";
    const DaeDocument document(
        Library(rotate + MatrixAnimation("k", "Knee/transform", {0, 0.5f, 1},
                                         {TurnZ(0), TurnZ(90, 1, 3, 0, 0), TurnZ(180, 3, 6, 3, 0)})));
    const auto reader = document.Read();
    EXPECT_TRUE(reader->Succeeded());
    const std::shared_ptr<TSkeletalAnimation> animation = OnlyAnimation(*reader);
    ASSERT_TRUE(animation);
    ASSERT_EQ(animation->GetChannels().size(), 1u);
    TVec4 rotation;
    TVec3 translation, scale;
    EXPECT_FALSE(animation->Sample("Hip", 0, rotation, translation, scale));
    // Three keys over one second.
    EXPECT_FLOAT_EQ(animation->GetKeyRate(), 3.0f);

    struct Expected {
        float time;
        float degrees;
        TVec3 translation;
        float scale;
    };
    // The key position is time times key rate, not the time written in the file. 1/3 s gives 1,
    // exactly the second key. 0.5 s gives 1.5, halfway between the second and third: 90 and 180
    // degrees make 135, x is (3 + 6) / 2 = 4.5 and the scale is (1 + 3) / 2 = 2. 1 s gives 3, past
    // the last key, and holds the third.
    for (const Expected& e : {Expected{0, 0, TVec3(0, 0, 0), 1}, Expected{1.0f / 3, 90, TVec3(3, 0, 0), 1},
                              Expected{0.5f, 135, TVec3(4.5f, 1.5f, 0), 2}, Expected{1, 180, TVec3(6, 3, 0), 3}}) {
        SCOPED_TRACE(e.time);
        const Pose pose = Sample(*animation, "Knee", e.time);
        ExpectTurnZ(pose.rotation, e.degrees);
        ExpectVec3Near(pose.translation, e.translation.x, e.translation.y, e.translation.z);
        ExpectVec3Near(pose.scale, e.scale, e.scale, e.scale);
    }
}

struct BrokenChannelCase {
    const char* label;
    std::string animation;
    const char* logged;
};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Changes the first match only. If the text is not there, find() gives npos and replace()
    // throws, so a case cannot pass quietly with an unchanged document.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Keys are read from what the file holds: a sampler that cannot give one whole matrix per key time is left out
// with a log line, without reading past its values.
TEST(ColladaAnimation, ASamplerWithoutAMatrixPerKeyIsLeftOut) {
    // Three keys of 16 values make 48. Claiming only 40 leaves two whole matrices and half of a
    // third, which does not count, so the log says 2.
    const std::string good = MatrixAnimation("a", "Hip/transform", {0, 0.5f, 1}, {TurnZ(0), TurnZ(1), TurnZ(2)});
    const std::vector<BrokenChannelCase> cases = {
        {"fewer matrices than times", MatrixAnimation("a", "Hip/transform", {0, 0.5f, 1}, {TurnZ(0), TurnZ(1)}),
         "sampler a-sampler has 3 key times but 2 key matrices; the channel of Hip is left out"},
        {"matrix without a name",
         Replaced(good, "<param name='TRANSFORM' type='float4x4'/>", "<param type='float4x4'/>"),
         "sampler a-sampler has 3 key times but 0 key matrices"},
        {"single values", Replaced(good, "<param name='TRANSFORM' type='float4x4'/>", "<param name='X' type='float'/>"),
         "sampler a-sampler has 3 key times but 0 key matrices"},
        {"matrices claimed but not there", Replaced(good, "count='48'>", "count='40'>"),
         "sampler a-sampler has 3 key times but 2 key matrices"},
        {"no times", MatrixAnimation("a", "Hip/transform", {}, {}), "sampler a-sampler has 0 key times"},
    };
    for (const BrokenChannelCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case and before the read, so the count below covers this document
        // alone.
        TestLog log;
        const DaeDocument document(Library(c.animation));
        const auto reader = document.Read();
        EXPECT_EQ(reader->GetAnimations().Size(), 0u);
        // Exactly one line for the sampler, not one for each missing matrix.
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
}

TEST(ColladaAnimation, AChannelWithoutItsSamplerOrInputsIsSkipped) {
    const std::string good = MatrixAnimation("a", "Hip/transform", {0, 1}, {TurnZ(0), TurnZ(1)});
    // Each entry breaks one link of the chain: the channel names an unknown sampler, the sampler
    // has no key times, or its matrices point to a source that is not there. The document as a
    // whole still reads successfully.
    for (const std::string& animation :
         {Replaced(good, "channel source='#a-sampler'", "channel source='#other'"),
          Replaced(good, "<input semantic='INPUT' source='#a-in'/>", ""),
          Replaced(good, "<input semantic='OUTPUT' source='#a-out'/>", "<input semantic='OUTPUT' source='#gone'/>")}) {
        const DaeDocument document(Library(animation));
        const auto reader = document.Read();
        EXPECT_TRUE(reader->Succeeded());
        EXPECT_EQ(reader->GetAnimations().Size(), 0u);
    }
}

// Two keys 1e-39 s apart: the key rate, 2 / 1e-39, is more than a float holds. A skeleton posed by the animation
// at its start takes the first key.
TEST(ColladaAnimation, AnAnimationOfAVanishingDurationPosesItsFirstKey) {
    const DaeDocument document(Library(MatrixAnimation("k", "Knee/transform", {0, 1e-39f}, {TurnZ(90), TurnZ(0)})));
    const std::shared_ptr<TSkeletalAnimation> animation = OnlyAnimation(*document.Read());
    ASSERT_TRUE(animation);
    // 1e-39 is below the normal range of a float but still above zero, so a test for a zero
    // duration alone would not catch it.
    EXPECT_GT(animation->GetDuration(), 0.0f);
    // 2 / 1e-39 would be 2e39, above the float limit of about 3.4e38. The rate is 0 instead of
    // infinity, which keeps the key position at the first key.
    EXPECT_EQ(animation->GetKeyRate(), 0.0f);
    // A single bone with no parent, so its world matrix is its own pose. Its second string,
    // "Knee", is the node name in the channel's target.
    TSkeleton skeleton("legs", {TBone("knee", "Knee", -1, TMat4())});
    TVtLinkList<T3dAnimationInstancePtr> instances;
    instances.PushBack(std::make_shared<T3dAnimationInstance>(animation, kLoopWrap, 0.0f, 1.0f, MakeClock()));
    skeleton.Pose(instances);
    // World matrices are worked out from the pose, so this follows Pose() and comes before world
    // is read.
    skeleton.UpdateWorldTransforms();
    const TMat4& world = skeleton.GetBones()[0].world;
    const DaeMatrix expected = TurnZ(90);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(world.m[row][column], expected[static_cast<std::size_t>(row * 4 + column)], 1e-4f)
                << "element " << row << ", " << column;
}

}  // namespace
}  // namespace TS50::testing
