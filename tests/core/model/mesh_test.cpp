/*
 * Checks how meshes are made: which normals are worked out from the faces, what a mesh exposes for
 * its vertex type, and what survives the trip through a protobuf message. The normal cases sit in
 * a table run straight through GenerateMissingNormals, while the constructor test shows the same
 * step happening inside TMeshImpl. The message tests share a fixture that builds a three-vertex
 * message; a test bends it where needed, hands it to CreateFromProtoBuf and looks at the mesh, the
 * log or the asset cache.
 */
#include "core/model/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/render/effectconvert.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// Fills in positions alone and leaves the other fields as TVertex3d makes them. The tests count on
// the normals starting at zero, the value that marks a normal as missing.
std::vector<TVertex3d> Vertices(const std::vector<TVec3>& positions) {
    std::vector<TVertex3d> vertices(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) vertices[i].position = positions[i];
    return vertices;
}

// A unit quad in the z = 0 plane, counter-clockwise seen from +z.
const std::vector<TVec3> kQuad = {TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(1, 1, 0), TVec3(0, 1, 0)};

// The vectors of positions, presetNormals and expected run in step, one entry per vertex. The loop
// below reads expected without a bounds check, so it needs an entry for each position;
// presetNormals may be shorter but not longer than positions.
struct NormalCase {
    const char* label;
    std::vector<TVec3> positions;
    std::vector<std::uint16_t> indices;
    std::int32_t primitive;
    std::vector<TVec3> presetNormals;  // empty: every normal starts at zero
    std::vector<TVec3> expected;
};

TEST(GenerateMissingNormals, FillsOnlyTheNormalsTrianglesCanGive) {
    const TVec3 up(0, 0, 1), zero, side(1, 0, 0);
    // A fold along x = 1: the square (0..1, 0..1) in z = 0 and a triangle twice its size standing in x = 1.
    const std::vector<TVec3> fold = {TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(1, 1, 0), TVec3(1, 0, 2)};
    // The expected values follow from adding up the faces' unnormalised cross products at their
    // corners and scaling the sum to length 1. In the last case the faces have areas 0.5 and 1, so
    // their cross products have lengths 1 and 2; summing unit normals instead would give (1, 0, 1)
    // / sqrt(2) at the fold.
    const std::vector<NormalCase> cases = {
        {"flat quad as a list", kQuad, {0, 1, 2, 0, 2, 3}, kPrimTriangleList, {}, {up, up, up, up}},
        {"flat quad as a strip keeps the index order",
         kQuad,
         {0, 1, 3, 2},
         kPrimTriangleStrip,
         {},
         // The second triangle (1, 3, 2) is wound the other way and is not flipped: vertex 1 and 3 get both
         // faces, which cancel.
         {up, zero, TVec3(0, 0, -1), zero}},
        {"flat quad as a fan", kQuad, {0, 1, 2, 3}, kPrimTriangleFan, {}, {up, up, up, up}},
        {"a set normal stays and the others are filled",
         kQuad,
         {0, 1, 2, 0, 2, 3},
         kPrimTriangleList,
         {side, zero, zero, zero},
         {side, up, up, up}},
        {"a line list keeps its zero normals", kQuad, {0, 1, 2, 3}, kPrimLineList, {}, {zero, zero, zero, zero}},
        {"two indices form no triangle", kQuad, {0, 1}, kPrimTriangleList, {}, {zero, zero, zero, zero}},
        {"an unused vertex stays zero", kQuad, {0, 1, 2}, kPrimTriangleList, {}, {up, up, up, zero}},
        {"larger faces weigh more",
         fold,
         {0, 1, 2, 1, 2, 3},
         kPrimTriangleList,
         {},
         // Faces (0, 0, 1) and (2, 0, 0) sum to (2, 0, 1) at the shared vertices 1 and 2.
         {up, Vec3Scale(TVec3(2, 0, 1), 1.0f / std::sqrt(5.0f)), Vec3Scale(TVec3(2, 0, 1), 1.0f / std::sqrt(5.0f)),
          side}},
    };
    for (const NormalCase& c : cases) {
        std::vector<TVertex3d> vertices = Vertices(c.positions);
        // Presets must be in place before the call, since the vertices are changed in place and a
        // non-zero normal is what tells the function to leave a vertex alone.
        for (std::size_t i = 0; i < c.presetNormals.size(); ++i) vertices[i].normal = c.presetNormals[i];
        GenerateMissingNormals(vertices.data(), static_cast<std::int32_t>(vertices.size()), c.indices, c.primitive);
        for (std::size_t i = 0; i < vertices.size(); ++i)
            ExpectNear(vertices[i].normal, c.expected[i], std::string(c.label) + ", vertex " + std::to_string(i));
    }
}

