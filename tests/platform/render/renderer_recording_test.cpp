/*
 * Runs the renderer on a device that records its calls, and checks which calls were made, how
 * often, in what order and with what arguments, instead of looking at pixels. A test usually
 * brings the renderer into a known state, calls ClearCalls, performs the step in question and then
 * examines Count or Calls. Lost and reset devices are played through by passing event codes to
 * OnDeviceEvent by hand: 4 for the loss, 1 before the reset and 0 after it. The renderer, the
 * render host and the debug log are global, so the fixture sets them up and takes them down in a
 * fixed order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/render/drawcache.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "platform/render/dxrendererimpl.h"
#include "tests/host/os/tempfolder.h"
#include "tests/platform/render/rendertest.h"

namespace TS50::testing {
namespace {

constexpr int kRecordedWidth = 1024, kRecordedHeight = 768;

class RecordingRendererTest : public ::testing::Test {
protected:
    // The host gets its device and is registered before the renderer starts, so the renderer has
    // one from the beginning. Recording is already on by then, which is why tests call ClearCalls
    // before they count. The log opens last and so holds messages from the test body, not from
    // startup.
    void SetUp() override {
        d3d_ = host::Direct3DCreate9();
        params_.BackBufferWidth = kRecordedWidth;
        params_.BackBufferHeight = kRecordedHeight;
        device_ = host::RecordingDevice::Create(d3d_->GetAdapter(), params_);
        ASSERT_NE(device_, nullptr);
        device_->SetRecording(true);
        host_.d3d = d3d_;
        host_.device = device_;
        SetRenderHost(&host_);
        renderer_ = StartRenderer(kRecordedWidth, kRecordedHeight);
        impl_ = DxImpl(renderer_);
        texture_ = std::make_shared<TestTexture>(device_, 8, 8, false);
        ASSERT_FALSE(logFolder_.empty());
        InitDebugLog(logFolder_.c_str());
    }
    // Runs against the order of SetUp: the texture and the renderer go while the host and the
    // device still exist, then the device, then d3d_. The log is closed before the fixture's
    // members, and with them logTemp_, are destroyed.
    void TearDown() override {
        texture_.reset();
        TRenderer::DestroyInstance();
        SetRenderHost(nullptr);
        device_->Release();
        d3d_->Release();
        InitDebugLog(nullptr);
    }

    // Reads the whole log afresh on each call; a log that cannot be opened gives an empty string.
    std::string ReadLog() const {
        std::ifstream in(logFolder_ + "/logfile.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::size_t Count(const char* name) const { return device_->CountCalls(name); }
    // Sums the calls that the state caches are meant to hold back. Draws, clears and scene calls
    // are left out, so an unchanged frame can be expected to give 0.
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
    DeviceRenderHost host_;
    TRenderer* renderer_ = nullptr;
    TDxRendererImpl* impl_ = nullptr;
    std::shared_ptr<TestTexture> texture_;
    host_test::TempFolder logTemp_;
    // Initialised from logTemp_, so it has to be declared after it.
    const std::string logFolder_ = logTemp_.path();
};

// Formats a pointer with %p, so that it can be compared with the pointer text in recorded calls.
std::string PointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Separate triangle fans cannot share one draw call, so the batch goes out as a triangle list:
// three quads of two triangles each make the 6 in the expected text.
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

// The first frame fills the state caches. The second is identical, so its draw goes out without a
// single state call.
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
    // Nothing has changed since the last apply, so this one must stay silent.
    impl_->ApplyPendingStates();
    EXPECT_EQ(StateCalls(), 0u);

    // Forgetting the caches sends every state again.
    TRendererImpl::InvalidateStateCaches();
    // With the caches forgotten, the first write goes out whatever the device already holds; the
    // second finds its value cached and is dropped, which leaves a count of 1.
    TDxRendererImpl::SetRenderStateCached(host::D3DRS_LIGHTING, 0);
    TDxRendererImpl::SetRenderStateCached(host::D3DRS_LIGHTING, 0);
    EXPECT_EQ(Count("SetRenderState"), 1u);
}

TEST_F(RecordingRendererTest, ChangingAlphaWriteReappliesTheBlendMode) {
    impl_->SetBlendMode(kBlendAccumulateAlpha);
    impl_->SetAlphaWrite(true);
    impl_->SetColorWrite(true);
    impl_->ApplyPendingStates();
    device_->ClearCalls();
    // The alpha switch is the one setting changed since the last apply, and the applied blend mode
    // must still be the accumulating one afterwards.
    impl_->SetAlphaWrite(false);
    impl_->ApplyPendingStates();
    EXPECT_GT(Count("SetRenderState"), 0u);
    EXPECT_EQ(impl_->GetApplied().blendMode, kBlendAccumulateAlpha);
}

TEST_F(RecordingRendererTest, AddressModesOfHighStagesStayOutOfTheSamplerCache) {
    // The last argument is the stage. Stage 7 is accepted and shows up in the applied settings,
    // but no SetSamplerState call may name it; stage 9 is out of range.
    impl_->SetTextureAddressMode(1, 2, 7);
    impl_->SetTextureAddressMode(1, 1, 9);  // refused
    impl_->ApplyPendingStates();
    for (const auto& call : device_->Calls()) {
        if (call.name == "SetSamplerState") {
            EXPECT_EQ(call.text.find("(7,"), std::string::npos) << call.text;
        }
    }
    EXPECT_EQ(impl_->GetApplied().addressModes[7][1], 2);

    // Direct cached writes past the four cached stages are refused, not written past the caches.
    device_->ClearCalls();
    // The cached stages are 0 to 3, so 4 is the first one refused.
    TDxRendererImpl::SetSamplerStateCached(4, host::D3DSAMP_ADDRESSU, 1);
    TDxRendererImpl::SetTextureStageStateCached(7, host::D3DTSS_COLOROP, 4);
    EXPECT_EQ(Count("SetSamplerState") + Count("SetTextureStageState"), 0u);
}

// Shade mode 3 takes the toon path, recognisable by its vertex declaration. The texture setting
// stays the same between the two draws, so a plain comparison would skip the bind; the ordinary
// draw has to send a non-null texture to stage 0 all the same.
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

// The shader programs and the declaration are created on the first toon draw, not when the mode is
// set, so ClearCalls can come after SetShadeMode. Three draws then give one creation of each kind
// but three binds.
TEST_F(RecordingRendererTest, ToonProgramsAreMadeOnceAndBoundForEachDraw) {
    ASSERT_TRUE(renderer_->BeginDraw());
    TVertex3d mesh[3] = {};
    TVertexSet set;
    set.InitKind0(mesh, 3);
    impl_->SetTexture(texture_);
    impl_->SetShadeMode(3);
    device_->ClearCalls();
    for (int i = 0; i < 3; ++i) impl_->DrawVertices(kPrimTriangleList, set);
    renderer_->EndDraw(1);
    EXPECT_EQ(Count("CreatePixelShader"), 1u);
    EXPECT_EQ(Count("CreateVertexShader"), 1u);
    EXPECT_EQ(Count("CreateVertexDeclaration"), 1u);
    EXPECT_EQ(Count("SetVertexDeclaration"), 3u);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 3u);

    // A lost device takes them along; they are made again once, after the reset.
    device_->ClearCalls();
    for (int code : {4, 1, 0}) impl_->OnDeviceEvent(code);
    ASSERT_TRUE(renderer_->BeginDraw());
    impl_->SetShadeMode(3);
    impl_->DrawVertices(kPrimTriangleList, set);
    renderer_->EndDraw(1);
    // One pixel shader, one vertex shader and one declaration make 3.
    EXPECT_EQ(Count("CreatePixelShader") + Count("CreateVertexShader") + Count("CreateVertexDeclaration"), 3u);
    EXPECT_EQ(Count("SetVertexDeclaration"), 1u);
}

// A set beyond the capacity of the draw cache is dropped whole, not split into several draws, and
// leaves a line in the log.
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
    EXPECT_NE(ReadLog().find("Draw cache: a set of 70000 vertices exceeds the capacity"), std::string::npos)
        << "the dropped set is reported";
}

// The first round of events builds the cube map and reports "restored" once. The later rounds
// separate a reset without a loss, which keeps the cube map, from a real loss, which also stops
// the loader and locks the work.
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

    // The loss is reported twice on purpose: the second 4 must add no further "loader off" or
    // "work locked", or the single release after the reset would not balance them.
    for (int code : {4, 4, 1, 0}) impl_->OnDeviceEvent(code);
    EXPECT_EQ(host_.events,
              (std::vector<std::string>{"loader off", "work locked", "loader on", "work unlocked", "restored"}));
    EXPECT_FALSE(impl_->IsLoaderPaused());
    EXPECT_NE(impl_->GetNormalizationCubeMap(), nullptr);

    // After the reset every setting is sent again, even an unchanged one.
    DrawFrame(1, texture_);
    // The event pair makes the renderer forget its state caches, so the same frame that would
    // otherwise be silent sends its states again.
    impl_->OnDeviceEvent(1);
    impl_->OnDeviceEvent(0);
    device_->ClearCalls();
    DrawFrame(1, texture_);
    EXPECT_GT(Count("SetTexture"), 0u);
    EXPECT_GT(Count("SetRenderState"), 0u);
}

// Event 4 switches the loader off, and no reset follows to switch it on. Destroying the renderer
// has to do it, or loading would stay off for good.
TEST_F(RecordingRendererTest, DestroyingTheRendererWhileTheLoaderIsPausedResumesIt) {
    impl_->OnDeviceEvent(4);
    EXPECT_FALSE(host_.loaderEnabled);
    TRenderer::DestroyInstance();
    EXPECT_TRUE(host_.loaderEnabled);
    // The old pointer died with the instance, so it is replaced before TearDown calls
    // DestroyInstance again.
    renderer_ = TRenderer::Instance();
}

TEST_F(RecordingRendererTest, DeviceLossSkipsFramesUntilTheResetCompletes) {
    DrawFrame(1, texture_);
    device_->InjectDeviceLost();
    // BeginDraw is where the loss is noticed. It returns false and opens no frame, so no EndDraw
    // may follow.
    EXPECT_FALSE(renderer_->BeginDraw());
    EXPECT_FALSE(impl_->IsDeviceOk());
    EXPECT_FALSE(renderer_->IsDrawing());
    impl_->OnDeviceEvent(4);
    EXPECT_FALSE(renderer_->BeginDraw()) << "frames stay skipped while the device is lost";

    device_->AllowReset();
    // Event 1 goes before Reset and event 0 after it, because Direct3D 9 refuses a reset while
    // default-pool resources are still held.
    impl_->OnDeviceEvent(1);
    ASSERT_EQ(device_->Reset(&params_), host::D3D_OK);
    impl_->OnDeviceEvent(0);
    EXPECT_TRUE(impl_->IsDeviceOk());
    device_->ClearCalls();
    DrawFrame(2, texture_);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 1u);
}

// A 2D or 3D block needs an open frame, and one block excludes the other until it is ended. A
// render target block is refused inside a frame. The draw before BeginDraw checks that a call
// outside the blocks does no harm.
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
    EXPECT_TRUE(renderer_->Begin3d());
    renderer_->End3d();
    renderer_->EndDraw(1);
    EXPECT_FALSE(renderer_->IsDrawing());
}

// Popping restores the entry below, and a pop at the bottom changes nothing, so there is a
// viewport to return to even after one pop too many.
TEST_F(RecordingRendererTest, ClipAndViewportStacksKeepTheirBottomEntry) {
    renderer_->SetViewport(TRect(0, 0, kRecordedWidth, kRecordedHeight));
    renderer_->PushViewport(TRect(10, 20, 110, 220));
    EXPECT_EQ(renderer_->GetViewport().left, 10);
    renderer_->PopViewport();
    EXPECT_EQ(renderer_->GetViewport().right, kRecordedWidth);
    renderer_->PopViewport();
    EXPECT_EQ(renderer_->GetViewport().right, kRecordedWidth) << "the bottom entry stays";

    TRendererData* data = renderer_->GetData();
    // Emptied directly to reach the first push on an empty stack. Popping that entry must give the
    // full width of 1024, not an empty viewport.
    data->viewportStack.clear();
    renderer_->PushViewport(TRect(5, 5, 50, 50));
    renderer_->PopViewport();
    EXPECT_EQ(renderer_->GetViewport().right, kRecordedWidth) << "a first push on an empty stack can be popped";

    // A right edge of 0 means that no clip rectangle was pushed yet. After a push and a pop the
    // clip area is the full screen, not this empty rectangle again.
    EXPECT_EQ(renderer_->GetClipRect().right, 0);
    renderer_->PushClipRect(TRect(0, 0, 20, 20));
    EXPECT_EQ(renderer_->GetClipRect().right, 20);
    renderer_->PopClipRect();
    EXPECT_EQ(renderer_->GetClipRect().right, kRecordedWidth) << "popping the only pushed rectangle ends the clipping";
}

// Storing at index 5 grows the list to six entries. Skipped entries such as 0 and 3 become enabled
// default lights, while a null light is stored as a disabled one.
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

// The engine's time source is a plain function pointer and cannot carry state, so the fake clock
// keeps its value here.
std::uint32_t gFakeTime = 0;
std::uint32_t FakeTime() { return gFakeTime; }

// A render-target texture whose storage is larger than its picture, so that a target block gives it its own
// depth surface.
class PaddedTarget : public TestTexture {
public:
    // The storage is 32 x 32, while the overrides below report a picture of 20 x 24.
    PaddedTarget(host::IDirect3DDevice9* device) : TestTexture(device, 32, 32, true) {}
    std::uint32_t GetWidth() const override { return 20; }
    std::uint32_t GetHeight() const override { return 24; }
};

// One draw runs the whole parent chain: the child's pass comes first, then the parent's, then the
// grandparent's. Each effect has its own texture and blend mode, so the recorded calls between two
// draws identify the pass.
TEST_F(RecordingRendererTest, EffectWithTwoParentsDrawsOnePassPerEffectInOrder) {
    auto grandparent = T2dEffect::Create();
    auto parent = T2dEffect::Create();
    auto child = T2dEffect::Create();
    child->SetParent(parent);
    parent->SetParent(grandparent);
    auto textureB = std::make_shared<TestTexture>(device_, 8, 8, false);
    auto textureC = std::make_shared<TestTexture>(device_, 8, 8, false);
    child->SetTexture(texture_);
    parent->SetTexture(textureB);
    grandparent->SetTexture(textureC);
    child->SetBlendMode(kBlendAdditiveAlpha);
    parent->SetBlendMode(kBlendOpaque);
    grandparent->SetBlendMode(kBlendMultiplicative);

    ASSERT_TRUE(renderer_->BeginDraw());
    ASSERT_TRUE(renderer_->Begin3d());
    renderer_->SetEffect(child);
    device_->ClearCalls();
    TVertexColored triangle[3] = {};
    TVertexSet set;
    set.InitKind1(triangle, 3);
    renderer_->DrawVertices(kPrimTriangleList, set);
    renderer_->End3d();
    renderer_->EndDraw(1);

    // Texture binds and blend factors between the draws show which effect each pass used.
    std::vector<std::string> seen;
    for (const auto& call : device_->Calls()) {
        if (call.name == "DrawPrimitiveUP") seen.push_back("draw");
        // rfind with position 0 tests for a prefix, so binds to other stages are left out.
        if (call.name == "SetTexture" && call.text.rfind("SetTexture(0, ", 0) == 0) seen.push_back(call.text);
        if (call.text == "SetRenderState(D3DRS_DESTBLEND, 2)") seen.push_back("dest one");
        if (call.text == "SetRenderState(D3DRS_ALPHABLENDENABLE, 0)") seen.push_back("no blending");
        if (call.text == "SetRenderState(D3DRS_DESTBLEND, 3)") seen.push_back("dest source colour");
    }
    auto bind = [](const std::shared_ptr<TestTexture>& t) {
        return "SetTexture(0, " + PointerText(t->GetD3DTexture()) + ")";
    };
    EXPECT_EQ(seen, (std::vector<std::string>{bind(texture_), "dest one", "draw", bind(textureB), "no blending", "draw",
                                              bind(textureC), "dest source colour", "draw"}));
}

// Three draws of a two-effect chain must give six separate device draws. If the parent's pass of
// one draw were joined with the child's pass of the next, the blending switch between them would
// be lost.
TEST_F(RecordingRendererTest, LastPassOfAChainIsNotBatchedWithTheNextDrawsFirstPass) {
    // Both passes share one texture, so only the settings tell them apart.
    auto parent = T2dEffect::Create();
    auto child = T2dEffect::Create();
    child->SetParent(parent);
    child->SetTexture(texture_);
    parent->SetTexture(texture_);
    child->SetBlendMode(kBlendAdditiveAlpha);
    parent->SetBlendMode(kBlendOpaque);

    ASSERT_TRUE(renderer_->BeginDraw());
    ASSERT_TRUE(renderer_->Begin3d());
    renderer_->SetEffect(child);
    device_->ClearCalls();
    TVertexColored triangle[3] = {};
    TVertexSet set;
    set.InitKind1(triangle, 3);
    for (int i = 0; i < 3; ++i) renderer_->DrawVertices(kPrimTriangleList, set);
    renderer_->End3d();
    renderer_->EndDraw(1);

    std::vector<std::string> seen;
    for (const auto& call : device_->Calls()) {
        // A count of 1 in the call means a single triangle. For a merged draw the full call text
        // is stored instead, so the comparison fails and shows what was sent.
        if (call.name == "DrawPrimitiveUP")
            seen.push_back(call.text.find(", 1, ") != std::string::npos ? "draw" : call.text);
        if (call.text == "SetRenderState(D3DRS_ALPHABLENDENABLE, 0)") seen.push_back("no blending");
        if (call.text == "SetRenderState(D3DRS_ALPHABLENDENABLE, 1)") seen.push_back("blending");
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), {"blending", "draw", "no blending", "draw"});
    EXPECT_EQ(seen, expected);
}

TEST_F(RecordingRendererTest, DrawWithNoCurrentEffectIsRefusedWithALogLine) {
    // Begin3d selects no effect by itself, so both draws below have none to run. They must be
    // refused without reaching the device.
    ASSERT_FALSE(renderer_->GetData()->GetEffect());
    ASSERT_TRUE(renderer_->BeginDraw());
    ASSERT_TRUE(renderer_->Begin3d());
    device_->ClearCalls();
    TVertex3d mesh[3] = {};
    TVertexSet set;
    set.InitKind0(mesh, 3);
    const std::uint16_t indices[3] = {0, 1, 2};
    renderer_->DrawVertices(kPrimTriangleList, set);
    renderer_->DrawIndexedVertices(kPrimTriangleList, set, indices, 3);
    renderer_->End3d();
    renderer_->EndDraw(1);
    EXPECT_EQ(Count("DrawPrimitiveUP") + Count("DrawIndexedPrimitiveUP"), 0u);
    EXPECT_NE(ReadLog().find("called with no current effect"), std::string::npos);
}

// BeginRenderTarget switches the target, the depth surface, the screen size and the viewport
// before it begins the scene. When BeginScene then fails, all four must be put back, as the caller
// gets false and will not call EndRenderTarget. The viewport differs from the full screen so that
// a mere reset to defaults would be caught.
TEST_F(RecordingRendererTest, RefusedFrameInARenderTargetPutsTargetDepthScreenAndViewportBack) {
    host::IDirect3DSurface9* backBuffer = nullptr;
    host::IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), host::D3D_OK);
    device_->GetDepthStencilSurface(&depth);
    renderer_->SetViewport(TRect(10, 20, 300, 400));
    // A copy, so that later changes to the screen size do not alter the value to compare with.
    const TRect screen = impl_->GetScreen();

    auto target = std::make_shared<PaddedTarget>(device_);
    device_->FailNext(host::DeviceFault::kBeginScene, host::D3DERR_INVALIDCALL);
    EXPECT_FALSE(renderer_->BeginRenderTarget(target));
    EXPECT_FALSE(renderer_->IsDrawing());
    EXPECT_GT(Count("CreateDepthStencilSurface"), 0u) << "the padded target got its own depth surface";

    host::IDirect3DSurface9* nowTarget = nullptr;
    host::IDirect3DSurface9* nowDepth = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &nowTarget), host::D3D_OK);
    device_->GetDepthStencilSurface(&nowDepth);
    EXPECT_EQ(nowTarget, backBuffer);
    EXPECT_EQ(nowDepth, depth);
    const TRect& nowScreen = impl_->GetScreen();
    EXPECT_EQ(nowScreen.right, screen.right);
    EXPECT_EQ(nowScreen.bottom, screen.bottom);
    const TRect viewport = renderer_->GetViewport();
    EXPECT_EQ(viewport.left, 10);
    EXPECT_EQ(viewport.top, 20);
    EXPECT_EQ(viewport.right, 300);
    EXPECT_EQ(viewport.bottom, 400);
    // Each query for a surface adds a reference, even when two pointers are equal, so all four are
    // released. The depth queries are not asserted, hence the null check.
    for (host::IDirect3DSurface9* s : {backBuffer, depth, nowTarget, nowDepth})
        if (s) s->Release();

    // The next frame draws to the back buffer as usual.
    device_->ClearCalls();
    DrawFrame(1, texture_);
    // The back buffer is already bound again, so the frame needs no switch of target.
    EXPECT_EQ(Count("SetRenderTarget"), 0u);
    EXPECT_EQ(Count("DrawPrimitiveUP"), 1u);
}

// TRect holds edges while the device viewport holds a size: left 10 and right 300 give X 10 and
// Width 290, top 20 and bottom 400 give Height 380.
TEST_F(RecordingRendererTest, RenderTargetBlockDrawsInTheTargetsViewportAndGivesThePreviousOneBack) {
    renderer_->SetViewport(TRect(10, 20, 300, 400));
    auto target = std::make_shared<PaddedTarget>(device_);
    ASSERT_TRUE(renderer_->BeginRenderTarget(target));
    host::D3DVIEWPORT9 inside{};
    device_->GetViewport(&inside);
    EXPECT_EQ(renderer_->GetViewport().right, 20);
    EXPECT_EQ(renderer_->GetViewport().bottom, 24);
    // Not the whole 32x32 storage, which switching targets leaves on the device.
    EXPECT_EQ(inside.X, 0u);
    EXPECT_EQ(inside.Width, 20u);
    EXPECT_EQ(inside.Height, 24u);
    renderer_->EndRenderTarget();

    host::D3DVIEWPORT9 after{};
    device_->GetViewport(&after);
    const TRect viewport = renderer_->GetViewport();
    EXPECT_EQ(viewport.left, 10);
    EXPECT_EQ(viewport.top, 20);
    EXPECT_EQ(viewport.right, 300);
    EXPECT_EQ(viewport.bottom, 400);
    EXPECT_EQ(after.X, 10u);
    EXPECT_EQ(after.Y, 20u);
    EXPECT_EQ(after.Width, 290u);
    EXPECT_EQ(after.Height, 380u);
}

TEST_F(RecordingRendererTest, CaptureCopiesOnlyWhatBothTheTextureAndTheBackBufferHold) {
    // The screen is larger than the 1024x768 back buffer, so the capture texture (screen-sized) is too.
    impl_->SetScreenSize(1100, 800);
    auto capture = std::make_shared<TestTexture>(device_, 1100, 800, false);
    // Filled with zero, so an untouched pixel reads 0 while a copied one has alpha 0xFF. The last
    // pixel copied is (1023, 767).
    capture->Fill(std::vector<std::uint32_t>(1100 * 800, 0u));
    renderer_->SetCaptureTexture(capture);
    ASSERT_TRUE(renderer_->GetCaptureTexture());
    ASSERT_TRUE(renderer_->BeginDraw());
    renderer_->EndDraw(1);
    EXPECT_FALSE(renderer_->GetCaptureTexture());
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(capture->Lock(&pixels, &pitch, 1));
    EXPECT_EQ(pixels[767 * pitch + 1023] >> 24, 0xFFu) << "copied, alpha made opaque";
    EXPECT_EQ(pixels[767 * pitch + 1024], 0u) << "right of the back buffer: untouched";
    EXPECT_EQ(pixels[768 * pitch + 0], 0u) << "below the back buffer: untouched";
    capture->Unlock();
}

TEST_F(RecordingRendererTest, RenderTargetBlockLeavesACaptureRequestForTheNextFrame) {
    auto capture = std::make_shared<TestTexture>(device_, kRecordedWidth, kRecordedHeight, false);
    renderer_->SetCaptureTexture(capture);
    auto target = std::make_shared<TestTexture>(device_, 16, 16, true);
    ASSERT_TRUE(renderer_->BeginRenderTarget(target));
    renderer_->EndRenderTarget();
    EXPECT_TRUE(renderer_->GetCaptureTexture()) << "a target block is no frame of the screen";
    device_->ClearCalls();
    ASSERT_TRUE(renderer_->BeginDraw());
    renderer_->EndDraw(1);
    EXPECT_FALSE(renderer_->GetCaptureTexture());
    // The copy shows up as one GetRenderTargetData call, made by the frame and not by the target
    // block before it.
    EXPECT_EQ(Count("GetRenderTargetData"), 1u);
}

// The two refusals happen at different points: the plain texture is no render target, while the
// second attempt fails at BeginScene. Neither may have cleared anything by then.
TEST_F(RecordingRendererTest, RefusedRenderTargetClearsNoDepthBuffer) {
    auto plain = std::make_shared<TestTexture>(device_, 8, 8, false);
    auto target = std::make_shared<TestTexture>(device_, 8, 8, true);
    device_->ClearCalls();
    EXPECT_FALSE(renderer_->BeginRenderTarget(plain));
    device_->FailNext(host::DeviceFault::kBeginScene, host::D3DERR_INVALIDCALL);
    EXPECT_FALSE(renderer_->BeginRenderTarget(target));
    EXPECT_EQ(Count("Clear"), 0u);

    ASSERT_TRUE(renderer_->BeginRenderTarget(target));
    EXPECT_EQ(Count("Clear"), 1u) << "an accepted block starts with a clear depth buffer";
    renderer_->EndRenderTarget();
}

// texture_ is no render target, so this fill cannot use a target block and has to keep within the
// 8 x 8 texels itself. Right and bottom edges are exclusive: (-4, -4, 3, 20) is cut to columns 0
// to 2 and rows 0 to 7, and (9, 0, 20, 8) starts past the right edge and fills nothing.
TEST_F(RecordingRendererTest, FillOfATextureTargetStaysInsideTheTexture) {
    const std::uint32_t kOld = 0xFF000000u, kNew = 0xFF00FF00u;
    const struct {
        TRect rect;
        int x0, y0, x1, y1;  // expected filled texels; x0 == x1 for none
    } cases[] = {
        {TRect(2, 3, 5, 6), 2, 3, 5, 6},  {TRect(-4, -4, 3, 20), 0, 0, 3, 8},    {TRect(6, 6, 100, 100), 6, 6, 8, 8},
        {TRect(9, 0, 20, 8), 0, 0, 0, 0}, {TRect(-10, -10, -2, -2), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Refilled for each case, so that texels from the case before cannot pass for new ones.
        texture_->Fill(std::vector<std::uint32_t>(64, kOld));
        renderer_->FillRect(c.rect, TColor(0, 1, 0, 1), texture_);
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(texture_->Lock(&pixels, &pitch, 1));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                EXPECT_EQ(pixels[y * pitch + x], inside ? kNew : kOld)
                    << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom << " at " << x
                    << "," << y;
            }
        }
        texture_->Unlock();
    }
}

TEST_F(RecordingRendererTest, FramesPerSecondComeFromTheIntervalsTheRingSpans) {
    TTimeSource previous = SetEngineTimeSource(&FakeTime);
    gFakeTime = 5000;
    // Twice the ring size, so that every slot has been overwritten while the clock runs steadily.
    // At 16 ms a frame the rate is 1000 / 16 = 62.5; dividing by the number of stored times
    // instead of the intervals between them would miss that value.
    for (int frame = 0; frame < 2 * TRendererData::kRingSize; ++frame) {
        ASSERT_TRUE(renderer_->BeginDraw());
        renderer_->EndDraw(1);
        gFakeTime += 16;
    }
    SetEngineTimeSource(previous);
    EXPECT_FLOAT_EQ(renderer_->GetData()->framesPerSecond, 62.5f);
    EXPECT_EQ(renderer_->GetData()->frameTime, 16u);
}

// Fractions are cut off, not rounded: 10.5 kB shows as 10, and 20 * 1024 + 1000 bytes, almost 21
// kB, shows as 20. The values are set before the frame because the overlay text is built while it
// runs.
TEST_F(RecordingRendererTest, OverlayShowsThrashAsWholeKilobytes) {
    renderer_->ToggleDebugInfo();
    TRendererData* data = renderer_->GetData();
    data->averageThrash = 10.0f * 1024.0f + 512.0f;
    data->maximumThrash = 20u * 1024u + 1000u;
    ASSERT_TRUE(renderer_->BeginDraw());
    renderer_->EndDraw(1);
    const std::string text = data->overlayText.CStr();
    EXPECT_NE(text.find("AvgTexThrash: 10kB"), std::string::npos) << text;
    EXPECT_NE(text.find("MaxTexThrash: 20kB"), std::string::npos) << text;
    EXPECT_EQ(text.find("Tessary Version 5.0.9.0"), 0u) << text;
}

}  // namespace
}  // namespace TS50::testing
