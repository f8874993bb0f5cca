#include "host/d3d9/gldevice.h"
#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

// A walk draws only the frames it keeps: a dry frame leaves the back buffer as it was, but what it draws into
// texture targets is there for the next frame that is drawn for real.
TEST_F(GlDeviceTest, DryFramesLeaveTheBackBufferAndStillFillTextureTargets) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0), D3D_OK);
    base_->SetDryFrames(true);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0), D3D_OK);
    PixelVertex quad[4];
    MakeQuad(quad, 0, 0, kWidth, kHeight, 0xFF0000FFu);
    device_->SetFVF(kPixelFvf);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);

    IDirect3DTexture9* target = UseTextureTarget(16, 16);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 255, 0), 1.0f, 0), D3D_OK);
    MakeQuad(quad, 0, 0, 8, 16, 0xFFFFFFFFu);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
    auto pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, 2, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(pixels, 12, 8), 0xFFFFFF00u);

    UseBackBuffer();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, kWidth / 2, kHeight / 2), 0xFFFF0000u);

    base_->SetDryFrames(false);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0), D3D_OK);
    pixels = ReadTarget();
    EXPECT_EQ(Pixel(pixels, kWidth / 2, kHeight / 2), 0xFF00FF00u);
    target->Release();
}

}  // namespace
}  // namespace host::testing
