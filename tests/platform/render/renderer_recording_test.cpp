#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "platform/render/drawcache.h"
#include "platform/render/rendererimpl.h"
#include "tests/platform/render/rendertest.h"

namespace TS50::testing {
namespace {

constexpr int kWidth = 1024, kHeight = 768;

class RecordingRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        d3d_ = host::Direct3DCreate9();
        params_.BackBufferWidth = kWidth;
        params_.BackBufferHeight = kHeight;
        device_ = host::RecordingDevice::Create(d3d_->GetAdapter(), params_);
        ASSERT_NE(device_, nullptr);
        device_->SetRecording(true);
        host_.d3d = d3d_;
        host_.device = device_;
        SetRenderHost(&host_);
        renderer_ = TRenderer::Instance();
        impl_ = renderer_->GetImpl();
        impl_->SetScreenSize(kWidth, kHeight);
        renderer_->SetOption("initcache", "");
        texture_ = std::make_shared<TestTexture>(device_, 8, 8, false);
    }
    void TearDown() override {
        texture_.reset();
        TRenderer::DestroyInstance();
        SetRenderHost(nullptr);
        device_->Release();
        d3d_->Release();
    }

    std::size_t Count(const char* name) const { return device_->CountCalls(name); }
    std::size_t StateCalls() const {
        return Count("SetRenderState") + Count("SetSamplerState") + Count("SetTextureStageState") +
               Count("SetTexture") + Count("SetTransform") + Count("SetLight") + Count("SetMaterial");
    }
    // One 2D frame drawing the quads with the texture.
    void DrawFrame(int quads, const std::shared_ptr<TTexture>& texture) {
        ASSERT_TRUE(renderer_->BeginDraw());
        ASSERT_TRUE(renderer_->Begin2d());
        renderer_->Get2dEffect()->SetTexture(texture);
        for (int i = 0; i < quads; ++i) {
            TVertexColored quad[4];
            MakeQuad(quad, 10.0f * i, 0.0f, 10.0f * i + 8.0f, 8.0f, TColor(1, 1, 1, 1));
            TVertexSet set;
            set.InitKind2(quad, 4);
            renderer_->DrawVertices(kPrimTriangleFan, set);
        }
        renderer_->End2d();
        renderer_->EndDraw(1);
    }

    host::Direct3D9* d3d_ = nullptr;
    host::D3DPRESENT_PARAMETERS params_;
    host::RecordingDevice* device_ = nullptr;
    TestRenderHost host_;
    TRenderer* renderer_ = nullptr;
    TRendererImpl* impl_ = nullptr;
    std::shared_ptr<TestTexture> texture_;
};

TEST_F(RecordingRendererTest, ThreeQuadsWithOneTextureBecomeOneDraw) {
    device_->ClearCalls();
    DrawFrame(3, texture_);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 1u);
    const auto& calls = device_->Calls();
    auto draw =
        std::find_if(calls.begin(), calls.end(), [](const host::DeviceCall& c) { return c.name == "DrawPrimitiveUP"; });
    ASSERT_NE(draw, calls.end());
    EXPECT_NE(draw->text.find("D3DPT_TRIANGLELIST, 6, 24"), std::string::npos) << draw->text;
}

TEST_F(RecordingRendererTest, StatesReachTheDeviceOnlyWhenTheyChange) {
    DrawFrame(1, texture_);
    device_->ClearCalls();
    DrawFrame(1, texture_);
    EXPECT_EQ(StateCalls(), 0u);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 1u);

    // A changed setting is sent, once.
    impl_->SetBlendMode(kBlendAdditiveAlpha);
    impl_->SetCullMode(3);
    impl_->ApplyPendingStates();
    EXPECT_GT(Count("SetRenderState"), 0u);
    device_->ClearCalls();
    impl_->ApplyPendingStates();
    EXPECT_EQ(StateCalls(), 0u);

    // Forgetting the caches sends every state again.
    TRendererImpl::InvalidateStateCaches();
    TRendererImpl::SetRenderStateCached(host::D3DRS_LIGHTING, 0);
    TRendererImpl::SetRenderStateCached(host::D3DRS_LIGHTING, 0);
    EXPECT_EQ(Count("SetRenderState"), 1u);
}

