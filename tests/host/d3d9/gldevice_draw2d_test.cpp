#include <algorithm>
#include <cstring>

#include "tests/host/d3d9/glfixture.h"
#include "tests/host/d3d9/vertices.h"

namespace host::testing {
namespace {

std::uint32_t TexelOf(int x, int y) {
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 4) << 8) |
           static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF);
}

class Draw2dTest : public GlDeviceTest {
protected:
    IDirect3DTexture9* MakeTexture(int width, int height, std::uint32_t (*texel)(int, int),
                                   D3DFORMAT format = D3DFMT_A8R8G8B8) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < width; ++x) row[x] = texel(x, y);
        }
        texture->UnlockRect(0);
        return texture;
    }

    void DrawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color = 0xFFFFFFFFu) {
        PixelVertex quad[4];
        MakeQuad(quad, x0, y0, x1, y1, color);
        device_->SetFVF(kPixelFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PixelVertex)), D3D_OK);
    }
};

TEST_F(Draw2dTest, TexturedQuadCoversWholePixelsAndMapsTexelsOneToOne) {
    IDirect3DTexture9* texture = MakeTexture(64, 64, TexelOf);
    struct Origin {
        int x, y;
    };
    for (Origin origin : {Origin{0, 0}, Origin{10, 5}, Origin{63, 31}}) {
        SCOPED_TRACE(::testing::Message() << "origin " << origin.x << "," << origin.y);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_LIGHTING, 0);
        device_->SetTexture(0, texture);
        DrawQuad(origin.x, origin.y, origin.x + 64.0f, origin.y + 64.0f);
        device_->EndScene();
        auto pixels = ReadTarget();
        int wrong = 0;
        for (int y = origin.y; y < std::min(origin.y + 64, kHeight); ++y) {
            for (int x = origin.x; x < std::min(origin.x + 64, kWidth); ++x) {
                wrong += Pixel(pixels, x, y) != TexelOf(x - origin.x, y - origin.y);
            }
        }
        EXPECT_EQ(wrong, 0);
        // Nothing outside the quad: the pixels just past each edge keep the clear colour.
        auto expectClear = [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) {
                EXPECT_EQ(Pixel(pixels, x, y), 0xFF102030u) << x << "," << y;
            }
        };
        for (int i = 0; i < 64; ++i) {
            expectClear(origin.x + 64, origin.y + i);
            expectClear(origin.x + i, origin.y + 64);
            expectClear(origin.x - 1, origin.y + i);
            expectClear(origin.x + i, origin.y - 1);
        }
    }
    texture->Release();
}

}  // namespace
}  // namespace host::testing
