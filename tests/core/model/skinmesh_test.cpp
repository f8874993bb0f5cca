/*
 * Skins a three-vertex mesh to a hip and a knee and checks where the vertices end up. LegSkin
 * builds the message, CreateFromProtoBuf checks it and makes the skin with its base mesh, and
 * UpdateSkin moves the skin's own vertices by the skeleton's bones while the base mesh keeps the
 * bind pose. The rest covers skeletons that do not match the skin, colour vertices, saving and
 * reading back, and messages that are refused with a log line.
 */
#include "core/model/skinmesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/model/skeleton.h"
#include "core/render/effectconvert.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// A hip at the origin and a knee two units up the y axis, both roots so that their bind matrices are their world
// matrices. The knee can be turned a quarter about z round its own origin.
std::shared_ptr<TSkeleton> Legs(const char* name, bool kneeTurned) {
    // The bind translation of the knee. Left unturned, the skeleton agrees with the inverse bind
    // matrices in the skin and moves nothing.
    TMat4 knee = Translation(TVec3(0, 2, 0));
    if (kneeTurned) {
        // A quarter turn counter-clockwise about z: x goes to y.
        TMat4 turn;
        turn.Set(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        // The turn stands on the right, so it is applied before the translation and the knee's
        // origin stays at (0, 2, 0). The other way round, that origin would swing to (-2, 0, 0).
        knee = Mat4Multiply(knee, turn);
    }
    return std::make_shared<TSkeleton>(
        name, std::vector<TBone>{TBone("hip", "Hip", -1, TMat4()), TBone("knee", "Knee", -1, knee)});
}

// Pairs of bone index and weight; the index counts in the skin's bone list, which UpdateSkin
// matches to the skeleton by bone id.
const std::vector<Influence> kHip = {{0, 1.0f}};
const std::vector<Influence> kKnee = {{1, 1.0f}};
const std::vector<Influence> kHalfEach = {{0, 0.5f}, {1, 0.5f}};

class SkinMeshTest : public ::testing::Test {
protected:
    TSkinMeshPtr Make(const std::vector<std::vector<Influence>>& influences) {
        // The result is empty when the message is refused, so tests assert it before use. The path
        // becomes part of the names the skin and its base mesh are cached under.
        return TSkinMesh::CreateFromProtoBuf("models/man", LegSkin(influences));
    }

    TestLog log;
    // Not passed to CreateFromProtoBuf, yet the skins made there are found in it, so it has to
    // exist before Make is called.
    TAssetManager manager;
};

// Each bone first takes a vertex into its own space by the inverse bind and then out by its world
// matrix. For (1, 2, 0) the knee gives (1, 0, 0), turned (0, 1, 0), then (0, 3, 0). Vertex 2 at
// (0, 4, 0) goes by (0, 2, 0) and (-2, 0, 0) to (-2, 2, 0).
TEST_F(SkinMeshTest, AVertexHalfOnEachBoneEndsHalfwayBetweenThem) {
    TSkinMeshPtr skin = Make({kHalfEach, kHip, kKnee});
    ASSERT_TRUE(skin);
    skin->UpdateSkin(*Legs("legs", true));
    const TVertex3d* skinned = skin->GetNormalVertices();
    ASSERT_NE(skinned, nullptr);
    // The hip leaves (1, 2, 0) where it is; the turned knee takes it to (0, 3, 0).
    ExpectNear(skinned[0].position, TVec3(0.5f, 2.5f, 0), "half on each bone");
    // The normal turns from (1, 0, 0) to (0, 1, 0) with the knee: halfway, normalised.
    ExpectNear(skinned[0].normal, TVec3(kHalfRoot2, kHalfRoot2, 0), "half on each bone");
    ExpectNear(skinned[1].position, TVec3(0, 0, 0), "on the hip only");
    ExpectNear(skinned[2].position, TVec3(-2, 2, 0), "on the knee only");
    ExpectNear(skinned[2].normal, TVec3(0, 1, 0), "on the knee only");
    EXPECT_FLOAT_EQ(skinned[2].uv.y, 0.5f) << "texture coordinates are kept";
    // UpdateSkin reads from here and writes elsewhere, so a second call starts from the bind pose
    // again and does not add to the last result.
    ExpectNear(skin->GetBaseMesh()->GetNormalVertices()[0].position, TVec3(1, 2, 0), "the bind pose is unchanged");
}

TEST_F(SkinMeshTest, InfluencesEndAtTheFirstZeroWeightAndAreNotRenormalised) {
    struct Case {
        const char* label;
        std::vector<Influence> influences;
        TVec3 expected;  // of the vertex at (1, 2, 0)
    };
    // In the first case the influence after the zero weight would move the vertex to (1, 3.5, 0)
    // if it counted. In the second, 0.5*(1, 2, 0) + 0.25*(0, 3, 0) = (0.5, 1.75, 0), with the
    // missing quarter not made up. In the third, a bone listed twice adds up to the same as half
    // on each bone.
    const std::vector<Case> cases = {
        {"weights 1, 0, 0.5 use only the first", {{0, 1.0f}, {1, 0.0f}, {1, 0.5f}}, TVec3(1, 2, 0)},
        {"weights 0.5, 0.25 pull towards the origin", {{0, 0.5f}, {1, 0.25f}}, TVec3(0.5f, 1.75f, 0)},
        {"four influences", {{0, 0.25f}, {1, 0.25f}, {0, 0.25f}, {1, 0.25f}}, TVec3(0.5f, 2.5f, 0)},
    };
    for (const Case& c : cases) {
        TSkinMeshPtr skin = Make({c.influences, kHip, kHip});
        ASSERT_TRUE(skin) << c.label;
        // The turned knee takes (1, 2, 0) to (0, 3, 0), so the two bones give different places and
        // each weight shows in the result.
        skin->UpdateSkin(*Legs("legs", true));
        ExpectNear(skin->GetNormalVertices()[0].position, c.expected, c.label);
    }
}

TEST_F(SkinMeshTest, TheBindPoseSkeletonGivesTheBindPose) {
    TsProtoBuf::Skin message = LegSkin({kHalfEach, kHip, kKnee});
    // A normal of length 5, so a result of (0.6, 0, 0.8) proves that normals are normalised even
    // where the bones move nothing.
    Vec3ToProto(TVec3(3, 0, 4), *message.mutable_mesh()->mutable_vertices(0)->mutable_normal());
    TSkinMeshPtr skin = TSkinMesh::CreateFromProtoBuf("models/man", message);
    ASSERT_TRUE(skin);
    // With the knee unturned, its world matrix cancels its inverse bind, +2 against -2 on y, and
    // each bone's skinning matrix is the identity.
    skin->UpdateSkin(*Legs("legs", false));
    const TVertex3d* skinned = skin->GetNormalVertices();
    ExpectNear(skinned[0].position, TVec3(1, 2, 0), "vertex 0");
    ExpectNear(skinned[0].normal, TVec3(0.6f, 0, 0.8f), "vertex 0's normal is normalised");
    ExpectNear(skinned[2].position, TVec3(0, 4, 0), "vertex 2");
}

// The skin's own vertex buffer is filled on creation, so a mesh drawn before any UpdateSkin shows
// the bind pose and not an empty buffer.
TEST_F(SkinMeshTest, BeforeItsFirstSkinningASkinMeshHoldsItsBindPose) {
    TSkinMeshPtr skin = Make({kHalfEach, kHip, kKnee});
    ASSERT_TRUE(skin);
    EXPECT_STREQ(skin->GetClassName(), "TSkinMesh");
    EXPECT_TRUE(skin->IsKindOf(TMesh::ClassId()));
    EXPECT_EQ(skin->GetNormalVertexCount(), 3);
    EXPECT_EQ(skin->GetIndexCount(), 3);
    ExpectNear(skin->GetNormalVertices()[0].position, TVec3(1, 2, 0), "unskinned");
    EXPECT_NE(skin->GetNormalVertices(), skin->GetBaseMesh()->GetNormalVertices()) << "a copy of its own";
}

TEST_F(SkinMeshTest, SkinAndBaseMeshAreCachedUnderTheirFile) {
    TSkinMeshPtr skin = Make({kHalfEach, kHip, kKnee});
    ASSERT_TRUE(skin);
    // The cache name is the file's path with the object's own name in angle brackets; the base
    // mesh goes by the name of the mesh inside the skin.
    EXPECT_EQ(manager.FindAsset("models/man<leg>"), skin);
    EXPECT_EQ(manager.FindAsset("models/man<legbase>"), skin->GetBaseMesh());
}

TEST_F(SkinMeshTest, ASkinBoneTheSkeletonLacksLeavesItsVerticesInTheBindPose) {
    TSkinMeshPtr skin = Make({kHalfEach, kHip, kKnee});
    ASSERT_TRUE(skin);
    // The hip stands 5 along x here, so a vertex that follows it can be told from one that stays
    // in the bind pose.
    auto hipOnly = std::make_shared<TSkeleton>(
        "hiponly", std::vector<TBone>{TBone("hip", "Hip", -1, Translation(TVec3(5, 0, 0)))});
    skin->UpdateSkin(*hipOnly);
    // Called twice on purpose: the mapping from skin bones to skeleton bones is made on the first
    // call and kept, and the warning belongs to making it.
    skin->UpdateSkin(*hipOnly);
    EXPECT_EQ(log.Count("TSkinMesh : skeleton hiponly has no bone knee for skin leg"), 1) << "once per skeleton";
    ExpectNear(skin->GetNormalVertices()[2].position, TVec3(0, 4, 0), "on the missing knee");
    ExpectNear(skin->GetNormalVertices()[1].position, TVec3(5, 0, 0), "on the hip");
}

// A vertex that no bone moves (the default record) or that is partly on no bone keeps that share in the bind pose.
TEST_F(SkinMeshTest, AnInfluenceOnNoBoneHoldsItsShareInTheBindPose) {
    // This index is accepted on creation although it names no bone, unlike an ordinary index past
    // the bone list, which refuses the skin.
    constexpr std::uint32_t kNoBone = TSkinVertexData::kNoSkinBone;
    TSkinMeshPtr skin = Make({{{kNoBone, 1.0f}}, kHip, {{kNoBone, 0.5f}, {1, 0.5f}}});
    ASSERT_TRUE(skin) << log.Text();
    skin->UpdateSkin(*Legs("legs", true));
    ExpectNear(skin->GetNormalVertices()[0].position, TVec3(1, 2, 0), "on no bone");
    ExpectNear(skin->GetNormalVertices()[0].normal, TVec3(1, 0, 0), "on no bone");
    // The turned knee takes (0, 4, 0) to (-2, 2, 0); half of that, half of the bind pose.
    ExpectNear(skin->GetNormalVertices()[2].position, TVec3(-1, 3, 0), "half on no bone");
}

// The mapping is kept by skeleton name, so a kept index can lie past the bones of another skeleton
// with that name. UpdateSkin has to compare it with the current bone count each time; a bone that
// fails counts as missing and its vertices fall back to the bind pose.
TEST_F(SkinMeshTest, AShorterSkeletonOfAKnownNameIsNotReadPastItsBones) {
    TSkinMeshPtr skin = Make({kHalfEach, kHip, kKnee});
    ASSERT_TRUE(skin);
    skin->UpdateSkin(*Legs("legs", true));
    // Same name, so the bone mapping made for the two-bone skeleton is reused; its knee is past this one's bones.
    auto shorter = std::make_shared<TSkeleton>("legs", std::vector<TBone>{TBone("hip", "Hip", -1, TMat4())});
    skin->UpdateSkin(*shorter);
    ExpectNear(skin->GetNormalVertices()[2].position, TVec3(0, 4, 0), "the knee's vertex in its bind pose");
}

TEST_F(SkinMeshTest, AColourSkinMovesItsPositionsAndKeepsItsColours) {
    TsProtoBuf::Skin message = LegSkin({kHalfEach, kHip, kKnee});
    // The vertex type picks which of the two vertex arrays the skin fills; the getter for the
    // other one answers null.
    message.mutable_mesh()->set_vertex_type(TsProtoBuf::Mesh::VERTEX_COLOR);
    // Set on vertex 2, which hangs wholly on the turned knee, so the colour has to survive a
    // vertex that really moves.
    message.mutable_mesh()->mutable_vertices(2)->mutable_color()->set_argb(0x80402010u);
    TSkinMeshPtr skin = TSkinMesh::CreateFromProtoBuf("models/man", message);
    ASSERT_TRUE(skin);
    skin->UpdateSkin(*Legs("legs", true));
    EXPECT_EQ(skin->GetNormalVertices(), nullptr);
    const TVertexColored* skinned = skin->GetColorVertices();
    ASSERT_NE(skinned, nullptr);
    ExpectNear(TVec3(skinned[0].x, skinned[0].y, skinned[0].z), TVec3(0.5f, 2.5f, 0), "half on each bone");
    ExpectNear(TVec3(skinned[2].x, skinned[2].y, skinned[2].z), TVec3(-2, 2, 0), "on the knee");
    EXPECT_EQ(skinned[2].color, 0x80402010u);
}

TEST_F(SkinMeshTest, SavingAndReadingBackGivesTheSameSkin) {
    // Vertex 1 lists the knee before the hip, so a save or load that sorted the influences by bone
    // index would show below.
    TSkinMeshPtr skin = Make({kHalfEach, {{1, 0.75f}, {0, 0.25f}}, kKnee});
    ASSERT_TRUE(skin);
    TsProtoBuf::Skin saved;
    skin->SaveSkinToProtoBuf(saved);
    TSkinMeshPtr again = TSkinMesh::CreateFromProtoBuf("models/copy", saved);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetSkinData().size(), 3u);
    EXPECT_EQ(again->GetSkinData()[1].bones[0], 1);
    EXPECT_EQ(again->GetSkinData()[1].bones[1], 0);
    EXPECT_FLOAT_EQ(again->GetSkinData()[1].weights[1], 0.25f);
    // Unused slots read back with weight 0, which is what ends the influence list when skinning.
    EXPECT_FLOAT_EQ(again->GetSkinData()[1].weights[2], 0.0f);
    EXPECT_EQ(again->GetBoneNames(), skin->GetBoneNames());
    ASSERT_EQ(again->GetPalette().size(), 2u);
    // The y translation of the knee's inverse bind, which undoes its bind position two units up.
    EXPECT_FLOAT_EQ(again->GetPalette()[1].inverseBind.m[1].w, -2.0f);
    ASSERT_EQ(saved.vertex_skin_data(0).weights_size(), 2) << "only the influences are written";
    EXPECT_EQ(saved.mesh().name(), "legbase");
    TsProtoBuf::Skin savedAgain;
    again->SaveSkinToProtoBuf(savedAgain);
    // Comparing the bytes of both messages also covers the fields not checked one by one above.
    EXPECT_EQ(saved.SerializeAsString(), savedAgain.SerializeAsString());
}

