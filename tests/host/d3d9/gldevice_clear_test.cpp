/*
 * Exercises a Direct3D 9 device backed by OpenGL through its public calls, then judges it by
 * pixels read back from the render target. The clear tests check which pixels a clear reaches and
 * when a depth clear can be left out, combining a counter on the device with a probe quad that
 * shows what the depth buffer holds. The last test takes the device through loss, reset and
 * drawing again with a managed texture. State set on the device carries over from one step to the
 * next, so the order of calls within a test matters.
 */
#include <cstring>
#include <vector>

#include "host/d3d9/gldevice.h"
#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

TEST_F(GlDeviceTest, ClearFillsTheBackBufferAndReadsBackOpaque) {
    // The colour's 10, 200, 30 are 0A, C8, 1E in hex. Its alpha of 0x20 is deliberately not FF, so
    // an alpha that was stored as given would show in the comparison.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0x20, 10, 200, 30), 1.0f, 0),
              D3D_OK);
    auto pixels = ReadTarget();
    // The back buffer has no alpha channel: alpha reads as opaque.
    EXPECT_EQ(Pixel(pixels, 0, 0), 0xFF0AC81Eu);
    EXPECT_EQ(Pixel(pixels, kWidth - 1, kHeight - 1), 0xFF0AC81Eu);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(GlDeviceTest, ClearKeepsToTheViewportRectanglesAndScissor) {
    // Paints the whole target black first, so a pixel that a later clear leaves alone reads
    // 0xFF000000.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    // X, Y, width, height: columns 10 to 39 and rows 20 to 59 are inside, since 10 + 30 and 20 +
    // 40 are the first ones outside.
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
    // Clears are cut to the viewport, so without this the rectangles below, which start at column
    // 50, would fall outside it.
    device_->SetViewport(&full);
    // A D3DRECT holds two corners, not a size, and the second is exclusive: columns 50 to 59, rows
    // 5 to 9.
    D3DRECT rect{50, 5, 60, 10};
    device_->Clear(1, &rect, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 255, 0), 1.0f, 0);
    RECT scissor{0, 0, 55, kHeight};
    device_->SetScissorRect(&scissor);
    // The scissor is switched on after the green clear, so it limits the blue one alone: columns
    // 50 to 59 shrink to 50 to 54.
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

// A depth clear that would leave the depth buffer as it is gets skipped; what depth tests see stays the same.
TEST_F(GlDeviceTest, DepthClearsAreSkippedOnlyWhenTheyWouldChangeNothing) {
    // A step: a clear of the whole buffer or of one corner, or a draw over everything, at a depth.
    enum class Kind { kClear, kCornerClear, kDraw, kDrawWithoutDepthWrites };
    struct Step {
        Kind kind;
        float z;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        // Depth clears the device should count for the steps alone; a skipped one adds nothing.
        std::uint64_t depthClears;
        bool probeVisible;  // a quad at depth 0.5 in the corner, drawn with "less"
    };
    // A clear can be skipped when the area it covers already holds its depth. In the last case the
    // corner is at 0.25 but the rest is still at 1.0, so the full clear to 0.25 must run: 1 + 1 +
    // 1 = 3.
    const Case cases[] = {
        {"cleared twice to the same depth", {{Kind::kClear, 1.0f}, {Kind::kClear, 1.0f}}, 1, true},
        {"drawn with depth writes between",
         {{Kind::kClear, 1.0f}, {Kind::kDraw, 0.25f}, {Kind::kClear, 1.0f}},
         2,
         true},
        {"drawn without depth writes between",
         {{Kind::kClear, 1.0f}, {Kind::kDrawWithoutDepthWrites, 0.25f}, {Kind::kClear, 1.0f}},
         1,
         true},
        {"cleared to another depth", {{Kind::kClear, 1.0f}, {Kind::kClear, 0.25f}}, 2, false},
        {"a corner cleared between",
         {{Kind::kClear, 1.0f}, {Kind::kCornerClear, 0.25f}, {Kind::kClear, 1.0f}},
         3,
         true},
        {"a corner cleared to the same depth, then all",
         {{Kind::kClear, 0.25f}, {Kind::kCornerClear, 0.25f}, {Kind::kClear, 0.25f}},
         1,
         false},
        {"a corner cleared to another depth, then all to it",
         {{Kind::kClear, 1.0f}, {Kind::kCornerClear, 0.25f}, {Kind::kClear, 0.25f}},
         3,
         false},
    };
    auto* gl = dynamic_cast<GlDevice*>(device_);
    const D3DVIEWPORT9 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f}, corner{0, 0, 16, 16, 0.0f, 1.0f};
    auto quad = [&](float z, D3DCOLOR color) {
        PixelVertex vertices[4];
        MakeQuad(vertices, 0, 0, kWidth, kHeight, color);
        for (auto& v : vertices) v.z = z;
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, sizeof(PixelVertex)), D3D_OK);
    };
    device_->SetFVF(kPixelFvf);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a depth buffer that some draw has written.
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        // Passes whatever depth is stored and overwrites it, so the first clear of a case has to
        // run. Otherwise a case ending at 1.0 would let the next one skip its opening clear to 1.0
        // and count one too few.
        quad(0.0f, 0xFF000000u);
        device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        // The counter runs on across cases, so each case compares the difference.
        const std::uint64_t before = gl->DepthClears();
        for (const Step& step : c.steps) {
            device_->SetViewport(step.kind == Kind::kCornerClear ? &corner : &whole);
            device_->SetRenderState(D3DRS_ZWRITEENABLE, step.kind != Kind::kDrawWithoutDepthWrites);
            if (step.kind == Kind::kClear || step.kind == Kind::kCornerClear) {
                ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, step.z, 0),
                          D3D_OK);
            } else {
                quad(step.z, 0xFF0000FFu);
            }
        }
        device_->SetViewport(&whole);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, 0);
        // Wipes the colours of the steps but leaves depth out of the flags, so the probe is tested
        // against the depth the steps left.
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        quad(0.5f, 0xFFFF0000u);
        device_->EndScene();
        EXPECT_EQ(gl->DepthClears() - before, c.depthClears);
        // Pixel (8, 8) lies inside the 16 by 16 corner. With "less", the probe at 0.5 shows red
        // over a depth of 1.0 and is rejected over 0.25, leaving black.
        EXPECT_EQ(Pixel(ReadTarget(), 8, 8), c.probeVisible ? 0xFFFF0000u : 0xFF000000u);
    }
}