TEST(Mesh, ANormalMeshHasNoColourVerticesAndAColourMeshNoNormalOnes) {
    // The indices use three of the four vertices, so the count of 4 below shows that stored
    // vertices are counted, not used ones.
    TMeshImpl lit("lit", Vertices(kQuad), {0, 1, 2}, kPrimTriangleList);
    EXPECT_EQ(lit.GetNormalVertexCount(), 4);
    EXPECT_EQ(lit.GetColorVertexCount(), 0);
    EXPECT_EQ(lit.GetColorVertices(), nullptr);
    ASSERT_NE(lit.GetNormalVertices(), nullptr);
    ExpectNear(lit.GetNormalVertices()[0].normal, TVec3(0, 0, 1), "normals are made on construction");

    // The vertices are left at their defaults because only the counts and pointers matter here;
    // the constructor's vertex type decides which of the two kinds the mesh reports.
    TMeshImpl coloured("coloured", std::vector<TVertexColored>(3), {0, 1, 2}, kPrimTriangleList);
    EXPECT_EQ(coloured.GetNormalVertexCount(), 0);
    EXPECT_EQ(coloured.GetNormalVertices(), nullptr);
    EXPECT_NE(coloured.GetColorVertices(), nullptr);
    EXPECT_EQ(coloured.GetColorVertexCount(), 3);

    // Both meshes were built directly from vertices, so they count as loaded without going through
    // a file. They report the class name of the interface, TMesh, not that of the implementation.
    for (const TMesh* mesh : {static_cast<const TMesh*>(&lit), static_cast<const TMesh*>(&coloured)}) {
        EXPECT_STREQ(mesh->GetClassName(), "TMesh");
        EXPECT_EQ(mesh->GetLoadState(), kAssetLoaded);
        EXPECT_TRUE(mesh->IsKindOf(TMesh::ClassId()));
        EXPECT_TRUE(mesh->IsKindOf(TAsset::ClassId()));
    }
}

// The manager is not passed to the calls under test, yet the meshes they make turn up in it, so it
// has to exist before a mesh is created. It is declared after the log and so is destroyed first.
class MeshMessageTest : public ::testing::Test {
protected:
    // Triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) of the given vertex type, indices 0, 1, 2.
    static TsProtoBuf::Mesh Triangle(TsProtoBuf::Mesh::VertexType type) {
        TsProtoBuf::Mesh message;
        message.set_name("tri");
        message.set_vertex_type(type);
        const TVec3 positions[3] = {TVec3(0, 0, 0), TVec3(1, 0, 0), TVec3(0, 1, 0)};
        // Position, uv and colour differ from vertex to vertex, so a mix-up would show: vertex 2
        // gets u = 0.25 * 2 = 0.5 and colour 0xff102032. Colours are set for both vertex types and
        // normals for neither, which leaves the normals to be made on creation.
        for (std::uint32_t i = 0; i < 3; ++i) {
            TsProtoBuf::Vertex* vertex = message.add_vertices();
            Vec3ToProto(positions[i], *vertex->mutable_position());
            Vec2ToProto(TVec2(0.25f * static_cast<float>(i), 0.5f), *vertex->mutable_uv());
            vertex->mutable_color()->set_argb(0xff102030u + i);
            message.add_indices(i);
        }
        return message;
    }

    TestLog log;
    TAssetManager manager;
};

TEST_F(MeshMessageTest, AMeshIsMadeLoadedAndCachedUnderItsFile) {
    std::shared_ptr<TMeshImpl> mesh =
        TMeshImpl::CreateFromProtoBuf("models/piece", Triangle(TsProtoBuf::Mesh::VERTEX_NORMAL));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetName(), TString("tri"));
    EXPECT_EQ(mesh->GetPrimitive(), kPrimTriangleList);
    // The cache key is the file name passed in, followed by the mesh's own name in angle brackets.
    EXPECT_EQ(manager.FindAsset("models/piece<tri>"), mesh);
    ExpectNear(mesh->GetNormalVertices()[2].normal, TVec3(0, 0, 1), "missing normals are made");
    EXPECT_FLOAT_EQ(mesh->GetNormalVertices()[2].uv.x, 0.5f);
}

TEST_F(MeshMessageTest, AColourMeshKeepsItsColoursAndGetsNoNormals) {
    std::shared_ptr<TMeshImpl> mesh = TMeshImpl::CreateFromProtoBuf("m", Triangle(TsProtoBuf::Mesh::VERTEX_COLOR));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetColorVertexCount(), 3);
    EXPECT_EQ(mesh->GetColorVertices()[1].color, 0xff102031u);
    EXPECT_FLOAT_EQ(mesh->GetColorVertices()[1].x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->GetColorVertices()[1].u, 0.25f);
}