// Each case breaks one thing in a skin that otherwise loads, so the log line can be traced to that
// one fault.
TEST_F(SkinMeshTest, MalformedSkinsAreRefusedWithALogLine) {
    struct Case {
        const char* label;
        TsProtoBuf::Skin message;
        const char* logged;
    };
    // Vertex 1 has one bone index, so an empty list gives fewer weights than bones and two entries
    // give more.
    auto withWeights = [](std::vector<float> weights) {
        TsProtoBuf::Skin message = LegSkin({kHalfEach, kHip, kKnee});
        message.mutable_vertex_skin_data(1)->clear_weights();
        for (float w : weights) message.mutable_vertex_skin_data(1)->add_weights(w);
        return message;
    };
    TsProtoBuf::Skin fewerNames = LegSkin({kHalfEach, kHip, kKnee});
    // Drops the knee's name but leaves both inverse bind matrices, so the two lists no longer pair
    // up.
    fewerNames.mutable_bones()->RemoveLast();
    TsProtoBuf::Skin noMesh = LegSkin({kHalfEach, kHip, kKnee});
    noMesh.mutable_mesh()->clear_vertices();
    TsProtoBuf::Skin meshIndexPast = LegSkin({kHalfEach, kHip, kKnee});
    // There are three vertices, so index 7 points past them. The skin reports this in the same
    // words as a mesh without vertices.
    meshIndexPast.mutable_mesh()->add_indices(7);
    const char* const influences =
        "TSkinMesh : skin leg gives vertex 1 no influences, more than 4, or a weight count "
        "that differs from its bone count";
    // In the bone index case, index 2 is the first one outside a two-bone skin, which checks the
    // edge of the range.
    const std::vector<Case> cases = {
        {"fewer weights than bones", withWeights({}), influences},
        {"more weights than bones", withWeights({0.5f, 0.5f}), influences},
        {"no influences", LegSkin({kHalfEach, {}, kKnee}), influences},
        {"five influences", LegSkin({kHalfEach, {{0, 0.2f}, {0, 0.2f}, {0, 0.2f}, {0, 0.2f}, {0, 0.2f}}, kKnee}),
         influences},
        {"a bone index past the skin's bones", LegSkin({kHalfEach, {{0, 0.5f}, {2, 0.5f}}, kKnee}),
         "TSkinMesh : skin leg moves vertex 1 by a bone past its 2 bones"},
        {"fewer skin data than vertices", LegSkin({kHalfEach, kHip}),
         "TSkinMesh : skin leg has skin data for 2 of its 3 vertices"},
        {"fewer bone names than inverse bind matrices", fewerNames,
         "TSkinMesh : skin leg names 1 bones for 2 inverse bind matrices"},
        {"a mesh without vertices", noMesh, "TSkinMesh : skin leg has no mesh"},
        {"a mesh index past its vertices", meshIndexPast, "TSkinMesh : skin leg has no mesh"},
    };
    for (const Case& c : cases) {
        // The log keeps growing over the cases and several expect the same text, so only what this
        // case added is searched; a line from an earlier case would otherwise let a silent one
        // pass.
        const std::string before = log.Text();
        EXPECT_FALSE(TSkinMesh::CreateFromProtoBuf("models/bad", c.message)) << c.label;
        const std::string added = log.Text().substr(before.size());
        EXPECT_NE(added.find(c.logged), std::string::npos) << c.label << ": " << added;
    }
    // A refused skin must not stay in the cache, where a later lookup would find it.
    EXPECT_FALSE(manager.FindAsset("models/bad<leg>"));
}

}  // namespace
}  // namespace TS50::testing
