/*
 * Draws small quads and fills through the renderer on a live device and compares the pixels that
 * come out with computed colours. Some tests set states straight on impl_, others go through the
 * 2D effect and the draw cache. Results are read from the back buffer, from a render target's
 * surface or from a locked texture. A frame runs BeginDraw, Begin2d, the draws, End2d and EndDraw,
 * in that order.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/render/drawcache.h"
#include "core/render/drawspec.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "host/video/glwindow.h"
#include "platform/render/dxrendererimpl.h"
#include "tests/host/d3d9/readback.h"
#include "tests/platform/render/rendertest.h"
#include "tests/support/offscreenvideo.h"

namespace TS50::testing {
namespace {

constexpr int kRendererWidth = 128, kRendererHeight = 96;
constexpr std::uint32_t kRendererBackground = 0xFF404040u;

class GlRendererTest : public GlRenderTest {
protected:
    GlRendererTest() : GlRenderTest("renderer test", kRendererWidth, kRendererHeight) {}
    // The base class may leave renderer_ null; impl_ then stays null as well.
    void SetUp() override {
        GlRenderTest::SetUp();
        if (renderer_) impl_ = DxImpl(renderer_);
    }

    // Clears on the device itself, between BeginDraw and Begin2d, so that the frame starts from
    // the known background. Draws made straight through impl_ bypass the effect, so its cull and
    // depth settings are made here by hand.
    void BeginFrame() {
        ASSERT_TRUE(renderer_->BeginDraw());
        ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kRendererBackground, 1.0f, 0), host::D3D_OK);
        renderer_->ClearZBuffer(1.0f);
        ASSERT_TRUE(renderer_->Begin2d());
        // What the 2D effect hands over when it applies.
        impl_->SetCullMode(1);
        impl_->SetDepthTest(false);
        impl_->SetDepthWrite(false);
    }
    void EndFrame() {
        renderer_->End2d();
        renderer_->EndDraw(1);
    }

    // Pixels of a surface as 0xAARRGGBB, rows top first.
    std::vector<std::uint32_t> ReadSurface(host::IDirect3DSurface9* surface, std::uint32_t* width) {
        // The qualified name calls the shared helper, not this method again. The width it reports
        // is the row stride, in pixels, for indexing the result.
        return host::testing::ReadSurface(device_, surface, width);
    }

    TDxRendererImpl* impl_ = nullptr;
};

// Each blend mode with source (255, 128, 0) at alpha 128 over the (64, 64, 64) background.
const TColor kBlendSource(1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f);
// With source alpha 128/255 and the background at 64, normal gives red 128 + 32 = 0xA0 and
// additive 128 + 64 = 0xC0. Multiplicative scales the background by the source, so green is 64 *
// 128/255 = 0x20. Subtractive scales it by one minus the source: red 0, green 0x20, blue 0x40. The
// last entry matches the first in colour. The order here is also the left-to-right order of the
// quads in tests that draw them into one image.
const struct {
    int mode;
    std::uint32_t expected;
} kBlendCases[] = {
    {kBlendNormal, 0xA06020},          {kBlendOpaque, 0xFF8000},         {kBlendAdditiveAlpha, 0xC08040},
    {kBlendSubtractive, 0x002040},     {kBlendMultiplicative, 0x402000}, {kBlendCopy, 0xFF8000},
    {kBlendAccumulateAlpha, 0xA06020},
};

TEST_F(GlRendererTest, EachBlendModeGivesItsColourOverAKnownBackground) {
    for (const auto& c : kBlendCases) {
        // One frame per mode, so that no quad blends over the result of the mode before.
        BeginFrame();
        impl_->SetTexture(nullptr);
        impl_->SetBlendMode(c.mode);
        impl_->SetColorWrite(true);
        impl_->SetAlphaWrite(true);
        impl_->SetAlphaTestRef(0);
        TVertexColored quad[4];
        MakeQuad(quad, 0, 0, 16, 16, kBlendSource);
        TVertexSet set;
        set.InitKind2(quad, 4);
        impl_->DrawVertices(kPrimTriangleFan, set);
        const auto pixels = ReadBackBuffer();
        EndFrame();
        EXPECT_TRUE(RgbNear(At(pixels, 8, 8), c.expected)) << "blend mode " << c.mode;
        EXPECT_TRUE(RgbNear(At(pixels, 40, 40), kRendererBackground)) << "blend mode " << c.mode;
    }
}

TEST_F(GlRendererTest, BlendModesFromDrawSpecsThroughThe2dEffect) {
    // Each quad takes its blend mode as texture drawing does: from the draw spec (here inherited from a parent
    // spec) into the 2D effect. All seven quads go in one frame, so each mode change must flush the batch.
    ASSERT_TRUE(renderer_->BeginDraw());
    ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, kRendererBackground, 1.0f, 0), host::D3D_OK);
    ASSERT_TRUE(renderer_->Begin2d());
    std::shared_ptr<T2dEffect> effect = renderer_->Get2dEffect();
    effect->SetTexture(nullptr);
    float x = 0.0f;
    for (const auto& c : kBlendCases) {
        TDrawSpec parent(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        parent.blendMode = c.mode;
        // The child spec is given no blend mode of its own, so Combine takes the parent's.
        const TDrawSpec spec = TDrawSpec::Combine(TDrawSpec(TVec2(x, 0.0f), 1.0f, 1.0f, 0), parent);
        effect->SetBlendMode(spec.blendMode);
        TVertexColored quad[4];
        MakeQuad(quad, x, 0, x + 16, 16, kBlendSource);
        TVertexSet set;
        set.InitKind2(quad, 4);
        renderer_->DrawVertices(kPrimTriangleFan, set);
        x += 16.0f;
    }
    renderer_->End2d();
    // These quads went through the draw cache, so the last one may still be waiting there; it has
    // to reach the device before the pixels are read.
    renderer_->GetData()->GetDrawCache()->Flush();
    const auto pixels = ReadBackBuffer();
    renderer_->EndDraw(1);
    // Quad i is sampled at its centre, 16 * i + 8; seven quads take 112 of the 128 columns.
    for (std::size_t i = 0; i < std::size(kBlendCases); ++i)
        EXPECT_TRUE(RgbNear(At(pixels, static_cast<int>(i) * 16 + 8, 8), kBlendCases[i].expected))
            << "blend mode " << kBlendCases[i].mode;
    EXPECT_TRUE(RgbNear(At(pixels, 8, 40), kRendererBackground));
}

TEST_F(GlRendererTest, ColourAndAlphaWriteSwitchesHoldInEveryBlendMode) {
    // A render target keeps alpha, so both halves of the write switches show.
    constexpr int kQuad = 4;
    // Seven modes times two quads of four pixels take 56 of the 64 columns.
    auto target = std::make_shared<TestTexture>(device_, 64, 16, true);
    ASSERT_TRUE(renderer_->BeginRenderTarget(target));
    // Alpha starts at 0x40, unlike the source's 0x80, so an alpha write that leaks through would
    // show.
    ASSERT_EQ(device_->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0x40404040u, 1.0f, 0), host::D3D_OK);
    ASSERT_TRUE(renderer_->Begin2d());
    int x = 0;
    for (const auto& c : kBlendCases) {
        // The first quad of each pair writes alpha alone, the second colour alone.
        for (const bool colour : {false, true}) {
            impl_->SetTexture(nullptr);
            impl_->SetCullMode(1);
            impl_->SetDepthTest(false);
            impl_->SetDepthWrite(false);
            impl_->SetAlphaTestRef(0);
            impl_->SetBlendMode(c.mode);
            impl_->SetColorWrite(colour);
            impl_->SetAlphaWrite(!colour);
            TVertexColored quad[4];
            MakeQuad(quad, static_cast<float>(x), 0, static_cast<float>(x + kQuad), 16, kBlendSource);
            TVertexSet set;
            set.InitKind2(quad, 4);
            impl_->DrawVertices(kPrimTriangleFan, set);
            x += kQuad;
        }
    }
    renderer_->End2d();
    renderer_->EndRenderTarget();

    host::IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetD3DTexture()->GetSurfaceLevel(0, &surface), host::D3D_OK);
    std::uint32_t width = 0;
    const auto pixels = ReadSurface(surface, &width);
    surface->Release();
    x = 0;
    for (const auto& c : kBlendCases) {
        const std::uint32_t alphaOnly = pixels[8 * width + x + 2], colourOnly = pixels[8 * width + x + kQuad + 2];
        EXPECT_TRUE(RgbNear(alphaOnly, 0x404040, 0)) << "colour write off, blend mode " << c.mode;
        EXPECT_TRUE(RgbNear(colourOnly, c.expected)) << "alpha write off, blend mode " << c.mode;
        EXPECT_EQ(colourOnly >> 24, 0x40u) << "alpha write off, blend mode " << c.mode;
        x += 2 * kQuad;
    }
}

TEST_F(GlRendererTest, TexturedQuadLandsTexelExact) {
    auto texture = std::make_shared<TestTexture>(device_, 4, 4, false);
    std::vector<std::uint32_t> texels(16);
    // Red rises and green falls by 16 per texel while blue alternates; texel 5, for example, is
    // 0xFF50AFFF.
    for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | (i * 16u) << 16 | (255u - i * 16u) << 8 | (i % 2) * 255u;
    texture->Fill(texels);
    BeginFrame();
    renderer_->Get2dEffect()->SetTexture(texture);
    impl_->SetTextureFilter(0);
    impl_->SetBlendMode(kBlendOpaque);
    TVertexColored quad[4];
    // The quad has the size of the texture, so one texel falls on one pixel, and white leaves the
    // texel colours as they are.
    MakeQuad(quad, 10, 20, 14, 24, TColor(1, 1, 1, 1));
    TVertexSet set;
    set.InitKind2(quad, 4);
    renderer_->DrawVertices(kPrimTriangleFan, set);
    renderer_->End2d();
    renderer_->EndDraw(1);
    const auto pixels = ReadBackBuffer();
    // Neighbouring texels differ by far more than 1, so a tolerance of 1 (the modulate rounding of the
    // software rasteriser) still catches a quad that is off by a pixel.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_TRUE(RgbNear(At(pixels, 10 + x, 20 + y), texels[y * 4 + x], 1)) << x << "," << y;
    EXPECT_TRUE(RgbNear(At(pixels, 9, 20), kRendererBackground, 0));
    EXPECT_TRUE(RgbNear(At(pixels, 14, 23), kRendererBackground, 0));
}

TEST_F(GlRendererTest, ClipAndViewportStacksLimitFills) {
    BeginFrame();
    renderer_->PushClipRect(TRect(0, 0, 20, 20));
    // Asks for the whole screen, but the clip rectangle keeps the fill to the top left 20 x 20
    // pixels.
    renderer_->FillRect(TRect(0, 0, kRendererWidth, kRendererHeight), TColor(0, 1, 0, 1), nullptr);
    renderer_->PopClipRect();
    renderer_->PushViewport(TRect(64, 48, 96, 80));
    // Set after the push, so that coordinates count from the viewport's corner: the fill lands on
    // x 64 to 71 and y 48 to 55. After the pop it is set once more for the full screen.
    renderer_->SetOrthoProjection(0.0f, 1.0f);
    renderer_->FillRect(TRect(0, 0, 8, 8), TColor(0, 0, 1, 1), nullptr);  // viewport coordinates
    renderer_->PopViewport();
    renderer_->SetOrthoProjection(0.0f, 1.0f);
    renderer_->FillRect(TRect(120, 90, 500, 500), TColor(1, 0, 0, 1), nullptr);  // clipped to the screen
    const auto pixels = ReadBackBuffer();
    EndFrame();
    EXPECT_TRUE(RgbNear(At(pixels, 5, 5), 0x00FF00));
    EXPECT_TRUE(RgbNear(At(pixels, 30, 30), kRendererBackground));
    EXPECT_TRUE(RgbNear(At(pixels, 67, 51), 0x0000FF));
    EXPECT_TRUE(RgbNear(At(pixels, 73, 57), kRendererBackground));
    EXPECT_TRUE(RgbNear(At(pixels, 127, 95), 0xFF0000));
    EXPECT_EQ(renderer_->GetViewport().right, kRendererWidth);
}

// A fill into a render-target texture needs no open frame and leaves none open. The second fill
// covers the left half: its alpha 0.5 is stored as 0x7F instead of being blended, while column 20
// keeps the blue of the first fill.
TEST_F(GlRendererTest, RenderTargetBlockFillsTheTextureAndRestoresTheBackBuffer) {
    auto target = std::make_shared<TestTexture>(device_, 32, 32, true);
    renderer_->FillRect(TRect(0, 0, 32, 32), TColor(0, 0, 1, 1), target);
    renderer_->FillRect(TRect(0, 0, 16, 32), TColor(1, 0, 0, 0.5f), target);
    EXPECT_FALSE(renderer_->IsDrawing());
    EXPECT_EQ(impl_->GetScreen().right, kRendererWidth);
    EXPECT_EQ(renderer_->GetViewport().right, kRendererWidth);

    host::IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetD3DTexture()->GetSurfaceLevel(0, &surface), host::D3D_OK);
    std::uint32_t width = 0;
    const auto pixels = ReadSurface(surface, &width);
    surface->Release();
    EXPECT_EQ(pixels[5 * width + 3], 0x7FFF0000u) << std::hex << pixels[5 * width + 3];  // replaced, alpha too
    EXPECT_EQ(pixels[5 * width + 20], 0xFF0000FFu) << std::hex << pixels[5 * width + 20];

    // A refused target leaves the back buffer in place.
    auto plain = std::make_shared<TestTexture>(device_, 8, 8, false);
    // Refused because the texture was not made as a render target. No block is open afterwards, so
    // no EndRenderTarget follows.
    EXPECT_FALSE(renderer_->BeginRenderTarget(plain));
    EXPECT_FALSE(renderer_->IsDrawing());
}

TEST_F(GlRendererTest, CaptureCopiesTheFrameOnce) {
    auto capture = std::make_shared<TestTexture>(device_, kRendererWidth, kRendererHeight, false);
    renderer_->SetCaptureTexture(std::make_shared<TestTexture>(device_, 8, 8, false));
    EXPECT_FALSE(renderer_->GetCaptureTexture()) << "only a texture of the screen's size is taken";
    renderer_->SetCaptureTexture(capture);
    BeginFrame();
    renderer_->FillRect(TRect(0, 0, 10, 10), TColor(1, 1, 0, 1), nullptr);
    EndFrame();
    // The request is used up by one frame, so later frames leave the captured picture alone.
    EXPECT_FALSE(renderer_->GetCaptureTexture());
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(capture->Lock(&pixels, &pitch, 1));
    // The pitch from Lock counts pixels, not bytes, so it indexes the 32-bit pointer directly.
    EXPECT_TRUE(RgbNear(pixels[5 * pitch + 5], 0xFFFF00));
    EXPECT_TRUE(RgbNear(pixels[50 * pitch + 50], kRendererBackground));
    EXPECT_EQ(pixels[50 * pitch + 50] >> 24, 0xFFu);
    capture->Unlock();
}

}  // namespace
}  // namespace TS50::testing
