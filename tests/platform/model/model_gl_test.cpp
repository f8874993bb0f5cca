#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/model/daereader.h"
#include "core/model/mesh.h"
#include "core/model/model.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"
#include "tests/core/model/daetestsupport.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/platform/render/rendertest.h"

namespace TS50::testing {
namespace {

constexpr int kModelSize = 64;
constexpr std::uint32_t kModelBackground = 0xFF404040u, kModelBody = 0xFF00FF00u;

class ModelGlTest : public GlRenderTest {
protected:
    ModelGlTest() : GlRenderTest("model test", kModelSize, kModelSize) {}

    // Seen head-on, the square from -1 to 1 placed one unit right covers pixels 32 to 64 across and 16 to 48 down.
    void ExpectSquareOneUnitRight(const std::vector<std::uint32_t>& pixels) const {
        ExpectPixels(pixels, {
                                 {48, 32, kModelBody, "middle"},
                                 {34, 18, kModelBody, "top left corner"},
                                 {62, 46, kModelBody, "bottom right corner"},
                                 {28, 32, kModelBackground, "left of the square"},
                                 {48, 12, kModelBackground, "above"},
                                 {48, 52, kModelBackground, "below"},
                             });
    }

    TAssetManager manager_;  // the cache through which model parts find their meshes
};

// The model "Man" of one part: the square from -1 to 1 with a green emissive 3D effect, as a model file gives it.
TsProtoBuf::Model ManModel() {
    auto green = std::static_pointer_cast<T3dEffect>(T3dEffect::Create());
    TMaterial material;
    material.emissive = TColor(0.0f, 1.0f, 0.0f, 1.0f);
    material.diffuse = TColor(0.0f, 0.0f, 0.0f, 1.0f);  // lit alpha comes from the diffuse colour
    green->SetMaterial(material);
    green->SetCullMode(1);
    TsProtoBuf::Model model;
    model.set_name("Man");
    LegsSkeleton(*model.mutable_skeleton());
    TsProtoBuf::Model_MeshData* part = model.add_mesh_data();
    part->set_mesh("body");
    green->SaveToProtoBuf(*part->mutable_effect());
    return model;
}

TEST_F(ModelGlTest, ALoadedModelCoversThePixelsItsMeshProjectsTo) {
    const std::shared_ptr<TMeshImpl> body = TMeshImpl::CreateFromProtoBuf("models/man", SquareMesh("body"));
    ASSERT_TRUE(body);
    const std::shared_ptr<TSkinnedModel> man = TSkinnedModel::CreateFromProtoBuf("models/man", ManModel());
    ASSERT_TRUE(man);
    ASSERT_EQ(man->GetMeshDataList().Size(), 1u);

    ASSERT_NO_FATAL_FAILURE(BeginHeadOn3d(kModelBackground));
    TMat4 world, before;
    world.Translate(TVec3(1.0f, 0.0f, 0.0f));
    before.Translate(TVec3(-7.0f, 0.0f, 0.0f));
    renderer_->SetWorldMatrix(before);
    man->Draw(man->GetMeshDataList(), TVtLinkList<T3dAnimationInstancePtr>(), world);
    EXPECT_TRUE(SameMatrix(renderer_->WorldMatrix(), before)) << "the world matrix is given back";
    const auto pixels = EndHeadOn3d();

    ExpectSquareOneUnitRight(pixels);
}

// A part attached to the knee (two units up) is drawn with the knee's world matrix before the model's; a part whose
// attachment names no bone is drawn with the model's alone.
TEST_F(ModelGlTest, APartAttachedToABoneFollowsIt) {
    const std::shared_ptr<TMeshImpl> body = TMeshImpl::CreateFromProtoBuf("models/man", SquareMesh("body"));
    const std::shared_ptr<TSkinnedModel> man = TSkinnedModel::CreateFromProtoBuf("models/man", ManModel());
    ASSERT_TRUE(body && man);
    TModel::TModelMeshData onKnee = man->GetMeshDataList().Front();
    onKnee.name = "Knee";
    TModel::TModelMeshData onNothing = onKnee;
    onNothing.name = "Elbow";
    TModel::TMeshDataList parts;
    parts.PushBack(onKnee);
    parts.PushBack(onNothing);

    ASSERT_NO_FATAL_FAILURE(BeginHeadOn3d(kModelBackground));
    TMat4 world;
    world.Translate(TVec3(1.0f, 0.0f, 0.0f));
    man->Draw(parts, TVtLinkList<T3dAnimationInstancePtr>(), world);
    EXPECT_TRUE(SameMatrix(renderer_->WorldMatrix(), TMat4())) << "the world matrix is given back";
    const auto pixels = EndHeadOn3d();

    ExpectPixels(pixels, {
                             {48, 8, kModelBody, "the knee's square, from y 1 up"},
                             {48, 32, kModelBody, "the unattached square"},
                             {20, 8, kModelBackground, "left of the knee's square"},
                         });
}

// The same square as a Collada document: a geometry of two triangles with a green emissive material, instanced by
// a node of the scene.
TEST_F(ModelGlTest, AColladaModelCoversThePixelsItsMeshProjectsTo) {
    const DaeDocument document(
        "<library_effects><effect id='green-fx'><profile_COMMON><technique sid='t'><lambert><emission><color>0 1 0 1"
        "</color></emission><diffuse><color>0 0 0 1</color></diffuse></lambert></technique></profile_COMMON>"
        "</effect></library_effects><library_materials><material id='Green-material'><instance_effect "
        "url='#green-fx'/></material></library_materials>" +
        Geometries(Geometry("square", FloatSource("square-pos", {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, "XYZ"),
                            "<triangles material='m' count='2'><input semantic='VERTEX' source='#square-v' "
                            "offset='0'/><p>0 1 2 0 2 3</p></triangles>")) +
        "<library_visual_scenes><visual_scene id='Scene'><node id='Box'><instance_geometry url='#square'>"
        "<bind_material><technique_common><instance_material symbol='m' target='#Green-material'/>"
        "</technique_common></bind_material></instance_geometry></node></visual_scene></library_visual_scenes>"
        "<scene><instance_visual_scene url='#Scene'/></scene>");
    const auto reader = document.Read("models/box");
    ASSERT_TRUE(reader->Succeeded());
    ASSERT_EQ(reader->GetModels().Size(), 1u);
    const TModelPtr box = reader->GetModels().Front();

    ASSERT_NO_FATAL_FAILURE(BeginHeadOn3d(kModelBackground));
    TMat4 world;
    world.Translate(TVec3(1.0f, 0.0f, 0.0f));
    box->Draw(box->GetMeshDataList(), TVtLinkList<T3dAnimationInstancePtr>(), world);
    const auto pixels = EndHeadOn3d();

    ExpectSquareOneUnitRight(pixels);
}

}  // namespace
}  // namespace TS50::testing
