/*
 * Poses a three-bone chain and compares the resulting world matrices with ones worked out by hand.
 * Rig supplies the skeleton and Playing wraps bone translations into a weighted animation
 * instance. The posing tests call Pose, which blends the instances into each bone's rotation,
 * translation and scale, and then, where matrices are compared, UpdateWorldTransforms, which
 * multiplies down the parent chain. The last tests send the skeleton through its protobuf message
 * and check what is left out and what is filled in on reading.
 */
#include "core/model/skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/model/quat.h"
#include "proto/p3d.pb.h"
#include "tests/core/model/modeltestsupport.h"

namespace TS50::testing {
namespace {

// Components run x, y, z, w, so this is sin 45° on z and cos 45° as w.
const TVec4 kQuarterTurnZ(0, 0, kHalfRoot2, kHalfRoot2);

// Vectors are columns here: the translation sits in the fourth column, beside the rotation, and a
// child's matrix is multiplied on the right of its parent's.
TMat4 Bind(const TVec4& rotation, const TVec3& translation) {
    TMat4 m = QuatToMatrix(rotation);
    m.m[0][3] = translation.x;
    m.m[1][3] = translation.y;
    m.m[2][3] = translation.z;
    return m;
}

// Takes the top three rows, row by row, and adds 0 0 0 1 itself. The entries are read without a
// length check, so a list needs at least twelve.
TMat4 Matrix(std::vector<float> e) {
    TMat4 m;
    m.Set(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], 0, 0, 0, 1);
    return m;
}

// root at (1, 0, 0); arm under it, a quarter turn about z and 2 up; hand under the arm, 3 along its x.
// By hand (bind matrices use the model files' rotation layout, rows (0 1 0), (-1 0 0), (0 0 1)):
//   root world  = [1 0 0 1; 0 1 0 0; 0 0 1 0]
//   arm world   = root x arm bind = [0 1 0 1; -1 0 0 2; 0 0 1 0]
//   hand world  = arm world x hand bind, translation arm world x (3, 0, 0, 1) = (1, -1, 0)
TSkeleton Rig() {
    // Arguments are name, id, parent index and bind matrix. Names and ids differ in case here,
    // which lets the lookup tests tell the two apart.
    return TSkeleton("rig", {TBone("Root", "root", -1, Bind(TVec4(0, 0, 0, 1), TVec3(1, 0, 0))),
                             TBone("Arm", "arm", 0, Bind(kQuarterTurnZ, TVec3(0, 2, 0))),
                             TBone("Hand", "hand", 1, Bind(TVec4(0, 0, 0, 1), TVec3(3, 0, 0)))});
}

const TMat4 kRootWorld = Matrix({1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0});
const TMat4 kArmWorld = Matrix({0, 1, 0, 1, -1, 0, 0, 2, 0, 0, 1, 0});
// Only the translation differs from the arm's: the hand's 3 along x gives 0*3 + 1 = 1 and -1*3 + 2
// = -1, while its identity bind rotation leaves the arm's turn as it is.
const TMat4 kHandWorld = Matrix({0, 1, 0, 1, -1, 0, 0, -1, 0, 0, 1, 0});

// One key for each bone id: rotation, translation, scale.
T3dAnimationInstancePtr Playing(const std::vector<std::pair<const char*, TVec3>>& translations, float weight,
                                const TVec3& scale = TVec3(1, 1, 1), const TVec4& rotation = TVec4(0, 0, 0, 1)) {
    // Each pair becomes one channel with a single key, so the pose does not depend on the clock.
    // Bones that are not listed get no channel and keep their bind.
    std::vector<TAnimationChannel> channels;
    for (const auto& [bone, translation] : translations)
        channels.push_back(TAnimationChannel{bone, {rotation}, {translation}, {scale}});
    auto animation = std::make_shared<TSkeletalAnimation>("pose", std::move(channels), 1.0f);
    return std::make_shared<T3dAnimationInstance>(animation, kLoopWrap, 0.0f, weight, MakeClock());
}

// Neither Pose nor UpdateWorldTransforms is called here, so the constructor has to fill the world
// matrices.
TEST(Skeleton, StandsInItsBindPoseWhenMade) {
    TSkeleton rig = Rig();
    ExpectMatrixNear(rig.GetBones()[0].world, kRootWorld, "root");
    ExpectMatrixNear(rig.GetBones()[1].world, kArmWorld, "arm");
    ExpectMatrixNear(rig.GetBones()[2].world, kHandWorld, "hand");
    EXPECT_EQ(rig.FindBoneByName("Arm"), 1);
    EXPECT_EQ(rig.FindBoneById("hand"), 2);
    // "Hand" is the bone's name, not its id: ids are compared with case, and a miss answers -1.
    EXPECT_EQ(rig.FindBoneById("Hand"), -1);
}

TEST(Skeleton, WithoutPlayingAnimationsEveryBoneUsesItsBind) {
    TSkeleton rig = Rig();
    TVtLinkList<T3dAnimationInstancePtr> instances;
    instances.PushBack(Playing({{"arm", TVec3(0, 5, 0)}}, 0.0f));
    rig.Pose(instances);
    rig.UpdateWorldTransforms();
    // The marker in translation.x tells UpdateWorldTransforms that the bone has no animated pose,
    // so a zero-weight instance has to leave it in place.
    EXPECT_EQ(rig.GetBones()[1].translation.x, kBoneNotSet) << "a weight of 0 poses nothing";
    ExpectMatrixNear(rig.GetBones()[2].world, kHandWorld, "hand");
}

// The animated pose replaces the bind, so the arm loses its quarter turn. Its translation is the
// root's (1, 0, 0) plus the key's (0, 5, 0), and its columns are scaled by 2, 3 and 4. The hand
// then lands at x = 2*3 + 1 = 7.
TEST(Skeleton, AnAnimatedChildScalesItsColumnsAndARootDoesNot) {
    TSkeleton rig = Rig();
    TVtLinkList<T3dAnimationInstancePtr> instances;
    instances.PushBack(Playing({{"root", TVec3(1, 0, 0)}, {"arm", TVec3(0, 5, 0)}}, 1.0f, TVec3(2, 3, 4)));
    rig.Pose(instances);
    rig.UpdateWorldTransforms();
    ExpectMatrixNear(rig.GetBones()[0].world, kRootWorld, "root ignores its scale");
    ExpectMatrixNear(rig.GetBones()[1].world, Matrix({2, 0, 0, 1, 0, 3, 0, 5, 0, 0, 4, 0}), "arm");
    // The hand is not animated: arm world x hand bind.
    ExpectMatrixNear(rig.GetBones()[2].world, Matrix({2, 0, 0, 7, 0, 3, 0, 5, 0, 0, 4, 0}), "hand");
}

// The blend divides by the sum of the weights: (1*(4, 0, 0) + 3*(0, 8, 0)) / 4 = (1, 6, 0). A lone
// instance therefore gives its full pose whatever its weight, as long as that is above 0.
TEST(Skeleton, InstancesBlendByWeight) {
    struct Case {
        const char* label;
        std::vector<std::pair<TVec3, float>> instances;
        TVec3 expected;
    };
    const std::vector<Case> cases = {
        {"one at weight 0.5 poses as at weight 1", {{TVec3(4, 0, 0), 0.5f}}, TVec3(4, 0, 0)},
        {"weights 1 and 3", {{TVec3(4, 0, 0), 1.0f}, {TVec3(0, 8, 0), 3.0f}}, TVec3(1, 6, 0)},
    };
    for (const Case& c : cases) {
        TSkeleton rig = Rig();
        TVtLinkList<T3dAnimationInstancePtr> instances;
        for (const auto& [translation, weight] : c.instances)
            instances.PushBack(Playing({{"arm", translation}}, weight));
        rig.Pose(instances);
        const TBone& arm = rig.GetBones()[1];
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(arm.translation[i], c.expected[i], kTolerance) << c.label;
        EXPECT_NEAR(arm.rotation.Length(), 1.0f, kTolerance) << c.label << ": the rotation is renormalised";
        EXPECT_NEAR(arm.scale.x, 1.0f, kTolerance) << c.label;
    }
}

TEST(Skeleton, ABoneWhoseParentIsOutsideTheSkeletonStandsAsARoot) {
    // The index comes from file data; it must never reach past the bones.
    TSkeleton rig("rig", {TBone("Root", "root", -1, Bind(TVec4(0, 0, 0, 1), TVec3(1, 0, 0))),
                          TBone("Stray", "stray", 7, Bind(TVec4(0, 0, 0, 1), TVec3(0, 2, 0))),
                          TBone("Below", "below", -5, Bind(TVec4(0, 0, 0, 1), TVec3(0, 0, 3)))});
    // Index 7 is past the three bones and -5 is below the root marker; both are turned into -1
    // when the skeleton is made.
    EXPECT_EQ(rig.GetBones()[1].parent, -1);
    EXPECT_EQ(rig.GetBones()[2].parent, -1);
    // The world matrix equals the bone's own bind, with nothing of the root's (1, 0, 0) in it.
    ExpectMatrixNear(rig.GetBones()[1].world, Matrix({1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0}), "stray");
}

TEST(SkeletonMessage, RoundTripsBindPoses) {
    TsProtoBuf::Skeleton message;
    Rig().SaveToProtoBuf(&message);
    EXPECT_FALSE(message.bones(1).has_parent()) << "parent 0 is the default and not written";
    EXPECT_EQ(message.bones(0).parent(), -1);
    TsProtoBuf::Skeleton read;
    // Goes through the serialised bytes, so the arm's unwritten parent has to come back as 0 from
    // the field's default.
    ASSERT_TRUE(read.ParseFromString(message.SerializeAsString()));
    std::shared_ptr<TSkeleton> copy = TSkeleton::CreateFromProtoBuf(read);
    EXPECT_EQ(copy->GetName(), "rig");
    ASSERT_EQ(copy->GetBones().size(), 3u);
    EXPECT_EQ(copy->GetBones()[1].parent, 0);
    EXPECT_EQ(copy->GetBones()[2].id, "hand");
    // The hand's world matrix depends on all three binds and both parent links, so one comparison
    // covers the whole chain.
    ExpectMatrixNear(copy->GetBones()[2].world, kHandWorld, "hand");
}

TEST(SkeletonMessage, ABoneWithoutRotationOrTranslationBindsAtTheIdentity) {
    TsProtoBuf::Skeleton message;
    message.set_name("bare");
    TsProtoBuf::Skeleton_Bone* bone = message.add_bones();
    bone->set_name("b");
    bone->set_id("b");
    bone->set_parent(-1);
    // A default TMat4 is the identity, which is what absent rotation and translation fields have
    // to give.
    ExpectMatrixNear(TSkeleton::CreateFromProtoBuf(message)->GetBones()[0].bind, TMat4(), "bare bone");
}

}  // namespace
}  // namespace TS50::testing