TEST_F(RecordingRendererTest, ChangingAlphaWriteReappliesTheBlendMode) {
    impl_->SetBlendMode(kBlendAccumulateAlpha);
    impl_->SetAlphaWrite(true);
    impl_->SetColorWrite(true);
    impl_->ApplyPendingStates();
    device_->ClearCalls();
    impl_->SetAlphaWrite(false);
    impl_->ApplyPendingStates();
    EXPECT_GT(Count("SetRenderState"), 0u);
    EXPECT_EQ(impl_->GetApplied().blendMode, kBlendAccumulateAlpha);
}

TEST_F(RecordingRendererTest, AddressModesOfHighStagesStayOutOfTheSamplerCache) {
    impl_->SetTextureAddressMode(1, 2, 7);
    impl_->SetTextureAddressMode(1, 1, 9);  // refused
    impl_->ApplyPendingStates();
    for (const auto& call : device_->Calls()) {
        if (call.name == "SetSamplerState") {
            EXPECT_EQ(call.text.find("(7,"), std::string::npos) << call.text;
        }
    }
    EXPECT_EQ(impl_->GetApplied().addressModes[7][1], 2);
}

TEST_F(RecordingRendererTest, OrdinaryDrawAfterAToonDrawBindsItsTextureAgain) {
    ASSERT_TRUE(renderer_->BeginDraw());
    TVertex3d mesh[3] = {};
    TVertexSet set;
    set.InitKind0(mesh, 3);
    impl_->SetTexture(texture_);
    impl_->SetShadeMode(3);
    impl_->DrawVertices(kPrimTriangleList, set);
    EXPECT_EQ(device_->CountCalls("SetVertexDeclaration"), 1u);
    device_->ClearCalls();
    impl_->SetShadeMode(2);
    impl_->DrawVertices(kPrimTriangleList, set);
    const auto& calls = device_->Calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const host::DeviceCall& c) {
        return c.name == "SetTexture" && c.text.find("(0, ") != std::string::npos &&
               c.text.find("null") == std::string::npos;
    }));
    renderer_->EndDraw(1);
}

TEST_F(RecordingRendererTest, OversizedVertexSetIsNotDrawn) {
    std::vector<TVertexColored> many(70000);
    ASSERT_TRUE(renderer_->BeginDraw());
    ASSERT_TRUE(renderer_->Begin2d());
    device_->ClearCalls();
    TVertexSet set;
    set.InitKind2(many.data(), static_cast<std::int32_t>(many.size()));
    renderer_->DrawVertices(kPrimTriangleList, set);
    renderer_->End2d();
    renderer_->EndDraw(1);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 0u);
}

TEST_F(RecordingRendererTest, DeviceEventsRunTheResetPathInOrder) {
    for (int code : {2, 1, 0}) impl_->OnDeviceEvent(code);
    ASSERT_NE(impl_->GetNormalizationCubeMap(), nullptr);
    EXPECT_EQ(host_.events, (std::vector<std::string>{"restored"}));
    host_.events.clear();
    host::IDirect3DCubeTexture9* cube = impl_->GetNormalizationCubeMap();
    impl_->OnDeviceEvent(1);
    impl_->OnDeviceEvent(0);
    EXPECT_EQ(impl_->GetNormalizationCubeMap(), cube) << "a second reset without a loss builds no other cube map";
    host_.events.clear();

    for (int code : {4, 4, 1, 0}) impl_->OnDeviceEvent(code);
    EXPECT_EQ(host_.events,
              (std::vector<std::string>{"loader off", "work locked", "loader on", "work unlocked", "restored"}));
    EXPECT_FALSE(impl_->IsLoaderPaused());
    EXPECT_NE(impl_->GetNormalizationCubeMap(), nullptr);

    // After the reset every setting is sent again, even an unchanged one.
    DrawFrame(1, texture_);
    impl_->OnDeviceEvent(1);
    impl_->OnDeviceEvent(0);
    device_->ClearCalls();
    DrawFrame(1, texture_);
    EXPECT_GT(Count("SetTexture"), 0u);
    EXPECT_GT(Count("SetRenderState"), 0u);
}

TEST_F(RecordingRendererTest, DestroyingTheRendererWhileTheLoaderIsPausedResumesIt) {
    impl_->OnDeviceEvent(4);
    EXPECT_FALSE(host_.loaderEnabled);
    TRenderer::DestroyInstance();
    EXPECT_TRUE(host_.loaderEnabled);
    renderer_ = TRenderer::Instance();
}

