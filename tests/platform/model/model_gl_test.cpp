#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/model/mesh.h"
#include "core/model/model.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"
#include "tests/core/model/p3dtestmessages.h"
#include "tests/platform/render/rendertest.h"

namespace TS50::testing {
namespace {

constexpr int kSize = 64;
constexpr std::uint32_t kBackground = 0xFF404040u, kBody = 0xFF00FF00u;

bool SameMatrix(const TMat4& a, const TMat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

class ModelGlTest : public GlRenderTest {
protected:
    ModelGlTest() : GlRenderTest("model test", kSize, kSize) {}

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

// Seen head-on from 5 in front, orthographic over -2..2, the square placed one unit right covers pixels 32 to 64
// across and 16 to 48 down.
TEST_F(ModelGlTest, ALoadedModelCoversThePixelsItsMeshProjectsTo) {
    const std::shared_ptr<TMeshImpl> body = TMeshImpl::CreateFromProtoBuf("models/man", SquareMesh("body"));
    ASSERT_TRUE(body);
    const std::shared_ptr<TSkinnedModel> man = TSkinnedModel::CreateFromProtoBuf("models/man", ManModel());
    ASSERT_TRUE(man);
    ASSERT_EQ(man->GetMeshDataList().Size(), 1u);

    ASSERT_TRUE(renderer_->BeginDraw());
    ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kBackground, 1.0f, 0), host::D3D_OK);
    renderer_->ClearZBuffer(1.0f);
    ASSERT_TRUE(renderer_->Begin3d());
    TMat4 view, projection, world, before;
    view.Translate(TVec3(0.0f, 0.0f, 5.0f));
    projection.SetOrthographic(-2.0f, 2.0f, -2.0f, 2.0f, 0.0f, 10.0f);
    world.Translate(TVec3(1.0f, 0.0f, 0.0f));
    before.Translate(TVec3(-7.0f, 0.0f, 0.0f));
    renderer_->SetViewMatrix(view);
    renderer_->SetProjectionMatrix(projection);
    renderer_->SetWorldMatrix(before);
    man->Draw(man->GetMeshDataList(), TVtLinkList<T3dAnimationInstancePtr>(), world);
    EXPECT_TRUE(SameMatrix(renderer_->WorldMatrix(), before)) << "the world matrix is given back";
    renderer_->End3d();
    const auto pixels = ReadBackBuffer();
    renderer_->EndDraw(1);

    const struct {
        int x, y;
        std::uint32_t expected;
        const char* what;
    } probes[] = {
        {48, 32, kBody, "middle"},
        {34, 18, kBody, "top left corner"},
        {62, 46, kBody, "bottom right corner"},
        {28, 32, kBackground, "left of the square"},
        {48, 12, kBackground, "above"},
        {48, 52, kBackground, "below"},
    };
    for (const auto& p : probes) EXPECT_TRUE(RgbNear(At(pixels, p.x, p.y), p.expected)) << p.what;
}

}  // namespace
}  // namespace TS50::testing
