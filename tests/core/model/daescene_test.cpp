/*
 * Builds whole COLLADA documents from string helpers and checks the models that reading them
 * leaves in the reader. A scene element leads to a visual scene, whose nodes instance geometries
 * or skin controllers; these become the model's parts, and the skeleton references of the
 * controllers decide from which node its bones grow. The helpers depend on each other's ids:
 * SkeletonNodes instances the controllers that Controllers writes, and those name their joints by
 * the sids of the nodes. The later tests cover awkward hierarchies and broken references, where
 * the log and the number of models left are what counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/daereader.h"
#include "core/model/skeleton.h"
#include "core/model/skinmesh.h"
#include "core/render/effect.h"
#include "tests/core/model/daetestsupport.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/support/testlog.h"

namespace TS50::testing {
namespace {

// Matrices are written row by row, so the translation stands in the fourth, eighth and twelfth
// number. The 100 in the eighth place of Hip's matrix is thus a shift along y.
const std::string kIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";

// A visual scene of the nodes, instanced by as many scene elements as given.
std::string Scene(const std::string& nodes, int instances = 1, const std::string& url = "#Scene") {
    // The visual scene is written once however many scene elements instance it. Its id is fixed,
    // so passing another url makes a reference that leads nowhere.
    std::string text =
        "<library_visual_scenes><visual_scene id='Scene'>" + nodes + "</visual_scene>" + "</library_visual_scenes>";
    for (int i = 0; i < instances; ++i) text += "<scene><instance_visual_scene url='" + url + "'/></scene>";
    return text;
}

std::string GeometryNode(const std::string& bind, const std::string& url = "#g") {
    // An empty bind leaves the material symbols of the geometry unbound; its parts then have no
    // effect.
    return "<node id='Crate'><instance_geometry url='" + url + "'>" + bind + "</instance_geometry></node>";
}

// Root holds Hip and Spine side by side; below Spine a node without id (and its child) and Tail without sid.
// Body's two controllers name Hip and Spine as their skeletons.
std::string SkeletonNodes(const std::string& hipSkeleton = "#Hip") {
    return "<node id='Root' sid='root'><matrix>" + kIdentity +
           "</matrix><node id='Hip' sid='hip'><matrix>1 0 0 0 0 1 0 100 0 0 1 0 0 0 0 1</matrix></node>"
           "<node id='Spine' sid='spine'><matrix>1 0 0 0 0 1 0 200 0 0 1 0 0 0 0 1</matrix>"
           "<node sid='lost'><node id='Under' sid='under'/></node><node id='Tail'/></node></node>"
           "<node id='Body'><instance_controller url='#skin'><skeleton>" +
           hipSkeleton +
           "</skeleton></instance_controller><instance_controller url='#skin2'><skeleton>#Spine</skeleton>"
           "</instance_controller></node>";
}

std::string Controllers(const std::vector<std::string>& firstNames = {"hip", "spine"}) {
    // The second skin lists the joints in the opposite order to the first, so bones have to be
    // matched by name and not by position. The names are the sids of the nodes (hip), while the
    // skeleton references use their ids (Hip).
    SkinRecipe first, second;
    first.names = firstNames;
    second.id = "skin2";
    second.names = {"spine", "hip"};
    return "<library_controllers>" + SkinControllerElement(first) + SkinControllerElement(second) +
           "</library_controllers>";
}

// A bound material reaches its effect in two steps: the target names Wood-material, and that
// material instances wood-fx.
const std::string kWood =
    "<library_effects><effect id='wood-fx'><profile_COMMON><technique sid='t'><lambert><emission><color>0 1 0 1"
    "</color></emission></lambert></technique></profile_COMMON></effect></library_effects><library_materials>"
    "<material id='Wood-material'><instance_effect url='#wood-fx'/></material></library_materials>";

// Answers null after a failed expectation, so callers must assert the result before using it. The
// answer shares ownership of the model, which lets a test pass a temporary reader and keep the
// model after the reader is gone.
TModelPtr OnlyModel(TColladaReader& reader) {
    EXPECT_EQ(reader.GetModels().Size(), 1u);
    return reader.GetModels().Size() == 1 ? reader.GetModels().Front() : nullptr;
}

TEST(ColladaScene, ANodeInstancingAGeometryGivesAModelWithTheBoundMaterialsEffect) {
    // The first binding has a symbol the geometry does not use and a target that does not exist.
    // It must be passed over without failing the read, and the effect must come from the binding
    // whose symbol is skinmat.
    const DaeDocument document(SkinnedGeometry() + kWood +
                               Scene(GeometryNode("<bind_material><technique_common>"
                                                  "<instance_material symbol='other' target='#Nothing'/>"
                                                  "<instance_material symbol='skinmat' target='#Wood-material'/>"
                                                  "</technique_common></bind_material>")));
    const auto reader = document.Read();
    EXPECT_TRUE(reader->Succeeded());
    const TModelPtr model = OnlyModel(*reader);
    ASSERT_TRUE(model);
    // The model is named after the visual scene, while its parts take the id of the node that
    // instances them.
    EXPECT_EQ(model->GetName(), "Scene");
    EXPECT_EQ(model->GetLoadState(), kAssetLoaded);
    EXPECT_TRUE(SameMatrix(model->GetTransform(), TMat4()));
    EXPECT_FALSE(std::static_pointer_cast<TSkinnedModel>(model)->GetSkeleton());
    ASSERT_EQ(model->GetMeshDataList().Size(), 1u);
    const TModel::TModelMeshData& part = model->GetMeshDataList().Front();
    // Pointers are compared: the part uses the very mesh the reader made for the geometry, not a
    // copy. The effect below is checked in the same way.
    EXPECT_EQ(part.mesh, reader->FindGeometryParts("g")->front().mesh);
    EXPECT_EQ(part.name, "Crate");
    std::shared_ptr<TEffect> wood;
    reader->GetEffect("Wood-material", wood);
    ASSERT_TRUE(wood);
    EXPECT_EQ(part.effect, wood);
}

TEST(ColladaScene, EachPrimitiveSetOfAnInstancedGeometryIsOnePart) {
    // The lines element adds a second primitive set to the geometry, and each set gives its own
    // mesh; hence two parts from one node, both named Crate.
    const DaeDocument document(
        SkinnedGeometry("<lines count='1'><input semantic='VERTEX' source='#g-v' offset='0'/><p>0 1</p></lines>") +
        Scene(GeometryNode("")));
    const TModelPtr model = OnlyModel(*document.Read());
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetMeshDataList().Size(), 2u);
    for (auto it = model->GetMeshDataList().Begin(); it != model->GetMeshDataList().End(); ++it) {
        EXPECT_EQ(it->name, "Crate");
        EXPECT_FALSE(it->effect) << "the symbol names no material";
    }
}

TEST(ColladaScene, TheSkeletonGrowsFromTheCommonAncestorOfTheControllersSkeletons) {
    // Has to exist before Read so that it also catches the lines logged while reading; the last
    // expectation relies on finding none about a missing joint.
    TestLog log;
    const DaeDocument document("<asset><unit meter='0.01'/></asset>" + SkinnedGeometry() + Controllers() +
                               Scene(SkeletonNodes()));
    const auto reader = document.Read();
    EXPECT_TRUE(reader->Succeeded()) << log.Text();
    const TModelPtr model = OnlyModel(*reader);
    ASSERT_TRUE(model);
    // Models are kept by their base type, so the skeleton is reached through a cast. The reference
    // outlives the temporary pointer of the cast because model keeps the object alive.
    const std::shared_ptr<TSkeleton>& skeleton = std::static_pointer_cast<TSkinnedModel>(model)->GetSkeleton();
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->GetName(), "root");
    const std::vector<TBone>& bones = skeleton->GetBones();
    ASSERT_EQ(bones.size(), 4u) << "the node without id and its child add no bones";
    const std::vector<std::tuple<const char*, const char*, int>> expected = {
        {"root", "Root", -1}, {"hip", "Hip", 0}, {"spine", "Spine", 0}, {"NOT_A_BONE", "Tail", 2}};
    for (std::size_t b = 0; b < bones.size(); ++b) {
        EXPECT_EQ(bones[b].name, std::get<0>(expected[b])) << b;
        EXPECT_EQ(bones[b].id, std::get<1>(expected[b])) << b;
        EXPECT_EQ(bones[b].parent, std::get<2>(expected[b])) << b;
    }
    // Hip is lifted by 100 file units; at 0.01 metres per unit that makes 1.
    EXPECT_TRUE(SameMatrix(bones[1].bind, Translation(TVec3(0, 1, 0)))) << "translation in metres";

    // Each of the two controllers on Body gives one part, and both parts carry the id of that
    // node.
    ASSERT_EQ(model->GetMeshDataList().Size(), 2u);
    for (auto it = model->GetMeshDataList().Begin(); it != model->GetMeshDataList().End(); ++it) {
        EXPECT_TRUE(it->mesh->IsKindOf(TSkinMesh::ClassId()));
        EXPECT_EQ(it->name, "Body");
    }
    EXPECT_EQ(log.Count("lacks"), 0);
}

// The skeleton root is narrowed reference by reference to the deepest node holding it and the next one; a
// reference that no node shares a holder with leaves it as it was.
TEST(ColladaScene, TheSkeletonRootIsTheDeepestNodeHoldingEveryReferenceInTurn) {
    // A holds B (D, E (F)) and C (G); H stands beside A; the node without id below G holds J.
    const std::string tree =
        "<node id='A'><node id='B'><node id='D'/><node id='E'><node id='F'/></node></node>"
        "<node id='C'><node id='G'><node><node id='J'/></node></node></node></node><node id='H'/>";
    // A node counts as holding itself, so E with F stays at E. For F, D, G the root moves from F
    // to B and then to A. For D, H, G the H shares no holder with D and is skipped, after which G
    // still lifts the root to A. The first reference has nothing to fall back on: if it names no
    // node, later ones cannot repair it. J is found although its parent has no id.
    const struct {
        std::vector<std::string> references;
        const char* root;  // empty: no node has the root's id, so the model has no skeleton
    } cases[] = {
        {{"D", "F"}, "B"},      {{"F", "D"}, "B"},           {{"D", "G"}, "A"},   {{"J", "F"}, "A"},
        {{"E", "F"}, "E"},      {{"F", "E"}, "E"},           {{"D", "D"}, "D"},   {{"D", "H"}, "D"},
        {{"D", "Gone"}, "D"},   {{"D", "Scene"}, "D"},       {{"Gone", "D"}, ""}, {{"D", "H", "G"}, "A"},
        {{"F", "D", "G"}, "A"}, {{"J", "G", "C", "J"}, "C"},
    };
    for (const auto& c : cases) {
        std::string skeletons;
        // The order of the references is kept in the text, because the root is narrowed in that
        // order.
        for (const std::string& reference : c.references) skeletons += "<skeleton>#" + reference + "</skeleton>";
        SCOPED_TRACE(skeletons);
        // The skin's joints hip and spine match no sid in this tree. The model and its skeleton
        // must come out regardless, so the test looks at the root alone.
        const DaeDocument document(SkinnedGeometry() + Controllers() +
                                   Scene(tree + "<node id='Body'><instance_controller url='#skin'>" + skeletons +
                                         "</instance_controller></node>"));
        const TModelPtr model = OnlyModel(*document.Read());
        ASSERT_TRUE(model);
        const std::shared_ptr<TSkeleton>& skeleton = std::static_pointer_cast<TSkinnedModel>(model)->GetSkeleton();
        // A model whose root was not found is still made; what it lacks is the skeleton, so the
        // check of the front bone has to be skipped.
        if (std::string(c.root).empty()) {
            EXPECT_FALSE(skeleton);
            continue;
        }
        ASSERT_TRUE(skeleton);
        EXPECT_EQ(skeleton->GetBones().front().id, c.root);
    }
}

TEST(ColladaScene, TwoSceneElementsGiveTwoModelsWithTheirOwnSkeletons) {
    const DaeDocument document(SkinnedGeometry() + Controllers() + Scene(SkeletonNodes(), 2));
    const auto reader = document.Read();
    ASSERT_EQ(reader->GetModels().Size(), 2u);
    const auto first = std::static_pointer_cast<TSkinnedModel>(reader->GetModels().Front());
    const auto second = std::static_pointer_cast<TSkinnedModel>(reader->GetModels().Back());
    ASSERT_TRUE(first->GetSkeleton() && second->GetSkeleton());
    // Compares the pointers: the two skeletons have the same content but must be separate objects,
    // though both come from one visual scene.
    EXPECT_NE(first->GetSkeleton(), second->GetSkeleton());
    EXPECT_EQ(second->GetSkeleton()->GetBones().size(), 4u);
}

TEST(ColladaScene, ADeepNodeChainGivesOneBonePerNodeParentsFirst) {
    constexpr int kDepth = 200;
    std::string chain;
    // All nodes share the sid n and differ in their ids, so this also checks that bones with equal
    // names are not merged.
    for (int i = 0; i < kDepth; ++i) chain += "<node id='N" + std::to_string(i) + "' sid='n'>";
    for (int i = 0; i < kDepth; ++i) chain += "</node>";
    const DaeDocument document(SkinnedGeometry() + Controllers() +
                               Scene(chain + "<node id='Body'><instance_controller url='#skin'><skeleton>#N0</skeleton>"
                                             "</instance_controller></node>"));
    const TModelPtr model = OnlyModel(*document.Read());
    ASSERT_TRUE(model);
    const std::vector<TBone>& bones = std::static_pointer_cast<TSkinnedModel>(model)->GetSkeleton()->GetBones();
    ASSERT_EQ(bones.size(), static_cast<std::size_t>(kDepth));
    // The parent of bone i is i - 1, from -1 for the first up to 198 for the last. Parents come
    // before their children, which lets code walk the bones once from front to back.
    for (int i = 0; i < kDepth; ++i) EXPECT_EQ(bones[static_cast<std::size_t>(i)].parent, i - 1);
}

// A broken document, the log line it must cause, and how many models must remain despite the
// damage.
struct CorruptScene {
    const char* label;
    std::string document;
    const char* logged;
    std::size_t models;
};

TEST(ColladaScene, ADamagedSceneIsLoggedAndGivesWhatItSafelyCan) {
    // Damage to joints, the skeleton root or a matrix costs a detail and leaves one model, with a
    // bind pose or the identity filling the gap. When no mesh can be reached, through a wrong
    // scene url or a wrong geometry url, there is nothing to draw and no model is made.
    const std::vector<CorruptScene> cases = {
        {"a joint the skeleton lacks", SkinnedGeometry() + Controllers({"hip", "ghost"}) + Scene(SkeletonNodes()),
         "skin skin names joint ghost, which the skeleton under Root lacks", 1},
        {"a skeleton root no node has",
         SkinnedGeometry() + Controllers() +
             Scene("<node id='Body'><instance_controller url='#skin'><skeleton>#Nowhere</skeleton>"
                   "</instance_controller></node>"),
         "model Scene has no skeleton (root 'Nowhere'); skin skin is drawn in its bind pose", 1},
        {"a scene naming no visual scene", SkinnedGeometry() + Scene(GeometryNode(""), 1, "#Missing"),
         "the scene instances visual scene Missing, which instances no mesh; it makes no model", 0},
        {"a node instancing no geometry", SkinnedGeometry() + Scene(GeometryNode("", "#nothing")),
         "node Crate instances nothing, which gives no mesh", 0},
        {"a joint matrix of too few numbers",
         SkinnedGeometry() + Controllers() +
             Scene("<node id='Hip' sid='hip'><matrix>1 0 0</matrix></node><node id='Body'><instance_controller "
                   "url='#skin'><skeleton>#Hip</skeleton></instance_controller></node>"),
         "the matrix of Hip holds 3 numbers, not 16; the identity stands for it", 1},
    };
    for (const CorruptScene& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, so that the count of 1 below concerns this document alone and
        // also catches a line logged twice.
        TestLog log;
        const DaeDocument document(c.document);
        const auto reader = document.Read();
        EXPECT_EQ(reader->GetModels().Size(), c.models);
        EXPECT_EQ(log.Count(c.logged), 1) << log.Text();
    }
}

}  // namespace
}  // namespace TS50::testing