TEST_F(RecordingRendererTest, DeviceLossSkipsFramesUntilTheResetCompletes) {
    DrawFrame(1, texture_);
    device_->InjectDeviceLost();
    EXPECT_FALSE(renderer_->BeginDraw());
    EXPECT_FALSE(impl_->IsDeviceOk());
    EXPECT_FALSE(renderer_->IsDrawing());
    impl_->OnDeviceEvent(4);
    EXPECT_FALSE(renderer_->BeginDraw()) << "frames stay skipped while the device is lost";

    device_->AllowReset();
    impl_->OnDeviceEvent(1);
    ASSERT_EQ(device_->Reset(&params_), host::D3D_OK);
    impl_->OnDeviceEvent(0);
    EXPECT_TRUE(impl_->IsDeviceOk());
    device_->ClearCalls();
    DrawFrame(2, texture_);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 1u);
}

TEST_F(RecordingRendererTest, BlockRulesAreEnforced) {
    EXPECT_FALSE(renderer_->Begin2d());
    TVertexColored quad[4];
    MakeQuad(quad, 0, 0, 4, 4, TColor(1, 1, 1, 1));
    TVertexSet set;
    set.InitKind2(quad, 4);
    renderer_->DrawVertices(kPrimTriangleFan, set);
    ASSERT_TRUE(renderer_->BeginDraw());
    EXPECT_FALSE(renderer_->BeginRenderTarget(std::make_shared<TestTexture>(device_, 4, 4, true)));
    EXPECT_TRUE(renderer_->Begin2d());
    EXPECT_FALSE(renderer_->Begin2d());
    EXPECT_FALSE(renderer_->Begin3d());
    renderer_->End2d();

    // Begin3d with no effect ever set: a draw is refused, not a crash.
    EXPECT_TRUE(renderer_->Begin3d());
    device_->ClearCalls();
    TVertex3d mesh[3] = {};
    TVertexSet meshSet;
    meshSet.InitKind0(mesh, 3);
    if (!renderer_->GetData()->GetEffect()) {
        renderer_->DrawVertices(kPrimTriangleList, meshSet);
        renderer_->GetData()->GetDrawCache()->Flush();
        EXPECT_EQ(Count("DrawPrimitiveUP"), 0u);
    }
    renderer_->End3d();
    renderer_->EndDraw(1);
    EXPECT_FALSE(renderer_->IsDrawing());
}

TEST_F(RecordingRendererTest, ClipAndViewportStacksKeepTheirBottomEntry) {
    renderer_->SetViewport(TRect(0, 0, kWidth, kHeight));
    renderer_->PushViewport(TRect(10, 20, 110, 220));
    EXPECT_EQ(renderer_->GetViewport().left, 10);
    renderer_->PopViewport();
    EXPECT_EQ(renderer_->GetViewport().right, kWidth);
    renderer_->PopViewport();
    EXPECT_EQ(renderer_->GetViewport().right, kWidth) << "the bottom entry stays";

    TRendererData* data = renderer_->GetData();
    data->viewportStack.clear();
    renderer_->PushViewport(TRect(5, 5, 50, 50));
    renderer_->PopViewport();
    EXPECT_EQ(renderer_->GetViewport().right, kWidth) << "a first push on an empty stack can be popped";

    EXPECT_EQ(renderer_->GetClipRect().right, 0);
    renderer_->PushClipRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(renderer_->GetClipRect().right, 20);
    renderer_->PopClipRect();
    EXPECT_EQ(renderer_->GetClipRect().right, kWidth) << "popping the only pushed rectangle ends the clipping";
}

TEST_F(RecordingRendererTest, SceneLightsGrowWithDefaultsAndNullStoresADisabledLight) {
    renderer_->SetLight(1, nullptr);
    renderer_->SetLight(5, nullptr);
    const auto& lights = renderer_->GetData()->GetLights();
    ASSERT_EQ(lights.size(), 6u);
    EXPECT_TRUE(lights[0].enabled);
    EXPECT_FALSE(lights[1].enabled);
    EXPECT_TRUE(lights[3].enabled);
    EXPECT_FALSE(lights[5].enabled);
}

}  // namespace
}  // namespace TS50::testing