TEST_F(MeshMessageTest, IndicesKeepTheirLowSixteenBits) {
    TsProtoBuf::Mesh message = Triangle(TsProtoBuf::Mesh::VERTEX_NORMAL);
    // 65537 is 0x10001, whose low sixteen bits are 1. The mesh is accepted because 1 is within its
    // three vertices; a range check on the full value would refuse it.
    message.set_indices(2, 65536 + 1);
    std::shared_ptr<TMeshImpl> mesh = TMeshImpl::CreateFromProtoBuf("m", message);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetIndices()[2], 1);
}

TEST_F(MeshMessageTest, MeshesThatCannotBeMadeAreRefused) {
    struct Case {
        const char* label;
        TsProtoBuf::Mesh message;
        const char* logged;  // null: refused without a log line
    };
    TsProtoBuf::Mesh noVertices = Triangle(TsProtoBuf::Mesh::VERTEX_NORMAL);
    noVertices.clear_vertices();
    TsProtoBuf::Mesh indexPastVertices = Triangle(TsProtoBuf::Mesh::VERTEX_NORMAL);
    // This appends a fourth index, at place 3, naming vertex 3 where the last vertex is 2: the
    // first value out of range.
    indexPastVertices.add_indices(3);
    TsProtoBuf::Mesh colourIndexPastVertices = Triangle(TsProtoBuf::Mesh::VERTEX_COLOR);
    colourIndexPastVertices.set_indices(0, 900);
    const std::vector<Case> cases = {
        {"no vertices", noVertices, nullptr},
        {"vertex type 3", Triangle(TsProtoBuf::Mesh::VERTEX_RESERVED_3),
         "TMeshImpl : Attempt to create a mesh with unknown vertex type 3"},
        {"vertex type 4", Triangle(TsProtoBuf::Mesh::VERTEX_RESERVED_4),
         "TMeshImpl : Attempt to create a mesh with unknown vertex type 4"},
        {"an index past the vertices", indexPastVertices,
         "TMeshImpl : mesh tri names vertex 3 at index 3 but has only 3 vertices"},
        {"a colour mesh's index past the vertices", colourIndexPastVertices,
         "TMeshImpl : mesh tri names vertex 900 at index 0 but has only 3 vertices"},
    };
    for (const Case& c : cases) {
        // The log keeps growing over the cases, so the text from before the call is cut off;
        // otherwise an earlier case's line could satisfy a later one.
        const std::string before = log.Text();
        EXPECT_FALSE(TMeshImpl::CreateFromProtoBuf("m", c.message)) << c.label;
        const std::string added = log.Text().substr(before.size());
        if (c.logged)
            EXPECT_NE(added.find(c.logged), std::string::npos) << c.label << ": " << added;
        else
            EXPECT_EQ(added, "") << c.label;
    }
    // The cases share the file name "m" and the mesh name "tri", so one lookup shows that no
    // refused mesh was cached.
    EXPECT_FALSE(manager.FindAsset("m<tri>"));
}

TEST_F(MeshMessageTest, SavingAndReadingBackGivesTheSameMesh) {
    for (auto type : {TsProtoBuf::Mesh::VERTEX_NORMAL, TsProtoBuf::Mesh::VERTEX_COLOR}) {
        TsProtoBuf::Mesh original = Triangle(type);
        original.set_primitive_type(TsProtoBuf::Mesh::TRIANGLE_STRIP);
        std::shared_ptr<TMeshImpl> mesh = TMeshImpl::CreateFromProtoBuf("m", original);
        ASSERT_TRUE(mesh);
        TsProtoBuf::Mesh saved;
        mesh->SaveToProtoBuf(saved);
        EXPECT_EQ(saved.vertex_type(), type);
        EXPECT_EQ(saved.primitive_type(), TsProtoBuf::Mesh::TRIANGLE_STRIP);
        std::shared_ptr<TMeshImpl> again = TMeshImpl::CreateFromProtoBuf("m", saved);
        ASSERT_TRUE(again);
        TsProtoBuf::Mesh savedAgain;
        again->SaveToProtoBuf(savedAgain);
        // The second save is compared with the first and not with the original message, because
        // the first load changes the content: a normal mesh gains its computed normals and drops
        // the colours it was given.
        EXPECT_EQ(saved.SerializeAsString(), savedAgain.SerializeAsString());
        ASSERT_EQ(saved.indices_size(), 3);
        EXPECT_EQ(saved.indices(2), 2u);
        EXPECT_EQ(saved.vertices(1).has_normal(), type == TsProtoBuf::Mesh::VERTEX_NORMAL);
        EXPECT_EQ(saved.vertices(1).has_color(), type == TsProtoBuf::Mesh::VERTEX_COLOR);
    }
}

}  // namespace
}  // namespace TS50::testing
