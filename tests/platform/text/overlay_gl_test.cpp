/*
 * Renders one frame with the debug statistics switched on, captures it in a texture and sorts the
 * pixels by colour to tell text, panel and background apart. The capture texture has to be set
 * before BeginDraw, and the pixels are read under its lock once EndDraw is done.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/render/renderer.h"
#include "core/text/fontcache.h"
#include "core/text/vecdraw.h"
#include "host/video/glwindow.h"
#include "tests/platform/render/rendertest.h"
#include "tests/support/offscreenvideo.h"

namespace TS50::testing {
namespace {

constexpr int kOverlayWidth = 400, kOverlayHeight = 120;
// Not a grey, so no anti-aliased edge of white text can match it.
constexpr std::uint32_t kOverlayBackground = 0xFF204060u;

TEST(StatisticsOverlayGl, DrawsItsTextOnItsPanel) {
    auto video = host::testing::OpenOffscreenVideo("overlay", kOverlayWidth, kOverlayHeight);
    ASSERT_TRUE(video) << "no offscreen GL device";
    DeviceRenderHost renderHost(video->Direct3D(), video->Device());
    renderHost.Install();
    TRenderer* renderer = StartRenderer(kOverlayWidth, kOverlayHeight);
    TVtMiniVecDraw::Instance();
    renderer->ToggleDebugInfo();
    auto capture = std::make_shared<TestTexture>(video->Device(), kOverlayWidth, kOverlayHeight, false);
    renderer->SetCaptureTexture(capture);
    ASSERT_TRUE(renderer->BeginDraw());
    // This clear fills the whole target, so the overlay can only show in the capture because it is
    // drawn later, in EndDraw.
    video->Device()->Clear(0, nullptr, host::D3DCLEAR_TARGET, kOverlayBackground, 1.0f, 0);
    renderer->EndDraw(1);

    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(capture->Lock(&pixels, &pitch, 1));
    int white = 0, background = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 320; ++x) {
            // The pitch counts pixels, not bytes. Alpha is masked off, so the shift by 16 below
            // leaves red alone.
            const std::uint32_t p = pixels[y * pitch + x] & 0xFFFFFFu;
            white += (p & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 && (p >> 16) > 0xC0 ? 1 : 0;
            background += p == (kOverlayBackground & 0xFFFFFFu) ? 1 : 0;
        }
    // Row 100 lies 36 rows below the scanned area and must still hold the clear colour.
    const std::uint32_t below = pixels[100 * pitch + 200] & 0xFFFFFFu;

    capture->Unlock();
    EXPECT_GT(white, 300) << "the statistics in white";
    EXPECT_EQ(background, 0) << "the panel is cleared behind them";
    EXPECT_EQ(below, kOverlayBackground & 0xFFFFFFu) << "nothing outside the panel";

    capture.reset();
    TVtMiniVecDraw::DestroyInstance();
    ClearFontCache();
    TRenderer::DestroyInstance();
}

}  // namespace
}  // namespace TS50::testing
