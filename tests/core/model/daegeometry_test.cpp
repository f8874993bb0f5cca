/*
 * Reads short geometry documents with TColladaReader and checks the meshes, vertex origins, parts,
 * cache keys and log lines that come out. The tests share one set of sources and vary the
 * primitive elements: Geometry and Geometries wrap them, DaeDocument::Read runs the reader, and
 * OnlyMesh takes out the single mesh. Expected vertex numbers follow the order in which index
 * tuples first appear, not the position indices. Damaged input is judged by three things together:
 * the reader's success flag, the meshes left over and one log line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/model/daereader.h"
#include "core/render/renderer.h"
#include "tests/core/model/daetestsupport.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// Four positions, two normals and four texture coordinates.
const std::string kCornerSources = FloatSource("g-pos", {0, 0, 0, 100, 0, -50, 0, 100, 0, 100, 100, 0}, "XYZ") +
                                   FloatSource("g-nrm", {0, 0, 1, 1, 0, 0}, "XYZ") +
                                   FloatSource("g-uv", {0, 0, 1, 0, 0.25f, 0.25f, 1, 1}, "ST");

// Three inputs at offsets 0, 1 and 2 mean that each corner takes three numbers from <p>: position,
// normal and texture coordinate, in that order.
const std::string kCornerInputs =
    "<input semantic='VERTEX' source='#g-v' offset='0'/><input semantic='NORMAL' source='#g-nrm' offset='1'/>"
    "<input semantic='TEXCOORD' source='#g-uv' offset='2' set='0'/>";

// Two triangles; corner (2, 0, 2) is in both, position 1 comes with two normals.
const std::string kTwoTriangles = Geometries(Geometry("g", kCornerSources,
                                                      "<triangles material='mat0' count='2'>" + kCornerInputs +
                                                          "<p>0 0 0 1 0 1 2 0 2  2 0 2 1 1 1 3 0 3</p></triangles>"));

// Uses EXPECT and a null return because the fatal ASSERT macros do not work in a function that
// returns a value. Callers must check the pointer before using it. The static cast relies on the
// reader making TMeshImpl objects.
std::shared_ptr<TMeshImpl> OnlyMesh(TColladaReader& reader) {
    EXPECT_EQ(reader.GetMeshes().Size(), 1u);
    if (reader.GetMeshes().Size() != 1) return nullptr;
    return std::static_pointer_cast<TMeshImpl>(reader.GetMeshes().Front());
}

TEST(ColladaGeometry, EqualIndexTriplesShareOneVertexAndEachPositionListsItsVertices) {
    const DaeDocument document(kTwoTriangles);
    const auto reader = document.Read();
    EXPECT_TRUE(reader->Succeeded());
    const std::shared_ptr<TMeshImpl> mesh = OnlyMesh(*reader);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetName(), "g");
    EXPECT_EQ(mesh->GetPrimitive(), kPrimTriangleList);
    // The six corners are (0,0,0), (1,0,1), (2,0,2), (2,0,2), (1,1,1) and (3,0,3). The fourth
    // repeats the third and reuses vertex 2; the fifth has position 1 again but another normal, so
    // it becomes vertex 3. That leaves five vertices.
    ASSERT_EQ(mesh->GetNormalVertexCount(), 5);
    EXPECT_EQ(std::vector<std::uint16_t>(mesh->GetIndices(), mesh->GetIndices() + mesh->GetIndexCount()),
              (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 4}));

    const TDaeVertexOrigins* origins = reader->FindVertexOrigins(*mesh);
    ASSERT_TRUE(origins);
    // The key is the position index in the document, the value the mesh vertices made from it.
    // Position 1 was split in two by its normals, so anything attached to that position has to
    // reach both vertices 1 and 3.
    EXPECT_EQ(*origins, (TDaeVertexOrigins{{0, {0}}, {1, {1, 3}}, {2, {2}}, {3, {4}}}));

    const TVertex3d* vertices = mesh->GetNormalVertices();
    ExpectNear(vertices[1].position, TVec3(100, 0, -50), "position 1");
    ExpectNear(vertices[1].normal, TVec3(0, 0, 1), "first normal of position 1");
    ExpectNear(vertices[3].normal, TVec3(1, 0, 0), "second normal of position 1");
    EXPECT_FLOAT_EQ(vertices[2].uv.x, 0.25f);
    // Vertex 2 reads texture coordinate element 2, which is (0.25, 0.25); v comes out as 1 - 0.25
    // = 0.75.
    EXPECT_FLOAT_EQ(vertices[2].uv.y, 0.75f) << "v is flipped";

    const TDaeScenePartList* parts = reader->FindGeometryParts("g");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 1u);
    EXPECT_EQ((*parts)[0].mesh, mesh);
    EXPECT_EQ((*parts)[0].material, "mat0");
    // Geometry that is instanced directly, without a skin or a node to hang on, leaves both names
    // empty.
    EXPECT_TRUE((*parts)[0].skeletonRoot.IsEmpty() && (*parts)[0].attachment.IsEmpty());
}

TEST(ColladaGeometry, TheUnitScalesPositionsButNotNormals) {
    const DaeDocument document("<asset><unit meter='0.01'/></asset>" + kTwoTriangles);
    // The reader is a temporary that is gone after this statement; the shared pointer returned by
    // OnlyMesh keeps the mesh alive.
    const std::shared_ptr<TMeshImpl> mesh = OnlyMesh(*document.Read());
    ASSERT_TRUE(mesh);
    // Position 1 is (100, 0, -50) in the source, and times 0.01 that gives (1, 0, -0.5). Scaling
    // the normal as well would leave it with a length of 0.01.
    ExpectNear(mesh->GetNormalVertices()[1].position, TVec3(1, 0, -0.5f), "scaled position");
    ExpectNear(mesh->GetNormalVertices()[1].normal, TVec3(0, 0, 1), "normal as it stands");
}

// One primitive element with its expected mesh. The field count is the element's count attribute,
// which counts primitives and not indices.
struct KindCase {
    const char* element;
    const char* inputs;
    int count;
    const char* p;
    std::int32_t kind;
    std::vector<std::uint16_t> indices;
};

TEST(ColladaGeometry, EachPrimitiveElementReadsTheIndicesItsCountNeeds) {
    const char* vertexOnly = "<input semantic='VERTEX' source='#g-v' offset='0'/>";
    const char* vertexAndNormal =
        "<input semantic='VERTEX' source='#g-v' offset='0'/><input semantic='NORMAL' source='#g-nrm' offset='1'/>";
    // The corners needed are 3 * count for triangles, count + 2 for fans and strips, 2 * count for
    // lines and count + 1 for a line strip. The first two cases carry surplus numbers that must be
    // ignored: the fan needs 5 pairs and has 6, and the sixth names normal 2, which does not
    // exist. In the strip, positions 3, 2 and 1 become vertices 0, 1 and 2, because vertices are
    // numbered by first use.
    const std::vector<KindCase> cases = {
        {"triangles", vertexOnly, 2, "0 1 2 2 1 3 0", kPrimTriangleList, {0, 1, 2, 2, 1, 3}},
        {"trifans", vertexAndNormal, 3, "0 0 1 0 2 0 3 0 1 1 2 2", kPrimTriangleFan, {0, 1, 2, 3, 4}},
        {"tristrips", vertexOnly, 1, "3 2 1", kPrimTriangleStrip, {0, 1, 2}},
        {"lines", vertexOnly, 2, "0 1 1 2", kPrimLineList, {0, 1, 1, 2}},
        {"linestrip", vertexOnly, 2, "0 1 2", kPrimLineStrip, {0, 1, 2}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.element);
        const DaeDocument document(
            Geometries(Geometry("g", kCornerSources,
                                std::string("<") + c.element + " count='" + std::to_string(c.count) + "'>" + c.inputs +
                                    "<p>" + c.p + "</p></" + c.element + ">")));
        const std::shared_ptr<TMeshImpl> mesh = OnlyMesh(*document.Read());
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->GetPrimitive(), c.kind);
        EXPECT_EQ(std::vector<std::uint16_t>(mesh->GetIndices(), mesh->GetIndices() + mesh->GetIndexCount()),
                  c.indices);
    }
}

// Polygon lists are not among the primitive sets the reader takes: they make no mesh.
TEST(ColladaGeometry, APolylistMakesNoMesh) {
    // The counts agree with the data, 4 + 3 corners for seven indices, so the missing mesh is due
    // to the kind of element and not to damage.
    const DaeDocument document(
        Geometries(Geometry("g", kCornerSources,
                            "<polylist count='2'><input semantic='VERTEX' source='#g-v' offset='0'/>"
                            "<vcount>4 3</vcount><p>0 1 2 3 3 2 1</p></polylist>")));
    const auto reader = document.Read();
    EXPECT_EQ(reader->GetMeshes().Size(), 0u);
}

TEST(ColladaGeometry, TheLowestTextureSetWithASourceIsUsed) {
    // Inputs that share offset 0 still count towards the numbers per corner, so three inputs take
    // three numbers and each index is written three times. Set 2 is listed before set 1, which
    // shows that the set number decides and not the order.
    const DaeDocument document(Geometries(Geometry(
        "g", kCornerSources + FloatSource("g-uv2", {0.5f, 0.5f}, "ST"),
        "<triangles count='1'><input semantic='VERTEX' source='#g-v' offset='0'/>"
        "<input semantic='TEXCOORD' source='#g-uv2' offset='0' set='2'/>"
        "<input semantic='TEXCOORD' source='#g-uv' offset='0' set='1'/><p>0 0 0 1 1 1 2 2 2</p></triangles>")));
    const std::shared_ptr<TMeshImpl> mesh = OnlyMesh(*document.Read());
    ASSERT_TRUE(mesh);
    // Element 2 of g-uv has u = 0.25. The source of set 2 holds a single element with u = 0.5, so
    // index 2 would lie outside it.
    EXPECT_FLOAT_EQ(mesh->GetNormalVertices()[2].uv.x, 0.25f) << "set 1, not set 2";
}

TEST(ColladaGeometry, ColourInputsMakeColouredVerticesUnlessThereAreNormals) {
    const std::string colours = FloatSource("g-col", {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}, "RGBA");
    const std::string colour = "<input semantic='COLOR' source='#g-col' offset='0'/>";
    const std::string vertex = "<input semantic='VERTEX' source='#g-v' offset='0'/>";
    const std::string normal = "<input semantic='NORMAL' source='#g-nrm' offset='0'/>";

    // The third corner repeats the first because g-nrm holds only two normals, and index 2 would
    // be refused. Two distinct vertices remain.
    const DaeDocument both(Geometries(
        Geometry("g", kCornerSources + colours,
                 "<triangles count='1'>" + vertex + normal + colour + "<p>0 0 0 1 1 1 0 0 0</p></triangles>")));
    std::shared_ptr<TMeshImpl> mesh = OnlyMesh(*both.Read());
    ASSERT_TRUE(mesh);
    // When both inputs are present the normals win: the vertices are of the normal kind and the
    // colours are dropped.
    EXPECT_EQ(mesh->GetColorVertexCount(), 0);
    EXPECT_EQ(mesh->GetNormalVertexCount(), 2);

    const DaeDocument only(Geometries(Geometry(
        "g", kCornerSources + colours, "<triangles count='1'>" + vertex + colour + "<p>0 0 1 1 2 2</p></triangles>")));
    mesh = OnlyMesh(*only.Read());
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetColorVertexCount(), 3);
    // Colour element 1 is 0 1 0 1, so green becomes the byte FF. The alpha of 1 in the source does
    // not reach the vertex.
    EXPECT_EQ(mesh->GetColorVertices()[1].color, 0x0000FF00u) << "green, alpha 0";
}

TEST(ColladaGeometry, AGeometryIdCachedAlreadyIsRegisteredWithAnUnderscore) {
    // The manager is not passed to Read, yet the meshes register with it, so it has to be created
    // before the first document is read.
    TAssetManager manager;
    const DaeDocument document(kTwoTriangles);
    const auto first = document.Read("models/a");
    const auto second = document.Read("models/b");
    ASSERT_TRUE(first->GetMeshes().Size() == 1 && second->GetMeshes().Size() == 1);
    // The key is the bare geometry id without the path, which is why the same id in models/a and
    // models/b collides.
    EXPECT_EQ(manager.FindAsset("g"), first->GetMeshes().Front());
    EXPECT_EQ(manager.FindAsset("g_"), second->GetMeshes().Front());
    EXPECT_EQ(second->GetMeshes().Front()->GetName(), "g") << "the mesh keeps the geometry id";
}

// Every primitive set is a mesh of its own, cached under the geometry id with one more "_" than the one before,
// also across files.
TEST(ColladaGeometry, ThePrimitiveSetsOfOneGeometryAreCachedWithOneMoreUnderscoreEach) {
    TAssetManager manager;
    std::string sets;
    for (int i = 0; i < 4; ++i)
        sets += "<triangles count='1'>" + kCornerInputs + "<p>0 0 0 1 0 1 2 0 2</p></triangles>";
    const DaeDocument document(Geometries(Geometry("g", kCornerSources, sets)));
    const auto first = document.Read("models/a");
    const auto second = document.Read("models/b");
    // The key carries on from the first reader to the second: the first file takes g to g___ and
    // the second continues with four to seven underscores.
    std::string key = "g";
    for (TColladaReader* reader : {first.get(), second.get()}) {
        ASSERT_EQ(reader->GetMeshes().Size(), 4u);
        // The underscore is added in the loop step, after the body has checked the current key, so
        // the very first mesh is looked up as plain "g".
        for (auto it = reader->GetMeshes().Begin(); it != reader->GetMeshes().End(); ++it, key += "_") {
            EXPECT_EQ(manager.FindAsset(key.c_str()), *it) << key;
            EXPECT_EQ((*it)->GetName(), "g");
        }
    }
    // After eight meshes the key has eight underscores, one more than the last mesh used, so
    // nothing may be cached there.
    EXPECT_FALSE(manager.FindAsset(key.c_str())) << key;
}

// The field logged may be just a part of the expected line; it has to be found exactly once.
struct CorruptCase {
    const char* label;
    std::string primitives;
    const char* logged;
};

// Each damaged primitive set sits beside a good one: the good one is made, the damaged one is logged and left out.
TEST(ColladaGeometry, ADamagedPrimitiveSetIsLoggedAndMakesNoMesh) {
    const std::string vertex = "<input semantic='VERTEX' source='#g-v' offset='0'/>";
    // Valid indices run from 0 to the size of the source minus 1: with 4 positions, 4 and -1 are
    // both refused, and with 2 normals, 2 is. Two triangles need 6 indices, so 4 are too few. An
    // offset must be below the number of inputs, so a single input allows only 0. A missing <p>
    // and a count of 0 end in the same message.
    const std::vector<CorruptCase> cases = {
        {"position index past its source", "<triangles count='1'>" + vertex + "<p>0 1 4</p></triangles>",
         "vertex 2 of a primitive set of geometry g reads VERTEX element 4, past the 4 its source holds"},
        {"negative index", "<lines count='1'>" + vertex + "<p>0 -1</p></lines>", "reads VERTEX element -1, past the 4"},
        {"normal index past its source",
         "<triangles count='1'>" + kCornerInputs + "<p>0 0 0 1 2 1 2 0 2</p></triangles>",
         "vertex 1 of a primitive set of geometry g reads NORMAL element 2, past the 2 its source holds"},
        {"p shorter than the count", "<triangles count='2'>" + vertex + "<p>0 1 2 0</p></triangles>",
         "a triangles of geometry g holds 4 indices but its count needs 6"},
        {"no p", "<triangles count='1'>" + vertex + "</triangles>", "a triangles of geometry g has no indices"},
        {"count of 0", "<triangles count='0'>" + vertex + "<p>0 1 2</p></triangles>",
         "a triangles of geometry g has no indices"},
        {"offset past the inputs",
         "<triangles count='1'><input semantic='VERTEX' source='#g-v' offset='1'/><p>0 1 2</p></triangles>",
         "the VERTEX input of a primitive set of geometry g has offset 1 outside its 1 inputs"},
        {"no VERTEX input",
         "<triangles count='1'><input semantic='NORMAL' source='#g-nrm' offset='0'/><p>0 1 0</p></triangles>",
         "a primitive set of geometry g has no VERTEX input"},
    };
    const std::string good = "<triangles material='good' count='1'>" + vertex + "<p>0 1 2</p></triangles>";
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new log for each case keeps messages of earlier cases out of the count.
        TestLog log;
        const DaeDocument document(Geometries(Geometry("g", kCornerSources, good + c.primitives)));
        const auto reader = document.Read();
        // One damaged set is enough to clear the success flag, although the good set still gives
        // its mesh.
        EXPECT_FALSE(reader->Succeeded());
        ASSERT_EQ(reader->GetMeshes().Size(), 1u);
        // The material name proves that the surviving part is the good set and not the damaged
        // one.
        EXPECT_EQ(reader->FindGeometryParts("g")->front().material, "good");
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
}

TEST(ColladaGeometry, APrimitiveSetOfMoreVerticesThanSixteenBitIndicesReachIsLeftOut) {
    std::vector<float> positions;
    std::string p;
    // Sixteen-bit indices reach vertices 0 to 65535, so 65536 vertices would still fit. 65538 is
    // the first multiple of 3 above that and makes 21846 triangles. Each index appears once, so no
    // vertices are shared and the limit is really passed.
    for (int i = 0; i < 65538; ++i) {
        positions.insert(positions.end(), {static_cast<float>(i), 0, 0});
        p += std::to_string(i) + " ";
    }
    TestLog log;
    const DaeDocument document(Geometries(Geometry(
        "g", FloatSource("g-pos", positions, "XYZ"),
        "<triangles count='21846'><input semantic='VERTEX' source='#g-v' offset='0'/><p>" + p + "</p></triangles>")));
    const auto reader = document.Read();
    EXPECT_FALSE(reader->Succeeded());
    EXPECT_EQ(reader->GetMeshes().Size(), 0u);
    EXPECT_EQ(log.Count("a primitive set of geometry g makes more than 65536 vertices"), 1);
}

TEST(ColladaGeometry, ADocumentWithoutGeometriesReadsNoMeshesAndSucceeds) {
    const auto reader = DaeDocument("").Read();
    // Having no geometry is not an error, unlike a primitive set that is present but cannot be
    // read.
    EXPECT_TRUE(reader->Succeeded());
    EXPECT_EQ(reader->GetMeshes().Size(), 0u);
}

}  // namespace
}  // namespace TS50::testing