TEST_F(GlDeviceTest, LostDeviceDrawsAgainAfterReset) {
    IDirect3DTexture9* managed = nullptr;
    // Managed textures survive a Reset, which is why this one can be filled before the loss and
    // drawn after it.
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    managed->LockRect(0, &locked, nullptr, 0);
    for (int i = 0; i < 2; ++i) {
        // Rows are Pitch bytes apart, which may be more than the 8 bytes that two texels take.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + i * locked.Pitch);
        row[0] = row[1] = 0xFFC08040u;
    }
    managed->UnlockRect(0);

    base_->InjectDeviceLost(true);
    EXPECT_EQ(device_->BeginScene(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // This answer means the device is ready to be reset, whereas D3DERR_DEVICELOST would mean
    // waiting.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS params = video::VideoHost::ToDeviceParameters({kWidth / 2, kHeight / 2, true, false});
    ASSERT_EQ(device_->Reset(&params), D3D_OK);

    // The new back buffer has the new size, and textures kept in memory draw as before.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetTexture(0, managed);
    // Each vertex is x, y, z, rhw, a slot for the diffuse colour, then u and v: 7 values of 4
    // bytes, the stride of 28 passed to the draw.
    const float quad[4][7] = {
        {0, 0, 0.5f, 1, 0, 0, 0}, {8, 0, 0.5f, 1, 0, 1, 0}, {8, 8, 0.5f, 1, 0, 1, 1}, {0, 8, 0.5f, 1, 0, 0, 1}};
    std::uint32_t white = 0xFFFFFFFFu;
    float vertices[4][7];
    std::memcpy(vertices, quad, sizeof quad);
    // Copies the colour's bits into the float slot; assigning the integer would convert its value
    // and change the bits.
    for (auto& v : vertices) std::memcpy(&v[4], &white, 4);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, vertices, 28), D3D_OK);
    device_->SetTexture(0, nullptr);
    device_->EndScene();
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    auto pixels = ReadTarget();
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(kWidth / 2 * kHeight / 2));
    // The centre of the 8 by 8 quad. White diffuse leaves the texture colour unchanged when
    // multiplied, and the four texels are equal, so filtering cannot alter the result.
    EXPECT_EQ(Pixel(pixels, 4, 4), 0xFFC08040u);
    managed->Release();
}

}  // namespace
}  // namespace host::testing
