/*
 * Checks the line offsets the text drawer holds right after its instance is made, once on an
 * offscreen GL device and once on a recording device that draws nothing. Both tests install the
 * render host and start the renderer before the first TVtMiniVecDraw::Instance(), because
 * calibration needs a device to draw its probe on. They take things down in reverse, the drawer
 * before the renderer and the renderer while the host is still installed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/text/vecdraw.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "host/video/glwindow.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace TS50::testing {
namespace {

constexpr int kCalibrationWidth = 320, kCalibrationHeight = 200;

TEST(TextCalibrationGl, FindsOffsetsThatLightExactlyTheProbedPixels) {
    auto video = host::testing::OpenOffscreenVideo("calibration", kCalibrationWidth, kCalibrationHeight);
    ASSERT_TRUE(video) << "no offscreen GL device";
    DeviceRenderHost renderHost(video->Direct3D(), video->Device());
    renderHost.Install();
    StartRenderer(kCalibrationWidth, kCalibrationHeight);
    TVtMiniVecDraw* draw = TVtMiniVecDraw::Instance();
    // A success sets offsets from the probe grid; the fallback (-0.75, -0.75, 0.25) would mean no line landed.
    const bool fallback = draw->lineStartX == -0.75f && draw->lineEndX == -0.75f && draw->lineY == 0.25f;
    EXPECT_FALSE(fallback);
    EXPECT_GE(draw->lineStartX, -1.0f);
    EXPECT_LE(draw->lineStartX, -0.25f);
    EXPECT_GE(draw->lineEndX, -1.0f);
    EXPECT_LE(draw->lineEndX, 0.75f);
    // A probe that succeeds leaves the batch size at its default; the blind device in the next
    // test ends with kSmallBatch instead.
    EXPECT_EQ(draw->GetBatchCapacity(), TVtMiniVecDraw::kDefaultBatch);

    // Recalibrating (as after a device reset) finds the same offsets and forgets the glyphs, whose atlas pages
    // the reset may have lost.
    const std::uint8_t box[] = {4, 0, 0, 0, 0, 2, 1, 5, 0, 4, 0, 0, 5, 0, 4, 0, 4, 5, 0, 0, 0, 4, 5, 0, 0, 0, 0, 8};
    auto pixels = TTexture::Create(16, 16, true, 2);
    draw->Begin(2.0f, 2.0f, pixels);
    draw->DrawGlyph(box, 0, 0);
    draw->End();
    EXPECT_EQ(draw->GetCachedGlyphCount(), 1u);
    const float start = draw->lineStartX, end = draw->lineEndX, y = draw->lineY;
    // The start offset is at most -0.25 by the check above, so zeroing it proves that
    // CalibrateText found the values again.
    draw->SetCalibration(0, 0, 0);
    draw->CalibrateText();
    EXPECT_EQ(draw->lineStartX, start);
    EXPECT_EQ(draw->lineEndX, end);
    EXPECT_EQ(draw->lineY, y);
    EXPECT_EQ(draw->GetCachedGlyphCount(), 0u);
    // Left to the end of the test, this texture would outlive the renderer.
    pixels.reset();
    TVtMiniVecDraw::DestroyInstance();
    TRenderer::DestroyInstance();
}

TEST(TextCalibrationBlind, ADeviceThatDrawsNothingRetriesOnceWithSmallBatches) {
    host::Direct3D9* d3d = host::Direct3DCreate9();
    host::D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kCalibrationWidth;
    params.BackBufferHeight = kCalibrationHeight;
    host::RecordingDevice* device = host::RecordingDevice::Create(d3d->GetAdapter(), params);
    {
        // The inner scope removes the host before the device and the Direct3D object it was built
        // from are released.
        DeviceRenderHost renderHost(d3d, device);
        renderHost.Install();
        StartRenderer(kCalibrationWidth, kCalibrationHeight);
        // Recording starts after StartRenderer, so only the target switches made from here on are
        // counted: two passes of two give 4.
        device->SetRecording(true);
        TVtMiniVecDraw* draw = TVtMiniVecDraw::Instance();
        EXPECT_EQ(draw->GetBatchCapacity(), TVtMiniVecDraw::kSmallBatch);
        EXPECT_EQ(draw->lineStartX, -0.75f);
        EXPECT_EQ(draw->lineEndX, -0.75f);
        EXPECT_EQ(draw->lineY, 0.25f);
        EXPECT_EQ(device->CountCalls("SetRenderTarget"), 4u) << "two passes, each switching to the probe and back";
        TVtMiniVecDraw::DestroyInstance();
        TRenderer::DestroyInstance();
    }
    device->Release();
    d3d->Release();
}

}  // namespace
}  // namespace TS50::testing
