/*
 * Asks the reader for the parts of one skin controller and checks the skin meshes inside: bone
 * names, palette matrices and the joints and weights of each vertex. SkinRecipe describes the
 * controller and SkinDocument joins it to a geometry; SkinRead then reads the text and requests
 * the parts directly, without any scene. The weights are given per position in the file but stored
 * per vertex, so much of the checking is about that spreading, the ordering and the scaling. The
 * last tests change one piece of the document and expect a refusal with a log line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/model/daereader.h"
#include "core/model/skinmesh.h"
#include "tests/core/model/daetestsupport.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// Marks a slot of a skin record that no joint uses.
constexpr std::uint16_t kNoJoint = TSkinVertexData::kNoSkinBone;

// Requests the controller with the id skin, with Hip as the skeleton root. A true got does not
// promise any parts, as a skin without usable vertex weights succeeds with none.
struct SkinRead {
    explicit SkinRead(const std::string& body) : document(body), reader(document.Read()) {
        got = reader->GetControllerParts("skin", "Hip", parts);
    }
    // Gives null when there is no such part, so tests can assert on it. The cast is unchecked and
    // relies on controller parts holding skin meshes.
    TSkinMeshPtr Skin(std::size_t i = 0) const {
        return i < parts.size() ? std::static_pointer_cast<TSkinMesh>(parts[i].mesh) : nullptr;
    }

    DaeDocument document;
    std::unique_ptr<TColladaReader> reader;
    TDaeScenePartList parts;
    bool got = false;
};

std::string SkinDocument(const SkinRecipe& recipe, const std::string& prefix = "") {
    return prefix + SkinnedGeometry() + SkinController(recipe);
}

// Both lists need at least kMaxInfluences entries, unused slots included, since the loop indexes
// them without checking their sizes.
void ExpectRecord(const TSkinVertexData& record, std::vector<std::uint16_t> bones, std::vector<float> weights,
                  const std::string& label) {
    for (int l = 0; l < TSkinVertexData::kMaxInfluences; ++l) {
        EXPECT_EQ(record.bones[l], bones[static_cast<std::size_t>(l)]) << label << " slot " << l;
        EXPECT_NEAR(record.weights[l], weights[static_cast<std::size_t>(l)], kTolerance) << label << " slot " << l;
    }
}

TEST(ColladaSkin, ASkinWithTwoJointsSpreadsEachPositionsWeightsOverItsVertices) {
    const SkinRead read(SkinDocument(SkinRecipe()));
    ASSERT_TRUE(read.got);
    ASSERT_EQ(read.parts.size(), 1u);
    EXPECT_EQ(read.parts[0].material, "skinmat");
    EXPECT_EQ(read.parts[0].skeletonRoot, "Hip");
    const TSkinMeshPtr skin = read.Skin();
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->GetName(), "skin");
    EXPECT_EQ(skin->GetBaseMesh(), read.reader->FindGeometryParts("g")->front().mesh);
    EXPECT_EQ(skin->GetBoneNames(), (std::vector<TString>{"J0", "J1"}));

    const std::vector<TSkinVertexData>& records = skin->GetSkinData();
    // Three positions make four vertices, because position 1 is used by vertices 1 and 3, which
    // must get equal records. Its two joints weigh 0.5 each, and the tie puts joint 1 before joint
    // 0. Position 2 has no influences and keeps a weight of 1 in a slot without a joint, so its
    // weights still add up to one.
    ASSERT_EQ(records.size(), 4u);
    ExpectRecord(records[0], {0, kNoJoint, kNoJoint, kNoJoint}, {1, 0, 0, 0}, "position 0");
    ExpectRecord(records[1], {1, 0, kNoJoint, kNoJoint}, {0.5f, 0.5f, 0, 0}, "position 1, ties by larger joint");
    ExpectRecord(records[3], {1, 0, kNoJoint, kNoJoint}, {0.5f, 0.5f, 0, 0}, "position 1's second vertex");
    ExpectRecord(records[2], {kNoJoint, kNoJoint, kNoJoint, kNoJoint}, {1, 0, 0, 0}, "position 2 has none");

    // Each inverse bind is followed by the bind shape, which lifts the mesh one unit up z.
    ASSERT_EQ(skin->GetPalette().size(), 2u);
    EXPECT_TRUE(SameMatrix(skin->GetPalette()[0].inverseBind, Translation(TVec3(0, 0, 1))));
    EXPECT_TRUE(SameMatrix(skin->GetPalette()[1].inverseBind, Translation(TVec3(0, -2, 1))));

    // A second scene instance reads nothing again.
    TDaeScenePartList again;
    // The mesh is kept from the first request and shared, while the skeleton root belongs to the
    // part and follows the request. The reader therefore still holds two meshes, the plain one and
    // its skin.
    EXPECT_TRUE(read.reader->GetControllerParts("skin", "Spine", again));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].mesh, skin);
    EXPECT_EQ(again[0].skeletonRoot, "Spine");
    EXPECT_EQ(read.reader->GetMeshes().Size(), 2u);
}

// In v each influence is a pair, the joint and then an index into weights, so "4 0" means joint 4
// with the first weight.
struct WeightCase {
    const char* label;
    std::vector<float> weights;
    std::string v;
    std::vector<std::uint16_t> bones;
    std::vector<float> expected;
};

TEST(ColladaSkin, APositionKeepsItsFourHeaviestInfluencesScaledToOne) {
    // In the first case joints 2 and 5 weigh 0.4 and 0.3, and joints 7, 3 and 9 weigh 0.1 each.
    // The tie goes to the larger joint, so 9 and 7 stay and 3 is dropped; the four kept add up to
    // 0.9, by which each is divided. A lone 0.5 becomes 1 in the same way, and influences of
    // weight 0 are left out.
    const std::vector<WeightCase> cases = {
        {"five influences",
         {0.4f, 0.3f, 0.1f},
         "2 0 5 1 7 2 3 2 9 2",
         {2, 5, 9, 7},
         {0.4f / 0.9f, 0.3f / 0.9f, 0.1f / 0.9f, 0.1f / 0.9f}},
        {"one influence of half weight", {0.5f}, "4 0", {4, kNoJoint, kNoJoint, kNoJoint}, {1, 0, 0, 0}},
        {"influences of no weight", {0.0f}, "4 0 5 0", {kNoJoint, kNoJoint, kNoJoint, kNoJoint}, {1, 0, 0, 0}},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.label);
        SkinRecipe recipe;
        recipe.weights = c.weights;
        recipe.joints = 10;
        recipe.v = c.v;
        // Counts the pairs from the spaces: five pairs are ten numbers with nine spaces, and 9 / 2
        // + 1 = 5. All of them go to position 0, the one whose record is checked.
        recipe.vcount = std::to_string(std::count(c.v.begin(), c.v.end(), ' ') / 2 + 1);
        const SkinRead read(SkinDocument(recipe));
        ASSERT_TRUE(read.Skin());
        ExpectRecord(read.Skin()->GetSkinData()[0], c.bones, c.expected, c.label);
    }
}

TEST(ColladaSkin, TheUnitScalesInverseBindAndBindShapeTranslations) {
    SkinRecipe recipe;
    // A quarter turn about z with a shift of 100 along x. The unit of 0.01 must bring the shift to
    // 1 and leave the turn alone; scaling the whole matrix would shrink the -1 and 1 checked
    // below.
    const DaeMatrix turned = TurnZ(90, 1, 100, 0, 0);
    recipe.inverseBinds = {turned, turned};
    // The identity, so that the palette shows the inverse bind by itself.
    recipe.bindShape = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    const SkinRead read(SkinDocument(recipe, "<asset><unit meter='0.01'/></asset>"));
    ASSERT_TRUE(read.Skin());
    const TMat4& m = read.Skin()->GetPalette()[0].inverseBind;
    EXPECT_NEAR(m.m[0][3], 1.0f, kTolerance) << "translation scaled";
    EXPECT_NEAR(m.m[0][1], -1.0f, kTolerance) << "rotation unchanged";
    EXPECT_NEAR(m.m[1][0], 1.0f, kTolerance) << "rotation unchanged";
}

TEST(ColladaSkin, EachMeshOfTheGeometryGetsItsOwnSkinMesh) {
    // Declared before the read, so that it exists while the skin meshes are made and can be asked
    // for them afterwards.
    TAssetManager manager;
    const SkinRead read(SkinnedGeometry("<lines count='1'><input semantic='VERTEX' source='#g-v' "
                                        "offset='0'/><p>0 1</p></lines>") +
                        SkinController(SkinRecipe()));
    ASSERT_TRUE(read.got);
    ASSERT_EQ(read.parts.size(), 2u);
    EXPECT_EQ(read.Skin(0)->GetName(), "skin");
    EXPECT_EQ(read.Skin(1)->GetName(), "skin");
    EXPECT_EQ(manager.FindAsset("skin"), read.Skin(0));
    // Both meshes are named skin, but the manager needs a distinct key for each, so the second is
    // found with an underscore added.
    EXPECT_EQ(manager.FindAsset("skin_"), read.Skin(1));
}

TEST(ColladaSkin, VertexWeightsWithoutVOrVcountMakeNoSkinMeshAndDoNotFail) {
    SkinRecipe recipe;
    std::string document = SkinDocument(recipe);
    // Cuts the whole vcount element out. The text measured here must match what the default recipe
    // writes, or the cut would end in the wrong place.
    document.replace(document.find("<vcount>"), std::string("<vcount>1 2 0</vcount>").size(), "");
    const SkinRead read(document);
    EXPECT_TRUE(read.got);
    EXPECT_TRUE(read.parts.empty());
}

struct CorruptSkin {
    const char* label;
    std::string document;
    const char* logged;
};

TEST(ColladaSkin, ADamagedSkinIsLoggedAndMakesNoSkinMesh) {
    // Starts each case from the default recipe and changes one field, so the expected log line can
    // be traced to that field.
    auto with = [](auto change) {
        SkinRecipe recipe;
        change(recipe);
        return SkinDocument(recipe);
    };
    // The indices count from zero, so with two weights and two joints the index 2 is the first one
    // too far. In the vcount case position 0 takes one pair of the six numbers; position 1 then
    // asks for three pairs, six numbers, where four are left.
    const std::vector<CorruptSkin> cases = {
        {"weight index past its source", with([](SkinRecipe& s) { s.v = "0 0 0 1 1 2"; }),
         "the skin of controller skin reads weight 2, past the 2 of its source; it makes no skin mesh"},
        {"joint index past the joints", with([](SkinRecipe& s) { s.v = "0 0 0 1 2 1"; }),
         "the skin of controller skin names joint 2, past its 2 joints"},
        {"joint index below -1", with([](SkinRecipe& s) { s.v = "-2 0 0 1 1 1"; }),
         "names joint -2, past its 2 joints"},
        {"vcount needing more of v than it holds", with([](SkinRecipe& s) { s.vcount = "1 3 0"; }),
         "gives position 1 3 influences, which its v of 6 numbers does not hold"},
        {"geometry that made no mesh", with([](SkinRecipe& s) { s.source = "#nothing"; }),
         "controller skin skins geometry nothing, which made no mesh"},
        {"no skin",
         SkinnedGeometry() + "<library_controllers><controller id='skin'><morph/></controller>"
                             "</library_controllers>",
         "controller skin has no skin"},
        {"no such controller", SkinnedGeometry(), "no controller has the id skin"},
    };
    for (const CorruptSkin& c : cases) {
        SCOPED_TRACE(c.label);
        TestLog log;
        const SkinRead read(c.document);
        EXPECT_FALSE(read.got);
        EXPECT_TRUE(read.parts.empty());
        // The geometry is read whatever becomes of the controller, so its mesh remains and no
        // half-made skin mesh may join it.
        EXPECT_EQ(read.reader->GetMeshes().Size(), 1u) << "only the plain mesh";
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
}

TEST(ColladaSkin, ASkinOverColouredVerticesIsRefused) {
    std::string document = SkinDocument(SkinRecipe());
    const std::string normal = "<input semantic='NORMAL' source='#g-nrm' offset='1'/>";
    // Changes the semantic and keeps source and offset, so the indices still fit and the colour is
    // the sole reason for the refusal.
    document.replace(document.find(normal), normal.size(), "<input semantic='COLOR' source='#g-nrm' offset='1'/>");
    TestLog log;
    const SkinRead read(document);
    EXPECT_FALSE(read.got);
    EXPECT_EQ(log.Count("the skin of controller skin skins coloured vertices, which take no skin records"), 1)
        << log.Text();
}

}  // namespace
}  // namespace TS50::testing
