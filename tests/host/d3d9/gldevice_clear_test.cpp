#include "tests/host/d3d9/glfixture.h"

namespace host::testing {
namespace {

TEST_F(GlDeviceTest, ClearFillsTheBackBufferAndReadsBackOpaque) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0x20, 10, 200, 30), 1.0f, 0),
              D3D_OK);
    auto pixels = ReadTarget();
    // The back buffer has no alpha channel: alpha reads as opaque.
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF0AC81Eu);
    EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF0AC81Eu);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, ClearKeepsToTheViewportRectanglesAndScissor) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    D3DVIEWPORT9 viewport{10, 20, 30, 40, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0);
    auto pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, 10, 20), 0xFFFF0000u);  // top-left corner of the viewport
    EXPECT_EQ(Pixel(pixels, 39, 59), 0xFFFF0000u);  // bottom-right corner
    EXPECT_EQ(Pixel(pixels, 9, 20), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 40, 59), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 39, 60), 0xFF000000u);

    D3DVIEWPORT9 full{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    device_->SetViewport(&full);
    D3DRECT rect{50, 5, 60, 10};
    device_->Clear(1, &rect, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0);
    RECT scissor{0, 0, 55, kHeight};
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    D3DRECT second{50, 10, 60, 12};
    device_->Clear(1, &second, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
    pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, 50, 5), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 59, 9), 0xFF00FF00u);
    EXPECT_EQ(Pixel(pixels, 60, 9), 0xFF000000u);
    EXPECT_EQ(Pixel(pixels, 54, 10), 0xFF0000FFu);
    EXPECT_EQ(Pixel(pixels, 55, 10), 0xFF000000u);  // cut by the scissor rectangle
}

}  // namespace
}  // namespace host::testing
